// Starting with the installed engines (the setting StartWithInstalledEngines): which engines
// are left out, what still ends the start-up, and the one box about the files not loaded.
#include <functional>

#include "plugin_test_fixture.h"

namespace tessarin::testing {
namespace {

constexpr char kName[] = "StartWithInstalledEngines";

using fakes::dword;

class InstalledEnginesTest : public PluginTest {
  protected:
    void startWithInstalledEngines() {
        registry.setValue(kHkeyLocalMachine, "SOFTWARE\\Tessarin", kName, dword(1));
    }
    // A script in each language that claims the command named after its script line.
    void claimingScripts() {
        for (const auto& [file, line] :
             {std::pair{u"vbscripts\\a.vbs", u"vbs"}, std::pair{u"jscripts\\a.js", u"js"},
              std::pair{u"perlscripts\\a.pl", u"pl"}, std::pair{u"python\\a.py", u"py"}})
            claiming(file, line);
    }
    void claiming(const Text& file, const Text& line) {
        script(file, asciiOnly(line));
        define(line, {{u"ParseCommand", [line](FakeRun& run) {
                           if (run.args.at(0) != line) return;
                           run.answerMember() = u"from " + line;
                           run.completeMember() = u"true";
                       }}});
    }
    bool answers(const Text& language) {
        const Answer answer = command(language);
        return answer.claimed && answer.text == u"from " + language;
    }
};

TEST_F(InstalledEnginesTest, WithoutTheValueOnARefusedLanguageStartUpFailsAsBefore) {
    // Absent, 0, another number, another type, and the user's 0 over the machine's 1.
    const std::vector<std::pair<const char*, std::function<void()>>> settings = {
        {"absent", [] {}},
        {"DWORD 0",
         [&] { registry.setValue(kHkeyLocalMachine, "SOFTWARE\\Tessarin", kName, dword(0)); }},
        {"DWORD 2",
         [&] { registry.setValue(kHkeyLocalMachine, "SOFTWARE\\Tessarin", kName, dword(2)); }},
        {"string 1",
         [&] { registry.setString(kHkeyLocalMachine, "SOFTWARE\\Tessarin", kName, "1"); }},
        {"user's 0 over machine's 1",
         [&] {
             startWithInstalledEngines();
             registry.setValue(kHkeyCurrentUser, "Software\\Tessarin", kName, dword(0));
         }},
    };
    for (const auto& [what, set] : settings) {
        registry.keys.erase({kHkeyLocalMachine, "SOFTWARE\\Tessarin"});
        registry.keys.erase({kHkeyCurrentUser, "Software\\Tessarin"});
        set();
        boxes.shown.clear();
        engines.languages.erase(u"perlscript");
        claiming(u"vbscripts\\a.vbs", u"vbs");
        EXPECT_FALSE(initialize()) << what;
        ASSERT_EQ(boxes.shown.size(), 1u) << what;
        EXPECT_EQ(boxes.shown[0].text, u"Error: Invalid class string") << what;
        EXPECT_FALSE(answers(u"vbs")) << what;
        EXPECT_EQ(registry.keysLeftOpen(), 0u) << what;
    }
}

TEST_F(InstalledEnginesTest, ARefusedLanguageIsLeftOutAndItsFilesNamedInOneBox) {
    startWithInstalledEngines();
    engines.languages.erase(u"perlscript");
    claimingScripts();
    claiming(u"perlscripts\\b.pl", u"pl");

    ASSERT_TRUE(initialize());
    ASSERT_EQ(boxes.shown.size(), 1u);
    const fakes::ShownBox& box = boxes.shown[0];
    EXPECT_EQ(box.title, u"Tessarin");
    EXPECT_EQ(box.style, kBoxOk | kBoxIconInformation);
    EXPECT_NE(box.text.find(u"PerlScript: 2 files in C:\\Plugins\\perlscripts"), Text::npos)
        << asciiOnly(box.text);
    EXPECT_NE(box.text.find(u"install"), Text::npos);
    EXPECT_NE(box.text.find(u"remove the files"), Text::npos);
    // The refused engine went no further than its language and was let go; none of its files
    // was read.
    EXPECT_EQ(engine(2).calls,
              (std::vector<std::string>{"connectErrorEvent", "setLanguage(Perlscript)",
                                        "disconnectErrorEvent", "released"}));
    EXPECT_FALSE(engine(2).alive);
    for (const Text& read : files.reads) EXPECT_EQ(read.find(u"perlscripts"), Text::npos);
    // Python, after it, was prepared and loaded; every other language answers.
    EXPECT_EQ(engine(3).language(), std::optional<Text>(u"Python"));
    EXPECT_TRUE(answers(u"vbs"));
    EXPECT_TRUE(answers(u"js"));
    EXPECT_FALSE(answers(u"pl"));
    EXPECT_TRUE(answers(u"py"));
    Text name;
    std::int32_t commands = 0, tags = 0;
    EXPECT_TRUE(plugs->GetPublishInfo(name, commands, tags));
    EXPECT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(registry.keysLeftOpen(), 0u);
}

TEST_F(InstalledEnginesTest, NoFilesOfTheLeftOutLanguageShowNoBox) {
    startWithInstalledEngines();
    engines.languages.erase(u"perlscript");
    engines.languages.erase(u"python");
    claiming(u"vbscripts\\a.vbs", u"vbs");
    ASSERT_TRUE(initialize());
    EXPECT_TRUE(boxes.shown.empty());
    EXPECT_TRUE(answers(u"vbs"));
}

TEST_F(InstalledEnginesTest, SeveralLanguagesLeftOutShareOneBox) {
    // The user's value counts without the machine's.
    registry.setValue(kHkeyCurrentUser, "Software\\Tessarin", kName, dword(1));
    engines.languages.erase(u"perlscript");
    engines.languages.erase(u"python");
    claimingScripts();
    ASSERT_TRUE(initialize());
    ASSERT_EQ(boxes.shown.size(), 1u);
    const Text& text = boxes.shown[0].text;
    EXPECT_NE(text.find(u"PerlScript: 1 file in C:\\Plugins\\perlscripts"), Text::npos);
    EXPECT_NE(text.find(u"Python: 1 file in C:\\Plugins\\python"), Text::npos);
    EXPECT_TRUE(answers(u"vbs"));
    EXPECT_TRUE(answers(u"js"));
}

TEST_F(InstalledEnginesTest, AnEngineThatCannotBeCreatedIsLeftOut) {
    startWithInstalledEngines();
    engines.failCreation = 1;
    claimingScripts();
    ASSERT_TRUE(initialize());
    ASSERT_EQ(engines.made.size(), 3u);
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_NE(boxes.shown[0].text.find(u"VBScript: 1 file in C:\\Plugins\\vbscripts"), Text::npos);
    EXPECT_FALSE(answers(u"vbs"));
    EXPECT_TRUE(answers(u"js"));
    EXPECT_TRUE(answers(u"pl"));
    EXPECT_TRUE(answers(u"py"));

    // The next start-up replaces the engines of this one, the left-out member included.
    engines.failCreation = 0;
    boxes.shown.clear();
    ASSERT_TRUE(initialize());
    EXPECT_TRUE(boxes.shown.empty());
    EXPECT_TRUE(answers(u"vbs"));
}

TEST_F(InstalledEnginesTest, WhenNoEngineAtAllCanBeCreatedTheStartUpFailsAsWithoutTheValue) {
    // No language is installed to start with: the box names the failure, not the languages.
    startWithInstalledEngines();
    engines.failEveryCreation = true;
    claimingScripts();
    EXPECT_FALSE(initialize());
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].text, u"Error: " + Text(runtimeErrorText(kErrCannotCreateObject)));
    EXPECT_FALSE(answers(u"js"));
    EXPECT_EQ(registry.keysLeftOpen(), 0u);
}

