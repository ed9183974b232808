// What the plug-in fuzz target reads from its input: a set of scripts (each with actions for
// the four procedures and for its top level), the script files of the four languages naming
// them, how the platform misbehaves, and a sequence of host calls. Scripts may make host calls
// of their own from inside the next message box.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "fuzz_input.h"
#include "platform/text.h"

namespace tessarin::fuzzing {

// Index of a script procedure.
enum Proc : std::uint8_t { kGetPublishInfo, kParseCommand, kParseTag, kReceiveNotify, kProcs };
const char16_t* procedureName(int proc);

enum class ActionKind : std::uint8_t {
    SetAnswer,    // the answer member of the procedure's reply object
    SetComplete,  // its claim mark
    SetReply,     // any member of either reply object (which: 0..3)
    Publishing,
    ComCount,
    TagCount,
    AddCommand,
    AddCommand2,  // without the help text
    AddTag,
    Get,         // a getter (which: 0..4) with any index
    Raise,       // a run-time error: number, description
    WriteArg,    // an argument (which) is given a new text
    RecordArgs,  // what the procedure was given
    DoMsg,
    ArmNested,  // the next message box lets this host call in
    Toast,
    SetName,
    ReadMembers,
    Count
};

struct Action {
    ActionKind kind = ActionKind::SetAnswer;
    Text a, b, c;
    std::int32_t number = 0;
    std::uint8_t which = 0;
    bool flag = false;
    int nested = -1;  // index into Program::nested
};
using Actions = std::vector<Action>;

struct Script {
    bool syntaxError = false;
    std::array<std::optional<Actions>, kProcs> procedures;
    Actions atLoad;
};

struct ScriptFile {
    int script = 0;
    bool vanished = false;  // listed, but cannot be read
};

enum class CallKind : std::uint8_t {
    Initialize,
    GetPublishInfo,
    CommandInfo,
    TagInfo,
    ParseCommand,
    ParseTag,
    ReceiveNotify,
    Uninitialize,
    Count
};

struct HostCall {
    CallKind kind = CallKind::Initialize;
    Text a, b, c;
    std::int32_t index = 0;
    std::uint8_t messenger = 0;  // 0 the messenger, 1 none, 2 an object without its interface
};

struct Program {
    bool eventsRefused = false;
    int failCreation = 0;        // 1-based engine creation that fails, 0 for none
    int droppedLanguage = -1;    // engine slot whose language is missing
    bool installedOnly = false;  // StartWithInstalledEngines is 1
    std::array<std::vector<ScriptFile>, 4> files;
    std::vector<Script> scripts;
    std::vector<HostCall> nested;  // calls scripts make from inside a box
    std::vector<HostCall> calls;   // the host's own calls
};

Program readProgram(FuzzInput& in);

// Counters folded as the table target does: values that would make the tables allocate a lot
// are brought down, the ones beyond the tables' limit stay.
std::int32_t cheapCounter(std::int64_t value);

}  // namespace tessarin::fuzzing
