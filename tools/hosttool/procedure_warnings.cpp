/*
 * Reads the text of the loaded script files and writes warnings about procedures the plug-in would
 * not find in them. procedureWarnings turns each loaded file into a Script with its text and
 * declared names; letterCase and misspellings then look at one Script at a time, while unanswered
 * compares a file with those after it. The order of the files therefore matters. All three append
 * to the same list of messages.
 */
#include "hosttool/procedure_warnings.h"

#include <algorithm>
#include <optional>
#include <set>

#include "hostdriver/script_text.h"
#include "hosttool/script_check.h"

namespace tessarin::hostdriver {

namespace {

constexpr const wchar_t* kProcedures[] = {L"GetPublishInfo", L"ParseCommand", L"ParseTag",
                                          L"ReceiveNotify"};

// Edits (insert, delete, replace, swap two neighbours) from one text to the other.
size_t editDistance(const std::wstring& a, const std::wstring& b) {
    std::vector<std::vector<size_t>> d(a.size() + 1, std::vector<size_t>(b.size() + 1));
    for (size_t i = 0; i <= a.size(); ++i) d[i][0] = i;
    for (size_t j = 0; j <= b.size(); ++j) d[0][j] = j;
    for (size_t i = 1; i <= a.size(); ++i) {
        for (size_t j = 1; j <= b.size(); ++j) {
            size_t cost = a[i - 1] == b[j - 1] ? 0 : 1;
            d[i][j] = std::min({d[i - 1][j] + 1, d[i][j - 1] + 1, d[i - 1][j - 1] + cost});
            if (i > 1 && j > 1 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1])
                d[i][j] = std::min(d[i][j], d[i - 2][j - 2] + 1);
        }
    }
    return d[a.size()][b.size()];
}

// A loaded file as the warnings read it.
struct Script {
    const ScriptFile* file;
    std::wstring text;
    bool caseSensitive;
    std::vector<std::wstring> declared;
    bool defines(const std::wstring& procedure) const {
        for (const std::wstring& name : declared) {
            if (caseSensitive ? name == procedure : lower(name) == lower(procedure)) return true;
        }
        return false;
    }
};

// Each procedure on its own: a name that matches it only in another letter case.
void letterCase(const Script& script, std::vector<std::wstring>& out) {
    if (!script.caseSensitive) return;
    for (const wchar_t* procedure : kProcedures) {
        // With the exact name present nothing is reported, even if another spelling stands beside
        // it. Past this line a folded match can differ only in case.
        if (script.defines(procedure)) continue;
        for (const std::wstring& name : script.declared) {
            if (lower(name) != lower(procedure)) continue;
            out.push_back(script.file->path + L" defines " + name + L", but the plug-in calls " +
                          procedure + L", and " + engineLanguageOf(script.file->slot) +
                          L" names are case-sensitive: it is never called");
        }
    }
}

// A name one or two edits away from a procedure the file does not define (one edit for the
// short ParseTag).
void misspellings(const Script& script, std::vector<std::wstring>& out) {
    for (const wchar_t* procedure : kProcedures) {
        std::wstring wanted = lower(procedure);
        bool defined = false;
        // The case is folded here whatever the language, so a name that is wrong only in its case
        // counts as defined and gets its warning from letterCase alone.
        for (const std::wstring& name : script.declared) defined |= lower(name) == wanted;
        if (defined) continue;
        // "parsetag" has 8 letters and allows 1 edit; the other three names have 12 to 14 and
        // allow 2. With 2 edits an unrelated ParseArg would count as a misspelled ParseTag.
        size_t allowed = wanted.size() < 10 ? 1 : 2;
        for (const std::wstring& name : script.declared) {
            if (editDistance(lower(name), wanted) > allowed) continue;
            out.push_back(script.file->path + L" defines " + name +
                          L", which looks like a misspelling of " + procedure +
                          L": the plug-in calls only " + procedure + L", so " + name +
                          L" is never called by it");
        }
    }
}

// The literal first argument of each AddCommand (command) or AddTag (tag) call, with its line.
struct Published {
    std::wstring name;
    int line;
};
// Works line by line without parsing the language, so the call and its opening quote must share a
// line, and only the first place on a line where the call's name occurs is looked at. A name held
// in a variable is passed over.
std::vector<Published> publishedNames(const std::wstring& text, const std::wstring& call) {
    std::vector<Published> out;
    std::wstring wanted = lower(call);
    for (int n = 1;; ++n) {
        std::optional<std::wstring> line = lineAt(text, n);
        if (!line) break;
        std::wstring bare = trimmedLine(*line);
        if (bare.empty() || bare[0] == L'\'' || bare.compare(0, 2, L"//") == 0 || bare[0] == L'#')
            continue;
        // The position is found in the folded copy but used in the original line, so that the name
        // keeps its case. This needs both to have the same length.
        std::wstring folded = lower(*line);
        size_t at = folded.find(wanted);
        if (at == std::wstring::npos) continue;
        at += wanted.size();
        while (at < line->size() && (line->at(at) == L' ' || line->at(at) == L'(')) ++at;
        if (at >= line->size() || (line->at(at) != L'"' && line->at(at) != L'\'')) continue;
        wchar_t quote = line->at(at);
        size_t end = line->find(quote, at + 1);
        if (end == std::wstring::npos) continue;
        // For x.AddCommand("hi") the quote is at 13 and end is 16, so 16 - 13 - 1 = 2 characters
        // are taken from 14 on.
        std::wstring name = line->substr(at + 1, end - at - 1);
        if (name.find(L'\\') != std::wstring::npos) continue;  // an escape: not read here
        out.push_back({name, n});
    }
    return out;
}

// An entry counts as answered when its own file or a later one defines the procedure for its kind.
// An earlier file does not count, which is why the inner search starts at i and the list must keep
// the plug-in's order.
void unanswered(const std::vector<Script>& scripts, std::vector<std::wstring>& out) {
    struct Kind {
        const wchar_t* call;
        const wchar_t* word;
        const wchar_t* procedure;
    };
    constexpr Kind kKinds[] = {{L"AddCommand", L"command", L"ParseCommand"},
                               {L"AddTag", L"tag", L"ParseTag"}};
    for (size_t i = 0; i < scripts.size(); ++i) {
        for (const Kind& kind : kKinds) {
            bool answered = false;
            for (size_t k = i; k < scripts.size(); ++k)
                answered |= scripts[k].defines(kind.procedure);
            if (answered) continue;
            std::set<std::wstring> told;
            for (const Published& entry : publishedNames(scripts[i].text, kind.call)) {
                // Names are compared folded, so a name published twice in a file is reported once,
                // at its first line.
                if (!told.insert(lower(entry.name)).second) continue;
                out.push_back(scripts[i].file->path + L"(" + std::to_wstring(entry.line) +
                              L") publishes the " + kind.word + L" \"" + entry.name +
                              L"\", but neither this file nor a script the plug-in asks after it "
                              L"defines " +
                              kind.procedure +
                              L": the host offers it, and no script can answer it");
            }
        }
    }
}

}  // namespace

std::vector<std::wstring> procedureWarnings(const std::vector<ScriptFile>& files) {
    std::vector<Script> scripts;
    for (const ScriptFile& file : files) {
        if (!file.loaded) continue;
        // file is a reference into files, so the address kept in the Script stays valid after this
        // loop; the address of a copy would not.
        Script script{&file,
                      ansiText(file.bytes),
                      engineLanguageOf(file.slot) != nameOf(&ScriptEngineMembers::myPlugVbs),
                      {}};
        script.declared = declaredProcedures(script.text, script.caseSensitive);
        scripts.push_back(std::move(script));
    }
    std::vector<std::wstring> out;
    for (const Script& script : scripts) {
        letterCase(script, out);
        misspellings(script, out);
    }
    unanswered(scripts, out);
    return out;
}

}  // namespace tessarin::hostdriver
