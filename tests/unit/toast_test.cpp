// The toast and display-name window messages.
#include <gtest/gtest.h>

#include "fakes/fake_windows.h"
#include "host/vantro_plugin_const.h"

namespace tessarin {
namespace {

// The record holds its texts as plain numbers, so a caller's text needs the same form to be
// compared with them.
std::uintptr_t addressOf(const Text& text) {
    return reinterpret_cast<std::uintptr_t>(text.c_str());
}

TEST(ToastTest, MessageIsCutTo255Units) {
    // The 256th unit is a b, so a cut that is one too long would show in the delivered text.
    const Text longer = Text(255, u'a') + u"bcdefghijklmnopqrstuvwxyz" + Text(20, u'z');
    const std::pair<Text, Text> cases[] = {
        {Text(300, u'm'), Text(255, u'm')}, {longer, Text(255, u'a')},
        {Text(256, u'n'), Text(255, u'n')}, {Text(255, u'o'), Text(255, u'o')},
        {Text(254, u'p'), Text(254, u'p')}, {u"\u00E9\u20AC", u"\u00E9\u20AC"},
    };
    fakes::FakeWindowMessages windows;
    for (const auto& [message, delivered] : cases) {
        EXPECT_TRUE(SendToastMessage(windows, message, u"t", u"p", false));
        EXPECT_EQ(windows.sent().back().toastMessage, delivered);
    }
}

TEST(ToastTest, RecordFieldsFollowTheTexts) {
    fakes::FakeWindowMessages windows;
    const Text message = u"hi", title = u"Title", program = u"prog";
    SendToastMessage(windows, message, title, program, true);
    SendToastMessage(windows, u"", u"", u"", false);
    ASSERT_EQ(windows.sent().size(), 2u);

    const auto& full = windows.sent()[0];
    EXPECT_EQ(full.toastMessage, u"hi");
    EXPECT_EQ(full.toastTitle, u"Title");
    EXPECT_EQ(full.toastProgram, u"prog");
    // True goes out as -1, not 1, and false as 0.
    EXPECT_EQ(full.toast.soundFlag, -1);
    EXPECT_EQ(full.toast.reserved, 0);
    // The record points at the routine's own copies, not at the caller's texts.
    EXPECT_NE(full.toast.message, addressOf(message));
    EXPECT_NE(full.toast.title, addressOf(title));
    EXPECT_NE(full.toast.program, addressOf(program));

    // An empty title or program is sent as a null address, but an empty message still gets a real
    // address that leads to an empty text.
    const auto& empty = windows.sent()[1];
    EXPECT_EQ(empty.toast.title, 0u);
    EXPECT_EQ(empty.toast.program, 0u);
    EXPECT_NE(empty.toast.message, 0u);
    EXPECT_EQ(empty.toastMessage, u"");
    EXPECT_EQ(empty.toast.soundFlag, 0);
    EXPECT_EQ(empty.toast.reserved, 0);
}

TEST(ToastTest, EverySendRegistersAndGoesToAllTopLevelWindows) {
    fakes::FakeWindowMessages windows;
    windows.answer = 0;  // nobody handles it: still true
    EXPECT_TRUE(SendToastMessage(windows, u"a", u"", u"", false));
    EXPECT_TRUE(SendToastMessage(windows, u"b", u"", u"", true));
    // The message name is registered again for each send, so two sends leave two entries.
    EXPECT_EQ(windows.registrations,
              (std::vector<std::string>{"Vantro_DisplayToast", "Vantro_DisplayToast"}));
    for (const auto& sent : windows.sent()) {
        EXPECT_EQ(sent.window, kAllTopLevelWindows);
        // The cast compares just the low 32 bits, whatever the width of the window type.
        EXPECT_EQ(static_cast<std::uint32_t>(sent.window), 0xFFFFFFFFu);
        EXPECT_EQ(sent.name, "Vantro_DisplayToast");
        EXPECT_NE(sent.wParam, 0u);
        EXPECT_EQ(sent.lParam, 1);
    }
}

// Any non-zero answer counts as success, so -1 is true as well. A toast, in contrast, reports true
// even when the answer is 0.
TEST(ToastTest, SetNameIsTrueOnlyForANonZeroAnswer) {
    const std::pair<std::intptr_t, bool> cases[] = {{0, false}, {1, true}, {-1, true}, {42, true}};
    for (const auto& [answer, expected] : cases) {
        // A new fake for each case keeps the message and registration counts at one.
        fakes::FakeWindowMessages windows;
        windows.answer = answer;
        const Text name = u"New \u00E9 name";
        EXPECT_EQ(SendSetNameMessage(windows, name), expected) << answer;
        ASSERT_EQ(windows.sent().size(), 1u);
        const auto& sent = windows.sent()[0];
        EXPECT_EQ(windows.registrations, std::vector<std::string>{"Vantro_SetName"});
        EXPECT_EQ(sent.name, "Vantro_SetName");
        EXPECT_EQ(sent.window, kAllTopLevelWindows);
        EXPECT_EQ(sent.lParam, 1);
        EXPECT_EQ(sent.name16, name);
        // The address sent is that of a copy, not of the caller's own text.
        EXPECT_NE(sent.wParam, addressOf(name));
    }
}

// Unlike an empty toast title, an empty name is not replaced by a null address.
TEST(ToastTest, SetNameSendsAnEmptyName) {
    fakes::FakeWindowMessages windows;
    SendSetNameMessage(windows, u"");
    ASSERT_EQ(windows.sent().size(), 1u);
    EXPECT_NE(windows.sent()[0].wParam, 0u);
    EXPECT_EQ(windows.sent()[0].name16, u"");
}

}  // namespace
}  // namespace tessarin
