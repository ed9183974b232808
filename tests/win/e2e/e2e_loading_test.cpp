// Which script files start-up finds and how their text reaches the engines.
#include <optional>
#include <string>

#include "e2e_fixture.h"
#include "e2e_script_control.h"

namespace tessarin::e2e {
namespace {

// The tests write script files into the plug-in's folders, start it with initialize(), and learn
// from the commands it then answers and the boxes it opened which files were loaded. Files, their
// attributes and the plug-in directory have to be set before initialize(), because start-up is
// what reads them. The two builders return a script whose ParseCommand claims one command with one
// fixed answer, so a claimed command proves that its file was found, decoded and run. Boxes
// starting with "Error: " belong to a start-up that ended early, which sets them apart from the
// report on a file that does not compile.
std::string vbsAnswer(const std::string& command, const std::string& answer) {
    return "Sub ParseCommand(sCommand, sCommandArg)\n"
           "    If sCommand = \"" +
           command +
           "\" Then\n"
           "        CommandInfo.sResult = \"" +
           answer +
           "\"\n"
           "        CommandInfo.complete = \"true\"\n"
           "    End If\n"
           "End Sub\n";
}

std::string jsAnswer(const std::string& command, const std::string& answer) {
    return "function ParseCommand(sCommand, sCommandArg) {\n"
           "    if (sCommand == \"" +
           command +
           "\") {\n"
           "        CommandInfo.sResult = \"" +
           answer +
           "\";\n"
           "        CommandInfo.complete = \"true\";\n"
           "    }\n"
           "}\n";
}

// Both checks are non-fatal, so a test goes on to its other files after one fails.
void expectAnswer(const Answer& answer, const std::wstring& text) {
    EXPECT_TRUE(answer.claimed()) << answer.call.describe();
    EXPECT_EQ(answer.text, text);
}

TEST_F(PluginTest, ABrokenVBScriptFileIsPassedOverAndTheOthersLoad) {
    writeScript(L"vbscripts\\first.vbs", vbsAnswer("first", "one"));
    // By name this file sorts between the good ones, so a listing in name order has one good file
    // to load before the failure and one after it.
    writeScript(L"vbscripts\\second.vbs", "Sub Broken(\n    x = = 1\nEnd Sub\n");
    writeScript(L"vbscripts\\third.vbs", vbsAnswer("third", "three"));

    // Again with the failing call's own error information left empty: the compile error must
    // then be known from what the Error event saw, since the report cleared the error before
    // the call returned. (Wine's control leaves it empty anyway.)
    for (bool emptyExcepInfo : {false, true}) {
        SCOPED_TRACE(emptyExcepInfo ? "EXCEPINFO left empty" : "EXCEPINFO as the control fills it");
        // Filled on the second pass only and destroyed at the end of that pass, so it covers the
        // start-up and the commands after it.
        std::optional<windowslike::EmptyExcepInfo> empty;
        if (emptyExcepInfo) empty.emplace();
        // Without this the second pass would also count the first pass's report and find two boxes
        // instead of one.
        boxes_.clear();
        CallResult init = initialize();
        EXPECT_TRUE(init.result.isTrue()) << init.describe();
        EXPECT_EQ(boxesStartingWith(L"Error: "), 0u);
        // The one report of the syntax error.
        ASSERT_EQ(boxes_.boxes().size(), 1u);
        // With position 0, rfind can match at the very start and nowhere else: 0 means the text
        // begins with this heading, npos that it does not.
        EXPECT_EQ(boxes_.boxes()[0].text.rfind(L"Error from vbscript: \r\n\r\nDescription: ", 0),
                  0u);
        expectAnswer(command(L"first"), L"one");
        expectAnswer(command(L"third"), L"three");
    }
}

TEST_F(PluginTest, ABrokenJScriptFileIsPassedOverAndTheOthersLoad) {
    writeScript(L"jscripts\\broken.js", "function Broken( {\n");
    writeScript(L"jscripts\\good.js", jsAnswer("good", "fine"));

    EXPECT_TRUE(initialize().result.isTrue());
    EXPECT_EQ(boxesStartingWith(L"Error: "), 0u);
    expectAnswer(command(L"good"), L"fine");
}

TEST_F(PluginTest, ExtensionsMayGoOnAfterThePattern) {
    writeScript(L"jscripts\\b.js", jsAnswer("js", "from js"));
    writeScript(L"jscripts\\b.jse", jsAnswer("jse", "from jse"));
    writeScript(L"jscripts\\b.json", jsAnswer("json", "from json"));
    writeScript(L"vbscripts\\notes.vbs.old", vbsAnswer("old", "from old"));

    ASSERT_TRUE(initialize().result.isTrue());
    // All four files define ParseCommand, so these answers also show that no file's definition
    // replaced another's.
    expectAnswer(command(L"js"), L"from js");
    expectAnswer(command(L"jse"), L"from jse");
    expectAnswer(command(L"json"), L"from json");
    expectAnswer(command(L"old"), L"from old");
}

TEST_F(PluginTest, OnlyTheFirstPerlScriptFileLoads) {
    // Both files claim the same command with different texts, so the answer names the file that
    // was loaded.
    writeScript(L"perlscripts\\a.pl", jsAnswer("pl", "a"));
    writeScript(L"perlscripts\\b.pl", jsAnswer("pl", "b"));

    ASSERT_TRUE(initialize().result.isTrue());
    Answer answer = command(L"pl");
    EXPECT_TRUE(answer.claimed()) << answer.call.describe();
    EXPECT_TRUE(answer.text == L"a" || answer.text == L"b");
    // Had both loaded into the one global module, the later definition would have replaced
    // the first, so the listing's first file must be the one that answers.
    WIN32_FIND_DATAW found;
    // The order of a listing is the file system's choice, so the test asks for it with the same
    // kind of search instead of assuming a.pl comes first.
    HANDLE listing = FindFirstFileW((dir_ + L"\\perlscripts\\*.pl").c_str(), &found);
    ASSERT_NE(listing, INVALID_HANDLE_VALUE);
    FindClose(listing);
    EXPECT_EQ(answer.text, std::wstring(found.cFileName) == L"a.pl" ? L"a" : L"b");
}

TEST_F(PluginTest, HiddenAndSystemFilesAreLeftOut) {
    std::wstring hidden = writeScript(L"vbscripts\\hidden.vbs", vbsAnswer("hidden", "seen"));
    std::wstring system = writeScript(L"vbscripts\\system.vbs", vbsAnswer("system", "seen"));
    writeScript(L"vbscripts\\visible.vbs", vbsAnswer("visible", "seen"));
    ASSERT_TRUE(SetFileAttributesW(hidden.c_str(), FILE_ATTRIBUTE_HIDDEN));
    ASSERT_TRUE(SetFileAttributesW(system.c_str(), FILE_ATTRIBUTE_SYSTEM));
    // Setting an attribute can succeed without being kept, so it is read back; without the
    // attributes both files would rightly load.
    if (!(GetFileAttributesW(hidden.c_str()) & FILE_ATTRIBUTE_HIDDEN) ||
        !(GetFileAttributesW(system.c_str()) & FILE_ATTRIBUTE_SYSTEM)) {
        GTEST_SKIP() << "this file system keeps no DOS attributes";
    }

    ASSERT_TRUE(initialize().result.isTrue());
    EXPECT_FALSE(command(L"hidden").claimed());
    EXPECT_FALSE(command(L"system").claimed());
    // Shows that the folder was read at all; otherwise the two unclaimed commands would prove
    // nothing.
    expectAnswer(command(L"visible"), L"seen");
}

TEST_F(PluginTest, AnEmptyFileLoadsAsAnEmptyScript) {
    writeBytes(L"vbscripts\\empty.vbs", "");
    writeBytes(L"jscripts\\empty.js", "");
    writeScript(L"vbscripts\\other.vbs", vbsAnswer("other", "loaded"));

    CallResult init = initialize();
    EXPECT_TRUE(init.result.isTrue()) << init.describe();
    // No box of any kind may open, so empty text must not be reported as a compile error either.
    EXPECT_TRUE(boxes_.boxes().empty());
    expectAnswer(command(L"other"), L"loaded");
}

TEST_F(PluginTest, APluginDirWithATrailingBackslashStillLoads) {
    writeScript(L"vbscripts\\a.vbs", vbsAnswer("a", "doubled"));
    // dir_ has no trailing backslash of its own, so this adds exactly one.
    ASSERT_EQ(setPluginDir(dir_ + L"\\"), ERROR_SUCCESS);

    ASSERT_TRUE(initialize().result.isTrue());
    expectAnswer(command(L"a"), L"doubled");
}

TEST_F(PluginTest, ScriptTextIsDecodedWithTheAnsiCodePage) {
    const wchar_t accented[] = L"\u00e9";
    char bytes[8] = {};
    BOOL lossy = FALSE;
    // WC_NO_BEST_FIT_CHARS keeps a code page without the letter from passing off a plain e as a
    // match; lossy is set instead and the test is skipped. In code page 1252 the result is the
    // single byte 0xE9, which start-up must turn back into U+00E9.
    int size = WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, accented, 1, bytes, sizeof bytes,
                                   nullptr, &lossy);
    if (size <= 0 || lossy) GTEST_SKIP() << "the ANSI code page has no U+00E9";
    std::string e(bytes, static_cast<size_t>(size));
    writeScript(L"vbscripts\\accent.vbs", vbsAnswer("vbs", "caf" + e));
    writeScript(L"jscripts\\accent.js", jsAnswer("js", "caf" + e));

