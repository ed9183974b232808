/*
 * Holds the help texts and turns the command line into a HostOptions. splitArguments first cuts
 * --option=value arguments in two, and parseOptions then walks the resulting list once, writing
 * each setting as it meets it. The --command, --tag and --notify options become HostActions, and
 * lineOf also turns each of these into a session line, so options.lines keeps them and the -e
 * lines in one common order. The walk ends at the first bad argument, with the reason in error.
 */
#include "hosttool/options.h"

#include <cwchar>
#include <vector>

namespace tessarin::hostdriver {

// The extern declaration in the header gives this array external linkage; a const array at
// namespace scope would otherwise stay private to this file. The text ends with an empty line
// because usageText puts the session help straight after it.
const wchar_t kUsage[] =
    L"usage: tessarin-host --plugin-dir DIR [options]\n"
    L"       tessarin-host --doctor [--json] [--plugin-dir DIR]\n"
    L"       tessarin-host --self-test\n"
    L"Loads Tessarin.clsPlugs exactly as the host does: points the host's PluginDir at DIR,\n"
    L"calls Initialize with a stand-in messenger, publishes and prints the plug-in name and the\n"
    L"published commands and tags, then runs session lines and shuts the plug-in down.\n"
    L"\n"
    L"Options:\n"
    L"  --plugin-dir DIR        the plug-in directory (a unix path is read as Wine's Z: drive)\n"
    L"  -e, --exec LINE         run one session line (repeatable, in order)\n"
    L"  --script FILE           run the lines of FILE (UTF-8), after any -e lines\n"
    L"                          (with neither, lines are read from stdin until EOF or quit)\n"
    L"  --command \"/name rest\"  the same as -e \"/name rest\"\n"
    L"  --tag TAG               the same as -e \"tag TAG\"\n"
    L"  --notify CODE TEXT CONTACT   a notification with three separate values\n"
    L"  --signin-name NAME      the messenger's sign-in name (default user@example.com)\n"
    L"  --friendly-name NAME    the messenger's friendly name (default Tessarin Host)\n"
    L"  --name-answer N         what the tool's window answers to a name change (default 1);\n"
    L"                          under Wine a send to window -1 returns 1 whatever the window\n"
    L"                          answers, so a script's SetNewName sees true there regardless\n"
    L"  --watch                 restart the plug-in (Uninitialize, Initialize, publishing) when\n"
    L"                          a script file in the four language folders or the --script\n"
    L"                          file changes; checked before every line, and while waiting for\n"
    L"                          input; with --script or -e the session runs again after every\n"
    L"                          change\n"
    L"  --json                  one JSON object per line per event, its kind in \"event\":\n"
    L"                          setup, standInEngines, engines (missing), initialize, publish,\n"
    L"                          publishedCommand, publishedTag, entriesFailed, call, box (with\n"
    L"                          file or files, line, column, numberHex, numberText, note where\n"
    L"                          the tool can tell), toast, setName, warning, script, expectation,\n"
    L"                          summary, waiting, reload, uninitialize, problem, checked, error,\n"
    L"                          help, end (exitCode); texts are escaped to plain ASCII (\\uXXXX\n"
    L"                          beyond U+007E)\n"
    L"  --show-boxes            let message boxes show for real and wait for the user (the\n"
    L"                          default prints each box and answers OK; under Wine's null\n"
    L"                          display driver a real box never closes)\n"
    L"  --private-registry      keep PluginDir in a private key under HKEY_CURRENT_USER, as\n"
    L"                          the tool always does on Windows, also under Wine\n"
    L"  --stand-in-engines      under Wine only: register the PerlScript and Python engines'\n"
    L"                          names for JScript and VBScript in this prefix, so all four\n"
    L"                          engine slots start (for authors)\n"
    L"  --start-with-installed-engines   start the plug-in as the setting\n"
    L"                          StartWithInstalledEngines does: a language whose engine is\n"
    L"                          not installed is left out and the others run (the tool also\n"
    L"                          follows the setting when it is set on this machine; a value\n"
    L"                          under HKEY_CURRENT_USER wins over this option)\n"
    L"  --strict                test mode: exit status 1 when an expectation fails, a script\n"
    L"                          error report appears that no \"expect box\" took, or the plug-in\n"
    L"                          fails to start; ends with the line \"N passed, M failed\"\n"
    L"  --keep-going            after a failed start-up, call the plug-in all the same (it\n"
    L"                          answers from the scripts loaded before the failure)\n"
    L"  --check                 compile each script of DIR on its own and print every problem\n"
    L"                          as file(line, column): message (column 1 is a line's first\n"
    L"                          character) with the line it names, then the load-time\n"
    L"                          warnings; exit status 1 when a file fails to compile or cannot\n"
    L"                          be loaded (saved as UTF-16); runs no session\n"
    L"  --doctor                check this machine: Windows, the Script Control, the four\n"
    L"                          engines, Tessarin's registration, the host's PluginDir (or\n"
    L"                          DIR) and every script; one line per check (ok, warning or\n"
    L"                          problem, with what to do), then a verdict; writes nothing;\n"
    L"                          exit status 1 with a problem\n"
    L"  --self-test             run the plug-in in a temporary folder of its own against this\n"
    L"                          machine's Script Control and engines, check what it relies\n"
    L"                          on, and print which of the project's assumptions hold here\n"
    L"  -h, --help              this text\n"
    L"  --version               the release's version (alone on the command line)\n"
    L"Options taking a value also take it as --option=value.\n"
    L"\n";

// Has its own heading and ends after a single line break, so it can be printed alone or between
// the two other texts. The doubled backslashes are C++ escapes: the user reads \| and \\, the same
// forms that escapeBars writes.
const wchar_t kSessionHelp[] =
    L"Session lines:\n"
    L"  /name rest of line      ParseCommand(\"name\", \"rest of line\")\n"
    L"  tag TEXT                ParseTag(\"TEXT\")\n"
    L"  notify CODE|TEXT|CONTACT   ReceiveNotify(CODE, TEXT, CONTACT); split at the first two\n"
    L"                          '|', write \\| for a '|' inside a value and \\\\ for a backslash\n"
    L"  publish                 GetPublishInfo and the table again (entries are appended)\n"
    L"  reload                  Uninitialize, then Initialize and publishing again\n"
    L"  scripts                 the script files per language, as the plug-in loads them\n"
    L"  quit                    end the session (so does the end of the input)\n"
    L"  help                    this list;  a line starting with # and an empty line do nothing\n"
    L"Expectations, about the call line before them (tests for --strict):\n"
    L"  /name rest => TEXT      the call is claimed and answers exactly TEXT (\" =>\" at the end:\n"
    L"                          an empty answer); tag and notify lines take it too\n"
    L"  /name rest =~ REGEX     the call is claimed and its answer holds a match of REGEX\n"
    L"                          (ECMAScript syntax; ^ and $ anchor it to the whole answer)\n"
    L"  expect claimed          also: expect unclaimed\n"
    L"  expect text TEXT        the answer is exactly TEXT, claimed or not\n"
    L"  expect match REGEX      the answer holds a match of REGEX, claimed or not\n"
    L"  expect box PART         a message box whose title or text holds PART (an expected\n"
    L"                          script error report is no failure under --strict)\n"
    L"  expect no box           no message box at all\n"
    L"  expect toast MESSAGE    a toast with exactly this message\n"
    L"  expect name NAME        a display-name change to exactly NAME\n";

const wchar_t kUsageEnd[] =
    L"\n"
    L"Each call prints its Boolean result and the returned text. Every message box is printed\n"
    L"with its title and text; toasts and name changes reaching the tool's window are printed.\n"
    L"Exit status: 0, or 1 when the plug-in cannot be created or fails to start (Initialize\n"
    L"false, also after the last reload) or, with --strict, when a test fails; 2 for a bad\n"
    L"command line.";

// One leading slash at most is dropped, so "/hello big world" and "hello big world" both give
// first "hello" and second "big world". Without a blank the whole text is the name and second
// stays empty; an empty string gives an action with an empty name.
HostAction commandAction(const std::wstring& typed) {
    std::wstring text = typed;
    if (!text.empty() && text[0] == L'/') text.erase(0, 1);
    HostAction action{HostAction::Kind::Command, text, L"", L""};
    // Only the first blank separates. For "hello  x" with two blanks, blank is 5 and second
    // becomes " x", so the argument keeps its own leading blank. A tab does not separate.
    size_t blank = text.find(L' ');
    if (blank != std::wstring::npos) {
        action.first = text.substr(0, blank);
        action.second = text.substr(blank + 1);
    }
    return action;
}

namespace {

// Puts a backslash before each bar and each backslash, so that a bar inside a value is not taken
// for a separator of the notify line: a|b becomes a\|b, and a\b becomes a\\b. The backslash has to
// be escaped too, or a value ending in one would hide the separator that follows it.
std::wstring escapeBars(const std::wstring& text) {
    std::wstring out;
    for (wchar_t c : text) {
        if (c == L'|' || c == L'\\') out += L'\\';
        out += c;
    }
    return out;
}

}  // namespace

// Undoes commandAction for a command: first "hello" and second "big world" give "/hello big
// world", and an empty second leaves no trailing blank.
std::wstring lineOf(const HostAction& action) {
    switch (action.kind) {
        case HostAction::Kind::Command:
            return L"/" + action.first + (action.second.empty() ? L"" : L" " + action.second);
        case HostAction::Kind::Tag:
            return L"tag " + action.first;
        case HostAction::Kind::Notify:
            // The third value is escaped as well, although the line is split only at its first two
            // bars, because a backslash in it has to be doubled too. The values 1, a|b and x give
            // "notify 1|a\|b|x".
            return L"notify " + escapeBars(action.first) + L"|" + escapeBars(action.second) + L"|" +
                   escapeBars(action.third);
    }
    return {};
}

std::wstring usageText() {
    return std::wstring(kUsage) + kSessionHelp + kUsageEnd;
}

namespace {

// "--option=value" becomes "--option" "value".
std::vector<std::wstring> splitArguments(int argc, wchar_t** argv) {
    std::vector<std::wstring> out;
    for (int i = 0; i < argc; ++i) {
        std::wstring arg = argv[i];
        size_t equals = arg.find(L'=');
        // Only the first equals sign splits, so "--exec=/add a=b" becomes "--exec" and "/add a=b".
        // The program's own path at index 0 is left whole, and so are short options: "-e=x" stays
        // one argument. With nothing after the sign the value is an empty string, which still
        // counts as a value.
        if (i > 0 && arg.rfind(L"--", 0) == 0 && equals != std::wstring::npos) {
            out.push_back(arg.substr(0, equals));
            out.push_back(arg.substr(equals + 1));
        } else {
            out.push_back(arg);
        }
    }
    return out;
}

}  // namespace

// A later --plugin-dir, --script or other single setting replaces an earlier one, while actions
// and lines pile up in order. On false, options keeps whatever was set before the problem, so it
// may be half filled.
bool parseOptions(int count, wchar_t** given, HostOptions& options, std::wstring& error) {
    std::vector<std::wstring> split = splitArguments(count, given);
    // These pointers lead into the strings of split, so split must not grow, shrink or change
    // while they are in use. Unlike the argv of main, the list has no null pointer at its end, so
    // argc is the only bound.
    std::vector<wchar_t*> pointers;
    for (auto& arg : split) pointers.push_back(arg.data());
    int argc = static_cast<int>(pointers.size());
    wchar_t** argv = pointers.data();
    // Checks that count values follow the option at index i, and must run before argv is read past
    // i. With argc 5 and --notify at i = 1, 1 + 3 < 5 holds and indexes 2 to 4 are the values;
    // with argc 4 it fails and error says "--notify needs 3 values". Its count hides the
    // function's parameter of that name.
    auto need = [&](int i, int count, const std::wstring& option) {
        if (i + count < argc) return true;
        error =
            option + L" needs " + std::to_wstring(count) + (count == 1 ? L" value" : L" values");
        return false;
    };
    // Keeps both forms of a call in step: the action and its session line. HostOptions::readsStdin
    // looks at lines, so a single --tag is enough to stop the reading from stdin.
    auto addAction = [&](HostAction action) {
        options.actions.push_back(action);
        options.lines.push_back(lineOf(action));
    };
    for (int i = 1; i < argc; ++i) {
        std::wstring option = argv[i];
        if (option == L"--plugin-dir") {
            if (!need(i, 1, option)) return false;
            options.pluginDir = argv[++i];
        } else if (option == L"--start-with-installed-engines") {
            options.startWithInstalledEngines = true;
        } else if (option == L"--stand-in-engines") {
            options.standInEngines = true;
        } else if (option == L"--command") {
            if (!need(i, 1, option)) return false;
            addAction(commandAction(argv[++i]));
        } else if (option == L"--tag") {
            if (!need(i, 1, option)) return false;
            addAction({HostAction::Kind::Tag, argv[i + 1], L"", L""});
            ++i;
        } else if (option == L"--notify") {
            if (!need(i, 3, option)) return false;
            addAction({HostAction::Kind::Notify, argv[i + 1], argv[i + 2], argv[i + 3]});
            i += 3;
        } else if (option == L"-e" || option == L"--exec") {
            if (!need(i, 1, option)) return false;
            // These go into lines only, so a caller that reads actions alone does not see them.
            options.lines.push_back(argv[++i]);
        } else if (option == L"--script") {
            if (!need(i, 1, option)) return false;
            options.scriptFile = argv[++i];
        } else if (option == L"--signin-name") {
            if (!need(i, 1, option)) return false;
            options.signinName = argv[++i];
        } else if (option == L"--friendly-name") {
            if (!need(i, 1, option)) return false;
            options.friendlyName = argv[++i];
        } else if (option == L"--name-answer") {
            if (!need(i, 1, option)) return false;
            const wchar_t* text = argv[++i];
            wchar_t* end = nullptr;
            long value = std::wcstol(text, &end, 10);
            // An empty value is refused, and so is one with anything left after the number: for
            // "12x" end stops at the x, and for "abc" it stays at the start. The test of *text is
            // needed because for an empty string *end is already the terminator. A minus sign is
            // accepted.
            if (*text == L'\0' || *end != L'\0') {
                error = L"--name-answer needs a whole number, not \"" + std::wstring(text) + L"\"";
                return false;
            }
            options.nameAnswer = value;
        } else if (option == L"--watch") {
            options.watch = true;
        } else if (option == L"--json") {
            options.json = true;
        } else if (option == L"--show-boxes") {
            options.showBoxes = true;
        } else if (option == L"--private-registry") {
            options.privateRegistry = true;
        } else if (option == L"--strict") {
            options.strict = true;
        } else if (option == L"--keep-going") {
            options.keepGoing = true;
        } else if (option == L"--check") {
            options.check = true;
        } else if (option == L"--doctor") {
            options.doctor = true;
        } else if (option == L"--self-test") {
            options.selfTest = true;
        } else if (option == L"--help" || option == L"-h") {
            // Returns before the check for --plugin-dir, so --help works alone. Arguments after it
            // are not looked at, but a bad one before it has already ended the parse.
            options.help = true;
            return true;
        } else {
            error = L"unknown option " + option;
            return false;
        }
    }
    // Checked after the loop, since --doctor or --self-test may stand anywhere on the command
    // line. An empty directory, as from "--plugin-dir=", counts as none given. --check is not
    // exempt, because it needs the directory whose scripts it compiles.
    if (options.pluginDir.empty() && !options.doctor && !options.selfTest) {
        error = L"--plugin-dir is required";
        return false;
    }
    return true;
}

}  // namespace tessarin::hostdriver
