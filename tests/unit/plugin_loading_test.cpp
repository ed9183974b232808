// Finding and loading the script files, and the failure trap of start-up.
#include "plugin_test_fixture.h"

namespace tessarin::testing {
namespace {

// The calls an engine received after its preparation.
std::vector<std::string> loadingCalls(FakeEngineCore& core) {
    // The first eight entries are the preparation listed by preparedCalls. The engine must have
    // been fully prepared, or the start would lie past the end of the list.
    return std::vector<std::string>(core.calls.begin() + 8, core.calls.end());
}

std::vector<Text> codeOf(FakeEngineCore& core, std::size_t position) {
    // Positions count from 1 as in the engine's own collection, and position 1 is the Global
    // module. The first file's module is therefore at position 2.
    return core.modules().at(position - 1)->code;
}

TEST_F(PluginTest, ListsTheFourFoldersUnderThePluginDirectory) {
    EXPECT_TRUE(initialize());
    // The patterns differ in their ends: the one for Perl has no trailing star, so it takes no
    // longer extension, as the ".plx" file in a later test shows.
    EXPECT_EQ(
        files.listings,
        (std::vector<Text>{u"C:\\Plugins\\vbscripts\\*.vbs*", u"C:\\Plugins\\jscripts\\*.js*",
                           u"C:\\Plugins\\perlscripts\\*.pl", u"C:\\Plugins\\python\\*.py*"}));
    // The folders are empty, so the engines receive nothing beyond their preparation.
    for (int i = 0; i < 4; ++i) EXPECT_TRUE(loadingCalls(engine(i)).empty()) << i;
    EXPECT_TRUE(boxes.shown.empty());
}

TEST_F(PluginTest, EachFileIsReadCountedCreatedAndAddedInThatOrder) {
    script(u"vbscripts\\a.vbs", "x");
    // The hook looks at the file system at the moment the module is added, which proves that the
    // read came first; the call lists alone could not show this.
    engines.onCreate = [this](FakeEngineCore& core) {
        core.beforeCall = [this](const std::string& call) {
            // A prefix test, because the call's text goes on with the module's name.
            if (call.rfind("modules.add", 0) == 0) {
                EXPECT_EQ(files.reads.size(), 1u);
            }
        };
    };
    EXPECT_TRUE(initialize());
    EXPECT_EQ(files.reads, std::vector<Text>{u"C:\\Plugins\\vbscripts\\a.vbs"});
    // The first "modules" call is the count. It finds the Global module alone, so the new name
    // ends in 1; the module itself then sits at position 2 and is fetched from there to receive
    // the code.
    EXPECT_EQ(loadingCalls(engine(0)),
              (std::vector<std::string>{
                  "modules", "modules.add(Module: C:\\Plugins\\vbscripts\\a.vbs: 1)", "modules",
                  "modules.item(2)", "module(Module: C:\\Plugins\\vbscripts\\a.vbs: 1).addCode"}));
    EXPECT_EQ(codeOf(engine(0), 2), std::vector<Text>{u"x"});
}

TEST_F(PluginTest, FileModulesAreNumberedAcrossAFailedCompile) {
    engines.library->defineSyntaxError(u"broken");
    define(u"good", {{u"ParseTag", steps::claim(u"ok")}});
    script(u"vbscripts\\a.vbs", "good");
    script(u"vbscripts\\b.vbs", "broken");
    script(u"vbscripts\\c.vbs", "good");
    script(u"jscripts\\a.js", "broken");
    script(u"jscripts\\b.js", "good");
    EXPECT_TRUE(initialize());
    // The module of the broken b.vbs stays in the collection and keeps number 2, so c.vbs becomes
    // number 3 and sits at position 4.
    EXPECT_EQ(moduleNames(engine(0)),
              (std::vector<Text>{u"Global", u"Module: C:\\Plugins\\vbscripts\\a.vbs: 1",
                                 u"Module: C:\\Plugins\\vbscripts\\b.vbs: 2",
                                 u"Module: C:\\Plugins\\vbscripts\\c.vbs: 3"}));
    EXPECT_EQ(codeOf(engine(0), 4), std::vector<Text>{u"good"});
    // Each engine counts its own modules, so the JScript files start at 1 again, and here too the
    // broken file uses up a number.
    EXPECT_EQ(moduleNames(engine(1)),
              (std::vector<Text>{u"Global", u"Module: C:\\Plugins\\jscripts\\a.js: 1",
                                 u"Module: C:\\Plugins\\jscripts\\b.js: 2"}));
    EXPECT_EQ(codeOf(engine(1), 3), std::vector<Text>{u"good"});
    // File code goes into the file's own module; the Global module of this engine stays empty.
    EXPECT_TRUE(codeOf(engine(1), 1).empty());
    // Only the engines' own reports of the two compile errors; no start-up failure box.
    ASSERT_EQ(boxes.shown.size(), 2u);
    for (const auto& box : boxes.shown) EXPECT_EQ(box.title, u"Error from script.");
}

TEST_F(PluginTest, UnreadableFileUsesNoNumberAndEndsStartUp) {
    script(u"vbscripts\\a.vbs", "x");
    script(u"vbscripts\\b.vbs", "y");
    script(u"jscripts\\a.js", "z");
    // A file is read before its module is added, so a failed read leaves no module behind, unlike
    // a failed compile. It also ends start-up instead of passing over the file.
    files.failReadOf(kDir + u"\\vbscripts\\b.vbs");
    EXPECT_FALSE(initialize());
    EXPECT_EQ(moduleNames(engine(0)),
              (std::vector<Text>{u"Global", u"Module: C:\\Plugins\\vbscripts\\a.vbs: 1"}));
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].text, u"Error: File not found: C:\\Plugins\\vbscripts\\b.vbs");
    EXPECT_EQ(boxes.shown[0].title, u"Tessarin");
    EXPECT_EQ(boxes.shown[0].style, kBoxOk);
    EXPECT_EQ(files.listings.size(), 1u);  // nothing of JScript or later
}

