#include "hostdriver/options.h"

namespace tessarin::hostdriver {

const wchar_t kUsage[] =
    L"usage: tessarin-host --plugin-dir DIR [--stand-in-engines] [--command \"/name rest\"]...\n"
    L"                     [--tag TAG]... [--notify CODE TEXT CONTACT]...\n"
    L"Creates Tessarin.clsPlugs, points the host's PluginDir at DIR, starts the plug-in,\n"
    L"prints what it publishes, runs the given commands, tags and notifications in order\n"
    L"and shuts it down. Every message box, toast and name change is printed as it happens.";

// The first blank alone divides name from argument: "/say hello there" gives first "say" and
// second "hello there", and a second blank after the name would stay at the start of the argument.
// Without a blank the whole text is the name and the argument stays empty.
HostAction commandAction(const std::wstring& typed) {
    std::wstring text = typed;
    // One slash at most is dropped, so "//x" names the command "/x", and text typed without a
    // slash is taken as it is.
    if (!text.empty() && text[0] == L'/') text.erase(0, 1);
    HostAction action{HostAction::Kind::Command, text, L"", L""};
    size_t blank = text.find(L' ');
    if (blank != std::wstring::npos) {
        action.first = text.substr(0, blank);
        action.second = text.substr(blank + 1);
    }
    return action;
}

bool parseOptions(int argc, wchar_t** argv, HostOptions& options, std::wstring& error) {
    auto need = [&](int i, int count, const std::wstring& option) {
        if (i + count < argc) return true;
        error =
            option + L" needs " + std::to_wstring(count) + (count == 1 ? L" value" : L" values");
        return false;
    };
    for (int i = 1; i < argc; ++i) {
        std::wstring option = argv[i];
        if (option == L"--plugin-dir") {
            if (!need(i, 1, option)) return false;
            options.pluginDir = argv[++i];
        } else if (option == L"--stand-in-engines") {
            options.standInEngines = true;
        } else if (option == L"--command") {
            if (!need(i, 1, option)) return false;
            options.actions.push_back(commandAction(argv[++i]));
        } else if (option == L"--tag") {
            if (!need(i, 1, option)) return false;
            options.actions.push_back({HostAction::Kind::Tag, argv[i + 1], L"", L""});
            ++i;
        } else if (option == L"--notify") {
            if (!need(i, 3, option)) return false;
            options.actions.push_back(
                {HostAction::Kind::Notify, argv[i + 1], argv[i + 2], argv[i + 3]});
            i += 3;
        } else if (option == L"--help" || option == L"-h") {
            error.clear();
            return false;
        } else {
            error = L"unknown option " + option;
            return false;
        }
    }
    if (options.pluginDir.empty()) {
        error = L"--plugin-dir is required";
        return false;
    }
    return true;
}

}  // namespace tessarin::hostdriver
