// Publishing: the scripts register their commands and tags, the host reads them back.
#include "plugin_test_fixture.h"

namespace tessarin::testing {
namespace {

// Checks how commands and tags travel from the scripts to the host. GetPublishInfo switches the
// shared Helper's publishing flag on, runs the scripts' procedure of the same name and returns
// counts that lie one above the number of entries; the host then reads the entries by index from
// 1. The table belongs to the Helper and is not emptied between calls, so the expected numbers
// depend on how often a test publishes. The small methods here wrap these host calls and record
// the flag as the scripts see it.
class PublishingTest : public PluginTest {
  protected:
    struct Published {
        Text name;
        std::int32_t commands;
        std::int32_t tags;
    };
    Published publish() {
        // The start values could not come from a real answer, so an out parameter the call leaves
        // unwritten shows up in the checks.
        Published out{u"stale", -5, -5};
        EXPECT_TRUE(plugs->GetPublishInfo(out.name, out.commands, out.tags));
        return out;
    }
    Text commandName(std::int32_t index) {
        Text name, value, help;
        // An index without an entry throws a Failure, which would fail the calling test, so
        // callers pass indexes they know to exist.
        plugs->GetPublishCommandInfo(index, name, value, help);
        return name;
    }
    // Records whether publishing was on while the procedure ran.
    FakeProcedure notePublishing() {
        return [this](FakeRun& run) { seenPublishing.push_back(run.helper().publishing); };
    }
    // One entry per run of a noting procedure, in the order of the runs; its size therefore also
    // tells how many of them ran.
    std::vector<bool> seenPublishing;
};

TEST_F(PublishingTest, EveryScriptPublishesInEngineAndCollectionOrder) {
    // Each id serves as script name, command and tag, so the position of an entry in the table
    // tells which script registered it.
    for (const char* id : {"a", "b", "j", "p", "y"})
        define(asciiText(std::string("pub-") + id),
               {{u"GetPublishInfo",
                 steps::sequence({notePublishing(), steps::addCommand(asciiText(id), u"v", u"h"),
                                  steps::addTag(asciiText(id), u"t")})}});
    script(u"vbscripts\\a.vbs", "pub-a");
    script(u"vbscripts\\b.vbs", "pub-b");
    script(u"jscripts\\j.js", "pub-j");
    script(u"perlscripts\\p.pl", "pub-p");
    script(u"python\\y.py", "pub-y");
    ASSERT_TRUE(initialize());

    const Published result = publish();
    EXPECT_EQ(result.name, u"Tessarin");
    // Five scripts register one command each, and the count is one above that.
    EXPECT_EQ(result.commands, 6);
    EXPECT_EQ(result.tags, 6);
    const char16_t* expected[] = {u"a", u"b", u"j", u"p", u"y"};
    // Valid indexes start at 1, hence the shift against the array.
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(commandName(i + 1), expected[i]);
        Text tag, value;
        plugs->GetPublishTagInfo(i + 1, tag, value);
        EXPECT_EQ(tag, expected[i]);
        EXPECT_EQ(value, u"t");
    }
    EXPECT_EQ(seenPublishing, std::vector<bool>(5, true));
    // The flag must be off again after the pass, or registrations made later would be stored. The
    // named object has a general type, so it is cast to reach the flag.
    EXPECT_FALSE(std::dynamic_pointer_cast<Helper>(engine(0).namedObject(u"Helper"))->publishing);
    // Every module is run, the global modules included; the other two engines as a whole.
    EXPECT_EQ(logWith("run(GetPublishInfo)"),
              (std::vector<std::string>{
                  "E1.module(Global).run(GetPublishInfo)",
                  "E1.module(Module: C:\\Plugins\\vbscripts\\a.vbs: 1).run(GetPublishInfo)",
                  "E1.module(Module: C:\\Plugins\\vbscripts\\b.vbs: 2).run(GetPublishInfo)",
                  "E2.module(Global).run(GetPublishInfo)",
                  "E2.module(Module: C:\\Plugins\\jscripts\\j.js: 1).run(GetPublishInfo)",
                  "E3.run(GetPublishInfo)", "E4.run(GetPublishInfo)"}));
}

TEST_F(PublishingTest, EachCallAppendsWhatTheScriptsRegisterAgain) {
    define(u"two", {{u"GetPublishInfo", steps::sequence({steps::addCommand(u"x", u"1", u""),
                                                         steps::addCommand(u"y", u"2", u"")})}});
    script(u"jscripts\\a.js", "two");
    ASSERT_TRUE(initialize());
    // Two entries give 3. The second call adds the same two again, which gives 4 entries and a
    // count of 5; duplicates are neither merged nor replaced.
    EXPECT_EQ(publish().commands, 3);
    EXPECT_EQ(publish().commands, 5);
    // Index 3 is the first entry of the second round.
    EXPECT_EQ(commandName(3), u"x");
    EXPECT_EQ(commandName(4), u"y");
}

TEST_F(PublishingTest, RegistrationsOutsidePublishingStoreNothing) {
    // The script tries to register at two wrong moments: while its code is loaded and while it
    // handles a command.
    engines.library->define(u"eager",
                            FakeScript{{{u"ParseCommand", steps::addCommand(u"late", u"", u"")}},
                                       steps::addCommand(u"early", u"", u""),
                                       {}});
    script(u"vbscripts\\a.vbs", "eager");
    ASSERT_TRUE(initialize());
    command(u"anything");
    const Published result = publish();
    // A count of 1 stands for an empty table, so neither attempt left an entry.
    EXPECT_EQ(result.commands, 1);
    EXPECT_EQ(result.tags, 1);
}

TEST_F(PublishingTest, FailingPublisherKeepsItsEntriesAndTheOthersStillRun) {
    // The error comes after two registrations, which must survive it.
    define(u"fails", {{u"GetPublishInfo", steps::sequence({steps::addCommand(u"a1", u"", u""),
                                                           steps::addCommand(u"a2", u"", u""),
                                                           steps::raise(5, u"boom")})}});
    define(u"after", {{u"GetPublishInfo",
                       steps::sequence({notePublishing(), steps::addCommand(u"b", u"", u"")})}});
    script(u"vbscripts\\a.vbs", "fails");
    script(u"vbscripts\\b.vbs", "after");
    ASSERT_TRUE(initialize());
    // The entries a1, a2 and b make three, so the count is 4.
    EXPECT_EQ(publish().commands, 4);
    EXPECT_EQ(commandName(3), u"b");
    // The second script still finds publishing switched on: the failure of the first did not end
    // the pass or reset the flag early.
    EXPECT_EQ(seenPublishing, std::vector<bool>{true});
    EXPECT_FALSE(std::dynamic_pointer_cast<Helper>(engine(0).namedObject(u"Helper"))->publishing);
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].title, u"Error from script.");
}