// A folder the system cannot list is no empty folder: start-up ends as for an unreadable file.
TEST_F(PluginTest, AListingThatFailsEndsStartUp) {
    const struct {
        const char16_t* pattern;
        std::size_t listings;  // made before the failing one ended start-up
    } cases[] = {{u"\\jscripts\\*.js*", 2}, {u"\\perlscripts\\*.pl", 3}};
    script(u"vbscripts\\a.vbs", "x");
    script(u"python\\a.py", "y");
    // The round picks the engines of the matching start-up, since each initialize() adds a new set
    // of four.
    int round = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(asciiOnly(c.pattern));
        boxes.shown.clear();
        files.listings.clear();
        // The failure set in the first round must no longer act in the second: otherwise start-up
        // would stop at the JScript folder again, with 2 listings instead of 3.
        files.failListingOf(kDir + c.pattern);
        EXPECT_FALSE(initialize());
        ASSERT_EQ(boxes.shown.size(), 1u);
        EXPECT_EQ(boxes.shown[0].text, u"Error: Path/File access error: " + kDir + c.pattern);
        EXPECT_EQ(boxes.shown[0].title, u"Tessarin");
        // The failing listing counts as well: for the JScript pattern these are the VBScript
        // listing and the failed one.
        EXPECT_EQ(files.listings.size(), c.listings);
        EXPECT_EQ(moduleNames(engine(0, round)).size(), 2u);  // what was loaded before stays
        EXPECT_TRUE(loadingCalls(engine(3, round)).empty());  // nothing after it
        ++round;
    }
}

TEST_F(PluginTest, PerlScriptAndPythonLoadOnlyTheirFirstFileIntoTheGlobalCode) {
    script(u"perlscripts\\one.pl", "p1");
    script(u"perlscripts\\two.pl", "p2");
    // The extension is longer than the pattern "*.pl" allows, so this file is not even a
    // candidate.
    script(u"perlscripts\\three.plx", "not a match");
    script(u"python\\one.py", "y1");
    script(u"python\\two.pyw", "y2");
    EXPECT_TRUE(initialize());
    for (int i : {2, 3}) {
        // One addCode on the engine itself is all there is: no module is counted, added or
        // fetched, and the second file of the folder is not passed to the engine.
        EXPECT_EQ(loadingCalls(engine(i)), std::vector<std::string>{"addCode"});
        EXPECT_EQ(moduleNames(engine(i)), std::vector<Text>{u"Global"});
    }
    EXPECT_EQ(codeOf(engine(2), 1), std::vector<Text>{u"p1"});
    EXPECT_EQ(codeOf(engine(3), 1), std::vector<Text>{u"y1"});
}

