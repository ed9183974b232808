// Start-up and shut-down of the plug-in object: the engines, their preparation, the shared
// objects and the failures of the set-up.
#include "plugin_test_fixture.h"

namespace tessarin::testing {
namespace {

// Drives start-up, shut-down and destruction of the plug-in against recording fakes and compares
// the recorded calls with exact lists. Start-up first creates the four engines and connects their
// error events, then prepares them one after another, so a failure leaves the later engines
// created but unprepared. The list built here is the full preparation of one engine and serves as
// the yardstick for complete and interrupted set-ups. The fixture keeps the engines of earlier
// start-ups as well: engine(i) reads the first set and engine(i, 1) the second.
std::vector<std::string> preparedCalls(const std::string& language) {
    // The order is part of what is checked. The loading tests skip exactly these eight entries to
    // reach the calls that follow, so a step added or removed here changes their offset too.
    return {"connectErrorEvent",
            "setLanguage(" + language + ")",
            "reset",
            "setAllowUI(true)",
            "addObject(MSN,true)",
            "addObject(Helper,true)",
            "addObject(CommandInfo,true)",
            "addObject(RNotify,true)"};
}

TEST_F(PluginTest, InitializeWithoutScriptsPreparesFourEnginesInOrder) {
    EXPECT_TRUE(initialize());
    ASSERT_EQ(engines.made.size(), 4u);
    const char* languages[] = {"vbscript", "JScript", "Perlscript", "Python"};
    for (int i = 0; i < 4; ++i) {
        // No script file exists here, so the whole call list must equal the preparation; a stray
        // loading call would break the match.
        EXPECT_EQ(engine(i).calls, preparedCalls(languages[i])) << i;
        EXPECT_TRUE(engine(i).allowUI());
    }
    // Every engine is stored before any is prepared; the shared objects come into being
    // while the VBScript engine is prepared, each just before it is added.
    const std::vector<std::string> start(engines.log->begin(), engines.log->begin() + 16);
    // The sixteen entries are the MSN object, four pairs of creation and connection, and the first
    // seven steps of preparing E1. The cut falls right after CommandInfo comes into being, before
    // it is added.
    EXPECT_EQ(start, (std::vector<std::string>{
                         "MSN.created", "E1.created", "E1.connectErrorEvent", "E2.created",
                         "E2.connectErrorEvent", "E3.created", "E3.connectErrorEvent", "E4.created",
                         "E4.connectErrorEvent", "E1.setLanguage(vbscript)", "E1.reset",
                         "E1.setAllowUI(true)", "E1.addObject(MSN,true)", "Helper.created",
                         "E1.addObject(Helper,true)", "CommandInfo.created"}));
    EXPECT_TRUE(boxes.shown.empty());
    // One instance of each shared object, in every engine.
    for (const char16_t* name : {u"MSN", u"Helper", u"CommandInfo", u"RNotify"}) {
        const ScriptObjectPtr first = engine(0).namedObject(name);
        // Without this stop, four null pointers would compare equal below and pass as one shared
        // instance.
        ASSERT_NE(first, nullptr);
        for (int i = 1; i < 4; ++i) EXPECT_EQ(engine(i).namedObject(name), first);
    }
}

TEST_F(PluginTest, InitializeWithoutMessengerShowsOneBoxAndCreatesNoEngine) {
    const std::shared_ptr<HostObject> notMessenger = fakes::FakeHostObject::make(false);
    // Both a missing object and an object that is no messenger must be refused in the same way,
    // hence one body for the two.
    for (const HostObjectPtr& given : {HostObjectPtr(), notMessenger}) {
        boxes.shown.clear();
        EXPECT_FALSE(plugs->Initialize(3, u"me@example.com", given));
        ASSERT_EQ(boxes.shown.size(), 1u);
        // rfind with position 0 is a prefix test. The prefix has 7 characters, so the size check
        // on the next line demands a description after it.
        EXPECT_EQ(boxes.shown[0].text.rfind(u"Error: ", 0), 0u);
        EXPECT_GT(boxes.shown[0].text.size(), 7u);
        EXPECT_EQ(boxes.shown[0].title, u"Tessarin");
        EXPECT_EQ(boxes.shown[0].style, kBoxOk);
        // The messenger is checked before the engines: not even an attempt at creation may be
        // counted.
        EXPECT_EQ(engines.creations, 0);
    }
}

TEST_F(PluginTest, UnknownPerlscriptStopsTheSetUpBeforeAnyLoading) {
    // The fake's table is keyed in lower case, while the plug-in asks for "Perlscript".
    engines.languages.erase(u"perlscript");
    // This file gives the loader something to find, so the empty listings and reads at the end
    // mean that loading was not reached.
    script(u"vbscripts\\a.vbs", "anything");
    EXPECT_FALSE(initialize());
    EXPECT_EQ(engine(0).calls, preparedCalls("vbscript"));
    EXPECT_EQ(engine(1).calls, preparedCalls("JScript"));
    EXPECT_EQ(engine(2).calls,
              (std::vector<std::string>{"connectErrorEvent", "setLanguage(Perlscript)"}));
    // The fourth engine was created and connected before the first was prepared, so it holds that
    // one call and nothing else.
    EXPECT_EQ(engine(3).calls, (std::vector<std::string>{"connectErrorEvent"}));
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].text, u"Error: Invalid class string");
    // The title is the source carried by the failure, here the script control, and not the
    // plug-in's own name.
    EXPECT_EQ(boxes.shown[0].title, u"ScriptControl");
    EXPECT_EQ(boxes.shown[0].style, kBoxOk);
    EXPECT_TRUE(files.listings.empty());
    EXPECT_TRUE(files.reads.empty());
}

