/*
 * Builds warning texts from script files already read into memory and from the table of published
 * entries. fileWarnings first compares the files with each other for odd names, equal content and
 * ignored files, then goes through each loaded file for its encoding and for registrations outside
 * GetPublishInfo, and adds the procedure warnings last. The script checks are textual, line by
 * line, and do not parse the language. Each helper appends to one shared list, so the order of
 * calls is the order of the output.
 */
#include "hosttool/load_warnings.h"

#include <map>

#include "hostdriver/file_encoding.h"
#include "hosttool/procedure_warnings.h"
#include "hosttool/script_check.h"
#include "hostdriver/script_text.h"

namespace tessarin::hostdriver {

namespace {

bool endsWith(const std::wstring& text, const std::wstring& tail) {
    return text.size() >= tail.size() &&
           text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

// A hint from the name alone: "Main (2).vbs", "Copy of Main.vbs" and "Main.vbs~" all match.
bool looksLikeCopy(const std::wstring& name) {
    std::wstring folded = lower(name);
    return folded.find(L"copy") != std::wstring::npos || folded.find(L" (") != std::wstring::npos ||
           folded.find(L'~') != std::wstring::npos;
}

void backupsAndCopies(const std::vector<ScriptFile>& files, std::vector<std::wstring>& out) {
    std::map<std::string, std::wstring> seen;  // content -> first path
    for (const ScriptFile& file : files) {
        if (!file.loaded) continue;
        const ScriptLanguage& language = languageOf(file.slot);
        std::wstring extension = plainExtension(language);
        // Only the file name is folded, so the extension has to come in lower case. A name that
        // fails this test is not tested as a copy too, which keeps it to one warning about its
        // name.
        if (!endsWith(lower(file.name), extension)) {
            out.push_back(file.path +
                          L" looks like a backup or another kind of file (it does not "
                          L"end in " +
                          extension + L"), and the plug-in loads it as " + wide(language.name) +
                          L" all the same; rename it to another extension");
        } else if (looksLikeCopy(file.name)) {
            out.push_back(file.path +
                          L" looks like a copy of another script, and the plug-in "
                          L"loads it as well");
        }
        // Empty files would all count as copies of each other.
        if (file.bytes.empty()) continue;
        // emplace keeps the first path for a given content, so a third copy is also reported
        // against the first.
        auto [first, fresh] = seen.emplace(file.bytes, file.path);
        if (!fresh) {
            out.push_back(file.path + L" has the same content as " + first->second +
                          L": the plug-in loads both, so everything they publish comes twice");
        }
    }
}

void ignoredFiles(const std::vector<ScriptFile>& files, std::vector<std::wstring>& out) {
    // Holds the loaded path for each slot. The message below relies on the loaded file coming
    // before the ignored ones of its slot in the list.
    std::wstring loaded[kLanguageCount];
    for (const ScriptFile& file : files) {
        const ScriptSlot slot = file.slot;
        if (file.loaded) {
            loaded[slot] = file.path;
            continue;
        }
        out.push_back(file.path + L" is ignored: the plug-in loads only one " +
                      wide(languageOf(file.slot).name) + L" file, the first it lists (" +
                      loaded[slot] + L")");
    }
}

// Lines outside GetPublishInfo that call AddCommand or AddTag, in a script that does not set
// publishing itself.
void registrationsOutside(const ScriptFile& file, const std::wstring& text, bool jscript,
                          std::vector<std::wstring>& out) {
    // Any such text, wherever it stands in the script, turns this check off for the whole file.
    std::wstring folded = lower(text);
    if (folded.find(L"publishing =") != std::wstring::npos ||
        folded.find(L"publishing=") != std::wstring::npos)
        return;
    bool inside = false;
    int depth = 0;
    for (int n = 1;; ++n) {
        std::optional<std::wstring> line = lineAt(text, n);
        if (!line) break;
        std::wstring bare = lower(trimmedLine(*line));
        std::vector<std::wstring> names = declaredProcedures(*line, jscript);
        // Any declaration decides anew whether the lines belong to GetPublishInfo, so another
        // procedure ends it even if its closing line was not recognised. JScript names must match
        // in case; the others are folded.
        if (!names.empty()) {
            inside = jscript ? names[0] == L"GetPublishInfo" : lower(names[0]) == L"getpublishinfo";
            depth = 0;
        }
        if (inside && jscript) {
            // Counts every brace on the line, including those in strings and comments.
            for (wchar_t c : *line) depth += c == L'{' ? 1 : c == L'}' ? -1 : 0;
        }
        // Only a line that begins with a comment mark is skipped; a call named in a comment after
        // code still counts.
        bool comment = !bare.empty() &&
                       (bare[0] == L'\'' || bare.compare(0, 2, L"//") == 0 || bare[0] == L'#');
        bool calls = !comment && (bare.find(L"addcommand") != std::wstring::npos ||
                                  bare.find(L"addtag") != std::wstring::npos);
        if (calls && !inside) {
            out.push_back(file.path + L"(" + std::to_wstring(n) +
                          L") registers outside GetPublishInfo: Helper stores registrations "
                          L"only while publishing, so this one stores nothing");
        }
        // The end is tested after the call check, so a call on the closing line still counts as
        // inside.
        if (inside && !jscript && (bare == L"end sub" || bare == L"end function")) inside = false;
        // The search for a closing brace matters when the opening one stands on the next line:
        // after "function GetPublishInfo()" the depth is still 0, yet the body has not begun.
        if (inside && jscript && depth <= 0 && line->find(L'}') != std::wstring::npos)
            inside = false;
    }
}

}  // namespace

bool loadsAsText(const ScriptFile& file) {
    FileEncoding encoding = encodingOf(file.bytes);
    return encoding != FileEncoding::Utf16 && encoding != FileEncoding::Utf16Bom;
}

std::vector<std::wstring> fileWarnings(const std::vector<ScriptFile>& files, bool check) {
    std::vector<std::wstring> out;
    backupsAndCopies(files, out);
    ignoredFiles(files, out);
    for (const ScriptFile& file : files) {
        if (!file.loaded) continue;
        std::wstring encoding = encodingNote(encodingOf(file.bytes));
        // With check set, a UTF-16 file gets no note here; other encoding notes are still given.
        if (!encoding.empty() && !(check && !loadsAsText(file)))
            out.push_back(file.path + L": " + encoding);
        std::wstring text = ansiText(file.bytes);
        // Every engine other than the VBScript one is handled by the JScript rules: exact names,
        // and bodies that end by braces.
        bool caseSensitive = engineLanguageOf(file.slot) != nameOf(&ScriptEngineMembers::myPlugVbs);
        registrationsOutside(file, text, caseSensitive, out);
    }
    for (std::wstring& warning : procedureWarnings(files)) out.push_back(std::move(warning));
    return out;
}

std::vector<std::wstring> tableWarnings(const std::wstring& kind,
                                        const std::vector<PublishedEntry>& entries) {
    std::vector<std::wstring> out;
    std::map<std::wstring, long> first;
    for (const PublishedEntry& entry : entries) {
        // Names are compared without regard to case, and the first index is kept. A name at
        // entries 0, 3 and 5 gives two warnings, "0 and 3" and "0 and 5".
        auto [at, fresh] = first.emplace(lower(entry.name), entry.index);
        if (fresh) continue;
        out.push_back(L"the " + kind + L" \"" + entry.name + L"\" is published twice (entries " +
                      std::to_wstring(at->second) + L" and " + std::to_wstring(entry.index) +
                      L"): the host offers it twice, and the first script asked answers both");
    }
    return out;
}

}  // namespace tessarin::hostdriver
