// The command and tag tables of Helper: registration, counters, texts cut and trimmed as fixed
// cells would keep them, the shared limit and the getters.
#include <gtest/gtest.h>

#include <functional>
#include <limits>

#include "fakes/fake_boxes.h"
#include "fakes/fake_windows.h"
#include "platform/failure.h"
#include "scriptobjects/helper.h"
#include "scriptobjects/text_table.h"

namespace tessarin {
namespace {

// Drives one Helper through its registration calls and reads the command and tag tables back
// through the getters. The public counters comCount and tagCount name the entry the next
// AddCommand or AddTag writes, so tests set them by hand to raise, lower or break them. Additions
// take effect only while publishing is true. A failed AddCommand shows a box, recorded in
// boxes.shown, while a failed AddTag throws a Failure, as does a getter outside its table. A cell
// never written reads back as kUnwritten, 128 NUL units, because getters strip spaces but not
// NULs.
const Text kUnwritten(128, u'\0');

// GoogleTest builds a new fixture for each test, so counters, tables and recorded boxes never
// carry over. helper is declared last because it is built from the two fakes, and members are
// constructed in declaration order.
class HelperRegistryTest : public ::testing::Test {
  protected:
    fakes::FakeMessageBoxes boxes;
    fakes::FakeWindowMessages windows;
    Helper helper{{boxes, windows}};

