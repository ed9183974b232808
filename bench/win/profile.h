// Where the plug-in's time goes: the cost of the single steps that it makes and the bare pass
// does not, each timed on its own (tessarin_bench_wine --profile).
#pragma once

#include <windows.h>
#include <oaidl.h>

#include <string>

#include "win/bare_engines.h"

namespace tessarin::bench {

// Prints one line per step. The empty folder holds the script folders with no file in them,
// the full one the 100 files of the smaller Initialize comparison.
void printProfile(const EngineObjects& objects, IDispatch* messenger, IDispatch* window,
                  const std::wstring& emptyFolder, const std::wstring& fullFolder,
                  double batchMillis, int rounds);

}  // namespace tessarin::bench