TEST_F(PluginTest, RunTimeErrorAtTheTopOfTheFirstFileStopsEverything) {
    // The step runs while the file's code is being added, as a statement outside any procedure
    // would.
    defineAtLoad(u"fails", steps::raise(11, u"Division by zero"));
    script(u"vbscripts\\a.vbs", "fails");
    script(u"vbscripts\\b.vbs", "x");
    script(u"jscripts\\a.js", "x");
    script(u"python\\a.py", "x");
    EXPECT_FALSE(initialize());
    // The engine reports the script error first; the same failure then ends start-up and shows the
    // second box.
    ASSERT_EQ(boxes.shown.size(), 2u);
    EXPECT_EQ(boxes.shown[0].title, u"Error from script.");
    EXPECT_EQ(boxes.shown[1].text, u"Error: Division by zero");
    EXPECT_EQ(boxes.shown[1].title, u"Microsoft VBScript runtime error");
    // The module was added before its code ran, so it remains beside the Global one. The second
    // VBScript file was not reached.
    EXPECT_EQ(moduleNames(engine(0)).size(), 2u);
    EXPECT_EQ(files.listings.size(), 1u);
    EXPECT_TRUE(loadingCalls(engine(3)).empty());
}

// The box's title is the failure's source as the engine gave it, an empty one too.
TEST_F(PluginTest, TheStartUpBoxIsTitledWithTheFailuresOwnSourceEvenWhenEmpty) {
    for (const Text source : {Text(u"my source"), Text()}) {
        // The script is defined by hand because the test must choose the error's source, which
        // becomes the title of the start-up box.
        engines.library->define(
            u"fails", FakeScript{{},
                                 [source](FakeRun& run) {
                                     run.raise(FakeScriptError{11, u"Division by zero", source});
                                 },
                                 {}});
        script(u"vbscripts\\a.vbs", "fails");
        boxes.shown.clear();
        EXPECT_FALSE(initialize());
        ASSERT_EQ(boxes.shown.size(), 2u);
        EXPECT_EQ(boxes.shown[1].text, u"Error: Division by zero");
        EXPECT_EQ(boxes.shown[1].title, source);
    }
}

TEST_F(PluginTest, PythonIsStillLoadedAfterAPerlScriptCompileError) {
    engines.library->defineSyntaxError(u"broken");
    script(u"perlscripts\\a.pl", "broken");
    script(u"python\\a.py", "y");
    // A compile error costs the broken file alone and start-up still succeeds, in contrast to a
    // run-time error at the top of a file.
    EXPECT_TRUE(initialize());
    EXPECT_EQ(codeOf(engine(3), 1), std::vector<Text>{u"y"});
}

// An engine standing in for PerlScript words its compile errors as JScript: the file is
// passed over and loading goes on with Python, not back into the JScript folder.
TEST_F(PluginTest, ForeignCompilePhraseInThePerlStagePassesOverThePerlFile) {
    // With JScript's entry under the Perl name, the broken Perl file reports a compile error in
    // JScript's words.
    engines.languages[u"perlscript"] = engines.languages[u"jscript"];
    engines.library->defineSyntaxError(u"broken");
    script(u"jscripts\\a.js", "j");
    script(u"perlscripts\\a.pl", "broken");
    script(u"python\\a.py", "y");
    EXPECT_TRUE(initialize());
    // Four listings mean that each folder was listed once; a return to the JScript stage would add
    // a fifth.
    EXPECT_EQ(files.listings.size(), 4u);
    // The Global module and a.js, loaded a single time.
    EXPECT_EQ(moduleNames(engine(1)).size(), 2u);
    EXPECT_EQ(codeOf(engine(3), 1), std::vector<Text>{u"y"});
}

