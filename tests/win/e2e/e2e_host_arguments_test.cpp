// Hosts differ in how they pass what the plug-in does not use or only writes: a conversation
// window that is empty or left out, a result passed as a variant by reference. Each such call
// still reaches the scripts and gets the answer back.
#include <gtest/gtest.h>

#include "e2e_fixture.h"

namespace tessarin::e2e {
namespace {

// These tests call the plug-in with arguments in the shapes that different hosts use, and check
// that the answer still comes back through them. SetUp installs one VBScript file that claims any
// command and answers with the command and its argument joined by a slash, so parse(), which sends
// "hi" and "there", should give "hi/there". The tests vary the conversation window and the way the
// result is passed. The last one leaves commands aside and reads the published name and counts
// through variants by reference.
class HostArgumentsTest : public PluginTest {
  protected:
    void SetUp() override {
        PluginTest::SetUp();
        // A fatal failure in the base SetUp only returns from that function, so it must be checked
        // before going on.
        if (HasFatalFailure()) return;
        writeScript(L"vbscripts\\a.vbs",
                    "Sub ParseCommand(sCommand, sCommandArg)\n"
                    "    CommandInfo.sResult = sCommand & \"/\" & sCommandArg\n"
                    "    CommandInfo.complete = \"true\"\n"
                    "End Sub\n");
        ASSERT_TRUE(initialize().result.isTrue());
    }

    // ParseCommand("hi", "there", window, result) with the window and the result as given.
    CallResult parse(const VARIANT& window, const VARIANT& result) {
        Arguments args;
        args.add(std::wstring(L"hi"))
            .add(std::wstring(L"there"))
            .addVariant(window)
            .addVariant(result);
        return plugin_.call(L"ParseCommand", args);
    }
};

TEST_F(HostArgumentsTest, AnEmptyMissingOrNullWindowIsAccepted) {
    VARIANT empty;
    VariantInit(&empty);
    VARIANT missing;
    VariantInit(&missing);
    // This is how Automation marks an optional argument that the caller left out: an error variant
    // holding DISP_E_PARAMNOTFOUND.
    V_VT(&missing) = VT_ERROR;
    V_ERROR(&missing) = DISP_E_PARAMNOTFOUND;
    VARIANT nothing;
    VariantInit(&nothing);
    V_VT(&nothing) = VT_DISPATCH;
    V_DISPATCH(&nothing) = nullptr;
    for (const VARIANT* window : {&empty, &missing, &nothing}) {
        // Made anew in each round, so "hi/there" can't be left over from the round before. The
        // variant only refers to this string and doesn't own it, so it is not cleared.
        Bstr text(L"host text");
        VARIANT result;
        VariantInit(&result);
        V_VT(&result) = VT_BYREF | VT_BSTR;
        V_BSTRREF(&result) = text.addressof();
        CallResult call = parse(*window, result);
        EXPECT_TRUE(call.ok()) << call.describe() << " window vt " << V_VT(window);
        EXPECT_TRUE(call.result.isTrue()) << call.describe();
        EXPECT_EQ(text.text(), L"hi/there") << V_VT(window);
    }
}

// The result points to another variant, which holds the string. The answer must land in that inner
// variant and replace the host's text there.
TEST_F(HostArgumentsTest, AResultPassedAsAVariantByReferenceGetsTheAnswer) {
    VARIANT window;
    VariantInit(&window);
    V_VT(&window) = VT_DISPATCH;
    // The pointer is borrowed from conversation_ without adding a reference, so this variant must
    // not be cleared.
    V_DISPATCH(&window) = conversation_.Get();
    VARIANT held;
    VariantInit(&held);
    V_VT(&held) = VT_BSTR;
    V_BSTR(&held) = SysAllocString(L"host text");
    VARIANT result;
    VariantInit(&result);
    V_VT(&result) = VT_BYREF | VT_VARIANT;
    V_VARIANTREF(&result) = &held;
    CallResult call = parse(window, result);
    EXPECT_TRUE(call.ok()) << call.describe();
    EXPECT_TRUE(call.result.isTrue()) << call.describe();
    ASSERT_EQ(V_VT(&held), VT_BSTR);
    EXPECT_STREQ(V_BSTR(&held), L"hi/there");
    // The inner variant owns whatever string it holds after the call, so it is freed here.
    VariantClear(&held);
}

TEST_F(HostArgumentsTest, PublishingFillsVariantsAndAFailedReadLeavesThemAlone) {
    // A script host's variables: variants by reference, holding whatever they held before.
    VARIANT name, commands, tags;
    for (VARIANT* v : {&name, &commands, &tags}) {
        VariantInit(v);
        // The variables start as numbers, so the name has to change the variant's type and not
        // just its value.
        V_VT(v) = VT_I4;
        V_I4(v) = 77;
    }
    // The returned variant holds the address of the one passed in, which must therefore outlive
    // the call.
    auto byReference = [](VARIANT& inner) {
        VARIANT ref;
        VariantInit(&ref);
        V_VT(&ref) = VT_BYREF | VT_VARIANT;
        V_VARIANTREF(&ref) = &inner;
        return ref;
    };
    Arguments publish;
    publish.addVariant(byReference(name))
        .addVariant(byReference(commands))
        .addVariant(byReference(tags));
    CallResult published = plugin_.call(L"GetPublishInfo", publish);
    ASSERT_TRUE(published.ok()) << published.describe();
    EXPECT_TRUE(published.result.isTrue());
    ASSERT_EQ(V_VT(&name), VT_BSTR);
    EXPECT_STREQ(V_BSTR(&name), L"Tessarin");
    ASSERT_EQ(V_VT(&commands), VT_I4);
    // The script publishes nothing, and a count is one more than its entries, so an empty table
    // gives 1.
    EXPECT_EQ(V_I4(&commands), 1);
    ASSERT_EQ(V_VT(&tags), VT_I4);
    EXPECT_EQ(V_I4(&tags), 1);

    VARIANT value, help;
    VariantInit(&value);
    VariantInit(&help);
    Arguments read;
    // Entries start at 1, so index 0 is refused.
    read.add(0L)
        .addVariant(byReference(name))
        .addVariant(byReference(value))
        .addVariant(byReference(help));
    CallResult refused = plugin_.call(L"GetPublishCommandInfo", read);
    EXPECT_EQ(refused.hr, DISP_E_EXCEPTION) << refused.describe();
    EXPECT_EQ(refused.scode, static_cast<SCODE>(0x800A0009)) << refused.describe();
    ASSERT_EQ(V_VT(&name), VT_BSTR);
    EXPECT_STREQ(V_BSTR(&name), L"Tessarin");  // untouched
    EXPECT_EQ(V_VT(&value), VT_EMPTY);
    // Only the name holds a string; the counts are plain numbers and need no clearing.
    VariantClear(&name);
}

}  // namespace
}  // namespace tessarin::e2e
