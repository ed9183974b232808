// --check: every file the plug-in would load, compiled on its own in a Script Control of the
// tool's own, each problem printed as file(line, column): message the way a compiler prints
// it, then the load-time warnings. Runs no session and does not create the plug-in.
#pragma once

#include <string>

#include "hosttool/reporter.h"

namespace tessarin::hostdriver {

// Returns the exit status: 1 when a file fails to compile, else 0.
int runCheck(const std::wstring& pluginDir, Reporter& report);

}  // namespace tessarin::hostdriver
