/*
 * Prints what happens in a session, either as one JSON object per line or as readable text, with
 * json_ choosing the form. A method that has both forms emits its object and returns, or else goes
 * on to print the text. outcome and addOutcome describe a call's result in the two forms, so
 * starting, publishing, calling and stopping report failures alike. In text some reports need
 * their calls in order: calling prints the head before call prints the answer, and the entry with
 * index 1 prints the heading of its table.
 */
#include "hosttool/reporter.h"

#include "hostdriver/host_environment.h"
#include "hostdriver/host_registry.h"
#include "hosttool/console.h"
#include "hosttool/script_files.h"
#include "hosttool/json_line.h"
#include "hosttool/source_place.h"

namespace tessarin::hostdriver {

namespace {

// The quotation marks make an empty text, or blanks at either end, visible in the output. visible
// is applied to the value only, not to the marks.
std::wstring quoted(const std::wstring& text) {
    return L"\"" + visible(text) + L"\"";
}

// A call's outcome in words: its result, or the failure with what EXCEPINFO carried.
std::wstring outcome(const CallResult& call) {
    if (!call.nameFound) return L"failed: no such method (" + hresultText(call.hr) + L")";
    if (!call.ok()) {
        return L"failed: " + hresultText(call.hr) + L", number " +
               std::to_wstring(call.errorNumber()) + L", source " + quoted(call.source) +
               L", description " + quoted(call.description);
    }
    return call.result.describe();
}

// "result": true/false for a Boolean, null otherwise (with the variant described), and the
// failure of a call that did not succeed.
void addOutcome(JsonLine& line, const CallResult& call) {
    // JSON true or false stands only for a call that succeeded with a Boolean. A success with
    // another value gives result null and its description in resultValue, and a failure gives null
    // and a failure object, so a reader can tell both from a plain false.
    if (call.ok() && (call.result.isTrue() || call.result.isFalse())) {
        line.add(L"result", call.result.isTrue());
    } else {
        line.addNull(L"result");
        if (call.ok()) line.add(L"resultValue", call.result.describe());
    }
    if (!call.ok()) {
        JsonLine failure(L"failure");
        failure.add(L"hresult", hresultText(call.hr))
            .add(L"nameFound", call.nameFound)
            .add(L"number", call.errorNumber())
            .add(L"source", call.source)
            .add(L"description", call.description);
        // The nested object is already JSON text, so it goes in raw; adding it as a string would
        // quote and escape it.
        line.addRaw(L"failure", failure.text());
    }
}

void emit(const JsonLine& line) {
    printLine(line.text());
}

}  // namespace

void Reporter::setup(const std::wstring& pluginDir, bool wine, const std::wstring& registry) {
    if (json_) {
        emit(JsonLine(L"setup")
                 .add(L"pluginDir", pluginDir)
                 .add(L"wine", wine)
                 .add(L"registry", registry));
        return;
    }
    printLine(L"PluginDir " + quoted(pluginDir) + L" (" + registry + L")");
}

void Reporter::standInEngines() {
    const std::wstring perl = standInProgId(StandInEngine::PerlScript);
    const std::wstring python = standInProgId(StandInEngine::Python);
    if (json_) {
        emit(JsonLine(L"standInEngines")
                 .add(perl, nameOf(&ScriptEngineMembers::myPlugJs))
                 .add(python, nameOf(&ScriptEngineMembers::myPlugVbs)));
        return;
    }
    printLine(L"Stand-in engines registered in this prefix: " + perl + L" runs " +
              nameOf(&ScriptEngineMembers::myPlugJs) + L", " + python + L" runs " +
              nameOf(&ScriptEngineMembers::myPlugVbs));
}

// missing holds ProgIDs, and an empty list means that no engine is lacking; only the text form
// then names the engines found. installedOnly changes just the wording of the text, between a
// language that is left out and a plug-in that refuses to start.
void Reporter::engines(const std::vector<std::wstring>& missing, bool installedOnly) {
    if (json_) {
        emit(JsonLine(L"engines").add(L"missing", missing));
        return;
    }
    if (missing.empty()) {
        std::wstring all;
        for (const ScriptLanguage& language : kScriptLanguages)
            all += (all.empty() ? L"" : L", ") + wide(language.language);
        printLine(L"Language engines: " + all + L" found");
    }
    for (const auto& progId : missing) {
        printLine(L"Missing language engine: " + progId +
                  L" (no ProgID of that name is registered; " +
                  (installedOnly ? std::wstring(L"its language is left out")
                                 : std::wstring(L"the plug-in refuses to start without all four "
                                                L"engines unless StartWithInstalledEngines is "
                                                L"1 or --start-with-installed-engines is given")) +
                  L"; under Wine, --stand-in-engines registers stand-ins for PerlScript and "
                  L"Python in the tool's prefix)");
    }
}

// With control false engineInstalled is not asked and each language lands in leftOut. why is
// passed on as given, as the setting field in JSON and in parentheses at the end of the text.
void Reporter::languages(bool control, bool installedOnly, const std::wstring& why) {
    std::vector<std::wstring> run;
    std::vector<std::wstring> leftOut;
    for (const ScriptLanguage& language : kScriptLanguages)
        (control && engineInstalled(language) ? run : leftOut).push_back(wide(language.name));
    // Without the setting, one missing engine stops them all.
    if (!installedOnly && !leftOut.empty()) {
        // With three engines found, one missing and installedOnly false, run goes from three names
        // to none and leftOut from one to four, the found ones first. The names must be copied
        // before run is cleared.
        leftOut.insert(leftOut.begin(), run.begin(), run.end());
        run.clear();
    }
    if (json_) {
        emit(JsonLine(L"languages")
                 .add(L"run", run)
                 .add(L"leftOut", leftOut)
                 .add(L"startWithInstalledEngines", installedOnly)
                 .add(L"setting", why));
        return;
    }
    const auto list = [](const std::vector<std::wstring>& names) {
        std::wstring out;
        for (const auto& name : names) out += (out.empty() ? L"" : L", ") + name;
        return out.empty() ? std::wstring(L"none") : out;
    };
    std::wstring line = L"Languages that run: " + list(run);
    if (!leftOut.empty())
        line += installedOnly ? L"; left out, their engines not being installed: " + list(leftOut)
                              : L"; none starts while an engine is missing";
    printLine(line + L" (" + why + L")");
}

void Reporter::initialize(const CallResult& call) {
    if (json_) {
        JsonLine line(L"initialize");
        addOutcome(line, call);
        emit(line);
        return;
    }
    printLine(L"Initialize -> " + outcome(call));
}

namespace {

// The host asks for the entries 1 .. count - 1: their number, and the count itself only where
// it leaves none to ask for.
std::wstring entriesText(const wchar_t* kind, long count) {
    std::wstring out = std::wstring(kind) + L" " + std::to_wstring(count > 1 ? count - 1 : 0);
    if (count < 1) out += L" (count " + std::to_wstring(count) + L")";
    return out;
}

}  // namespace

void Reporter::published(const CallResult& call, const std::wstring& name, long commands,
                         long tags) {
    if (json_) {
        JsonLine line(L"publish");
        addOutcome(line, call);
        // commands and tags are the numbers of entries to ask for, worked out as in entriesText,
        // while commandCount and tagCount are the raw counts: counts of 4 and 1 give commands 3
        // and tags 0.
        emit(line.add(L"name", name)
                 .add(L"commands", commands > 1 ? commands - 1 : 0)
                 .add(L"tags", tags > 1 ? tags - 1 : 0)
                 .add(L"commandCount", commands)
                 .add(L"tagCount", tags));
        return;
    }
    printLine(L"GetPublishInfo -> " + outcome(call) + L": name " + quoted(name) + L", " +
              entriesText(L"commands", commands) + L", " + entriesText(L"tags", tags));
}

// Expects the entries from index 1 upwards, because index 1 brings the heading; without entries
// there is no heading. A failed entry still sends its name, value and help in JSON, but in text
// shows only the failure.
void Reporter::commandEntry(long index, const CallResult& call, const std::wstring& name,
                            const std::wstring& value, const std::wstring& help) {
    if (json_) {
        JsonLine line(L"publishedCommand");
        line.add(L"index", index);
        if (!call.ok()) addOutcome(line, call);
        emit(line.add(L"name", name).add(L"value", value).add(L"help", help));
        return;
    }
    // Comes before the failure test, so that a failed first entry still stands under the heading.
    if (index == 1) printLine(L"Commands:");
    if (!call.ok()) {
        printLine(L"  " + std::to_wstring(index) + L"  " + outcome(call));
        return;
    }
    printLine(L"  " + std::to_wstring(index) + L"  name " + quoted(name) + L"  value " +
              quoted(value) + L"  help " + quoted(help));
}

void Reporter::tagEntry(long index, const CallResult& call, const std::wstring& name,
                        const std::wstring& value) {
    if (json_) {
        JsonLine line(L"publishedTag");
        line.add(L"index", index);
        if (!call.ok()) addOutcome(line, call);
        emit(line.add(L"name", name).add(L"value", value));
        return;
    }
    if (index == 1) printLine(L"Tags:");
    if (!call.ok()) {
        printLine(L"  " + std::to_wstring(index) + L"  " + outcome(call));
        return;
    }
    printLine(L"  " + std::to_wstring(index) + L"  name " + quoted(name) + L"  value " +
              quoted(value));
}

// Sums up failures that were not printed one by one. The text mentions notAsked only above 0,
// while JSON gives it each time, so a 0 there means that the tool did not stop early.
void Reporter::entriesFailed(const std::wstring& kind, long failures, long from, long to,
                             long notAsked) {
    if (json_) {
        emit(JsonLine(L"entriesFailed")
                 .add(L"kind", kind)
                 .add(L"failures", failures)
                 .add(L"from", from)
                 .add(L"to", to)
                 .add(L"notAsked", notAsked));
        return;
    }
    std::wstring line = L"  ... " + std::to_wstring(failures) + L" more " + kind +
                        L" entries failed the same way (between " + std::to_wstring(from) +
                        L" and " + std::to_wstring(to) + L")";
    if (notAsked > 0) {
        line += L"; the tool stopped asking after so many failures in a row, " +
                std::to_wstring(notAsked) + L" more the host would ask for";
    }
    printLine(line);
}

void Reporter::scripts(const std::vector<ScriptFileLine>& files) {
    if (json_) {
        for (const auto& file : files) {
            emit(JsonLine(L"script")
                     .add(L"language", file.language)
                     .add(L"path", file.path)
                     .add(L"loaded", file.loaded));
        }
        return;
    }
    if (files.empty()) printLine(L"No script files");
    std::wstring language;
    for (const auto& file : files) {
        // The heading is printed whenever the language differs from that of the file before, so
        // files of one language must stand together or their heading is repeated.
        if (file.language != language) printLine((language = file.language) + L":");
        printLine(L"  " + file.path +
                  (file.loaded ? L"" : L"  (ignored: only the first is loaded)"));
    }
}

// The text form prints only the answer, since calling has already printed the method and its
// arguments. The JSON object has to carry them itself, as calling emits nothing in that form.
void Reporter::call(const std::wstring& method, const std::vector<std::wstring>& args,
                    const CallResult& call, const std::wstring& text) {
    if (json_) {
        JsonLine line(L"call");
        line.add(L"method", method).add(L"args", args);
        addOutcome(line, call);
        emit(line.add(L"text", text));
        return;
    }
    printLine(L"  -> " + outcome(call) + L", text " + quoted(text));
}

void Reporter::calling(const std::wstring& method, const std::vector<std::wstring>& args) {
    if (json_) return;
    std::wstring head = method;
    for (const auto& arg : args) head += L" " + quoted(arg);
    printLine(head);
}

// The title and text come from box and the rest from note, whose empty parts are left out. A JSON
// reader must therefore not count on the fields beyond title and text.
void Reporter::box(const BoxRecord& box, const BoxNote& note) {
    if (json_) {
        JsonLine line(L"box");
        line.add(L"title", box.title).add(L"text", box.text);
        if (!note.file.empty()) line.add(L"file", note.file);
        if (!note.candidates.empty()) line.add(L"files", note.candidates);
        // Line and column go out only for a script error; the column passes through editorColumn
        // first, which also needs the line.
        if (note.scriptError) line.add(L"line", static_cast<long>(note.line));
        if (note.scriptError) line.add(L"column", editorColumn(note.line, note.column));
        if (!note.sourceLine.empty()) line.add(L"sourceLine", note.sourceLine);
        if (!note.hint.empty()) line.add(L"hint", note.hint);
        if (!note.number.hex.empty()) line.add(L"numberHex", note.number.hex);
        if (!note.number.text.empty()) line.add(L"numberText", note.number.text);
        if (!note.note.empty()) line.add(L"note", note.note);
        emit(line);
        return;
    }
    printLine(L"[box] title " + quoted(box.title) + L", text:");
    size_t start = 0;
    // Splits the text at CR LF pairs and prints each piece; an empty text gives one empty row. For
    // "a", CR LF, "b" the first end is 1, start moves to 3, and the second find returns npos, so
    // substr takes the rest and the loop stops. A lone line feed does not split.
    while (true) {
        size_t end = box.text.find(L"\r\n", start);
        printLine(L"    | " +
                  visible(box.text.substr(start, end == std::wstring::npos ? end : end - start)));
        if (end == std::wstring::npos) break;
        start = end + 2;
    }
    if (!note.file.empty()) {
        printLine(L"  in " +
                  (note.scriptError ? placeText(note.file, note.line, note.column) : note.file));
    }
    if (!note.sourceLine.empty())
        printLine(L"    " + std::to_wstring(note.line) + L" | " + visible(note.sourceLine));
    if (!note.candidates.empty()) {
        std::wstring list;
        for (const auto& file : note.candidates) list += L"\n    " + file;
        printLine(L"  in one of these files, at " + placeText(L"", note.line, note.column) + L":" +
                  list);
    }
    if (!note.hint.empty()) printLine(L"  hint: " + visible(note.hint));
    // The text form shows the hex value only together with its explanation, while JSON sends
    // either one without the other.
    if (!note.number.text.empty())
        printLine(L"  number " + note.number.hex + L": " + note.number.text);
    if (!note.note.empty()) printLine(L"  note: " + note.note);
}

// sound reduces the flag to yes or no, where any value but 0 means yes. The raw value goes out
// beside it, so a 2 can still be told from a 1.
void Reporter::toast(const ToastRecord& toast) {
    if (json_) {
        emit(JsonLine(L"toast")
                 .add(L"title", toast.title)
                 .add(L"message", toast.message)
                 .add(L"program", toast.program)
                 .add(L"sound", toast.soundFlag != 0)
                 .add(L"soundFlag", static_cast<long>(toast.soundFlag)));
        return;
    }
    printLine(L"[toast] title " + quoted(toast.title) + L", message " + quoted(toast.message) +
              L", program " + quoted(toast.program) + L", sound " +
              (toast.soundFlag ? L"yes" : L"no") + L" (" + std::to_wstring(toast.soundFlag) + L")");
}

void Reporter::name(const NameRecord& name) {
    if (json_) {
        emit(JsonLine(L"setName")
                 .add(L"name", name.name)
                 .add(L"answer", static_cast<long>(name.answered)));
        return;
    }
    printLine(L"[set name] " + quoted(name.name) + L", answered " + std::to_wstring(name.answered));
}

void Reporter::reload(const std::wstring& reason, const std::vector<std::wstring>& files) {
    if (json_) {
        emit(JsonLine(L"reload").add(L"reason", reason).add(L"files", files));
        return;
    }
    std::wstring line = L"Reload (" + reason + L")";
    for (const auto& file : files) line += L"\n  changed: " + file;
    printLine(line);
}

void Reporter::uninitialize(const CallResult& call) {
    if (json_) {
        JsonLine line(L"uninitialize");
        addOutcome(line, call);
        emit(line);
        return;
    }
    printLine(L"Uninitialize -> " + outcome(call));
}

// In text an error leaves through printError with the tool's name in front. In JSON it is an
// ordinary event line, so it keeps its place among the others.
void Reporter::error(const std::wstring& message) {
    if (json_) {
        emit(JsonLine(L"error").add(L"message", message));
        return;
    }
    printError(L"tessarin-host: " + message);
}

void Reporter::end(int exitCode) {
    if (json_) emit(JsonLine(L"end").add(L"exitCode", exitCode));
}

void Reporter::help(const std::wstring& text) {
    if (json_) {
        emit(JsonLine(L"help").add(L"text", text));
        return;
    }
    printLine(text);
}

// The actual value is given only for a failed expectation, so a JSON reader must look at passed
// before it looks for actual.
void Reporter::expectation(const Verdict& verdict) {
    if (json_) {
        JsonLine line(L"expectation");
        line.add(L"expected", verdict.expected).add(L"passed", verdict.passed);
        if (!verdict.passed) line.add(L"actual", verdict.actual);
        emit(line);
        return;
    }
    if (verdict.passed) {
        printLine(L"  ok: " + verdict.expected);
        return;
    }
    printLine(L"  FAILED: expected " + verdict.expected + L"; got " + verdict.actual);
}

// kUsage quotes this wording, "N passed, M failed", as the last line of a --strict run, so the two
// have to change together.
void Reporter::summary(long passed, long failed) {
    if (json_) {
        emit(JsonLine(L"summary").add(L"passed", passed).add(L"failed", failed));
        return;
    }
    printLine(std::to_wstring(passed) + L" passed, " + std::to_wstring(failed) + L" failed");
}

// JSON gets the message as it is and the column from editorColumn. The text form hands the line
// and column to placeText unchanged and passes the message and source line through visible. An
// empty sourceLine is left out of both.
void Reporter::problem(const std::wstring& file, long line, long column,
                       const std::wstring& message, const std::wstring& sourceLine) {
    if (json_) {
        JsonLine event(L"problem");
        event.add(L"file", file)
            .add(L"line", line)
            .add(L"column", editorColumn(line, column))
            .add(L"message", message);
        if (!sourceLine.empty()) event.add(L"sourceLine", sourceLine);
        emit(event);
        return;
    }
    printLine(placeText(file, line, column) + L": " + visible(message));
    if (!sourceLine.empty())
        printLine(L"    " + std::to_wstring(line) + L" | " + visible(sourceLine));
}

void Reporter::checked(long files, long failed) {
    if (json_) {
        emit(JsonLine(L"checked").add(L"files", files).add(L"failed", failed));
        return;
    }
    printLine(L"Checked " + std::to_wstring(files) + (files == 1 ? L" file, " : L" files, ") +
              std::to_wstring(failed) + L" with errors");
}

void Reporter::warning(const std::wstring& message) {
    if (json_) {
        emit(JsonLine(L"warning").add(L"message", message));
        return;
    }
    printLine(L"warning: " + visible(message));
}

void Reporter::waiting() {
    if (json_) {
        emit(JsonLine(L"waiting"));
        return;
    }
    printLine(L"Waiting for a script to change (--watch; Ctrl+C ends)");
}

// Nothing is printed in JSON mode, where a "> " would break the rule of one object per line.
void Reporter::prompt() {
    if (!json_) printPrompt(L"> ");
}

}  // namespace tessarin::hostdriver