TEST_F(PluginTest, EngineThatCannotBeCreatedEndsTheSetUp) {
    // The third creation fails, which leaves two engines made. Preparation waits for all four, so
    // the first engine has its event connected and no language set.
    engines.failCreation = 3;
    EXPECT_FALSE(initialize());
    ASSERT_EQ(engines.made.size(), 2u);
    EXPECT_EQ(engine(0).calls, (std::vector<std::string>{"connectErrorEvent"}));
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].text, u"Error: ActiveX component can't create object");
    // The engines that were stored stay, unprepared: a call finds no script and claims nothing.
    EXPECT_FALSE(command(u"x").claimed);
}

TEST_F(PluginTest, RefusedNamedObjectEndsTheSetUp) {
    engines.onCreate = [](FakeEngineCore& core) {
        // Core ids count from 1 while engine() counts from 0, so id 2 is engine(1), the JScript
        // engine.
        if (core.id == 2)
            core.beforeCall = [](const std::string& call) {
                if (call == "addObject(CommandInfo,true)") throw Failure(5, u"refused", u"X");
            };
    };
    EXPECT_FALSE(initialize());
    // The fake records a call before the hook may throw, so the refused call is the last entry.
    // RNotify, next in the preparation, was not tried.
    EXPECT_EQ(engine(1).calls.back(), "addObject(CommandInfo,true)");
    EXPECT_EQ(engine(2).calls, (std::vector<std::string>{"connectErrorEvent"}));
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].text, u"Error: refused");
    EXPECT_EQ(boxes.shown[0].title, u"X");
}

// No file is being loaded during the set-up, so a compile phrase there passes over nothing.
TEST_F(PluginTest, CompilePhraseDuringTheSetUpEndsStartUp) {
    script(u"vbscripts\\a.vbs", "anything");
    // The hook goes into every engine, but the first one to be reset, VBScript, already ends the
    // set-up.
    engines.onCreate = [](FakeEngineCore& core) {
        core.beforeCall = [](const std::string& call) {
            if (call == "reset")
                throw Failure(1002, u"Syntax error", u"Microsoft VBScript compilation error");
        };
    };
    EXPECT_FALSE(initialize());
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].text, u"Error: Syntax error");
    EXPECT_TRUE(files.listings.empty());
}

TEST_F(PluginTest, SecondInitializeReplacesEnginesAndKeepsSharedObjects) {
    script(u"vbscripts\\a.vbs", "publish");
    // The file's text "publish" is the name under which the fake script's behaviour is defined;
    // loading that text gives the module these procedures.
    define(u"publish", {{u"GetPublishInfo", steps::addCommand(u"hi", u"v", u"h")}});
    ASSERT_TRUE(initialize());
    Text name;
    std::int32_t commands = 0, tags = 0;
    plugs->GetPublishInfo(name, commands, tags);
    // The count is one more than the number of entries: one registered command gives 2, an empty
    // table gives 1.
    ASSERT_EQ(commands, 2);
    const ScriptObjectPtr helper = engine(0).namedObject(u"Helper");

    ASSERT_TRUE(initialize());
    // The list of made engines keeps growing: entries 0 to 3 belong to the first start-up, 4 to 7
    // to the second.
    ASSERT_EQ(engines.made.size(), 8u);
    for (int i = 0; i < 4; ++i) {
        EXPECT_FALSE(engine(i).alive) << i;
        const std::vector<std::string> last(engine(i).calls.end() - 2, engine(i).calls.end());
        // The event is disconnected before the engine is released, so the old engine ends with
        // these two calls in this order.
        EXPECT_EQ(last, (std::vector<std::string>{"disconnectErrorEvent", "released"}));
        EXPECT_EQ(engine(i, 1).namedObject(u"Helper"), helper);
    }
    EXPECT_EQ(objects.helpersMade, 1);
    // The file gets number 1 again, since the numbering follows the new engine's own modules.
    EXPECT_EQ(moduleNames(engine(0, 1)).back(), u"Module: C:\\Plugins\\vbscripts\\a.vbs: 1");
    Text cmd, value, help;
    // Nothing was published after the restart. The entry is still readable because it lives in the
    // Helper, which the restart kept.
    plugs->GetPublishCommandInfo(1, cmd, value, help);
    EXPECT_EQ(cmd, u"hi");
}

