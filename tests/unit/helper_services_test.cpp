// Helper's constants and its three user services.
#include <gtest/gtest.h>

#include "fakes/fake_boxes.h"
#include "fakes/fake_windows.h"
#include "platform/failure.h"
#include "scriptobjects/helper.h"

namespace tessarin {
namespace {

// Checks the constants of a fresh Helper and its calls DoMsg, DisplayToast and SetNewName. DoMsg
// ends in the fake boxes; the other two send a window message, whose reply a test sets in
// windows.answer before the call and whose contents it reads from windows.sent() afterwards.
class HelperServicesTest : public ::testing::Test {
  protected:
    fakes::FakeMessageBoxes boxes;
    fakes::FakeWindowMessages windows;
    Helper helper{{boxes, windows}};
};

TEST_F(HelperServicesTest, FreshInstanceHoldsTheConstants) {
    EXPECT_EQ(helper.nCCNotify, 18);
    EXPECT_EQ(helper.nCCColor, 3);
    EXPECT_EQ(helper.nCCBold, 2);
    EXPECT_EQ(helper.nCCItalic, 5);
    EXPECT_EQ(helper.nCCUnderline, 31);
    EXPECT_EQ(helper.nCCStrikeout, 6);
    EXPECT_EQ(helper.nCCReset, 15);
    EXPECT_EQ(helper.nCCNoIcon, 8);
    // Spelled as code units, so the check does not depend on how this source file is encoded.
    EXPECT_EQ(helper.sCCMeStart, (Text{0x00AB, 0x0049, 0x0020}));
    EXPECT_EQ(helper.sCCMeEnd, (Text{0x00BB, 0x0022}));
    EXPECT_EQ(helper.sMessengerServiceName, u".NET Messenger Service");
    EXPECT_EQ(helper.sMessengerServiceID, u"{9b017612-c9f1-11d2-8d9f-0000f875c541}");
    EXPECT_EQ(helper.sMessengerServiceID.size(), 38u);
}

TEST_F(HelperServicesTest, DoMsgShowsThePlainBox) {
    helper.DoMsg(u"hello\r\nthere");
    // An empty text is no reason to skip the box; it is shown like the first.
    helper.DoMsg(u"");
    ASSERT_EQ(boxes.shown.size(), 2u);
    EXPECT_EQ(boxes.shown[0].text, u"hello\r\nthere");
    EXPECT_EQ(boxes.shown[1].text, u"");
    for (const auto& box : boxes.shown) {
        EXPECT_EQ(box.title, kAppTitle);
        EXPECT_EQ(box.style, kBoxOk);
    }
}

// DoMsg does not catch a failing box, so the script sees the error.
TEST_F(HelperServicesTest, DoMsgPassesABoxFailureOn) {
    boxes.failNext = true;
    EXPECT_THROW(helper.DoMsg(u"x"), Failure);
}

TEST_F(HelperServicesTest, DisplayToastForwardsItsArgumentsInOrder) {
    // The result is true although the reply is 0, so DisplayToast does not report the reply as
    // SetNewName does.
    windows.answer = 0;
    EXPECT_TRUE(helper.DisplayToast(u"message", u"title", u"program", true));
    EXPECT_TRUE(helper.DisplayToast(u"m2", u"", u"", false));
    ASSERT_EQ(windows.sent().size(), 2u);
    const auto& first = windows.sent()[0];
    EXPECT_EQ(first.name, kToastMessageName);
    EXPECT_EQ(first.toastMessage, u"message");
    EXPECT_EQ(first.toastTitle, u"title");
    EXPECT_EQ(first.toastProgram, u"program");
    // The sound flag travels as a number: true becomes -1, not 1, and false becomes 0.
    EXPECT_EQ(first.toast.soundFlag, -1);
    EXPECT_EQ(windows.sent()[1].toastMessage, u"m2");
    EXPECT_EQ(windows.sent()[1].toast.soundFlag, 0);
}

// Here the reply decides the result: 0 gives false and 1 gives true.
TEST_F(HelperServicesTest, SetNewNameGivesTheHostsAnswer) {
    windows.answer = 0;
    EXPECT_FALSE(helper.SetNewName(u"Nick"));
    windows.answer = 1;
    EXPECT_TRUE(helper.SetNewName(u"Nick 2"));
    ASSERT_EQ(windows.sent().size(), 2u);
    EXPECT_EQ(windows.sent()[0].name, kSetNameMessageName);
    EXPECT_EQ(windows.sent()[0].name16, u"Nick");
    EXPECT_EQ(windows.sent()[1].name16, u"Nick 2");
}

}  // namespace
}  // namespace tessarin
