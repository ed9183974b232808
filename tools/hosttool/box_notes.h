// What the tool adds to a message box the plug-in shows, next to the box's own text (which
// stays as the plug-in showed it): which script file the report is about, where the tool can
// tell, the report's number decoded, and a note on a file's encoding or a missing engine.
// The plug-in's report names no file; the tool knows the files the plug-in loads, in its
// order, what each gives when compiled on its own, and which procedure the current call runs.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "hostdriver/box_watcher.h"
#include "hostdriver/error_numbers.h"
#include "hosttool/script_check.h"
#include "hosttool/script_files.h"

namespace tessarin::hostdriver {

// The fields of a script error report ("Error from script."), read back from its text.
struct ErrorReport {
    ScriptSlot slot = 0;
    std::wstring description, text, source;
    std::int32_t number = 0, line = 0, column = 0;
};
std::optional<ErrorReport> parseErrorReport(const BoxRecord& box);
// The plug-in's start-up failure box: "Error: " and a description (during Initialize).
bool isStartUpFailure(const BoxRecord& box);

struct BoxNote {
    std::wstring file;                     // the one file, when the tool can tell
    std::vector<std::wstring> candidates;  // the files it could be, when several
    std::int32_t line = 0, column = 0;
    DecodedNumber number;
    std::wstring sourceLine;  // the text of the line the report names, where its Text is empty
    std::wstring hint;        // what the tool reads from the file where the engine says nothing
    std::wstring note;
    bool scriptError = false;  // a script error report (not a box a script asked for)
    bool empty() const {
        return file.empty() && candidates.empty() && number.text.empty() && note.empty();
    }
};

class BoxNotes {
  public:
    // A start-up begins: the files as the plug-in will load them, with their checks (one per
    // loaded file, same order), and the engines that are missing.
    void beginLoading(std::vector<ScriptFile> files, std::vector<CheckResult> checks,
                      std::vector<std::wstring> missingEngines);
    void endLoading() { loading_ = false; }
    // A host call begins that runs this script procedure.
    void beginCall(const std::wstring& procedure) { procedure_ = procedure; }

    BoxNote noteFor(const BoxRecord& box);
    // The file the last start-up stopped in, when the tool can tell.
    const std::wstring& failedFile() const { return failedFile_; }
    const std::vector<ScriptFile>& files() const { return files_; }
    const std::vector<CheckResult>& checks() const { return checks_; }

  private:
    std::vector<size_t> loadedOf(ScriptSlot slot) const;
    std::vector<size_t> matchingLoad(const ErrorReport& report) const;
    std::vector<size_t> matchingText(const ErrorReport& report, std::vector<size_t> from) const;
    void name(BoxNote& note, const std::vector<size_t>& found);
    void readFile(BoxNote& note, const ErrorReport& report, size_t file) const;

    std::vector<ScriptFile> files_;
    std::vector<CheckResult> checks_;
    std::vector<bool> used_;
    std::vector<std::wstring> missing_;
    bool loading_ = false;
    std::wstring procedure_;
    std::optional<size_t> lastLoaded_;
    std::wstring failedFile_;
};

}  // namespace tessarin::hostdriver
