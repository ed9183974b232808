/*
 * Turns a message box into a note on where its error comes from. The box's text is parsed into a
 * report, and the loaded files of the report's language are narrowed down to those that could have
 * raised it: while loading, by the error each file gave when checked alone, and otherwise, or when
 * that finds nothing, by the running procedure and the reported line. beginLoading has to come
 * first, and boxes have to be passed in the order they appear, since a file named during loading
 * moves the point where the next search starts.
 */
#include "hosttool/box_notes.h"

#include <cwctype>

#include "hostdriver/file_encoding.h"
#include "hostdriver/host_environment.h"
#include "hostdriver/script_text.h"
#include "hosttool/source_place.h"
#include "hosttool/vbscript_blocks.h"

namespace tessarin::hostdriver {

namespace {

// Only CR LF ends a line; a lone LF stays inside its line. There is always at least one line, and
// a text that ends in CR LF gives an empty last one, which counts towards the number
// parseErrorReport expects.
std::vector<std::wstring> linesOf(const std::wstring& text) {
    std::vector<std::wstring> lines;
    size_t start = 0;
    while (true) {
        size_t end = text.find(L"\r\n", start);
        lines.push_back(text.substr(start, end == std::wstring::npos ? end : end - start));
        if (end == std::wstring::npos) return lines;
        start = end + 2;
    }
}

// stol throws when there are no digits or the value is out of range, and the result is then 0. A
// report line of 0 makes matchingText skip its filter by line.
std::int32_t numberIn(const std::wstring& text) {
    try {
        return static_cast<std::int32_t>(std::stol(text));
    } catch (...) {
        return 0;
    }
}

// A missing prefix gives the same empty text as an empty field, so a report with an unexpected
// label is still accepted, with that field empty or 0.
std::wstring after(const std::wstring& line, const wchar_t* prefix) {
    std::wstring head = prefix;
    return line.compare(0, head.size(), head) == 0 ? line.substr(head.size()) : std::wstring();
}

// Whether a line holds code that can fail: not blank, not a comment, not only the end of a
// procedure or block.
bool canFail(const std::wstring& line) {
    std::wstring bare = lower(trimmedLine(line));
    if (bare.empty() || bare[0] == L'\'' || bare.compare(0, 2, L"//") == 0) return false;
    if (bare.find_first_not_of(L"}); ") == std::wstring::npos) return false;
    return bare != L"end sub" && bare != L"end function";
}

// Whether a line calls Eval, Execute or ExecuteGlobal (as words, in any letter case, outside a
// comment).
bool callsMissingUnderWine(const std::wstring& line) {
    std::wstring folded = lower(line);
    size_t comment = folded.find(L'\'');
    if (comment != std::wstring::npos) folded.erase(comment);
    auto wordChar = [](wchar_t c) { return std::iswalnum(c) || c == L'_'; };
    for (const wchar_t* name : {L"eval", L"execute", L"executeglobal"}) {
        std::wstring word = name;
        // A hit inside a longer word is passed over and the search goes on one character later. In
        // "executeglobal x" the word "execute" is followed by a letter and does not count, but
        // "executeglobal" then does; "myeval(x)" matches none of the three.
        for (size_t at = folded.find(word); at != std::wstring::npos;
             at = folded.find(word, at + 1)) {
            size_t end = at + word.size();
            if ((at == 0 || !wordChar(folded[at - 1])) &&
                (end >= folded.size() || !wordChar(folded[end])))
                return true;
        }
    }
    return false;
}

}  // namespace

std::optional<ErrorReport> parseErrorReport(const BoxRecord& box) {
    if (box.title != L"Error from script.") return std::nullopt;
    std::vector<std::wstring> lines = linesOf(box.text);
    // The layout is fixed: the language's first line, a line that is not read, then six labelled
    // fields. Any other count, such as nine when a field holds a CR LF of its own, is not taken as
    // a report.
    if (lines.size() != 8) return std::nullopt;
    for (ScriptSlot slot = 0; slot < kLanguageCount; ++slot) {
        if (lines[0] != wide(languageOf(slot).reportFirstLine)) continue;
        ErrorReport report;
        report.slot = slot;
        report.description = after(lines[2], L"Description: ");
        report.text = after(lines[3], L"Text: ");
        report.number = numberIn(after(lines[4], L"Number: "));
        report.line = numberIn(after(lines[5], L"Line: "));
        report.column = numberIn(after(lines[6], L"Column: "));
        report.source = after(lines[7], L"Source: ");
        return report;
    }
    return std::nullopt;
}

bool isStartUpFailure(const BoxRecord& box) {
    return box.text.compare(0, 7, L"Error: ") == 0 && box.title != L"Error from script.";
}

void BoxNotes::beginLoading(std::vector<ScriptFile> files, std::vector<CheckResult> checks,
                            std::vector<std::wstring> missingEngines) {
    files_ = std::move(files);
    checks_ = std::move(checks);
    // The file indexes are used on checks_ without a bounds check, so it must be as long as
    // files_; absent results are filled in as empty ones.
    checks_.resize(files_.size());
    used_.assign(files_.size(), false);
    missing_ = std::move(missingEngines);
    loading_ = true;
    procedure_.clear();
    lastLoaded_.reset();
    failedFile_.clear();
}

std::vector<size_t> BoxNotes::loadedOf(ScriptSlot slot) const {
    std::vector<size_t> out;
    for (size_t i = 0; i < files_.size(); ++i) {
        if (files_[i].slot == slot && files_[i].loaded) out.push_back(i);
    }
    return out;
}

// While loading, a report comes from a file after the last one named, and the file's own
// check gave the same error at the same place.
std::vector<size_t> BoxNotes::matchingLoad(const ErrorReport& report) const {
    // Only the first match is returned. When two files give the same error at the same place,
    // used_ sends the first report to the first file and the next report to the second.
    bool compile = report.source.find(L"compilation error") != std::wstring::npos;
    for (size_t i : loadedOf(report.slot)) {
        if (used_[i] || (lastLoaded_ && i < *lastLoaded_)) continue;
        const auto& problem = checks_[i].problem;
        if (problem && problem->compile == compile && problem->line == report.line &&
            problem->column == report.column)
            return {i};
    }
    return {};
}

// The files of the report's language that could hold it: those that define the procedure
// running, are long enough for its line and, where the report quotes the line, hold it there.
std::vector<size_t> BoxNotes::matchingText(const ErrorReport& report,
                                           std::vector<size_t> from) const {
    auto keep = [&](auto&& wanted) {
        std::vector<size_t> kept;
        for (size_t i : from)
            if (wanted(i)) kept.push_back(i);
        // A filter that would leave nothing is ignored, so one misleading clue cannot empty the
        // list. From files 1, 4 and 6, a procedure defined in 4 and 6 leaves those two; if the
        // line then fits neither, both remain.
        if (!kept.empty()) from = kept;
    };
    if (!procedure_.empty()) {
        bool vbs = engineLanguageOf(report.slot) != nameOf(&ScriptEngineMembers::myPlugJs);
        keep([&](size_t i) {
            return definesProcedure(ansiText(files_[i].bytes), procedure_, !vbs);
        });
    }
    if (report.line > 0) {
        keep([&](size_t i) {
            std::optional<std::wstring> line = lineAt(ansiText(files_[i].bytes), report.line);
            if (!line) return false;
            // A quoted line has to match apart from the blanks around it. Without a quote, the
            // line only has to be one that can fail, which rules out a file where that number
            // falls on a comment or an End Sub.
            if (!report.text.empty()) return trimmedLine(*line) == trimmedLine(report.text);
            return canFail(*line);
        });
    }
    return from;
}

// A single file is named outright and, while loading, becomes the point from which later reports
// are matched. Several files are only listed as candidates and move nothing, since none of them is
// certain.
void BoxNotes::name(BoxNote& note, const std::vector<size_t>& found) {
    if (found.size() == 1) {
        note.file = files_[found[0]].path;
        std::wstring encoding = encodingNote(encodingOf(files_[found[0]].bytes));
        if (!encoding.empty()) note.note = encoding;
        if (loading_) {
            used_[found[0]] = true;
            lastLoaded_ = found[0];
        }
        return;
    }
    for (size_t i : found) note.candidates.push_back(files_[i].path);
}

// What the report's file says about it: the line it names, the block a VBScript compilation
// error without a description leaves open, and, under Wine, a call Wine's VBScript lacks.
void BoxNotes::readFile(BoxNote& note, const ErrorReport& report, size_t file) const {
    std::wstring text = ansiText(files_[file].bytes);
    if (report.text.empty()) note.sourceLine = namedLine(text, report.line);
    bool vbscript = engineLanguageOf(report.slot) == nameOf(&ScriptEngineMembers::myPlugVbs);
    bool compile = report.source.find(L"compilation error") != std::wstring::npos;
    if (vbscript && compile && report.description.empty()) {
        if (std::optional<std::wstring> block = unclosedBlock(text, report.line))
            note.hint = *block +
                        L" (the tool's reading of the file: the engine gives no "
                        L"description)";
    }
    std::optional<std::wstring> line = lineAt(text, report.line);
    // The low 16 bits carry the script error code: -2146827843 is 0x800A01BD, and 0x01BD is 445.
    // The line itself must also hold one of the calls, as other causes can give the same number.
    if (vbscript && !compile && (report.number & 0xFFFF) == 445 && line && runningUnderWine() &&
        callsMissingUnderWine(*line)) {
        std::wstring missing =
            L"Wine's VBScript has no Eval, Execute or ExecuteGlobal: under Wine "
            L"they fail with this error, and on Windows they work; try the "
            L"script on Windows, or do without them";
        // name may already have put an encoding note here, so the text is appended to it.
        note.note = note.note.empty() ? missing : note.note + L"; " + missing;
    }
}

BoxNote BoxNotes::noteFor(const BoxRecord& box) {
    BoxNote note;
    if (std::optional<ErrorReport> report = parseErrorReport(box)) {
        note.scriptError = true;
        note.line = report->line;
        note.column = report->column;
        note.number =
            decodeErrorNumber(report->number, report->source, engineLanguageOf(report->slot));
        std::vector<size_t> found;
        if (loading_) found = matchingLoad(*report);
        if (found.empty()) {
            std::vector<size_t> from;
            for (size_t i : loadedOf(report->slot)) {
                // While loading, files before the last named one are out, but that file itself
                // stays in, though matchingLoad passes it over. With file 2 named last, files 2, 3
                // and up remain.
                if (!loading_ || !lastLoaded_ || i >= *lastLoaded_) from.push_back(i);
            }
            found = from.size() > 1 ? matchingText(*report, from) : from;
        }
        name(note, found);
        if (found.size() == 1) readFile(note, *report, found[0]);
        return note;
    }
    if (loading_ && isStartUpFailure(box)) {
        // The box names no file, so the last file a script error was traced to is taken as the one
        // that stopped the start-up. Missing engines are offered as the reason only when no file
        // was named; with neither, the note stays empty.
        if (lastLoaded_) {
            note.file = failedFile_ = files_[*lastLoaded_].path;
        } else if (!missing_.empty()) {
            std::wstring list;
            for (const auto& engine : missing_) list += (list.empty() ? L"" : L", ") + engine;
            note.note = L"the plug-in could not prepare its engines: missing " + list +
                        L". It needs all four unless StartWithInstalledEngines is 1 (or "
                        L"--start-with-installed-engines is given); under Wine "
                        L"--stand-in-engines registers stand-ins for PerlScript and Python in "
                        L"the tool's prefix";
        }
    }
    return note;
}

}  // namespace tessarin::hostdriver