TEST_F(PublishingTest, WithoutEnginesPublishingStillAnswers) {
    // No start-up has run, so there is no script to ask, yet the call succeeds with the plug-in's
    // name and two empty tables.
    const Published result = publish();
    EXPECT_EQ(result.name, u"Tessarin");
    EXPECT_EQ(result.commands, 1);
    EXPECT_EQ(result.tags, 1);
}

TEST_F(PublishingTest, IndexThatNamesNoEntryFailsAndLeavesTheOutParameters) {
    define(u"one", {{u"GetPublishInfo", steps::sequence({steps::addCommand(u"c", u"v", u"h"),
                                                         steps::addTag(u"t", u"v")})}});
    script(u"vbscripts\\a.vbs", "one");
    ASSERT_TRUE(initialize());
    ASSERT_EQ(publish().commands, 2);
    // One command gives a count of 2, so index 1 is the sole valid one. The list covers both sides
    // of it, and the value 2 shows that the count itself is no valid index.
    for (std::int32_t index : {0, -1, 2, 1000}) {
        Text name = u"n", value = u"v", help = u"h";
        try {
            plugs->GetPublishCommandInfo(index, name, value, help);
            ADD_FAILURE() << "command index " << index << " did not fail";
        } catch (const Failure& failure) {
            EXPECT_EQ(failure.number(), kErrSubscriptOutOfRange);
        }
        // The three parameters are checked joined together, so a change in any of them breaks the
        // comparison.
        EXPECT_EQ(name + value + help, u"nvh") << index;
        try {
            plugs->GetPublishTagInfo(index, name, value);
            ADD_FAILURE() << "tag index " << index << " did not fail";
        } catch (const Failure& failure) {
            EXPECT_EQ(failure.number(), kErrSubscriptOutOfRange);
        }
        EXPECT_EQ(name + value, u"nv") << index;
    }
    Text name, value, help;
    // The valid index is read last, which shows that the failed lookups left the table as it was.
    plugs->GetPublishCommandInfo(1, name, value, help);
    EXPECT_EQ(name + u"|" + value + u"|" + help, u"c|v|h");
}

}  // namespace
}  // namespace tessarin::testing
