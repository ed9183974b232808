// tessarin-host: drives the plug-in as the host does, for one short session, and prints
// everything the host would see.
#include <windows.h>

#include <string>

#include "hostdriver/box_watcher.h"
#include "hostdriver/console.h"
#include "hostdriver/host_registry.h"
#include "hostdriver/host_window.h"
#include "hostdriver/options.h"
#include "hostdriver/plugin_driver.h"
#include "hostdriver/stand_in_objects.h"

using namespace tessarin::hostdriver;

namespace {

std::wstring quoted(const std::wstring& text) {
    return L"\"" + visible(text) + L"\"";
}

// A call's outcome: its result, or the failure with what EXCEPINFO carried.
std::wstring outcome(const CallResult& call) {
    if (!call.nameFound) return L"failed: no such method (" + hresultText(call.hr) + L")";
    if (!call.ok()) {
        return L"failed: " + hresultText(call.hr) + L", number " +
               std::to_wstring(call.errorNumber()) + L", source " + quoted(call.source) +
               L", description " + quoted(call.description);
    }
    return call.result.describe();
}

void printBox(const BoxRecord& box) {
    printLine(L"[box] title " + quoted(box.title) + L", text:");
    size_t start = 0;
    while (true) {
        size_t end = box.text.find(L"\r\n", start);
        printLine(L"    | " +
                  visible(box.text.substr(start, end == std::wstring::npos ? end : end - start)));
        if (end == std::wstring::npos) break;
        start = end + 2;
    }
}

void printToast(const ToastRecord& toast) {
    printLine(L"[toast] title " + quoted(toast.title) + L", message " + quoted(toast.message) +
              L", program " + quoted(toast.program) + L", sound " +
              std::to_wstring(toast.soundFlag));
}

void printName(const NameRecord& name) {
    printLine(L"[set name] " + quoted(name.name) + L", answered " + std::to_wstring(name.answered));
}

void publish(const PluginDriver& plugin) {
    std::wstring name;
    long commands = 0;
    long tags = 0;
    CallResult info = plugin.GetPublishInfo(name, commands, tags);
    printLine(L"GetPublishInfo -> " + outcome(info) + L": name " + quoted(name) + L", commands " +
              std::to_wstring(commands) + L", tags " + std::to_wstring(tags));
    if (!info.ok()) return;
    printLine(L"Commands:");
    for (long i = 1; i < commands; ++i) {
        std::wstring entry, value, help;
        CallResult call = plugin.GetPublishCommandInfo(i, entry, value, help);
        if (!call.ok()) {
            printLine(L"  " + std::to_wstring(i) + L"  " + outcome(call));
            continue;
        }
        printLine(L"  " + std::to_wstring(i) + L"  name " + quoted(entry) + L"  value " +
                  quoted(value) + L"  help " + quoted(help));
    }
    printLine(L"Tags:");
    for (long i = 1; i < tags; ++i) {
        std::wstring entry, value;
        CallResult call = plugin.GetPublishTagInfo(i, entry, value);
        if (!call.ok()) {
            printLine(L"  " + std::to_wstring(i) + L"  " + outcome(call));
            continue;
        }
        printLine(L"  " + std::to_wstring(i) + L"  name " + quoted(entry) + L"  value " +
                  quoted(value));
    }
}

void run(const PluginDriver& plugin, const HostAction& action, IDispatch* window) {
    std::wstring answer;
    switch (action.kind) {
        case HostAction::Kind::Command: {
            printLine(L"ParseCommand " + quoted(action.first) + L" " + quoted(action.second));
            CallResult call = plugin.ParseCommand(action.first, action.second, window, answer);
            printLine(L"  -> " + outcome(call) + L", result " + quoted(answer));
            break;
        }
        case HostAction::Kind::Tag: {
            printLine(L"ParseTag " + quoted(action.first));
            CallResult call = plugin.ParseTag(action.first, window, answer);
            printLine(L"  -> " + outcome(call) + L", result " + quoted(answer));
            break;
        }
        case HostAction::Kind::Notify: {
            printLine(L"ReceiveNotify " + quoted(action.first) + L" " + quoted(action.second) +
                      L" " + quoted(action.third));
            CallResult call =
                plugin.ReceiveNotify(action.first, action.second, action.third, window, answer);
            printLine(L"  -> " + outcome(call) + L", text to send " + quoted(answer));
            break;
        }
    }
}

int session(const HostOptions& options) {
    ComApartment apartment;
    if (FAILED(apartment.result())) {
        printError(L"tessarin-host: CoInitializeEx failed: " + hresultText(apartment.result()));
        return 1;
    }
    BoxWatcher boxes;
    HostWindow window;
    if (!boxes.installed() || !window.handle()) {
        printError(L"tessarin-host: cannot create windows (is a display driver set?)");
        return 1;
    }
    boxes.onBox = printBox;
    window.onToast = printToast;
    window.onName = printName;

    std::wstring directory = winePathOf(options.pluginDir);
    LSTATUS status = setPluginDir(directory);
    if (status != ERROR_SUCCESS) {
        printError(L"tessarin-host: cannot set PluginDir: error " + std::to_wstring(status));
        return 1;
    }
    printLine(L"PluginDir " + quoted(directory));
    if (options.standInEngines) {
        status = addStandInEngines();
        if (status != ERROR_SUCCESS) {
            printError(L"tessarin-host: cannot register the stand-in engines: error " +
                       std::to_wstring(status));
            return 1;
        }
        printLine(L"Stand-in engines: Perlscript runs JScript, Python runs VBScript");
    }

    PluginDriver plugin;
    HRESULT hr = plugin.create();
    if (FAILED(hr)) {
        printError(L"tessarin-host: cannot create " + std::wstring(kPluginProgId) + L": " +
                   hresultText(hr));
        return 1;
    }
    auto messenger = StandInObject::messenger();
    auto conversation = StandInObject::conversationWindow();

    CallResult init = plugin.Initialize(3, L"user@example.com", messenger.Get());
    printLine(L"Initialize -> " + outcome(init));
    publish(plugin);
    for (const HostAction& action : options.actions) run(plugin, action, conversation.Get());
    printLine(L"Uninitialize -> " + outcome(plugin.Uninitialize()));
    plugin.release();
    return 0;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    HostOptions options;
    std::wstring error;
    if (!parseOptions(argc, argv, options, error)) {
        if (!error.empty()) printError(L"tessarin-host: " + error);
        printError(kUsage);
        return 2;
    }
    try {
        return session(options);
    } catch (...) {
        printError(L"tessarin-host: unexpected failure");
        return 1;
    }
}
