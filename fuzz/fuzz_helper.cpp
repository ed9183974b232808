// A sequence of script actions on one Helper, checked step by step against the table model:
// registrations with any texts, counters at any 32-bit value, getters with any index, the
// AddCommand message box and the AddTag run-time error. Message boxes may fail, or let another
// action run while they are open.
#include <cstdint>
#include <limits>
#include <optional>
#include <string>

#include "fakes/fake_boxes.h"
#include "fakes/fake_windows.h"
#include "fuzz_input.h"
#include "helper_model.h"
#include "scriptobjects/helper.h"

namespace tessarin::fuzzing {
namespace {

constexpr std::int32_t kIntMax = std::numeric_limits<std::int32_t>::max();
constexpr std::int32_t kIntMin = std::numeric_limits<std::int32_t>::min();
// Counters up to this are used as they come; larger ones below a table's limit are folded down,
// since each would cost the implementation a real allocation of that many entries.
constexpr std::int64_t kCheapBound = 4096;
// An action at depth 0 to 2 may arm another one for the next box; at depth 3 the arming is
// skipped, which ends the recursion.
constexpr int kMaxDepth = 3;

// What one action must do.
struct Outcome {
    std::int32_t error = 0;  // the failure's number reaching the caller, 0 for none
    // Text of the box that must appear; when unset, no box may be shown at all.
    std::optional<Text> box;
    // Compared when set; calls that return nothing leave it unset.
    std::optional<Text> value;
};

class Driver {
  public:
    Driver(FuzzInput& in) : in_(in), helper_(HelperServices{boxes_, windows_}) {}

    void run() {
        // Nested actions read from the same input but do not count as steps.
        for (int step = 0; step < 64 && !in_.empty(); ++step) action(0);
        finalScan();
    }

  private:
    // Picks a value for comCount or tagCount, aimed at the edges of the table. The low three bits
    // of one byte choose the kind and the upper five, k, vary it: byte 11 gives kind 3 with k = 1,
    // hence kIntMin + 1. Kinds 6 and 7 both give 1 to 32, so ordinary small counters come up more
    // often.
    std::int32_t counter(std::int64_t limit, std::int64_t bound) {
        const std::uint8_t m = in_.u8();
        const std::int32_t k = m / 8;
        std::int64_t v = 0;
        switch (m % 8) {
            case 0:
                v = k - 3;
                break;
            case 1:
                // Covers limit - 2 to limit + 2, both sides of the last accepted value.
                v = limit - 2 + k % 5;
                break;
            case 2:
                v = kIntMax - k % 3;
                break;
            case 3:
                v = std::int64_t{kIntMin} + k % 3;
                break;
            case 4:
                v = in_.i32();
                break;
            case 5:
                v = bound - 2 + k % 6;
                break;
            default:
                v = 1 + k;
                break;
        }
        // Values above the limit pass through unchanged. Those from 4097 up to the limit are
        // folded into 1 to 4096, so 5000 becomes 905. The confirming byte is read only when v
        // equals the limit and no big resize has happened yet.
        if (v > kCheapBound && v <= limit) {
            // Exactly the limit works and costs the full allocation: once per input at most,
            // and only when asked for twice, so few inputs pay for it.
            if (v == limit && bigResizes_ == 0 && in_.u8() == 0xA5)
                ++bigResizes_;
            else
                v = 1 + v % kCheapBound;
        }
        return static_cast<std::int32_t>(v);
    }

    // Picks an entry number: -2 to 5, the five values around the bound, any 32-bit value, or one
    // from 1 to the bound. The last kind takes a remainder by the bound, which therefore must not
    // be zero.
    std::int32_t index(std::int64_t bound) {
        const std::uint8_t m = in_.u8();
        const std::int32_t k = m / 4;
        switch (m % 4) {
            case 0:
                return k % 8 - 2;
            case 1:
                return static_cast<std::int32_t>(bound - 2 + k % 5);
            case 2:
                return in_.i32();
            default:
                return static_cast<std::int32_t>(1 + in_.u16() % bound);
        }
    }

