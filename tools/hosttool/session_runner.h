// The session's lines run on a started tool session: typed or scripted, checked for script
// changes with --watch, and with --watch and scripted lines run again after every change.
// After a failed start-up (started false) the lines run only with --keep-going or --watch.
// Returns the exit status.
#pragma once

#include <string>
#include <vector>

#include "hosttool/options.h"
#include "hosttool/reporter.h"
#include "hosttool/tool_session.h"

namespace tessarin::hostdriver {

int runSession(ToolSession& tool, const HostOptions& options, Reporter& report,
               const std::wstring& pluginDir, const std::vector<std::wstring>& lines, bool started);

}  // namespace tessarin::hostdriver