    // Opens publishing just for the body, so a registration after it is ignored. The flag goes
    // back to false only when the body returns normally, which is why tests that expect a
    // registration to throw set publishing themselves.
    void publish(std::function<void()> body) {
        helper.publishing = true;
        body();
        helper.publishing = false;
    }
};

// The error number a call fails with, or 0 when it does not fail.
template <typename Call>
std::int32_t failureOf(Call call) {
    // Only Failure is caught, so an exception of another type still fails the test. A getter's
    // return value is dropped here; callers care only about the number.
    try {
        call();
    } catch (const Failure& failure) {
        return failure.number();
    }
    return 0;
}

// A table is never empty: before any registration it has size 1 and its counter stands at 1. Entry
// 1 can therefore be read, and gives 128 NULs, not an empty text.
TEST_F(HelperRegistryTest, EmptyTablesHoldOneUnwrittenEntry) {
    EXPECT_FALSE(helper.publishing);
    EXPECT_EQ(helper.comCount, 1);
    EXPECT_EQ(helper.tagCount, 1);
    EXPECT_EQ(helper.GetCommandName(1), kUnwritten);
    EXPECT_EQ(helper.GetCommandValue(1), kUnwritten);
    EXPECT_EQ(helper.GetCommandHelp(1), kUnwritten);
    EXPECT_EQ(helper.GetTagName(1), kUnwritten);
    EXPECT_EQ(helper.GetTagValue(1), kUnwritten);
    // 0 and 2 are the nearest misses on either side of the only entry. The two int32 extremes
    // catch an index calculation that would overflow before the bound is checked.
    for (std::int32_t outside : {0, 2, -1, std::numeric_limits<std::int32_t>::min(),
                                 std::numeric_limits<std::int32_t>::max()}) {
        EXPECT_EQ(failureOf([&] { helper.GetCommandName(outside); }), kErrSubscriptOutOfRange);
        EXPECT_EQ(failureOf([&] { helper.GetCommandValue(outside); }), kErrSubscriptOutOfRange);
        EXPECT_EQ(failureOf([&] { helper.GetCommandHelp(outside); }), kErrSubscriptOutOfRange);
        EXPECT_EQ(failureOf([&] { helper.GetTagName(outside); }), kErrSubscriptOutOfRange);
        EXPECT_EQ(failureOf([&] { helper.GetTagValue(outside); }), kErrSubscriptOutOfRange);
    }
}

// The counter is one ahead of the last entry: it starts at 1, the first call writes entry 1 and
// makes it 2, the second writes entry 2 and makes it 3.
TEST_F(HelperRegistryTest, RegistrationsAreNumberedInCallOrder) {
    publish([&] {
        helper.AddCommand(u"/one", u"v1", u"h1");
        helper.AddCommand(u"/two", u"v2", u"h2");
        helper.AddTag(u"(a)", u"A");
        helper.AddTag(u"(b)", u"B");
    });
    EXPECT_EQ(helper.comCount, 3);
    EXPECT_EQ(helper.tagCount, 3);
    EXPECT_EQ(helper.GetCommandName(1), u"/one");
    EXPECT_EQ(helper.GetCommandValue(1), u"v1");
    EXPECT_EQ(helper.GetCommandHelp(1), u"h1");
    EXPECT_EQ(helper.GetCommandName(2), u"/two");
    EXPECT_EQ(helper.GetCommandValue(2), u"v2");
    EXPECT_EQ(helper.GetCommandHelp(2), u"h2");
    EXPECT_EQ(helper.GetTagName(1), u"(a)");
    EXPECT_EQ(helper.GetTagValue(2), u"B");
    // The bound is the table's size, not the counter.
    EXPECT_EQ(failureOf([&] { helper.GetCommandName(3); }), kErrSubscriptOutOfRange);
    EXPECT_EQ(failureOf([&] { helper.GetTagValue(3); }), kErrSubscriptOutOfRange);
    EXPECT_TRUE(boxes.shown.empty());
}

// A cell holds 128 UTF-16 units. Longer text is cut when stored, and spaces are stripped from both
// ends when read, while tabs and embedded NULs stay.
TEST_F(HelperRegistryTest, CellsKeep128UnitsAndTrimOnlySpaces) {
    // 200 units in two halves, so the cut can be seen in the content: what reads back is 100 times
    // a followed by 28 times b.
    const Text long200 = Text(100, u'a') + Text(100, u'b');
    const struct {
        Text stored;
        Text readBack;
    } cases[] = {
        {long200, long200.substr(0, 128)},
        {u" in side ", u"in side"},
        {u"name\t", u"name\t"},
        {u"\tname ", u"\tname"},
        {u"  ", u""},
        {u"", u""},
        {Text(127, u'x') + u" tail", Text(127, u'x')},  // the 128th unit is the space
        {Text(u"a\0b", 3), Text(u"a\0b", 3)},
        {u"\u00E9\u4E2D ", u"\u00E9\u4E2D"},
    };
    // Both tables are filled in the order of the cases, so case n is entry n in each. A command
    // gets the same text as name, value and help to show that its three cells follow one rule.
    publish([&] {
        for (const auto& c : cases) helper.AddCommand(c.stored, c.stored, c.stored);
        for (const auto& c : cases) helper.AddTag(c.stored, c.stored);
    });
    std::int32_t entry = 1;
    for (const auto& c : cases) {
        // Adds the entry number to a failure message, since the checks below look alike for every
        // case.
        SCOPED_TRACE(entry);
        EXPECT_EQ(helper.GetCommandName(entry), c.readBack);
        EXPECT_EQ(helper.GetCommandValue(entry), c.readBack);
        EXPECT_EQ(helper.GetCommandHelp(entry), c.readBack);
        EXPECT_EQ(helper.GetTagName(entry), c.readBack);
        EXPECT_EQ(helper.GetTagValue(entry), c.readBack);
        ++entry;
    }
}

// Leaving help out still writes the cell, with an empty text. It reads back as u"" and not as the
// 128 NULs of a cell never written.
TEST_F(HelperRegistryTest, OmittedHelpReadsBackEmpty) {
    publish([&] { helper.AddCommand(u"/x", u"val"); });
    EXPECT_EQ(helper.GetCommandHelp(1), u"");
    EXPECT_EQ(helper.GetCommandValue(1), u"val");
}

// Outside publishing both calls are ignored quietly: no exception, no box, and neither the
// counters nor the first entries change.
TEST_F(HelperRegistryTest, NothingIsStoredWhileNotPublishing) {
    helper.AddCommand(u"/x", u"v", u"h");
    helper.AddTag(u"(x)", u"v");
    EXPECT_EQ(helper.comCount, 1);
    EXPECT_EQ(helper.tagCount, 1);
    EXPECT_EQ(helper.GetCommandName(1), kUnwritten);
    EXPECT_EQ(helper.GetTagName(1), kUnwritten);
    EXPECT_TRUE(boxes.shown.empty());
}

// A counter of 0 or less names no entry. AddCommand turns that error into a box and returns
// normally, so the script goes on to its next registration.
TEST_F(HelperRegistryTest, CommandCounterBelowOneShowsTheBoxAndStoresNothing) {
    const std::pair<std::int32_t, Text> cases[] = {
        {0, u"addcommand: Subscript out of range\r\nComcount0\r\nUBound2"},
        {-5, u"addcommand: Subscript out of range\r\nComcount-5\r\nUBound2"},
    };
    for (const auto& [count, expected] : cases) {
        // The fixture lives through both cases, so boxes of the previous round have to go before
        // counting.
        boxes.shown.clear();
        helper.comCount = count;
        publish([&] {
            helper.AddCommand(u"/x", u"v", u"h");
            helper.AddCommand(u"/y", u"v", u"h");  // fails the same way
        });
        ASSERT_EQ(boxes.shown.size(), 2u);
        for (const auto& box : boxes.shown) {
            EXPECT_EQ(box.text, expected);
            EXPECT_EQ(box.title, kAppTitle);
            EXPECT_EQ(box.style, kBoxOk);
        }
        // The failed call does not advance the counter, which is why the second AddCommand fails
        // with exactly the same text as the first.
        EXPECT_EQ(helper.comCount, count);
        EXPECT_EQ(helper.GetCommandName(1), kUnwritten);
        EXPECT_EQ(failureOf([&] { helper.GetCommandName(2); }), kErrSubscriptOutOfRange);
    }
    // Set back to 1, registration works again.
    helper.comCount = 1;
    publish([&] { helper.AddCommand(u"/z", u"v", u"h"); });
    EXPECT_EQ(helper.GetCommandName(1), u"/z");
    EXPECT_EQ(helper.comCount, 2);
}

// Unlike AddCommand, AddTag shows no box for a bad counter: the Failure goes straight to the
// caller, and counter and table stay as they were.
TEST_F(HelperRegistryTest, TagCounterBelowOneFailsTheCall) {
    helper.tagCount = 0;
    helper.publishing = true;
    EXPECT_EQ(failureOf([&] { helper.AddTag(u"(x)", u"v"); }), kErrSubscriptOutOfRange);
    EXPECT_EQ(helper.tagCount, 0);
    EXPECT_EQ(helper.GetTagName(1), kUnwritten);
    EXPECT_TRUE(boxes.shown.empty());
}

// The entry is written where the counter points, not at the end of the table. With two entries and
// the counter at 6, the table grows to six, entries 3 to 5 stay unwritten and the counter becomes
// 7.
TEST_F(HelperRegistryTest, RaisedCounterLeavesUnwrittenEntriesBetween) {
    publish([&] {
        helper.AddCommand(u"/1", u"", u"");
        helper.AddCommand(u"/2", u"", u"");
        helper.AddTag(u"(1)", u"");
        helper.AddTag(u"(2)", u"");
    });
    helper.comCount = 6;
    helper.tagCount = 6;
    publish([&] {
        helper.AddCommand(u"/6", u"v6", u"h6");
        helper.AddTag(u"(6)", u"t6");
    });
    EXPECT_EQ(helper.comCount, 7);
    EXPECT_EQ(helper.tagCount, 7);
    EXPECT_EQ(helper.GetCommandName(2), u"/2");
    for (std::int32_t entry = 3; entry <= 5; ++entry) {
        EXPECT_EQ(helper.GetCommandName(entry), kUnwritten);
        EXPECT_EQ(helper.GetCommandHelp(entry), kUnwritten);
        EXPECT_EQ(helper.GetTagValue(entry), kUnwritten);
    }
    EXPECT_EQ(helper.GetCommandName(6), u"/6");
    EXPECT_EQ(helper.GetTagValue(6), u"t6");
    EXPECT_EQ(failureOf([&] { helper.GetCommandName(7); }), kErrSubscriptOutOfRange);
}

// An addition sizes the table to the counter, downwards too. With three entries and the counter
// set to 1, the next AddCommand rewrites entry 1 and drops entries 2 and 3.
TEST_F(HelperRegistryTest, LoweredCounterCutsEntriesForGood) {
    publish([&] {
        for (auto name : {u"/1", u"/2", u"/3"}) helper.AddCommand(name, u"v", u"h");
        for (auto name : {u"(1)", u"(2)", u"(3)"}) helper.AddTag(name, u"v");
    });
    ASSERT_EQ(helper.comCount, 4);
    helper.comCount = 1;
    helper.tagCount = 1;
    publish([&] {
        helper.AddCommand(u"/new", u"nv", u"nh");
        helper.AddTag(u"(new)", u"nv");
    });
    EXPECT_EQ(helper.comCount, 2);
    EXPECT_EQ(helper.GetCommandName(1), u"/new");
    EXPECT_EQ(helper.GetCommandHelp(1), u"nh");
    EXPECT_EQ(helper.GetTagName(1), u"(new)");
    EXPECT_EQ(failureOf([&] { helper.GetCommandName(2); }), kErrSubscriptOutOfRange);
    EXPECT_EQ(failureOf([&] { helper.GetTagName(2); }), kErrSubscriptOutOfRange);

    // Growing again brings back empty cells, not the old entries.
    helper.comCount = 4;
    helper.tagCount = 4;
    publish([&] {
        helper.AddCommand(u"/4", u"v", u"h");
        helper.AddTag(u"(4)", u"v");
    });
    // Entries 2 and 3 held /2 and /3 before the cut. They must read as unwritten now, so the cut
    // has to discard the contents and not merely hide them behind a smaller bound.
    for (std::int32_t entry = 2; entry <= 3; ++entry) {
        EXPECT_EQ(helper.GetCommandName(entry), kUnwritten);
        EXPECT_EQ(helper.GetCommandValue(entry), kUnwritten);
        EXPECT_EQ(helper.GetTagName(entry), kUnwritten);
    }
    EXPECT_EQ(helper.GetCommandName(4), u"/4");
}

// A table that would be too large is refused before anything changes: the earlier entry, the table
// size and the counter all survive.
TEST_F(HelperRegistryTest, HugeCounterFailsAsOutOfMemoryAndKeepsState) {
    publish([&] { helper.AddCommand(u"/kept", u"v", u"h"); });
    const std::int32_t largest = std::numeric_limits<std::int32_t>::max();
    // At 768 bytes per command even the smallest of these counts asks for 76,800,000,000 bytes,
    // against a limit of 134,217,728. Such products do not fit in 32 bits, so a size computed in
    // that width would wrap and could slip under the limit.
    for (std::int32_t count : {largest, largest / 2, 100'000'000}) {
        boxes.shown.clear();
        helper.comCount = count;
        publish([&] { helper.AddCommand(u"/x", u"v", u"h"); });
        ASSERT_EQ(boxes.shown.size(), 1u);
        EXPECT_EQ(boxes.shown[0].text,
                  u"addcommand: Out of memory\r\nComcount" + decimalText(count) + u"\r\nUBound2");
        EXPECT_EQ(helper.comCount, count);
        EXPECT_EQ(helper.GetCommandName(1), u"/kept");
        EXPECT_EQ(failureOf([&] { helper.GetCommandName(2); }), kErrSubscriptOutOfRange);
    }

    helper.tagCount = largest;
    // The tag side meets the same limit but throws kErrOutOfMemory instead of showing a box, so
    // publishing is set directly here.
    helper.publishing = true;
    EXPECT_EQ(failureOf([&] { helper.AddTag(u"(x)", u"v"); }), kErrOutOfMemory);
    EXPECT_EQ(helper.tagCount, largest);
    EXPECT_EQ(helper.GetTagName(1), kUnwritten);
}

// Both tables together hold at most 128 MiB: every entry in range its slot, every written entry
// the block of its texts. The edge is worked out from those sizes, so the same test holds for
// the 32-bit plug-in and the native build.
TEST_F(HelperRegistryTest, BothTablesShareOneLimitOnTheBytesTheyHold) {
    using Commands = TextTable<3>;
    using Tags = TextTable<2>;
    constexpr std::int32_t kTags = 100'000;
    // "(last)" and "v", then "/edge", "v" and "h": 7 units each, a block of 24 bytes (the 14
    // bytes of text rounded up to 8, and the heap's header of 8).
    constexpr std::size_t kBlock = 24;
    const std::size_t tagBytes = kTags * Tags::kSlotBytes + kBlock;
    const auto kCommands =
        static_cast<std::int32_t>((kMaxTablesBytes - tagBytes - kBlock) / Commands::kSlotBytes);
    helper.publishing = true;
    helper.tagCount = kTags;
    helper.AddTag(u"(last)", u"v");
    ASSERT_EQ(helper.tagCount, kTags + 1);

    // One command past the edge fails as out of memory and leaves the table as it was.
    helper.comCount = kCommands + 1;
    helper.AddCommand(u"/edge", u"v", u"h");
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].text, u"addcommand: Out of memory\r\nComcount" +
                                       decimalText(kCommands + 1) + u"\r\nUBound2");
    EXPECT_EQ(helper.comCount, kCommands + 1);
    EXPECT_EQ(failureOf([&] { helper.GetCommandName(2); }), kErrSubscriptOutOfRange);