    // Runs `call` on the Helper and compares with what the model expected.
    template <typename Call>
    void perform(const char* what, const Outcome& expected, Call&& call) {
        // Actions nested in an open box may add boxes of their own, so the count is taken first.
        // The first new box is taken to be this call's, and more than one is accepted when a box
        // is expected.
        const std::size_t boxesBefore = boxes_.shown.size();
        std::optional<Text> value;
        std::int32_t error = 0;
        try {
            value = call();
        } catch (const Failure& failure) {
            error = failure.number();
            // The description has to be the standard one for the number that was thrown, even
            // before that number is compared with the expected one.
            expectText(failure.description(), standardDescription(error), what);
        } catch (...) {
            mismatch(what, "threw something that is not a Failure");
        }
        expect(error == expected.error, what,
               "error " + std::to_string(error) + " expected " + std::to_string(expected.error));
        if (expected.value) expectText(value.value_or(u"<none>"), *expected.value, what);
        if (expected.box) {
            // Has to come before the indexing below, which would otherwise run past the end of the
            // list.
            expect(boxes_.shown.size() > boxesBefore, what, "no box shown");
            const fakes::ShownBox& box = boxes_.shown[boxesBefore];
            expectText(box.text, *expected.box, what);
            expectText(box.title, u"Tessarin", what);
            expect(box.style == kBoxOk, what, "box style");
        } else {
            expect(boxes_.shown.size() == boxesBefore, what, "unexpected box");
        }
        checkMembers(what);
    }

    // Compares the three public members. The table cells are not looked at here; getter checks
    // those.
    void checkMembers(const char* what) {
        expect(helper_.publishing == model_.publishing, what, "publishing");
        expect(helper_.comCount == model_.comCount, what,
               "comCount " + std::to_string(helper_.comCount) + " expected " +
                   std::to_string(model_.comCount));
        expect(helper_.tagCount == model_.tagCount, what,
               "tagCount " + std::to_string(helper_.tagCount) + " expected " +
                   std::to_string(model_.tagCount));
    }

    // The box outcome: a failing box turns into the box's own failure.
    void showBox(Outcome& outcome, Text text) {
        outcome.box = std::move(text);
        // The flag is read while the outcome is predicted, before perform makes the real call that
        // shows the box.
        if (boxes_.failNext) outcome.error = 5;
    }

    void addCommand(bool withHelp) {
        // Separate statements fix the order in which the texts are read, so an input replays
        // identically.
        const Text name = in_.text();
        const Text value = in_.text();
        const Text help = withHelp ? in_.text() : Text();
        Outcome expected;
        // The model takes its step before the Helper does. An action that runs while the real box
        // is open compares both sides, and it needs a model that is already past this
        // registration.
        if (std::optional<Text> box = model_.addCommand(name, value, help)) showBox(expected, *box);
        perform("AddCommand", expected, [&]() -> std::optional<Text> {
            if (withHelp)
                helper_.AddCommand(name, value, help);
            else
                helper_.AddCommand(name, value);
            return std::nullopt;
        });
    }

    void addTag() {
        const Text name = in_.text();
        const Text value = in_.text();
        Outcome expected;
        // The model returns the error number that the Helper must raise, or 0 when the tag is
        // accepted.
        expected.error = model_.addTag(name, value);
        perform("AddTag", expected, [&]() -> std::optional<Text> {
            helper_.AddTag(name, value);
            return std::nullopt;
        });
    }

    // Numbers 0 to 2 read a command's name, value and help, 3 and 4 a tag's name and value; the
    // model uses the same numbering. An entry without a cell must fail with error 9.
    void getter(std::uint8_t which, std::int32_t entry) {
        Outcome expected;
        const std::optional<Text> cell = model_.get(which, entry);
        if (cell)
            expected.value = *cell;
        else
            expected.error = 9;
        perform("getter", expected, [&]() -> std::optional<Text> {
            switch (which) {
                case 0:
                    return helper_.GetCommandName(entry);
                case 1:
                    return helper_.GetCommandValue(entry);
                case 2:
                    return helper_.GetCommandHelp(entry);
                case 3:
                    return helper_.GetTagName(entry);
                default:
                    return helper_.GetTagValue(entry);
            }
        });
    }

