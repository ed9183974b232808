// The host tool driven as a script author drives it: a child process in scripted or typed
// mode with --json, its events read back and checked line by line.
#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>

#include "hostdriver/host_registry.h"
#include "tool_process.h"

namespace tessarin::tooltest {
namespace {

using hostdriver::StandInEngine;

// Drives the tool through whole sessions and checks the event stream it prints. Scripted tests
// pass their lines with -e and read the events after finish(), while the watch test types lines
// into a pipe and waits for each answer before going on. Most checks rest on counts and positions
// of events, since the order shows what caused what. The later tests cover start-ups that fail and
// the exit code each one gives. The script below answers several commands, one tag and each
// notification, so a single session can reach many services.
const char kGreeter[] = R"vbs(Sub GetPublishInfo()
    Helper.AddCommand "greet", "/greet", "Greets: /greet <name>"
    Helper.AddTag "(sun)", "the weather"
End Sub

Sub ParseCommand(sCommand, sCommandArg)
    Select Case sCommand
    Case "greet"
        CommandInfo.sResult = "Hi, """ & sCommandArg & """" & Chr(9) & "!" & vbCrLf
        CommandInfo.complete = "true"
    Case "who"
        CommandInfo.sResult = MSN.MySigninName & "|" & MSN.MyFriendlyName
        CommandInfo.complete = "true"
    Case "services"
        Helper.DisplayToast "Build " & sCommandArg, "CI", "prog.exe", False
        Helper.SetNewName "Ada <away>"
        Helper.DoMsg "Look: " & sCommandArg
        CommandInfo.sResult = "done"
        CommandInfo.complete = "true"
    End Select
End Sub

Sub ParseTag(sTag)
    If sTag = "(sun)" Then
        CommandInfo.sResult = "sunny"
        CommandInfo.complete = "TRUE"
    End If
End Sub

Sub ReceiveNotify(sNotifyCode, sText, sContactName)
    RNotify.sTextToSend = sNotifyCode & "/" & sText & "/" & sContactName
    RNotify.complete = "true"
End Sub
)vbs";

// The call events, in order, as (method, first argument, result, text).
struct Call {
    std::wstring method;
    std::vector<std::wstring> args;
    // Kept beside the Boolean because a missing or null result would also read as false.
    Json::Type resultType;
    bool result;
    std::wstring text;
};
// Keeps the order of the events, so an index into the result is the position of the call within
// the session.
std::vector<Call> callsOf(const ToolProcess& tool) {
    std::vector<Call> out;
    for (const auto& e : tool.all("call")) {
        out.push_back({e["method"].text, e["args"].texts(), e["result"].type, e["result"].boolean,
                       e["text"].text});
    }
    return out;
}

TEST_F(ToolTest, ScriptedLinesRunCommandsTagsAndNotificationsAndPrintWhatTheHostSees) {
    writeScript(L"vbscripts\\greeter.vbs", kGreeter);
    ToolProcess tool;
    ASSERT_TRUE(tool.start({L"--plugin-dir",
                            dir(),
                            L"--stand-in-engines",
                            L"--signin-name",
                            L"ada@example.com",
                            L"--friendly-name",
                            L"Ada L.",
                            L"--name-answer",
                            L"0",
                            L"-e",
                            L"/greet Zo\u00eb \"the\" \\ one",
                            L"-e",
                            L"tag (sun)",
                            L"-e",
                            L"notify Sign|in \\| out|Grace|Hopper",
                            L"-e",
                            L"/who",
                            L"-e",
                            L"/nobody here",
                            L"-e",
                            L"bogus line",
                            L"-e",
                            L"/services 42",
                            L"-e",
                            L"quit",
                            L"-e",
                            L"/greet never"},
                           false));
    // finish() drains the pipes after the tool has exited, so the events are complete only from
    // here on. The exit code is checked after the trace is set, so that a failure shows the
    // transcript.
    int code = tool.finish();
    SCOPED_TRACE(tool.transcript());
    EXPECT_EQ(code, 0);
    ASSERT_EQ(tool.all("standInEngines").size(), 1u);
    ASSERT_EQ(tool.all("engines").size(), 1u);
    EXPECT_TRUE(tool.all("engines")[0]["missing"].items.empty());
    ASSERT_EQ(tool.all("initialize").size(), 1u);
    EXPECT_TRUE(tool.all("initialize")[0]["result"].isTrue());

    // Publishing: the name, the host's counts and every entry 1 .. count - 1.
    auto publish = tool.all("publish");
    ASSERT_EQ(publish.size(), 1u);
    EXPECT_EQ(publish[0]["name"].text, L"Tessarin");
    // The script adds one command and one tag, yet both counts are 2: index 0 is not among the
    // published entries, which leaves index 1 alone.
    EXPECT_EQ(publish[0]["commandCount"].number, 2);
    EXPECT_EQ(publish[0]["tagCount"].number, 2);
    auto commands = tool.all("publishedCommand");
    ASSERT_EQ(commands.size(), 1u);
    EXPECT_EQ(commands[0]["index"].number, 1);
    EXPECT_EQ(commands[0]["name"].text, L"greet");
    EXPECT_EQ(commands[0]["value"].text, L"/greet");
    EXPECT_EQ(commands[0]["help"].text, L"Greets: /greet <name>");
    auto tags = tool.all("publishedTag");
    ASSERT_EQ(tags.size(), 1u);
    EXPECT_EQ(tags[0]["name"].text, L"(sun)");
    EXPECT_EQ(tags[0]["value"].text, L"the weather");

    // Each line's call with its arguments, its Boolean and the returned text; "quit" ends the
    // session, so the last line never runs.
    auto calls = callsOf(tool);
    // Nine lines were given. The bogus line, "quit" and the line after it make no call, which
    // leaves six.
    ASSERT_EQ(calls.size(), 6u);
    EXPECT_EQ(calls[0].method, L"ParseCommand");
    // The slash is dropped and the line is split at the first space. Quotes, backslashes and
    // further spaces reach the script unchanged in the second argument.
    EXPECT_EQ(calls[0].args, (std::vector<std::wstring>{L"greet", L"Zo\u00eb \"the\" \\ one"}));
    EXPECT_TRUE(calls[0].result);
    // Each doubled quote in the script stands for one quote. The tab and the line end must survive
    // the JSON escapes in both directions.
    EXPECT_EQ(calls[0].text, L"Hi, \"Zo\u00eb \"the\" \\ one\"\t!\r\n");
    EXPECT_EQ(calls[1].method, L"ParseTag");
    EXPECT_EQ(calls[1].args, std::vector<std::wstring>{L"(sun)"});
    // This procedure sets complete to "TRUE" and the others to "true"; both spellings count as
    // handled.
    EXPECT_TRUE(calls[1].result);
    EXPECT_EQ(calls[1].text, L"sunny");
    EXPECT_EQ(calls[2].method, L"ReceiveNotify");
    // The first two bare bars separate the three fields. The escaped bar becomes a plain one
    // inside the second field, and a bar in the last field is kept: "Grace|Hopper".
    EXPECT_EQ(calls[2].args, (std::vector<std::wstring>{L"Sign", L"in | out", L"Grace|Hopper"}));
    EXPECT_EQ(calls[2].text, L"Sign/in | out/Grace|Hopper");
    EXPECT_EQ(calls[3].text, L"ada@example.com|Ada L.");
    EXPECT_EQ(calls[4].args, (std::vector<std::wstring>{L"nobody", L"here"}));
    // No Case matches "nobody", so complete is not set and the call reports false. The type is
    // checked as well, since a call event without a result would also read as false.
    EXPECT_EQ(calls[4].resultType, Json::Type::Bool);
    EXPECT_FALSE(calls[4].result);
    EXPECT_EQ(calls[4].text, L"");
    EXPECT_EQ(calls[5].text, L"done");

    // The bad line is an error event and the session went on.
    auto errors = tool.all("error");
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0]["message"].text.find(L"bogus line"), std::wstring::npos);

    // What /services asked of the host: the toast record decoded, the name with the tool's
    // answer, and the box, each before the call's own result.
    auto toasts = tool.all("toast");
    ASSERT_EQ(toasts.size(), 1u);
    EXPECT_EQ(toasts[0]["title"].text, L"CI");
    EXPECT_EQ(toasts[0]["message"].text, L"Build 42");
    EXPECT_EQ(toasts[0]["program"].text, L"prog.exe");
    EXPECT_TRUE(toasts[0]["sound"].isFalse());
    EXPECT_EQ(toasts[0]["soundFlag"].number, 0);
    auto names = tool.all("setName");
    ASSERT_EQ(names.size(), 1u);
    EXPECT_EQ(names[0]["name"].text, L"Ada <away>");
    // The answer is the one given with --name-answer.
    EXPECT_EQ(names[0]["answer"].number, 0);
    auto boxes = tool.all("box");
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0]["title"].text, L"Tessarin");
    EXPECT_EQ(boxes[0]["text"].text, L"Look: 42");
    // The box is raised while /services is still running, so the first call event after it belongs
    // to that command.
    size_t servicesCall = tool.find("call", tool.find("box"));
    EXPECT_LT(tool.find("toast"), tool.find("box"));
    // find() gives events.size() when nothing matches; the check must stop the test before that
    // value is used as an index.
    ASSERT_LT(servicesCall, tool.events.size());
    EXPECT_EQ(tool.events[servicesCall]["text"].text, L"done");

    EXPECT_EQ(tool.all("uninitialize").size(), 1u);
    ASSERT_EQ(tool.all("end").size(), 1u);
    EXPECT_EQ(tool.all("end")[0]["exitCode"].number, 0);
    EXPECT_EQ(tool.events.back()["event"].text, L"end");
}

TEST_F(ToolTest, ReloadRestartsThePluginWithAFreshTable) {
    writeScript(L"vbscripts\\greeter.vbs", kGreeter);
    ToolProcess tool;
    ASSERT_TRUE(tool.start({L"--plugin-dir", dir(), L"--stand-in-engines", L"-e", L"publish", L"-e",
                            L"reload", L"-e", L"tag (sun)"},
                           false));
    EXPECT_EQ(tool.finish(), 0);
    SCOPED_TRACE(tool.transcript());
    // Start-up publishes once, "publish" appends the same entries again, and "reload" starts
    // from a fresh table: Uninitialize, Initialize, publishing.
    auto publish = tool.all("publish");
    ASSERT_EQ(publish.size(), 3u);
    // One command makes the count 2, and publishing again into the same table makes it 3. A table
    // that outlived the reload would go on growing instead of falling back to 2.
    EXPECT_EQ(publish[0]["commandCount"].number, 2);
    EXPECT_EQ(publish[1]["commandCount"].number, 3);
    EXPECT_EQ(publish[2]["commandCount"].number, 2);
    size_t reload = tool.find("reload");
    ASSERT_LT(reload, tool.events.size());
    EXPECT_EQ(tool.events[reload]["reason"].text, L"reload");
    // The fixed offsets demand that nothing comes between the reload event, the shutdown and the
    // new start.
    EXPECT_EQ(tool.events[reload + 1]["event"].text, L"uninitialize");
    EXPECT_EQ(tool.events[reload + 2]["event"].text, L"initialize");
    EXPECT_TRUE(tool.events[reload + 2]["result"].isTrue());
    EXPECT_EQ(tool.all("initialize").size(), 2u);
    // The "publish" and "reload" lines make no call events. The tag line runs after the reload, so
    // its answer shows that the scripts were loaded again.
    ASSERT_EQ(tool.all("call").size(), 1u);
    EXPECT_EQ(tool.all("call")[0]["text"].text, L"sunny");
}

const char kAnswer[] = R"(Sub ParseCommand(sCommand, sCommandArg)
    CommandInfo.sResult = "%s"
    CommandInfo.complete = "true"
End Sub
)";

// The word is put into a VBScript string literal as it stands, so it must not contain a double
// quote. The marker is found by a plain search; no printf formatting takes place.
std::string answering(const std::string& word) {
    std::string text = kAnswer;
    return text.replace(text.find("%s"), 2, word);
}

// Replaces the file in one step with new text whose last-write time is an hour after the old
// one, so the change shows whatever the clock's grain and no half-made state is ever seen.
void replaceLater(const std::filesystem::path& path, const std::string& text) {
    // The old time has to be read before the move, which replaces the file that carries it.
    WIN32_FILE_ATTRIBUTE_DATA before;
    ASSERT_TRUE(GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &before));
    std::filesystem::path temporary = path;
    temporary.replace_extension(L".tmp");  // outside the folder's listing pattern
    {
        // The block closes the stream before the time is set; buffered text written afterwards
        // would give the file a new last-write time.
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        for (char c : text) {
            if (c == '\n') out.put('\r');
            out.put(c);
        }
    }
    HANDLE file = CreateFileW(temporary.c_str(), FILE_WRITE_ATTRIBUTES, 0, nullptr, OPEN_EXISTING,
                              0, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    // The two halves are joined into one 64-bit number so that a carry out of the low half reaches
    // the high one.
    ULARGE_INTEGER time{
        {before.ftLastWriteTime.dwLowDateTime, before.ftLastWriteTime.dwHighDateTime}};
    // File times count steps of 100 nanoseconds, so 36,000,000,000 of them are 3,600 seconds.
    time.QuadPart += 36000000000ull;
    FILETIME written{time.LowPart, time.HighPart};
    EXPECT_TRUE(SetFileTime(file, nullptr, nullptr, &written));
    CloseHandle(file);
    // The temporary file lies in the same folder, so this is a rename and the time set above goes
    // along with the file.
    ASSERT_TRUE(MoveFileExW(temporary.c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING));
}

TEST_F(ToolTest, WatchReloadsWhenAScriptChangesBetweenTypedLines) {
    auto script = writeScript(L"vbscripts\\answer.vbs", answering("one"));
    ToolProcess tool;
    // The last argument gives the tool a pipe for its input, because the second line may be sent
    // only after the script has changed.
    ASSERT_TRUE(tool.start({L"--plugin-dir", dir(), L"--stand-in-engines", L"--watch"}, true));
    auto isCall = [](const Json& e) { return e["event"].text == L"call"; };
    tool.send("/ask");
    // Waiting here makes sure that the first line was answered by the old script before the file
    // is replaced.
    ASSERT_TRUE(tool.waitFor(isCall)) << tool.transcript();
    EXPECT_EQ(tool.all("call")[0]["text"].text, L"one");
    EXPECT_EQ(tool.all("reload").size(), 0u);

    replaceLater(script, answering("two, after the change"));
    tool.send("/ask");
    // waitFor() starts at the first event each time, so looking for just any call would find the
    // old answer at once. The predicate therefore also asks for a different text.
    ASSERT_TRUE(tool.waitFor([&](const Json& e) { return isCall(e) && e["text"].text != L"one"; }))
        << tool.transcript();
    EXPECT_EQ(tool.finish(), 0);
    SCOPED_TRACE(tool.transcript());

    auto reloads = tool.all("reload");
    ASSERT_EQ(reloads.size(), 1u);
    EXPECT_EQ(reloads[0]["reason"].text, L"change");
    ASSERT_EQ(reloads[0]["files"].items.size(), 1u);
    EXPECT_NE(reloads[0]["files"].items[0].text.find(L"answer.vbs"), std::wstring::npos);
    // The reload came between the two calls and started the plug-in again.
    size_t reload = tool.find("reload");
    EXPECT_LT(tool.find("call"), reload);
    // Searching from the reload onward passes over the first start and the first call, so this
    // compares the second start with the second call.
    EXPECT_LT(tool.find("initialize", reload), tool.find("call", reload));
    auto calls = tool.all("call");
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[1]["text"].text, L"two, after the change");
    EXPECT_EQ(tool.all("initialize").size(), 2u);
}

TEST_F(ToolTest, APrivateRegistryLeavesTheMachinesPluginDirAlone) {
    writeScript(L"vbscripts\\answer.vbs", answering("from the private key"));
    // A recognisable value is put under the machine's key first, so that a write by the tool would
    // show up in the comparison after the run.
    ASSERT_EQ(hostdriver::setPluginDir(L"C:\\untouched"), ERROR_SUCCESS);
    ToolProcess tool;
    ASSERT_TRUE(tool.start(
        {L"--plugin-dir", dir(), L"--stand-in-engines", L"--private-registry", L"-e", L"/ask"},
        false));
    EXPECT_EQ(tool.finish(), 0);
    SCOPED_TRACE(tool.transcript());
    // The plug-in found the scripts through the redirected key ...
    ASSERT_EQ(tool.all("call").size(), 1u);
    EXPECT_EQ(tool.all("call")[0]["text"].text, L"from the private key");
    EXPECT_NE(tool.all("setup")[0]["registry"].text.find(L"HKEY_CURRENT_USER"), std::wstring::npos);
    // ... while HKEY_LOCAL_MACHINE kept its value.
    EXPECT_EQ(hostdriver::readPluginDir(), std::wstring(L"C:\\untouched"));
    wchar_t stored[1024] = {};
    // RegGetValueW takes the size in bytes, not in characters.
    DWORD size = sizeof stored;
    // Under the current user the redirected key repeats the machine's path below the tool's own
    // Machine key. It is read after the tool has ended, so the value has to outlast the process.
    std::wstring key = L"Software\\Tessarin\\HostTool\\Machine\\SOFTWARE\\Quendal\\Vantro2";
    ASSERT_EQ(RegGetValueW(HKEY_CURRENT_USER, key.c_str(), L"PluginDir", RRF_RT_REG_SZ, nullptr,
                           stored, &size),
              ERROR_SUCCESS);
    EXPECT_EQ(std::wstring(stored), tool.all("setup")[0]["pluginDir"].text);
}

class ToolWithoutPerlScript : public ToolTest {
  protected:
    void SetUp() override {
        ToolTest::SetUp();
        ASSERT_EQ(hostdriver::removeStandInEngine(StandInEngine::PerlScript), ERROR_SUCCESS);
    }
    // ToolTest::TearDown restores both stand-in engines.
};

TEST_F(ToolWithoutPerlScript, SaysTheEngineIsMissingAndThePluginFailsToStart) {
    writeScript(L"vbscripts\\greeter.vbs", kGreeter);
    ToolProcess tool;
    ASSERT_TRUE(tool.start({L"--plugin-dir", dir(), L"-e", L"/greet x"}, false));
    EXPECT_EQ(tool.finish(), 1);
    SCOPED_TRACE(tool.transcript());
    auto engines = tool.all("engines");
    ASSERT_EQ(engines.size(), 1u);
    // The whole list is compared, so a second engine reported as missing would fail the test too.
    EXPECT_EQ(engines[0]["missing"].texts(), std::vector<std::wstring>{L"Perlscript"});
    // The plug-in's own start-up failure box, then a false Initialize and a clear error.
    auto boxes = tool.all("box");
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0]["text"].text.rfind(L"Error: ", 0), 0u);
    ASSERT_EQ(tool.all("initialize").size(), 1u);
    // isFalse() needs a real Boolean, so an event without a result does not pass as a failed
    // start.
    EXPECT_TRUE(tool.all("initialize")[0]["result"].isFalse());
    auto errors = tool.all("error");
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0]["message"].text.find(L"failed to start"), std::wstring::npos);
    EXPECT_EQ(tool.all("publish").size(), 0u);
    EXPECT_EQ(tool.all("call").size(), 0u);
    EXPECT_EQ(tool.all("end")[0]["exitCode"].number, 1);
}

// Here the engines are all present and the script itself raises an error while loading, which
// separates this failure from the one with a missing engine.
TEST_F(ToolTest, APluginThatFailsToStartEndsTheToolWithAnError) {
    writeScript(L"vbscripts\\broken.vbs", "Err.Raise 1000, \"starter\", \"cannot start\"\n");
    ToolProcess tool;
    ASSERT_TRUE(tool.start({L"--plugin-dir", dir(), L"--stand-in-engines", L"-e", L"/x"}, false));
    EXPECT_EQ(tool.finish(), 1);
    SCOPED_TRACE(tool.transcript());
    EXPECT_TRUE(tool.all("engines")[0]["missing"].items.empty());
    std::vector<std::wstring> texts;
    for (const auto& box : tool.all("box")) texts.push_back(box["text"].text);
    // The text is searched for in all the boxes because the report about the script's own error
    // appears as a box too.
    EXPECT_NE(std::find(texts.begin(), texts.end(), L"Error: cannot start"), texts.end());
    EXPECT_TRUE(tool.all("initialize")[0]["result"].isFalse());
    EXPECT_EQ(tool.all("error").size(), 1u);
    EXPECT_EQ(tool.all("call").size(), 0u);
    // Even after a failed Initialize the tool still shuts the plug-in down, once.
    EXPECT_EQ(tool.all("uninitialize").size(), 1u);
    EXPECT_EQ(tool.all("end")[0]["exitCode"].number, 1);
}

TEST_F(ToolTest, AMissingPluginDirectoryIsAClearErrorBeforeAnythingStarts) {
    ToolProcess tool;
    // SetUp creates dir() itself, so a folder below it that no one has made is sure to be missing.
    ASSERT_TRUE(tool.start({L"--plugin-dir", dir() + L"\\nowhere", L"-e", L"/x"}, false));
    // Exit code 2 means the tool refused its set-up, while a plug-in that fails to start gives 1.
    EXPECT_EQ(tool.finish(), 2);
    SCOPED_TRACE(tool.transcript());
    ASSERT_EQ(tool.all("error").size(), 1u);
    EXPECT_NE(tool.all("error")[0]["message"].text.find(L"does not exist"), std::wstring::npos);
    EXPECT_EQ(tool.all("initialize").size(), 0u);
    EXPECT_EQ(tool.all("end")[0]["exitCode"].number, 2);
}

}  // namespace
}  // namespace tessarin::tooltest
