// --doctor: what stands between this machine and a working Tessarin, in words a user can act
// on. Reads the registry and the files, compiles each script in a control of its own, and
// writes nothing; the plug-in itself is not created. Ends with a verdict in one sentence.
#pragma once

#include <string>

namespace tessarin::hostdriver {

// pluginDir: a folder given on the command line instead of the host's PluginDir (or empty).
// Returns the exit status: 0 without a problem, else 1.
int runDoctor(const std::wstring& pluginDir, bool json);

}  // namespace tessarin::hostdriver