// Whichever engine's phrase a compile error carries, the current file is passed over.
TEST_F(PluginTest, AnyCompilePhrasePassesOverTheCurrentVBScriptFile) {
    // The third source is partly in capitals and the fourth has text before the phrase, so the
    // phrase must be found at any place and without regard to case.
    for (const char16_t* source :
         {u"Microsoft VBScript compilation error", u"Microsoft JScript compilation error",
          u"perlscript COMPILATION error", u"xx Python compilation error"}) {
        defineAtLoad(u"foreign", [source](FakeRun& run) {
            run.raise(FakeScriptError{1002, u"Syntax error", Text(source), {}, 1, 1});
        });
        // A fresh file system also drops the records of the earlier rounds, so the count of four
        // listings at the end belongs to this round.
        files = fakes::FakeFileSystem();
        script(u"vbscripts\\a.vbs", "foreign");
        script(u"vbscripts\\b.vbs", "b");
        script(u"jscripts\\a.js", "j");
        EXPECT_TRUE(initialize()) << asciiOnly(source);
        // Every round adds four engines at the end of the list: the fourth from the end is the
        // newest VBScript engine, the third from the end the newest JScript engine.
        FakeEngineCore& vbs = *engines.made[engines.made.size() - 4];
        FakeEngineCore& js = *engines.made[engines.made.size() - 3];
        // The last module holds the second file, so loading went on after the foreign error.
        EXPECT_EQ(vbs.modules().back()->code, std::vector<Text>{u"b"});
        EXPECT_EQ(js.modules().back()->code, std::vector<Text>{u"j"});
        EXPECT_EQ(files.listings.size(), 4u);
    }
}

TEST_F(PluginTest, CompileErrorWithoutAKnownPhraseEndsStartUp) {
    defineAtLoad(u"odd", [](FakeRun& run) {
        // The number is the same 1002 as in the test above, but the source contains none of the
        // known phrases. The phrase decides, not the number, and so the error ends start-up.
        run.raise(FakeScriptError{1002,
                                  u"Erreur de syntaxe",
                                  Text(u"Erreur de compilation Microsoft VBScript"),
                                  {},
                                  1,
                                  1});
    });
    script(u"vbscripts\\a.vbs", "odd");
    script(u"vbscripts\\b.vbs", "b");
    EXPECT_FALSE(initialize());
    // The engine's own report is shown earlier, so the start-up box is the last one.
    EXPECT_EQ(boxTexts().back(), u"Error: Erreur de syntaxe");
    EXPECT_EQ(boxes.shown.back().title, u"Erreur de compilation Microsoft VBScript");
    // The Global module and a.vbs; b.vbs was not loaded.
    EXPECT_EQ(moduleNames(engine(0)).size(), 2u);
}

TEST_F(PluginTest, FileTextIsDecodedAndMayBeEmpty) {
    script(u"vbscripts\\empty.vbs", "");
    // Byte 0x80 is the euro sign in Windows-1252 and would be no valid start of a UTF-8 character.
    // The space ends the hex escape in the literal.
    script(u"vbscripts\\euro.vbs", "\x80 price");
    EXPECT_TRUE(initialize());
    // An empty file is loaded like any other: it gets a module and one piece of empty code.
    EXPECT_EQ(codeOf(engine(0), 2), std::vector<Text>{u""});
    EXPECT_EQ(codeOf(engine(0), 3), std::vector<Text>{u"\u20AC price"});
}

TEST_F(PluginTest, ListingRulesPickPlainMatchingFilesOnly) {
    script(u"vbscripts\\a.VBS", "a");
    // The pattern "*.vbs*" ends in a star, so text after the extension still matches; the capitals
    // of a.VBS match too.
    script(u"vbscripts\\notes.vbs.old", "n");
    script(u"vbscripts\\readme.txt", "r");
    files.addFile(kDir + u"\\vbscripts\\hidden.vbs", "h", fakes::FakeFileSystem::kHidden);
    files.addFile(kDir + u"\\vbscripts\\system.vbs", "s", fakes::FakeFileSystem::kSystem);
    files.addFolder(kDir + u"\\vbscripts\\folder.vbs");
    script(u"jscripts\\b.json", "b");
    EXPECT_TRUE(initialize());
    // Hidden files, system files and folders are left out before numbering, so the two accepted
    // files are numbered 1 and 2 without a gap.
    EXPECT_EQ(moduleNames(engine(0)),
              (std::vector<Text>{u"Global", u"Module: C:\\Plugins\\vbscripts\\a.VBS: 1",
                                 u"Module: C:\\Plugins\\vbscripts\\notes.vbs.old: 2"}));
    // "*.js*" also takes b.json, which makes the Global module and one file.
    EXPECT_EQ(moduleNames(engine(1)).size(), 2u);
}

TEST_F(PluginTest, PluginDirectoryIsTakenAsItIsEvenWithATrailingSeparator) {
    setPluginDir("C:\\Plugins\\");
    script(u"vbscripts\\a.vbs", "a");
    EXPECT_TRUE(initialize());
    // The folder part is appended as it stands, separator included, so the separator is doubled in
    // both the pattern and the module's name.
    EXPECT_EQ(files.listings.front(), u"C:\\Plugins\\\\vbscripts\\*.vbs*");
    EXPECT_EQ(moduleNames(engine(0)).back(), u"Module: C:\\Plugins\\\\vbscripts\\a.vbs: 1");
}

