// The self-test's scripts: for each engine language, a script that claims "TAG-claim" with
// "TAG:" and the argument, raises an error on "TAG-raise" (on line kRaiseLine, description
// kRaisedDescription) and shows a box on "TAG-box" before it answers "TAG after the box";
// and a file that does not compile.
#pragma once

#include <string>

namespace tessarin::hostdriver {

inline constexpr int kRaiseLine = 6;
inline constexpr char kRaisedDescription[] = "self-test description";
inline constexpr char kRaisedSource[] = "self-test source";  // VBScript's Err.Raise only

// language: "VBScript", "JScript", "PerlScript" or "Python" (the engine's own language).
std::string mainScript(const std::wstring& language, const std::string& tag);
// A script that claims "TAG-order" with the answer given.
std::string orderScript(const std::wstring& language, const std::string& tag,
                        const std::string& answer);
std::string brokenScript(const std::wstring& language);

}  // namespace tessarin::hostdriver