// The box naming the files not loaded lets the host call in, as every box does: Initialize
// then gives what the session running after the box gave, not what its own loading gave.
TEST_F(InstalledEnginesTest, InitializeGivesWhatTheSessionRunningAfterTheLeftOutBoxGave) {
    struct Case {
        const char* what;
        std::function<void()> insideTheBox;
        bool returned;
    };
    const std::vector<Case> cases = {
        {"the host shut the plug-in down", [&] { plugs->Uninitialize(); }, false},
        {"the host started it again, and that start-up failed",
         [&] {
             files.failListingOf(kDir + u"\\jscripts\\*.js*");
             EXPECT_FALSE(initialize());
         },
         false},
        {"the host started it again, and that start-up worked", [&] { EXPECT_TRUE(initialize()); },
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        files = fakes::FakeFileSystem();
        startWithInstalledEngines();
        engines.languages.erase(u"perlscript");
        claimingScripts();
        boxes.shown.clear();
        boxes.whileOpen = c.insideTheBox;
        EXPECT_EQ(initialize(), c.returned);
        ASSERT_FALSE(boxes.shown.empty());
        EXPECT_EQ(boxes.shown[0].title, u"Tessarin");
    }
}

TEST_F(InstalledEnginesTest, EveryOtherFailureStillEndsTheStartUp) {
    struct Case {
        const char* what;
        std::function<void()> arrange;
        Text box;
    };
    const std::vector<Case> cases = {
        {"a refused named object",
         [&] {
             engines.onCreate = [](FakeEngineCore& core) {
                 core.beforeCall = [](const std::string& call) {
                     if (call == "addObject(RNotify,true)") throw Failure(5, u"refused", u"X");
                 };
             };
         },
         u"Error: refused"},
        {"a run-time error while loading",
         [&] {
             script(u"jscripts\\b.js", "fails");
             defineAtLoad(u"fails", steps::raise(11, u"Division by zero"));
         },
         u"Error: Division by zero"},
        {"an unreadable folder", [&] { files.failListingOf(kDir + u"\\jscripts\\*.js*"); },
         u"Error: Path/File access error: C:\\Plugins\\jscripts\\*.js*"},
        {"an unreadable folder of the left-out language",
         [&] { files.failListingOf(kDir + u"\\perlscripts\\*.pl"); },
         u"Error: Path/File access error: C:\\Plugins\\perlscripts\\*.pl"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        engines.onCreate = nullptr;
        files = fakes::FakeFileSystem();
        startWithInstalledEngines();
        engines.languages.erase(u"perlscript");
        claimingScripts();
        c.arrange();
        boxes.shown.clear();
        EXPECT_FALSE(initialize());
        ASSERT_FALSE(boxes.shown.empty());
        EXPECT_EQ(boxes.shown.back().text, c.box);
    }
}

}  // namespace
}  // namespace tessarin::testing