TEST_F(PluginTest, PluginDirectoryIsReadAnewForEveryPatternAndPath) {
    // The directory changes while a.vbs is being loaded. The list of VBScript names was already
    // taken from the old folder, but the path of b.vbs is built afterwards and points to the new
    // one.
    defineAtLoad(u"moves", [this](FakeRun&) { setPluginDir("D:\\Other"); });
    script(u"vbscripts\\a.vbs", "moves");
    script(u"vbscripts\\b.vbs", "old b");
    files.addFile(u"D:\\Other\\vbscripts\\b.vbs", "new b");
    EXPECT_TRUE(initialize());
    EXPECT_EQ(moduleNames(engine(0)).back(), u"Module: D:\\Other\\vbscripts\\b.vbs: 2");
    EXPECT_EQ(codeOf(engine(0), 3), std::vector<Text>{u"new b"});
    // The next listing uses the new directory as well, since it is looked up again for each
    // pattern.
    EXPECT_EQ(files.listings[1], u"D:\\Other\\jscripts\\*.js*");
}

// One open of the host's key per start-up, a query for every listing and every path, and the
// key closed again before the start-up box shows and before Initialize returns.
TEST_F(PluginTest, HostKeyIsOpenedOncePerStartUpAndQueriedForEveryListingAndPath) {
    script(u"vbscripts\\a.vbs", "a");
    script(u"vbscripts\\b.vbs", "b");
    script(u"jscripts\\a.js", "c");
    script(u"python\\a.py", "d");
    EXPECT_TRUE(initialize());
    EXPECT_EQ(registry.opens, 1);
    EXPECT_EQ(registry.queries, 4 + 4);  // four listings, four paths
    EXPECT_EQ(registry.keysLeftOpen(), 0u);

    // The second start-up fails at the JScript file, to show that the failing path closes the key
    // too.
    files.failReadOf(kDir + u"\\jscripts\\a.js");
    // A start value other than 0 makes sure that the hook really ran; otherwise the check for 0
    // would pass without any box.
    std::size_t openWhileBoxShown = 99;
    boxes.whileOpen = [&] { openWhileBoxShown = registry.keysLeftOpen(); };
    EXPECT_FALSE(initialize());
    EXPECT_EQ(openWhileBoxShown, 0u);
    // Opens are counted over the whole test, one for each of the two start-ups.
    EXPECT_EQ(registry.opens, 2);
    EXPECT_EQ(registry.keysLeftOpen(), 0u);
}

TEST_F(PluginTest, HostKeyDeletedAndMadeAnewDuringStartUpIsFollowed) {
    // Deleting the key makes the handle held by start-up useless; setPluginDir then creates a new
    // key under the same path with another directory.
    defineAtLoad(u"moves", [this](FakeRun&) {
        registry.deleteKey(kHkeyLocalMachine, "SOFTWARE\\Quendal\\Vantro2");
        setPluginDir("D:\\Other");
    });
    script(u"vbscripts\\a.vbs", "moves");
    script(u"vbscripts\\b.vbs", "old b");
    files.addFile(u"D:\\Other\\vbscripts\\b.vbs", "new b");
    EXPECT_TRUE(initialize());
    EXPECT_EQ(moduleNames(engine(0)).back(), u"Module: D:\\Other\\vbscripts\\b.vbs: 2");
    EXPECT_EQ(files.listings[1], u"D:\\Other\\jscripts\\*.js*");
    // One open at the beginning and one more after the key was replaced; the remaining lookups get
    // by with the second handle.
    EXPECT_EQ(registry.opens, 2);
    EXPECT_EQ(registry.keysLeftOpen(), 0u);
}

TEST_F(PluginTest, EmptyPluginDirectoryValueFallsBackToTheModuleFolder) {
    // The value is present but empty, and an empty directory must not lead to patterns that begin
    // at the root.
    setPluginDir("");
    files.addFile(files.moduleFolderPath + u"\\vbscripts\\a.vbs", "a");
    EXPECT_TRUE(initialize());
    EXPECT_EQ(moduleNames(engine(0)).size(), 2u);
}

}  // namespace
}  // namespace tessarin::testing