TEST_F(PluginTest, UninitializeReleasesEverythingInOrder) {
    ASSERT_TRUE(initialize());
    // Clearing the log drops the start-up entries, so the comparison below covers the shut-down
    // alone.
    engines.log->clear();
    plugs->Uninitialize();
    // Each engine is disconnected and released before the next one, and the shared objects follow
    // after the last engine. Helper goes last although it was created second.
    EXPECT_EQ(*engines.log, (std::vector<std::string>{
                                "E1.disconnectErrorEvent", "E1.released", "E2.disconnectErrorEvent",
                                "E2.released", "E3.disconnectErrorEvent", "E3.released",
                                "E4.disconnectErrorEvent", "E4.released", "MSN.released",
                                "CommandInfo.released", "RNotify.released", "Helper.released"}));
}

TEST_F(PluginTest, AfterUninitializeTheNextUseCreatesAFreshHelper) {
    script(u"vbscripts\\a.vbs", "publish");
    define(u"publish", {{u"GetPublishInfo", steps::addCommand(u"hi", u"v", u"h")}});
    ASSERT_TRUE(initialize());
    Text name;
    std::int32_t commands = 0, tags = 0;
    plugs->GetPublishInfo(name, commands, tags);
    ASSERT_EQ(commands, 2);
    plugs->Uninitialize();

    EXPECT_TRUE(plugs->GetPublishInfo(name, commands, tags));
    // Asking for the publish information made a second Helper. Its table is empty, so both counts
    // fall back to 1 and the entry "hi" is gone.
    EXPECT_EQ(objects.helpersMade, 2);
    EXPECT_EQ(name, u"Tessarin");
    EXPECT_EQ(commands, 1);
    EXPECT_EQ(tags, 1);
    // No engine is there any more to be asked; the reply object is made afresh.
    engines.log->clear();
    const Answer answer = command(u"x");
    EXPECT_FALSE(answer.claimed);
    EXPECT_EQ(answer.text, u"");
    EXPECT_TRUE(logWith("run(").empty());
    // The comparison covers the whole log: the command needs a new reply object, but neither an
    // engine nor another Helper.
    EXPECT_EQ(*engines.log, std::vector<std::string>{"CommandInfo.created"});
}

TEST_F(PluginTest, DestroyingThePluginReleasesTheEngines) {
    ASSERT_TRUE(initialize());
    // Destruction without a prior Uninitialize must release the engines as well. The fixture still
    // holds their cores, so their state can be read afterwards.
    plugs.reset();
    for (int i = 0; i < 4; ++i) EXPECT_FALSE(engine(i).alive);
    EXPECT_EQ(logWith(".released").back(), "Helper.released");
}

// Each host method keeps its own failure style also when a step throws something that is not a
// Failure: the answering ones answer, the others give a Failure for the host to see.
TEST_F(PluginTest, EachHostMethodKeepsItsFailureStyleWhateverAStepThrows) {
    // The Helper cannot be made from here on, which first makes start-up fail and then hits each
    // later method that needs it.
    objects.helperFailure = "no helper";
    EXPECT_FALSE(initialize());

    Text name = u"in";
    std::int32_t commands = -1, tags = -1;
    EXPECT_TRUE(plugs->GetPublishInfo(name, commands, tags));
    // The name is filled in although the Helper is missing, while the counts keep the -1 the host
    // passed in.
    EXPECT_EQ(name, u"Tessarin");
    EXPECT_EQ(commands, -1);
    EXPECT_EQ(tags, -1);

    EXPECT_FALSE(command(u"x").claimed);

    Text value, help;
    try {
        plugs->GetPublishCommandInfo(1, name, value, help);
        ADD_FAILURE() << "no failure";
    } catch (const Failure& failure) {
        // The thrown text is no Failure, so it reaches the host wrapped as number 51 with
        // "Internal error: " before the original words.
        EXPECT_EQ(failure.number(), 51);
        EXPECT_EQ(failure.description(), u"Internal error: no helper");
    }
    EXPECT_THROW(plugs->GetPublishTagInfo(1, name, value), Failure);
}

}  // namespace
}  // namespace tessarin::testing
