/*
 * Turns a flat stream of fuzz bytes into a Program: flags for platform trouble first, then scripts
 * with their actions, then the files of four slots, then the host calls. Choices are made by
 * masking bits or taking a remainder, so an arbitrary byte lands on a valid kind or index. Calls
 * that a script arms are appended to program.nested while its actions are read. The order of the
 * reads is the input format, so moving one changes what saved inputs mean.
 */
#include "plugin_program.h"

#include <limits>

namespace tessarin::fuzzing {

namespace {

constexpr std::int64_t kCheapBound = 4096;
constexpr std::int64_t kLargestLimit = 524288;  // the tag table's, the larger of the two
// Lies above kLargestLimit, so cheapCounter would leave it unchanged too.
constexpr std::int32_t kBeyondLimits = 600000;

const char16_t* const kCompleteTexts[] = {u"true", u"TRUE", u"True", u"tRuE",  u" true", u"true ",
                                          u"1",    u"yes",  u"",     u"false", u"tru",   u"truee"};

Text completeText(FuzzInput& in) {
    const std::uint8_t m = in.u8();
    // 192 byte values share the 12 texts, 16 for each; the other 64 take text from the input.
    if (m < 0xC0) return kCompleteTexts[m % std::size(kCompleteTexts)];
    return in.text(20);
}

std::int32_t counter(FuzzInput& in) {
    const std::uint8_t m = in.u8();
    switch (m % 5) {
        case 0:
            // Gives -2 to 13: m = 35 becomes 7 - 2 = 5.
            return m / 5 % 16 - 2;
        case 1:
            return std::numeric_limits<std::int32_t>::max();
        case 2:
            return std::numeric_limits<std::int32_t>::min();
        case 3:
            return kBeyondLimits;
        default:
            return cheapCounter(in.i32());
    }
}

std::int32_t index(FuzzInput& in) {
    const std::uint8_t m = in.u8();
    switch (m % 4) {
        case 0:
        case 1:
            // Gives -2 to 9: m = 21 becomes 5 - 2 = 3.
            return m / 4 % 12 - 2;
        case 2:
            return in.i32();
        default:
            // m % 4 is 3 here, so bit 2 is still free to choose: 7 gives the maximum, 3 the
            // minimum.
            return m & 4 ? std::numeric_limits<std::int32_t>::max()
                         : std::numeric_limits<std::int32_t>::min();
    }
}

HostCall readCall(FuzzInput& in) {
    HostCall call;
    const std::uint8_t op = in.u8();
    call.kind = static_cast<CallKind>(op % static_cast<int>(CallKind::Count));
    switch (call.kind) {
        case CallKind::Initialize:
            // The eight kinds use up the low three bits, so bits 4 to 6 choose independently: 0x70
            // gives 1, 0x60 gives 2, the rest 0.
            call.messenger = (op >> 4) % 8 == 7 ? 1 : (op >> 4) % 8 == 6 ? 2 : 0;
            break;
        case CallKind::CommandInfo:
        case CallKind::TagInfo:
            call.index = index(in);
            break;
        case CallKind::ParseCommand:
            call.a = in.text(60);
            call.b = in.text(60);
            break;
        case CallKind::ParseTag:
            call.a = in.text(60);
            break;
        case CallKind::ReceiveNotify:
            call.a = in.text(30);
            call.b = in.text(60);
            call.c = in.text(30);
            break;
        default:
            break;
    }
    return call;
}

Actions readActions(FuzzInput& in, Program& program) {
    Actions actions;
    const int count = in.u8() % 7;
    for (int i = 0; i < count && !in.empty(); ++i) {
        Action a;
        const std::uint8_t op = in.u8();
        a.kind = static_cast<ActionKind>(op % static_cast<int>(ActionKind::Count));
        switch (a.kind) {
            case ActionKind::SetAnswer:
                a.a = in.text(200);
                break;
            case ActionKind::SetComplete:
                a.a = completeText(in);
                break;
            case ActionKind::SetReply:
                a.which = in.u8() % 4;
                a.a = a.which % 2 ? completeText(in) : in.text(60);
                break;
            case ActionKind::Publishing:
                // The top bit tells apart bytes of the same kind: with 18 kinds, 3 and 129 both
                // leave 3, but 129 clears the flag.
                a.flag = (op & 0x80) == 0;
                break;
            case ActionKind::ComCount:
            case ActionKind::TagCount:
                a.number = counter(in);
                break;
            case ActionKind::AddCommand:
                a.a = in.text(200);
                a.b = in.text(200);
                a.c = in.text(200);
                break;
            case ActionKind::AddCommand2:
            case ActionKind::AddTag:
                a.a = in.text(200);
                a.b = in.text(200);
                break;
            case ActionKind::Get:
                a.which = in.u8() % 5;
                a.number = index(in);
                break;
            case ActionKind::Raise:
                a.number = (op & 0x80) ? in.i32() : 1000 + in.u8();
                a.a = in.text(40);
                break;
            case ActionKind::WriteArg:
                a.which = in.u8() % 4;
                a.a = in.text(60);
                break;
            case ActionKind::DoMsg:
                a.a = in.text(60);
                break;
            case ActionKind::ArmNested:
                // The position is taken before the push and kept as an index, because a growing
                // vector moves its elements.
                a.nested = static_cast<int>(program.nested.size());
                program.nested.push_back(readCall(in));
                break;
            case ActionKind::Toast:
                a.a = in.text(60);
                a.b = in.text(20);
                break;
            case ActionKind::SetName:
                a.a = in.text(40);
                break;
            default:
                break;
        }
        actions.push_back(std::move(a));
    }
    return actions;
}

}  // namespace

const char16_t* procedureName(int proc) {
    // Same order as Proc; proc must be below kProcs, as it indexes the table directly.
    static const char16_t* const kNames[] = {u"GetPublishInfo", u"ParseCommand", u"ParseTag",
                                             u"ReceiveNotify"};
    return kNames[proc];
}

std::int32_t cheapCounter(std::int64_t value) {
    // Folds into 1 to 4096: 4097 becomes 2 and 524288 becomes 1, while 4096, 524289 and negative
    // values stay.
    if (value > kCheapBound && value <= kLargestLimit) value = 1 + value % kCheapBound;
    return static_cast<std::int32_t>(value);
}

Program readProgram(FuzzInput& in) {
    Program program;
    const std::uint8_t head = in.u8();
    program.eventsRefused = head & 0x01;
    // The extra byte is read only when its three head bits are all set, one head value in eight;
    // otherwise the default stands for no trouble.
    if ((head & 0x0E) == 0x0E) program.failCreation = 1 + in.u8() % 12;
    if ((head & 0x70) == 0x70) program.droppedLanguage = in.u8() % 4;
    program.installedOnly = (head & 0x80) != 0;

    // At least one script, so the remainder by scripts below is defined.
    const int scripts = 1 + in.u8() % 6;
    for (int i = 0; i < scripts; ++i) {
        Script script;
        const std::uint8_t s = in.u8();
        script.syntaxError = (s & 0x0F) == 0x0F;
        // Bits 4 to 7 stand for the four procedures. A clear bit leaves the optional empty, which
        // differs from a procedure with no actions.
        for (int p = 0; p < kProcs; ++p)
            if (s & (0x10 << p)) script.procedures[p] = readActions(in, program);
        // A syntax error needs the low bits 111, so such a script gets no load actions.
        if ((s & 0x07) == 0x01) script.atLoad = readActions(in, program);
        program.scripts.push_back(std::move(script));
    }
    for (int slot = 0; slot < 4; ++slot) {
        const int count = in.u8() % (slot < 2 ? 4 : 3);
        for (int k = 0; k < count; ++k) {
            const std::uint8_t f = in.u8();
            // Files may share a script: with 4 scripts, 0xF5 names script 1 and marks the file
            // vanished.
            program.files[slot].push_back({f % scripts, (f & 0xF0) == 0xF0});
        }
    }
    for (int i = 0; i < 10 && !in.empty(); ++i) program.calls.push_back(readCall(in));
    return program;
}

}  // namespace tessarin::fuzzing