    // Exactly at the edge works.
    boxes.shown.clear();
    helper.comCount = kCommands;
    helper.AddCommand(u"/edge", u"v", u"h");
    EXPECT_TRUE(boxes.shown.empty());
    EXPECT_EQ(helper.comCount, kCommands + 1);
    EXPECT_EQ(helper.GetCommandName(kCommands), u"/edge");
    EXPECT_EQ(helper.GetCommandName(kCommands - 1), kUnwritten);

    // A longer text in the same place does not fit either: the texts count, not only the slots.
    helper.comCount = kCommands;
    helper.AddCommand(u"/edge, but longer", u"v", u"h");
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(helper.GetCommandName(kCommands), u"/edge");

    // Now the tags have no room for one more entry.
    EXPECT_EQ(failureOf([&] { helper.AddTag(u"(over)", u"v"); }), kErrOutOfMemory);
    EXPECT_EQ(helper.tagCount, kTags + 1);
    EXPECT_EQ(helper.GetTagName(kTags), u"(last)");
    EXPECT_EQ(failureOf([&] { helper.GetTagName(kTags + 1); }), kErrSubscriptOutOfRange);

    // Shrinking the tags by eight entries gives back their slots and the text of the one cut off,
    // which makes room for one more command.
    boxes.shown.clear();
    helper.tagCount = kTags - 8;
    helper.AddTag(u"(shrunk)", u"v");
    EXPECT_EQ(helper.tagCount, kTags - 7);
    helper.comCount = kCommands + 1;
    helper.AddCommand(u"/after", u"v", u"h");
    EXPECT_TRUE(boxes.shown.empty());
    EXPECT_EQ(helper.GetCommandName(kCommands + 1), u"/after");
    EXPECT_EQ(helper.comCount, kCommands + 2);
}

