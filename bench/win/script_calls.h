// Side-by-side figures of two kinds of calls, each pair timed in the same interleaved rounds:
//   - Run of a script procedure through the Script Control's own interface against the same
//     Run late-bound (Invoke by member id, the array by reference), for a procedure that runs
//     and one the module lacks;
//   - a script's registrations, Helper.AddCommand on the plug-in's Helper against the same
//     call on a plain C++ automation object with the same signature.
#pragma once

#include <windows.h>
#include <oaidl.h>

#include <string>

namespace tessarin::bench {

// Prints the tables; the folder is a scratch folder the plug-in loads one script from. With a
// baseline DLL, that build's Helper is timed against the plain object too. False when a side
// could not be set up.
bool printScriptCalls(const std::wstring& folder, double batchMillis, int rounds,
                      const std::wstring& baselineDll);

}  // namespace tessarin::bench
