/*
 * Compiles each loadable script on its own and reports what it finds, without a plug-in session.
 * runCheck sorts the files into unreadable, unchecked, failing to compile and failing when run,
 * and messageOf words the error for the last two. Only unreadable files and compile errors affect
 * the exit status.
 */
#include "hosttool/check_mode.h"

#include "hostdriver/error_numbers.h"
#include "hostdriver/file_encoding.h"
#include "hosttool/load_warnings.h"
#include "hosttool/script_check.h"
#include "hosttool/script_files.h"
#include "hosttool/source_place.h"
#include "hosttool/vbscript_blocks.h"

namespace tessarin::hostdriver {

// The wording falls back in steps: the engine's description, then the decoded text for a number
// that starts with 0x800A, then the block found open in the file, and last a plain statement that
// there is no description. The hexadecimal number is in each form, and an encoding note is added
// to whichever was chosen.
std::wstring messageOf(const ScriptProblem& problem, const std::wstring& language,
                       const std::string& bytes) {
    DecodedNumber number = decodeErrorNumber(problem.number, problem.source, language);
    std::wstring head = problem.source.empty() ? language + L" error" : problem.source;
    std::wstring message;
    std::optional<std::wstring> hint;
    if (problem.description.empty() && problem.compile &&
        language == nameOf(&ScriptEngineMembers::myPlugVbs))
        hint = unclosedBlock(ansiText(bytes), problem.line);
    if (!problem.description.empty()) {
        message = head + L": " + problem.description + L" (" + number.hex + L")";
    } else if (number.hex.rfind(L"0x800A", 0) == 0) {
        message = head + L": " + number.text + L" (" + number.hex + L")";
    } else if (hint) {
        message = head + L": " + *hint +
                  L" (the tool's reading of the file: the engine gives no "
                  L"description; " +
                  number.hex + L")";
    } else {
        message = head + L" (the engine gives no description; " + number.hex + L")";
    }
    std::wstring note = encodingNote(encodingOf(bytes));
    if (!note.empty()) message += L"; " + note;
    return message;
}

int runCheck(const std::wstring& pluginDir, Reporter& report) {
    std::vector<ScriptFile> files = listScriptFiles(pluginDir);
    readContents(files);
    int checked = 0;
    int failed = 0;
    for (const ScriptFile& file : files) {
        if (!file.loaded) continue;
        // A file the plug-in reads as garbage fails without a compilation: what the engine
        // makes of it says nothing about the script.
        if (!loadsAsText(file)) {
            ++checked;
            ++failed;
            report.problem(
                file.path, 1, 0,
                L"the plug-in cannot load this file: " + encodingNote(encodingOf(file.bytes)), L"");
            continue;
        }
        CheckResult result = checkScript(file.slot, file.bytes);
        // An unchecked file enters neither count. With one unreadable file, one unchecked and one
        // whose top-level code fails, checked is 2, failed is 1 and the exit status is 1.
        if (!result.checked) {
            report.warning(file.path + L" is not checked: " + result.why);
            continue;
        }
        ++checked;
        if (!result.problem) continue;
        const ScriptProblem& problem = *result.problem;
        std::wstring message = messageOf(problem, result.engineLanguage, file.bytes);
        if (problem.compile) {
            ++failed;
            report.problem(file.path, problem.line, problem.column, message,
                           namedLine(ansiText(file.bytes), problem.line));
        } else {
            // The script did compile, so this is a warning and leaves failed as it is, even though
            // the same error would stop the plug-in from starting.
            report.warning(placeText(file.path, problem.line, problem.column) +
                           L" top-level code fails while the file is loaded, which stops the "
                           L"plug-in's start-up: " +
                           message);
        }
    }
    for (const std::wstring& warning : fileWarnings(files, true)) report.warning(warning);
    report.checked(checked, failed);
    return failed > 0 ? 1 : 0;
}

}  // namespace tessarin::hostdriver