// A raised counter costs only the slots of the entries it leaves unwritten: a range of a
// million entries fits, where a million cells of full width would not.
TEST_F(HelperRegistryTest, UnwrittenEntriesTakeOnlyTheirSlots) {
    publish([&] {
        helper.comCount = 1'000'000;
        helper.AddCommand(u"/far", u"v", u"h");
    });
    EXPECT_TRUE(boxes.shown.empty());
    EXPECT_EQ(helper.GetCommandName(1'000'000), u"/far");
    EXPECT_EQ(helper.GetCommandHelp(999'999), kUnwritten);
}

// The counter of 0 makes AddCommand show its error box, and the box itself fails. That second
// failure is not swallowed: the caller gets the box's number, 5, in place of the subscript error.
TEST_F(HelperRegistryTest, AFailingBoxReachesTheScript) {
    helper.comCount = 0;
    helper.publishing = true;
    boxes.failNext = true;
    EXPECT_EQ(failureOf([&] { helper.AddCommand(u"/x", u"v", u"h"); }), 5);
}

TEST_F(HelperRegistryTest, ManyRegistrationsStayReadable) {
    constexpr std::int32_t kCount = 5000;
    publish([&] {
        for (std::int32_t i = 1; i <= kCount; ++i)
            helper.AddCommand(u"/c" + decimalText(i), decimalText(i * 7), u"");
    });
    EXPECT_EQ(helper.comCount, kCount + 1);
    // Samples the start, both sides of 512 and the end. The value is the index times 7, so a row
    // that slipped would show: entry 512 must read /c512 and 3584.
    for (std::int32_t i : {1, 2, 511, 512, 513, 4999, kCount}) {
        EXPECT_EQ(helper.GetCommandName(i), u"/c" + decimalText(i));
        EXPECT_EQ(helper.GetCommandValue(i), decimalText(i * 7));
    }
    EXPECT_EQ(failureOf([&] { helper.GetCommandName(kCount + 1); }), kErrSubscriptOutOfRange);
}

}  // namespace
}  // namespace tessarin
