// The plug-in as the host tool drives it: created by ProgID, started with the stand-in
// messenger and published over the whole range the host walks, then one host call per session
// line, restarted on request or when the scripts change, and shut down at the end. It keeps
// what each call did for the expectations after it, and their tally.
#pragma once

#include <set>
#include <string>
#include <vector>

#include "hosttool/box_notes.h"
#include "hosttool/expectations.h"
#include "hosttool/options.h"
#include "hostdriver/plugin_driver.h"
#include "hosttool/reporter.h"
#include "hosttool/session_line.h"
#include "hostdriver/stand_in_objects.h"

namespace tessarin::hostdriver {

class ToolSession {
  public:
    ToolSession(const HostOptions& options, Reporter& reporter, std::wstring pluginDir);

    HRESULT create() { return plugin_.create(); }
    // Initialize, then (when it is true) GetPublishInfo and every entry 1 .. count - 1.
    // Returns whether Initialize returned true.
    bool start();
    // Uninitialize, then start() again.
    bool reload(const std::wstring& reason, const std::vector<std::wstring>& files);
    // Runs one line; false when the line ends the session.
    bool run(const SessionLine& line);
    void stop();
    // Whether the last Initialize returned true.
    bool started() const { return started_; }

    // What the plug-in showed or asked of the host during a call.
    void box(const BoxRecord& box);
    void toast(const ToastRecord& toast);
    void name(const NameRecord& name);

    // Ends a run of lines: the last call's unexpected reports are counted (with --strict), and
    // the tally is returned and started again.
    struct Tally {
        long passed = 0;
        long failed = 0;
    };
    Tally endRun();

  private:
    // atStart: the publishing of a start-up, whose table is checked for entries published twice.
    void publish(bool atStart);
    template <typename Entry>
    void walk(const std::wstring& kind, long count, Entry entry);
    void warn(const std::vector<std::wstring>& warnings);
    void listScripts();
    bool call(const SessionLine& line);
    void beginRecord(const std::wstring& line, bool made);
    void closeRecord();
    void count(const Verdict& verdict);

    Reporter& report_;
    std::wstring pluginDir_;
    bool strict_;
    bool keepGoing_;
    BoxNotes notes_;
    std::wstring signinName_;
    PluginDriver plugin_;
    Microsoft::WRL::ComPtr<StandInObject> messenger_;
    Microsoft::WRL::ComPtr<StandInObject> conversation_;
    bool started_ = false;
    CallRecord record_;
    std::set<std::wstring> warned_;
    Tally tally_;
};

}  // namespace tessarin::hostdriver
