// The host tool's command line.
#pragma once

#include <string>
#include <vector>

namespace tessarin::hostdriver {

// One host call to make after publishing, in command-line order.
struct HostAction {
    enum class Kind { Command, Tag, Notify } kind;
    std::wstring first;   // command name (without the slash), tag, or notification code
    std::wstring second;  // command argument text, or notification text
    std::wstring third;   // notification contact name
};

struct HostOptions {
    std::wstring pluginDir;  // as given; a unix path is turned into Wine's Z: form
    bool standInEngines = false;
    std::vector<HostAction> actions;
};

// "/name rest" -> name "name", argument "rest" (the text after the first blank, as given).
HostAction commandAction(const std::wstring& typed);

// Parses argv; on a bad command line returns false with the reason in error.
bool parseOptions(int argc, wchar_t** argv, HostOptions& options, std::wstring& error);

extern const wchar_t kUsage[];

}  // namespace tessarin::hostdriver
