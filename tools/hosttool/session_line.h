// One line of a host-tool session, as typed or scripted.
#pragma once

#include <optional>
#include <string>

namespace tessarin::hostdriver {

struct SessionLine {
    enum class Kind {
        Nothing,
        Command,
        Tag,
        Notify,
        Publish,
        Reload,
        Quit,
        Help,
        Expect,
        Scripts,
        Bad
    } kind;
    std::wstring first;   // command name, tag text or notification code; for Bad the reason;
                          // for Expect the expectation
    std::wstring second;  // command argument text or notification text
    std::wstring third;   // notification contact name
    // A call line's " => TEXT": the call must be claimed and answer exactly TEXT.
    std::optional<std::wstring> answer = std::nullopt;
    // A call line's " =~ REGEX": the call must be claimed and its answer match REGEX.
    std::optional<std::wstring> pattern = std::nullopt;
};

// "/name rest" is a command: the name runs to the first blank, the argument is everything after
// that blank as given. "tag TEXT", "notify CODE|TEXT|CONTACT" (split at the first two bars that
// are not written \|; \\ is a backslash), "publish", "reload", "scripts", "quit" (or "exit") and
// "help" are verbs; verbs ignore surrounding blanks and letter case. A blank line or one starting
// with # is Nothing. A trailing CR is dropped. "expect ..." states an expectation about the call
// before it. A command, tag or notification line may end in " => TEXT" (or " =>" for an empty
// answer), split at the first " => ", or in " =~ REGEX", split at the first " =~ ".
SessionLine parseSessionLine(const std::wstring& line);

}  // namespace tessarin::hostdriver
