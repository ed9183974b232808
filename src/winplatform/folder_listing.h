// Folder listings and file paths of any length the file system allows. The plain wide-character
// calls take paths of fewer than MAX_PATH characters; a longer one goes to them in the
// extended-length form (prefix \\?\ and the full path), which they take up to about 32,767
// characters.
#pragma once

#include <windows.h>

#include <vector>

#include "platform/text.h"

namespace tessarin::win {

// The path as the wide-character file calls take it: unchanged when its full form is shorter
// than MAX_PATH; otherwise the full form with the \\?\ prefix (\\?\UNC\ for a network path).
Text extendedLengthPath(const Text& path);

// The kernel32 calls a listing makes; tests stand in for them to reach failures a real folder
// rarely gives.
struct FindCalls {
    HANDLE(WINAPI* findFirst)(LPCWSTR pattern, LPWIN32_FIND_DATAW entry);
    BOOL(WINAPI* findNext)(HANDLE find, LPWIN32_FIND_DATAW entry);
    BOOL(WINAPI* findClose)(HANDLE find);
};
extern const FindCalls kSystemFindCalls;

// Names of the plain files matching the pattern (folders and hidden or system files left
// out), in the order the calls give them. Nothing when the folder or the match does not exist
// (also for a path no folder can have); any other failure, at the start or part-way, throws a
// Failure naming the pattern, so a listing that failed never passes for an empty folder.
std::vector<Text> listFolder(const Text& pattern, const FindCalls& calls = kSystemFindCalls);

}  // namespace tessarin::win