    ASSERT_TRUE(initialize().result.isTrue());
    expectAnswer(command(L"vbs"), L"caf\u00e9");
    expectAnswer(command(L"js"), L"caf\u00e9");
}

TEST_F(PluginTest, ARunTimeErrorWhileLoadingEndsStartUpWithABox) {
    // A statement outside any procedure runs while the file is being loaded, so this error strikes
    // during start-up and, unlike a compile error, ends it.
    writeScript(L"vbscripts\\top.vbs", "Err.Raise 1000, \"top src\", \"top desc\"\n");
    writeScript(L"jscripts\\a.js", jsAnswer("js", "loaded"));
    writeScript(L"python\\x.py", vbsAnswer("py", "loaded"));

    CallResult init = initialize();
    EXPECT_TRUE(init.result.isFalse()) << init.describe();
    size_t startUp = 0;
    for (const auto& box : boxes_.boxes()) {
        // Other boxes may open as well; this loop looks at start-up boxes alone, and the count
        // after it keeps the test from passing when there was none.
        if (box.text.rfind(L"Error: ", 0) != 0) continue;
        ++startUp;
        EXPECT_EQ(box.text, L"Error: top desc");
        EXPECT_EQ(box.title, L"top src");
        EXPECT_FALSE(box.hasIcon);
    }
    EXPECT_EQ(startUp, 1u);
    // The files for the other engines are sound, yet after the failed start-up none of them may
    // answer.
    EXPECT_FALSE(command(L"js").claimed());
    EXPECT_FALSE(command(L"py").claimed());
}

// A built-in run-time error leaves the error's source empty here; the box is titled with
// that empty source, not with a text of the plug-in's own.
TEST_F(PluginTest, AStartUpBoxIsTitledWithAnEmptySourceAsGiven) {
    writeScript(L"vbscripts\\top.vbs", "Dim x\nx = 1 / 0\n");
    // The engine's own source for the same error.
    ScriptErrorValues engine =
        errorOfRun(L"VBScript", L"Sub ParseCommand(a, b)\r\nDim x\r\nx = 1 / 0\r\nEnd Sub\r\n",
                   L"ParseCommand", L"", L"");
    // failed also stays false when no control could be created, so the titles are never compared
    // with a source that was not read.
    ASSERT_TRUE(engine.failed);

    CallResult init = initialize();
    EXPECT_TRUE(init.result.isFalse()) << init.describe();
    ASSERT_EQ(boxesStartingWith(L"Error: "), 1u);
    for (const auto& box : boxes_.boxes())
        if (box.text.rfind(L"Error: ", 0) == 0) EXPECT_EQ(box.title, engine.source);
}

TEST_F(PluginTest, ACompileErrorInThePerlScriptSlotStillLoadsPython) {
    writeScript(L"perlscripts\\x.pl", "function Broken( {\n");
    writeScript(L"python\\x.py", vbsAnswer("py", "loaded"));

    CallResult init = initialize();
    EXPECT_TRUE(init.result.isTrue()) << init.describe();
    EXPECT_EQ(boxesStartingWith(L"Error: "), 0u);
    expectAnswer(command(L"py"), L"loaded");
}

TEST_F(PluginTest, APluginDirStoredAsExpandableTextIsReadAsText) {
    writeScript(L"vbscripts\\a.vbs", vbsAnswer("a", "found"));
    // Copying wide characters one by one into chars is right for ASCII alone.
    std::string ansi(dir_.begin(), dir_.end());  // the test directory is plain ASCII
    // The size counts the terminating zero, which registry text is stored with.
    ASSERT_EQ(setPluginDirRaw(REG_EXPAND_SZ, ansi.c_str(), static_cast<DWORD>(ansi.size() + 1)),
              ERROR_SUCCESS);

    ASSERT_TRUE(initialize().result.isTrue());
    expectAnswer(command(L"a"), L"found");
}

}  // namespace
}  // namespace tessarin::e2e
