// Dispatch of commands, tags and notifications: the fixed engine order, the claim, the answer.
#include <new>

#include "plugin_test_fixture.h"

namespace tessarin::testing {
namespace {

using Arguments = std::shared_ptr<std::vector<ScriptArguments>>;

// Loads fake scripts, calls ParseCommand, ParseTag and ReceiveNotify, and checks which scripts
// run, whether one claims the call and what text comes back. Tests describe script behaviour with
// define(), place files with script() and then call initialize(), which loads them. A call asks
// VBScript, JScript, Perl and Python in that order until a script sets complete to the word true
// on the reply object. An answer without a claim is emptied before the next engine runs. In this
// first test the procedure is defined nowhere, which gives no claim, no text and no error box.
TEST_F(PluginTest, NoScriptDefiningTheProcedureClaimsNothing) {
    script(u"vbscripts\\a.vbs", "nothing here");
    ASSERT_TRUE(initialize());
    const Answer answer = command(u"hello", u"world");
    EXPECT_FALSE(answer.claimed);
    EXPECT_EQ(answer.text, u"");
    EXPECT_TRUE(boxes.shown.empty());
}

TEST_F(PluginTest, EnginesAreAskedInTheFixedOrder) {
    script(u"vbscripts\\a.vbs", "");
    script(u"jscripts\\a.js", "");
    script(u"perlscripts\\a.pl", "");
    script(u"python\\a.py", "");
    ASSERT_TRUE(initialize());
    // Loading writes to the same log, so it is emptied to leave only what the dispatch does.
    engines.log->clear();
    command(u"c");
    // The scripts are empty, so nobody claims and the pass reaches the last engine. E1 and E2 ask
    // their Global module before the script's own module, while E3 and E4 are run once as a whole.
    EXPECT_EQ(logWith("run("),
              (std::vector<std::string>{
                  "E1.module(Global).run(ParseCommand)",
                  "E1.module(Module: C:\\Plugins\\vbscripts\\a.vbs: 1).run(ParseCommand)",
                  "E2.module(Global).run(ParseCommand)",
                  "E2.module(Module: C:\\Plugins\\jscripts\\a.js: 1).run(ParseCommand)",
                  "E3.run(ParseCommand)", "E4.run(ParseCommand)"}));
}

TEST_F(PluginTest, CompletionIsTheWordTrueInAnyLetterCase) {
    // The word is compared whole, without trimming, so a space on either side spoils it. Only
    // ASCII letters match in either case: a full-width T does not count as a T.
    const std::pair<const char16_t*, bool> cases[] = {
        {u"true", true},       {u"TRUE", true},       {u"True", true}, {u"tRuE", true},
        {u"true ", false},     {u" true", false},     {u"1", false},   {u"yes", false},
        {u"", false},          {u"-1", false},        {u"tru", false}, {u"truee", false},
        {u"\uFF34RUE", false}, {u"TRU\u00C9", false},
    };
    for (const auto& [complete, claims] : cases) {
        define(u"mark", {{u"ParseTag",
                          steps::sequence({steps::answer(u"A"), steps::setComplete(complete)})}});
        // A new file system and another initialize() load the script afresh, with the behaviour
        // defined for this case.
        files = fakes::FakeFileSystem();
        script(u"vbscripts\\a.vbs", "mark");
        ASSERT_TRUE(initialize());
        // Starts with a leftover text to show that the call overwrites it even when nothing is
        // claimed.
        Text result = u"stale";
        EXPECT_EQ(plugs->ParseTag(u"t", nullptr, result), claims) << asciiOnly(complete);
        EXPECT_EQ(result, claims ? u"A" : u"") << asciiOnly(complete);
    }
}

TEST_F(PluginTest, FirstClaimEndsThePass) {
    // The second script sits both in the same engine as the first and in a later one. A count of 0
    // shows that the claim stops the remaining modules as well as the remaining engines.
    int laterRuns = 0;
    define(u"first", {{u"ParseCommand", steps::claim(u"first")}});
    define(u"second", {{u"ParseCommand", steps::sequence({steps::call([&] { ++laterRuns; }),
                                                          steps::claim(u"second")})}});
    script(u"vbscripts\\a.vbs", "first");
    script(u"vbscripts\\b.vbs", "second");
    script(u"python\\a.py", "second");
    ASSERT_TRUE(initialize());
    const Answer answer = command(u"c");
    EXPECT_TRUE(answer.claimed);
    EXPECT_EQ(answer.text, u"first");
    EXPECT_EQ(laterRuns, 0);
}

TEST_F(PluginTest, AnAnswerWithoutAClaimIsEmptiedBeforeTheNextRun) {
    define(u"answers", {{u"ParseCommand", steps::answer(u"unclaimed")}});
    define(u"claims", {{u"ParseCommand", steps::claim(u"from js")}});
    script(u"vbscripts\\a.vbs", "answers");
    ASSERT_TRUE(initialize());
    Answer answer = command(u"c");
    EXPECT_FALSE(answer.claimed);
    EXPECT_EQ(answer.text, u"");

    // A file added later is not picked up by itself; the scripts have to be loaded again with
    // initialize().
    script(u"jscripts\\a.js", "claims");
    ASSERT_TRUE(initialize());
    answer = command(u"c");
    EXPECT_TRUE(answer.claimed);
    EXPECT_EQ(answer.text, u"from js");
}

// Python is asked last, so no later run empties its reply. The call returns false, yet the text is
// passed out, unlike an unclaimed answer from VBScript.
TEST_F(PluginTest, PythonsUnclaimedAnswerReachesTheHost) {
    define(u"answers", {{u"ReceiveNotify", steps::answer(u"last words")}});
    script(u"python\\a.py", "answers");
    ASSERT_TRUE(initialize());
    Text out = u"stale";
    EXPECT_FALSE(plugs->ReceiveNotify(u"1", u"t", u"c", nullptr, out));
    EXPECT_EQ(out, u"last words");
}

// The reply is still examined after a run that ended in an error. The claim was set before the
// raise, so the JScript file is not asked, and the error is reported in its one box all the same.
TEST_F(PluginTest, AClaimFollowedByAnErrorStillCounts) {
    define(u"claims-then-fails",
           {{u"ParseCommand", steps::sequence({steps::claim(u"done"), steps::raise(5, u"x")})}});
    define(u"claims", {{u"ParseCommand", steps::claim(u"later")}});
    script(u"vbscripts\\a.vbs", "claims-then-fails");
    script(u"jscripts\\a.js", "claims");
    ASSERT_TRUE(initialize());
    const Answer answer = command(u"c");
    EXPECT_TRUE(answer.claimed);
    EXPECT_EQ(answer.text, u"done");
    EXPECT_EQ(boxes.shown.size(), 1u);
}

TEST_F(PluginTest, EachOperationPassesItsOwnArguments) {
    const Arguments seen = std::make_shared<std::vector<ScriptArguments>>();
    define(u"records", {{u"ParseCommand", steps::recordArguments(seen)},
                        {u"ParseTag", steps::recordArguments(seen)},
                        {u"ReceiveNotify", steps::recordArguments(seen)}});
    script(u"vbscripts\\a.vbs", "records");
    ASSERT_TRUE(initialize());
    Text out;
    // The host object is passed beside the texts and is not among the arguments a script sees: two
    // for a command, one for a tag and three for a notification.
    plugs->ParseCommand(u"cmd", u"arg text", fakes::FakeHostObject::make(false), out);
    plugs->ParseTag(u"tag", nullptr, out);
    plugs->ReceiveNotify(u"code", u"text", u"contact", nullptr, out);
    EXPECT_EQ(*seen, (std::vector<ScriptArguments>{
                         {u"cmd", u"arg text"}, {u"tag"}, {u"code", u"text", u"contact"}}));
}

TEST_F(PluginTest, ArgumentWritesAreSeenByLaterScriptsButNeverByTheHost) {
    const Arguments seen = std::make_shared<std::vector<ScriptArguments>>();
    // Arguments count from 0, so index 1 is the text. The recording step runs first and therefore
    // keeps the value from before the write.
    define(u"writes", {{u"ReceiveNotify", steps::sequence({steps::recordArguments(seen),
                                                           steps::writeArgument(1, u"changed")})}});
    define(u"records", {{u"ReceiveNotify", steps::recordArguments(seen)}});
    script(u"vbscripts\\a.vbs", "writes");
    script(u"jscripts\\a.js", "records");
    script(u"python\\a.py", "records");
    ASSERT_TRUE(initialize());
    // Held in variables so that the check after the call can tell whether the host's own text was
    // changed.
    const Text code = u"code", text = u"text", contact = u"contact";
    Text out;
    plugs->ReceiveNotify(code, text, contact, nullptr, out);
    const std::vector<ScriptArguments> expected = {{u"code", u"text", u"contact"},
                                                   {u"code", u"changed", u"contact"},
                                                   {u"code", u"changed", u"contact"}};
    EXPECT_EQ(*seen, expected);
    EXPECT_EQ(text, u"text");
    // The next call starts from the host's texts again.
    seen->clear();
    plugs->ReceiveNotify(code, text, contact, nullptr, out);
    EXPECT_EQ(*seen, expected);
}

TEST_F(PluginTest, AClaimLeftFromAnEarlierCallClaimsNothing) {
    define(u"claims-commands", {{u"ParseCommand", steps::claim(u"cmd answer")}});
    define(u"notify", {{u"ReceiveNotify", steps::claim(u"note")}});
    script(u"vbscripts\\a.vbs", "claims-commands");
    ASSERT_TRUE(initialize());
    ASSERT_TRUE(command(u"c").claimed);
    // CommandInfo serves commands and tags alike, and the command before this left its claim
    // there. No loaded script defines ParseTag, so only emptying the reply at the start of the
    // call keeps that old claim from counting.
    Text out = u"stale";
    EXPECT_FALSE(plugs->ParseTag(u"t", nullptr, out));
    EXPECT_EQ(out, u"");
    // RNotify is a reply object of its own.
    EXPECT_FALSE(plugs->ReceiveNotify(u"1", u"", u"", nullptr, out));
    auto info = std::dynamic_pointer_cast<CommandTagCls>(engine(0).namedObject(u"CommandInfo"));
    EXPECT_EQ(info->complete, u"");
}

TEST_F(PluginTest, NotificationsAnswerThroughRNotify) {
    define(u"notify", {{u"ReceiveNotify", steps::claim(u"note")}});
    script(u"jscripts\\a.js", "notify");
    ASSERT_TRUE(initialize());
    Text out;
    EXPECT_TRUE(plugs->ReceiveNotify(u"1", u"hi", u"bob", nullptr, out));
    EXPECT_EQ(out, u"note");
    // The answer to a notification must leave CommandInfo untouched, so its result is still empty.
    auto info = std::dynamic_pointer_cast<CommandTagCls>(engine(0).namedObject(u"CommandInfo"));
    EXPECT_EQ(info->sResult, u"");
}

// std::bad_alloc stands for an exception that is no script error. The run counts as one without a
// claim, and the pass goes on to Perl, whose claim still wins.
TEST_F(PluginTest, NothingThrownInsideAScriptReachesTheHost) {
    define(u"exhausted", {{u"ParseCommand", [](FakeRun&) { throw std::bad_alloc(); }}});
    define(u"claims", {{u"ParseCommand", steps::claim(u"still here")}});
    script(u"vbscripts\\a.vbs", "exhausted");
    script(u"perlscripts\\a.pl", "claims");
    ASSERT_TRUE(initialize());
    const Answer answer = command(u"c");
    EXPECT_TRUE(answer.claimed);
    EXPECT_EQ(answer.text, u"still here");
}

// With no scripts loaded the call still has to return in order, with an empty answer.
TEST_F(PluginTest, DispatchWithoutInitializeClaimsNothing) {
    const Answer answer = command(u"c");
    EXPECT_FALSE(answer.claimed);
    EXPECT_EQ(answer.text, u"");
}

}  // namespace
}  // namespace tessarin::testing
