// The shared limit of the command and tag tables in the 32-bit plug-in, reached by a script:
// 100,000 tags and as many commands as the rest of the 128 MiB holds (each entry in range its
// slot, each written one the block of its texts) fill it exactly, one more of either fails as
// out of memory, and the host still reads every entry that fitted.
#include <gtest/gtest.h>

#include <string>

#include "scriptobjects/text_table.h"
#include "win/e2e/e2e_fixture.h"

namespace tessarin::e2e {
namespace {

TEST_F(PluginTest, BothTablesFillTheSharedLimitExactly) {
    // "(last)" and "v", then "/edge", "v" and "h": 7 units each, a block of 24 bytes (the 14
    // bytes of text rounded up to 8, and the heap's header of 8). The test is built for the
    // same 32-bit layout as the plug-in, so it takes the slots' size from it.
    constexpr std::size_t kBlock = 24;
    constexpr std::size_t kTagBytes = 100'000 * TextTable<2>::kSlotBytes + kBlock;
    constexpr auto kCommands =
        static_cast<long>((kMaxTablesBytes - kTagBytes - kBlock) / TextTable<3>::kSlotBytes);
    const std::string commands = std::to_string(kCommands);
    const std::wstring over = std::to_wstring(kCommands + 1);
    writeScript(L"vbscripts\\fill.vbs",
                "Sub GetPublishInfo()\n"
                "    Helper.tagCount = 100000\n"
                "    Helper.AddTag \"(last)\", \"v\"\n"
                "    Helper.comCount = " +
                    commands +
                    "\n"
                    "    Helper.AddCommand \"/edge\", \"v\", \"h\"\n"
                    "    Helper.AddCommand \"/over\", \"v\", \"h\"\n"
                    "    Helper.AddTag \"(over)\", \"v\"\n"
                    "End Sub\n");
    ASSERT_TRUE(initialize().result.isTrue());
    Published published = publish();
    ASSERT_TRUE(published.call.result.isTrue()) << published.call.describe();
    EXPECT_EQ(published.commands, kCommands + 1);
    EXPECT_EQ(published.tags, 100001);

    ASSERT_EQ(boxes_.boxes().size(), 2u);
    EXPECT_EQ(boxes_.boxes()[0].text,
              L"addcommand: Out of memory\r\nComcount" + over + L"\r\nUBound2");
    EXPECT_NE(boxes_.boxes()[1].text.find(L"Out of memory"), std::wstring::npos)
        << toUtf8(boxes_.boxes()[1].text);

    EXPECT_EQ(commandEntry(kCommands).name, L"/edge");
    EXPECT_EQ(tagEntry(100000).name, L"(last)");
    EXPECT_FALSE(commandEntry(kCommands + 1).call.ok());
    EXPECT_FALSE(tagEntry(100001).call.ok());
}

}  // namespace
}  // namespace tessarin::e2e
