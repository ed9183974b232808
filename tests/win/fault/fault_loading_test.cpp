// Start-up against script files that misbehave: a file that vanishes after it was listed, one
// that another process keeps locked, one of several megabytes, and bytes the script engines or
// the code page may not like. The host must always get its answer back and keep running.
#include <string>

#include "win/e2e/e2e_fixture.h"

namespace tessarin::e2e {
namespace {

std::string narrow(const std::wstring& text) {
    return std::string(text.begin(), text.end());  // the test paths are plain ASCII
}

bool fileExists(const std::wstring& path) {
    return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

// Boxes of the start-up failure: their text starts with "Error: ".
std::vector<BoxRecord> startUpBoxes(const BoxWatcher& boxes) {
    std::vector<BoxRecord> found;
    for (const auto& box : boxes.boxes())
        if (box.text.rfind(L"Error: ", 0) == 0) found.push_back(box);
    return found;
}

// Two VBScript files, each of which deletes the other from its top-level code: whichever the
// listing yields first removes the second after the listing was made and before it is read.
TEST_F(PluginTest, AFileRemovedAfterTheListingEndsStartUpWithABoxNamingIt) {
    const std::wstring a = dir_ + L"\\vbscripts\\a.vbs";
    const std::wstring b = dir_ + L"\\vbscripts\\b.vbs";
    const auto deleting = [](const std::wstring& other) {
        return "Dim fso\n"
               "Set fso = CreateObject(\"Scripting.FileSystemObject\")\n"
               "If fso.FileExists(\"" +
               narrow(other) + "\") Then fso.DeleteFile \"" + narrow(other) + "\"\n";
    };
    writeScript(L"vbscripts\\a.vbs", deleting(b) + vbsClaim("a", "from a"));
    writeScript(L"vbscripts\\b.vbs", deleting(a) + vbsClaim("b", "from b"));
    writeScript(L"jscripts\\later.js", jsClaim("later", "loaded"));

    CallResult init = initialize();
    ASSERT_TRUE(init.ok()) << init.describe();
    if (fileExists(a) && fileExists(b)) GTEST_SKIP() << "the script could not delete a file here";
    ASSERT_NE(fileExists(a), fileExists(b));
    const std::wstring gone = fileExists(a) ? b : a;
    const std::wstring survivor = fileExists(a) ? L"a" : L"b";

    EXPECT_TRUE(init.result.isFalse()) << init.result.describe();
    const auto failures = startUpBoxes(boxes_);
    ASSERT_EQ(failures.size(), 1u);
    EXPECT_NE(failures[0].text.find(gone), std::wstring::npos) << toUtf8(failures[0].text);
    EXPECT_FALSE(failures[0].title.empty());
    EXPECT_FALSE(failures[0].hasIcon);
    EXPECT_EQ(failures[0].buttons, 1);
    // What loaded before the failure stays; nothing after it was loaded.
    EXPECT_TRUE(command(survivor).claimed());
    EXPECT_FALSE(command(L"later").claimed());
}

// A file another program holds open with no sharing cannot be opened for reading.
TEST_F(PluginTest, AFileThatCannotBeOpenedEndsStartUpWithABoxNamingIt) {
    writeScript(L"vbscripts\\first.vbs", vbsClaim("first", "one"));
    const std::wstring locked = writeScript(L"jscripts\\locked.js", jsClaim("locked", "no"));
    writeScript(L"python\\after.py", vbsClaim("after", "no"));
    HANDLE lock = CreateFileW(locked.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(lock, INVALID_HANDLE_VALUE);
    struct Unlock {
        HANDLE h;
        ~Unlock() { CloseHandle(h); }
    } unlock{lock};

    CallResult init = initialize();
    ASSERT_TRUE(init.ok()) << init.describe();
    EXPECT_TRUE(init.result.isFalse()) << init.result.describe();
    const auto failures = startUpBoxes(boxes_);
    ASSERT_EQ(failures.size(), 1u);
    EXPECT_NE(failures[0].text.find(locked), std::wstring::npos) << toUtf8(failures[0].text);
    EXPECT_EQ(failures[0].title, L"Tessarin");
    EXPECT_TRUE(command(L"first").claimed());
    EXPECT_FALSE(command(L"locked").claimed());
    EXPECT_FALSE(command(L"after").claimed());

    // Once the file is free again, the next start-up loads it.
    CloseHandle(lock);
    unlock.h = INVALID_HANDLE_VALUE;
    boxes_.clear();
    ASSERT_TRUE(initialize().result.isTrue());
    EXPECT_TRUE(startUpBoxes(boxes_).empty());
    EXPECT_EQ(command(L"locked").text, L"no");
    EXPECT_TRUE(command(L"after").claimed());
}

TEST_F(PluginTest, ScriptsOfSeveralMegabytesLoadAndAnswer) {
    constexpr size_t kSize = 4u << 20;
    const std::string filler(100, 'x');
    std::string vbs;
    std::string js;
    vbs.reserve(kSize + 4096);
    js.reserve(kSize + 4096);
    while (vbs.size() < kSize) vbs += "' " + filler + "\r\n";
    while (js.size() < kSize) js += "// " + filler + "\r\n";
    // The answering code sits at the very end, behind all the comments.
    writeBytes(L"vbscripts\\big.vbs", vbs + vbsClaim("vbig", "vbs end"));
    writeBytes(L"jscripts\\big.js", js + jsClaim("jbig", "js end"));

    CallResult init = initialize();
    EXPECT_TRUE(init.result.isTrue()) << init.describe();
    EXPECT_TRUE(boxes_.boxes().empty());
    EXPECT_EQ(command(L"vbig").text, L"vbs end");
    EXPECT_EQ(command(L"jbig").text, L"js end");
}

// The bytes 0x81, 0x8D, 0x8F, 0x90 and 0x9D have no character in the Western code page; the
// loader decodes every byte as the system does and hands the text on.
TEST_F(PluginTest, BytesWithoutACharacterInTheCodePageReachTheScriptAsDecoded) {
    const std::string odd = "\x81\x8D\x8F\x90\x9D";
    wchar_t decoded[16] = {};
    int units =
        MultiByteToWideChar(CP_ACP, 0, odd.data(), static_cast<int>(odd.size()), decoded, 16);
    ASSERT_GT(units, 0);
    writeBytes(L"vbscripts\\odd.vbs",
               "Sub ParseCommand(sCommand, sCommandArg)\r\n"
               "    CommandInfo.sResult = \"[" +
                   odd +
                   "]\"\r\n"
                   "    CommandInfo.complete = \"true\"\r\n"
                   "End Sub\r\n");

    CallResult init = initialize();
    EXPECT_TRUE(init.result.isTrue()) << init.describe();
    Answer answer = command(L"odd");
    EXPECT_TRUE(answer.claimed()) << answer.call.describe();
    EXPECT_EQ(answer.text, L"[" + std::wstring(decoded, static_cast<size_t>(units)) + L"]");
}

// A NUL byte inside a script: the engines take their text as a NUL-terminated string, so the
// text ends at the first NUL and nothing behind it is compiled. A NUL inside a string literal
// thus leaves the literal open, a compile error that is passed over like any other. (No file
// here may be named "nul.*": that name is the null device.)
TEST_F(PluginTest, ANulByteEndsTheScriptTextAndStartUpGoesOn) {
    writeBytes(L"vbscripts\\a_cut.vbs", vbsClaim("vcut", "seen") + std::string(1, '\0') +
                                            "this would not compile ((\r\n" +
                                            vbsClaim("vhidden", "hidden"));
    writeBytes(L"jscripts\\a_cut.js",
               jsClaim("jcut", "seen") + std::string("\0\0", 2) + "}}} ((\r\n");
    writeBytes(L"vbscripts\\b_literal.vbs",
               "Sub ParseCommand(sCommand, sCommandArg)\r\n"
               "    CommandInfo.sResult = \"a" +
                   std::string(1, '\0') +
                   "b\"\r\n"
                   "    CommandInfo.complete = \"true\"\r\n"
                   "End Sub\r\n");
    writeScript(L"vbscripts\\c_after.vbs", vbsClaim("vafter", "loaded"));
    writeScript(L"python\\fine.py", vbsClaim("fine", "loaded"));

    CallResult init = initialize();
    ASSERT_TRUE(init.ok()) << init.describe();
    EXPECT_TRUE(init.result.isTrue()) << init.result.describe();
    EXPECT_TRUE(startUpBoxes(boxes_).empty());
    // The open literal is a compile error, reported as a script error.
    ASSERT_EQ(boxes_.boxes().size(), 1u);
    EXPECT_NE(boxes_.boxes()[0].text.find(L"Source: Microsoft VBScript compilation error"),
              std::wstring::npos)
        << toUtf8(visible(boxes_.boxes()[0].text));

    EXPECT_EQ(command(L"vcut").text, L"seen");
    EXPECT_EQ(command(L"jcut").text, L"seen");
    EXPECT_FALSE(command(L"vhidden").claimed());
    EXPECT_EQ(command(L"vafter").text, L"loaded");
    EXPECT_EQ(command(L"fine").text, L"loaded");
}

// Files of bytes that make no script: each is a compile error, reported and passed over, and
// the next file of the language still loads. A file of NULs is an empty script.
TEST_F(PluginTest, FilesOfBinaryJunkArePassedOverAndTheOthersLoad) {
    std::string junk = "((( ";
    for (int i = 0; i < 4096; ++i) junk += static_cast<char>(1 + (i * 37) % 255);
    writeBytes(L"jscripts\\a_junk.js", junk);
    writeBytes(L"jscripts\\b_zeros.js", std::string(64, '\0'));
    writeScript(L"jscripts\\c_good.js", jsClaim("good", "still here"));
    writeBytes(L"vbscripts\\junk.vbs", junk);
    writeScript(L"python\\fine.py", vbsClaim("fine", "loaded"));

    CallResult init = initialize();
    ASSERT_TRUE(init.ok()) << init.describe();
    EXPECT_TRUE(init.result.isTrue()) << init.result.describe();
    EXPECT_TRUE(startUpBoxes(boxes_).empty());
    ASSERT_EQ(boxes_.boxes().size(), 2u);
    EXPECT_NE(boxes_.boxes()[0].text.find(L"VBScript compilation error"), std::wstring::npos)
        << toUtf8(visible(boxes_.boxes()[0].text));
    EXPECT_NE(boxes_.boxes()[1].text.find(L"JScript compilation error"), std::wstring::npos)
        << toUtf8(visible(boxes_.boxes()[1].text));
    EXPECT_EQ(command(L"good").text, L"still here");
    EXPECT_EQ(command(L"fine").text, L"loaded");
}

}  // namespace
}  // namespace tessarin::e2e
