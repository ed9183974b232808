// The doctor's check of the script files: each file the plug-in loads compiled on its own, as
// --check does, and the files it ignores or cannot read.
#include <algorithm>

#include "hosttool/check_mode.h"
#include "hosttool/doctor_checks.h"
#include "hosttool/load_warnings.h"
#include "hosttool/script_check.h"
#include "hosttool/source_place.h"

namespace tessarin::hostdriver {

namespace {

// The list is filled by checkEngines(), so that check has to run before this one for the answer to
// mean anything.
bool engineMissing(const DoctorFacts& facts, ScriptSlot slot) {
    return std::find(facts.missingEngines.begin(), facts.missingEngines.end(), slot) !=
           facts.missingEngines.end();
}

// Counted as the tool counts every place it prints (source_place.h).
std::wstring place(const ScriptFile& file, const ScriptProblem& problem) {
    return placeText(file.path, problem.line, problem.column);
}

}  // namespace

// Builds on the facts of the earlier checks: pluginDir, missingEngines and controlRegistered.
// Without a plug-in folder it reports nothing and leaves the counts as they were.
void checkScripts(DoctorReport& report, DoctorFacts& facts) {
    if (facts.pluginDir.empty()) return;
    std::vector<ScriptFile> files = listScriptFiles(facts.pluginDir);
    readContents(files);
    bool languages[kLanguageCount] = {};
    for (const ScriptFile& file : files) {
        // A missing engine has its own entry from checkEngines(), so its files are not reported
        // again one by one.
        if (!file.loaded || engineMissing(facts, file.slot)) continue;
        // Tested before the control, because an unreadable file is reported even when nothing can
        // be compiled.
        if (file.unreadable) {
            report.problem(L"script", file.name,
                           L"\"" + file.path +
                               L"\" cannot be read, which stops Tessarin's "
                               L"start-up",
                           L"close the program that holds it open, or give your user the right "
                           L"to read it (file Properties > Security)",
                           true);
            continue;
        }
        if (!facts.controlRegistered) continue;
        CheckResult result = checkScript(file.slot, file.bytes);
        if (!result.checked) {
            report.warning(L"script", file.name, L"not checked: " + result.why,
                           L"run the doctor again once the engine is installed");
            continue;
        }
        if (!result.problem) {
            report.ok(L"script", file.name, L"compiles");
            // Three files that compile, two of them in one language, add 3 here but set just two
            // flags, so languagesLoaded becomes 2.
            ++facts.scriptsLoaded;
            languages[file.slot] = true;
            continue;
        }
        const ScriptProblem& problem = *result.problem;
        std::wstring message = messageOf(problem, result.engineLanguage, file.bytes);
        // A compile error costs only this file, so stopsStartUp keeps its default of false.
        // Failing top-level code passes true, which makes worst() prefer it to a compile error
        // found earlier.
        if (problem.compile) {
            report.problem(
                L"script", file.name,
                place(file, problem) + L": " + message + L"; Tessarin passes over this file",
                L"correct the line named, then run tessarin-host --check");
        } else {
            report.problem(L"script", file.name,
                           place(file, problem) +
                               L": top-level code fails while the file is "
                               L"loaded, which stops Tessarin's start-up: " +
                               message,
                           L"correct the line named, or move the code into a procedure", true);
        }
    }
    // Takes the whole list, including files the loop passed over. The action is empty, so print()
    // leaves out the "what to do" part.
    for (const std::wstring& warning : fileWarnings(files))
        report.warning(L"script", L"files", warning, L"");
    facts.languagesLoaded =
        static_cast<int>(std::count(languages, languages + kLanguageCount, true));
}

}  // namespace tessarin::hostdriver
