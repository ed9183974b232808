// The shared limit of the command and tag tables in the 32-bit plug-in, reached by a script:
// 100,000 tags and 108,096 commands fill the 128 MiB exactly, one more of either fails as out
// of memory, and the host still reads every entry that fitted.
#include <gtest/gtest.h>

#include "win/e2e/e2e_fixture.h"

namespace tessarin::e2e {
namespace {

TEST_F(PluginTest, BothTablesFillTheSharedLimitExactly) {
    writeScript(L"vbscripts\\fill.vbs",
                "Sub GetPublishInfo()\n"
                "    Helper.tagCount = 100000\n"
                "    Helper.AddTag \"(last)\", \"v\"\n"
                "    Helper.comCount = 108096\n"
                "    Helper.AddCommand \"/edge\", \"v\", \"h\"\n"
                "    Helper.AddCommand \"/over\", \"v\", \"h\"\n"
                "    Helper.AddTag \"(over)\", \"v\"\n"
                "End Sub\n");
    ASSERT_TRUE(initialize().result.isTrue());
    Published published = publish();
    ASSERT_TRUE(published.call.result.isTrue()) << published.call.describe();
    EXPECT_EQ(published.commands, 108097);
    EXPECT_EQ(published.tags, 100001);

    ASSERT_EQ(boxes_.boxes().size(), 2u);
    EXPECT_EQ(boxes_.boxes()[0].text, L"addcommand: Out of memory\r\nComcount108097\r\nUBound2");
    EXPECT_NE(boxes_.boxes()[1].text.find(L"Out of memory"), std::wstring::npos)
        << toUtf8(boxes_.boxes()[1].text);

    EXPECT_EQ(commandEntry(108096).name, L"/edge");
    EXPECT_EQ(tagEntry(100000).name, L"(last)");
    EXPECT_FALSE(commandEntry(108097).call.ok());
    EXPECT_FALSE(tagEntry(100001).call.ok());
}

}  // namespace
}  // namespace tessarin::e2e
