// Everything the host tool tells its user, as readable lines or (--json) as one JSON object
// per line per event. Text goes to stdout; tool errors go to stderr in text form and to stdout
// as "error" events in JSON form, so a JSON reader sees the whole session on one stream.
#pragma once

#include <string>
#include <vector>

#include "hosttool/box_notes.h"
#include "hostdriver/box_watcher.h"
#include "hosttool/expectations.h"
#include "hostdriver/host_window.h"
#include "hostdriver/plugin_driver.h"

namespace tessarin::hostdriver {

struct ScriptFileLine {
    std::wstring language;
    std::wstring path;
    bool loaded;
};

class Reporter {
  public:
    explicit Reporter(bool json) : json_(json) {}

    void setup(const std::wstring& pluginDir, bool wine, const std::wstring& registry);
    void standInEngines();
    // The engines the control cannot find; installedOnly: the plug-in leaves their languages
    // out instead of failing to start.
    void engines(const std::vector<std::wstring>& missing, bool installedOnly);
    // Which languages run and which are left out, and why (the setting, or the option).
    void languages(bool control, bool installedOnly, const std::wstring& why);
    void initialize(const CallResult& call);
    // GetPublishInfo with the counts it returned (one more than the entries the host asks for).
    void published(const CallResult& call, const std::wstring& name, long commands, long tags);
    void commandEntry(long index, const CallResult& call, const std::wstring& name,
                      const std::wstring& value, const std::wstring& help);
    void tagEntry(long index, const CallResult& call, const std::wstring& name,
                  const std::wstring& value);
    // Entries of the table that failed after the first few, counted: hidden failures between
    // two indexes, and how many indexes the tool did not ask for after too many in a row.
    void entriesFailed(const std::wstring& kind, long failures, long from, long to, long notAsked);
    // The "scripts" line: every listed file per language in the plug-in's order.
    void scripts(const std::vector<ScriptFileLine>& files);
    // Before a call: names it in text form (what the call shows then follows it).
    void calling(const std::wstring& method, const std::vector<std::wstring>& args);
    void call(const std::wstring& method, const std::vector<std::wstring>& args,
              const CallResult& call, const std::wstring& text);
    // A box as the plug-in showed it, then what the tool can add about it.
    void box(const BoxRecord& box, const BoxNote& note);
    void toast(const ToastRecord& toast);
    void name(const NameRecord& name);
    void reload(const std::wstring& reason, const std::vector<std::wstring>& files);
    void uninitialize(const CallResult& call);
    void error(const std::wstring& message);
    void end(int exitCode);
    void help(const std::wstring& text);
    // One expectation checked (or a failure --strict counts), and a run's closing tally.
    void expectation(const Verdict& verdict);
    void summary(long passed, long failed);
    // --check: one file's compile problem, like a compiler's line (with the control's Line and
    // Column), the text of the line it names under it, and the closing count.
    void problem(const std::wstring& file, long line, long column, const std::wstring& message,
                 const std::wstring& sourceLine);
    void checked(long files, long failed);
    // A load-time warning (never a change of what the plug-in does).
    void warning(const std::wstring& message);
    // --watch with scripted lines: the run is over and the tool waits for a change.
    void waiting();
    void prompt();

  private:
    bool json_;
};

}  // namespace tessarin::hostdriver
