// The host tool's command line.
#pragma once

#include <string>
#include <vector>

namespace tessarin::hostdriver {

// One host call to make after publishing, in command-line order (--command, --tag, --notify).
struct HostAction {
    enum class Kind { Command, Tag, Notify } kind;
    std::wstring first;   // command name (without the slash), tag, or notification code
    std::wstring second;  // command argument text, or notification text
    std::wstring third;   // notification contact name
};

struct HostOptions {
    std::wstring pluginDir;  // as given; a unix path is turned into Wine's Z: form
    bool standInEngines = false;
    // --start-with-installed-engines: the plug-in starts with the languages whose engines are
    // installed, as the setting StartWithInstalledEngines makes it.
    bool startWithInstalledEngines = false;
    std::vector<HostAction> actions;  // kept for callers of the first command-line form
    // Session lines in the order given: --command, --tag and --notify turned into lines, and
    // every -e/--exec line as it is.
    std::vector<std::wstring> lines;
    std::wstring scriptFile;  // --script FILE: more lines, after those of the command line
    std::wstring signinName = L"user@example.com";
    std::wstring friendlyName = L"Tessarin Host";
    long nameAnswer = 1;
    bool watch = false;
    bool json = false;
    bool showBoxes = false;
    bool privateRegistry = false;  // redirect HKEY_LOCAL_MACHINE under Wine too
    bool strict = false;     // failed expectations, script error reports, failed start-up: exit 1
    bool keepGoing = false;  // call the plug-in after a failed start-up all the same
    bool check = false;      // --check: compile each file on its own, print problems, no session
    bool doctor = false;     // --doctor: what stands between this machine and a working plug-in
    bool selfTest = false;   // --self-test: the plug-in's contract with this machine's control
    bool help = false;
    // Lines come from stdin only when the command line and --script give none.
    bool readsStdin() const { return lines.empty() && scriptFile.empty(); }
};

// "/name rest" -> name "name", argument "rest" (the text after the first blank, as given).
HostAction commandAction(const std::wstring& typed);
// The session line that runs the same call as the action.
std::wstring lineOf(const HostAction& action);

// Parses argv; on a bad command line returns false with the reason in error. --help sets
// options.help and returns true.
bool parseOptions(int argc, wchar_t** argv, HostOptions& options, std::wstring& error);

// The options part of the --help text.
extern const wchar_t kUsage[];
// The whole --help text.
std::wstring usageText();
// The session lines alone (the "help" line prints them).
extern const wchar_t kSessionHelp[];

}  // namespace tessarin::hostdriver