    // One byte selects the action by its remainder modulo 10, and its upper bits choose the
    // variant. Byte 0x35 is 53, so the remainder 3 means AddCommand, and the set bit 0x10 selects
    // the overload without help.
    void action(int depth) {
        const std::uint8_t op = in_.u8();
        switch (op % 10) {
            case 0:
                helper_.publishing = model_.publishing = (op & 0x10) == 0;
                break;
            case 1:
                // The counter is stored in both sides unchecked, as a script would set it; what it
                // does to the table shows in later calls.
                helper_.comCount = model_.comCount =
                    counter(model_.commandLimit(), model_.commands.bound);
                break;
            case 2:
                helper_.tagCount = model_.tagCount = counter(model_.tagLimit(), model_.tags.bound);
                break;
            case 3:
                addCommand((op & 0x10) == 0);
                break;
            case 4:
                addTag();
                break;
            case 5: {
                // Byte 0x37 is 55, remainder 5, and its upper half 3 selects the tag name, so the
                // index is drawn around the tag table's bound.
                const std::uint8_t which = (op >> 4) % 5;
                getter(which, index(which < 3 ? model_.commands.bound : model_.tags.bound));
                break;
            }
            case 6:
                // The next box lets one more action run while it is open.
                if (depth < kMaxDepth) boxes_.whileOpen = [this, depth] { action(depth + 1); };
                break;
            case 7:
                // This only arms the failure; it takes effect at a later box.
                boxes_.failNext = true;
                break;
            case 8: {
                const Text text = in_.text();
                Outcome expected;
                showBox(expected, text);
                perform("DoMsg", expected, [&]() -> std::optional<Text> {
                    helper_.DoMsg(text);
                    return std::nullopt;
                });
                break;
            }
            default:
                checkMembers("members");
                break;
        }
        checkMembers("after action");
    }

    template <std::size_t Fields>
    void scan(const ModelTable<Fields>& table, std::uint8_t firstGetter) {
        // Extremes first, then the low entries, the surroundings of the bound and entries the
        // model holds. Duplicates do no harm, since getters only read.
        std::vector<std::int32_t> entries = {0, -1, kIntMin, kIntMax};
        const auto bound = static_cast<std::int32_t>(table.bound);
        for (std::int32_t e = 1; e <= bound && e <= 200; ++e) entries.push_back(e);
        for (std::int32_t e = bound - 2; e <= bound + 1; ++e) entries.push_back(e);
        // Both caps of 200 keep the scan short when a table is large.
        int written = 0;
        for (const auto& [e, cells] : table.entries)
            if (++written <= 200) entries.push_back(e);
        // firstGetter shifts the column to getter's numbering: 0 for commands, 3 for tags.
        for (std::int32_t e : entries)
            for (std::uint8_t f = 0; f < Fields; ++f) getter(firstGetter + f, e);
    }

    void finalScan() {
        // Disarms whatever the last actions left behind, so that nothing armed earlier can
        // interfere with the scan.
        boxes_.failNext = false;
        boxes_.whileOpen = nullptr;
        scan(model_.commands, 0);
        scan(model_.tags, 3);
    }

    FuzzInput& in_;
    fakes::FakeMessageBoxes boxes_;
    fakes::FakeWindowMessages windows_;
    // Built from boxes_ and windows_, so it must stay declared after them.
    Helper helper_;
    HelperModel model_;
    int bigResizes_ = 0;
};

}  // namespace
}  // namespace tessarin::fuzzing

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    tessarin::fuzzing::FuzzInput in(data, size);
    // A new Driver for each input keeps state from leaking between inputs. A mismatch aborts the
    // process, so reaching the return means that both sides agreed.
    tessarin::fuzzing::Driver(in).run();
    return 0;
}
