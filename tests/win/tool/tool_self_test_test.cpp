// --self-test: as the tool runs it under Wine (every check passes, every fact of Wine's control
// as expected, the host's PluginDir untouched), and in this process against the Windows-like
// control with the expectations of Windows: every fact confirmed; one changed fact reads
// "differs"; a plug-in that drops its answers fails a named check.
#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <optional>

#include "hostdriver/host_registry.h"
#include "hostdriver/plugin_driver.h"
#include "hosttool/self_test.h"
#include "tool_process.h"
#include "win/windows_like/windows_like_control.h"
#include "wincom/com_owners.h"
#include "wincom/unknown_base.h"

namespace tessarin::tooltest {
namespace {

using namespace tessarin::hostdriver;
using Microsoft::WRL::ComPtr;

// Covers the self-test twice: once as a child process, judged by its printed lines, and then in
// process through runSelfTestWith, judged by the report and by the lines made from it. The
// in-process fixture installs the Windows-like control before each test and uninstalls it after.
// One test runs that control as it is, one changes a single fact of it, and one leaves it alone
// but wraps the plug-in in DroppedAnswers. Together they show that a failed check and a differing
// fact are counted separately.
bool hasLine(const std::vector<std::string>& lines, const std::string& line) {
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

// The plug-in directory is set to this test's own folder first and read back at the end, so a
// self-test that left another value behind would be noticed.
TEST_F(ToolTest, SelfTestPassesUnderWineAndLeavesThePluginDirAlone) {
    ASSERT_EQ(setPluginDir(dir()), ERROR_SUCCESS);
    ToolProcess tool;
    ASSERT_TRUE(tool.start({L"--self-test"}, false, false));
    EXPECT_EQ(tool.finish(), 0) << tool.transcript();
    SCOPED_TRACE(tool.transcript());
    ASSERT_FALSE(tool.lines.empty());
    EXPECT_EQ(tool.lines[0].rfind("Tessarin self-test on Wine ", 0), 0u);
    EXPECT_NE(tool.lines[0].find("against the expectations of Wine's Script Control"),
              std::string::npos);
    int passedLines = 0, confirmed = 0;
    for (const auto& line : tool.lines) {
        // With position 0, rfind can match only at the start of the line. The closing tally starts
        // with a number, so it is not counted as a passed check.
        passedLines += line.rfind("passed   ", 0) == 0 ? 1 : 0;
        confirmed += line.find(": confirmed (") != std::string::npos ? 1 : 0;
        EXPECT_EQ(line.rfind("FAILED", 0), std::string::npos);
        EXPECT_EQ(line.find(": differs: "), std::string::npos);
    }
    // The tool's own tally has to agree with the lines counted above: 20 lines that start with
    // "passed" would need "20 passed, 0 failed".
    EXPECT_TRUE(hasLine(tool.lines, std::to_string(passedLines) + " passed, 0 failed"));
    // PerlScript and Python are here the tool's stand-ins: the checks of all four languages.
    EXPECT_TRUE(hasLine(tool.lines, "passed   Python: a claim and its answer"));
    EXPECT_TRUE(hasLine(tool.lines, "passed   VBScript: a nested call from inside a box"));
    EXPECT_EQ(confirmed, 8);
    EXPECT_EQ(readPluginDir().value_or(L""), dir());
}

// Hands every call on to the plug-in, but leaves ParseCommand's answer empty.
class DroppedAnswers final : public com::UnknownBase<IDispatch> {
  public:
    // Building the ComPtr from a raw pointer adds a reference, so the wrapper keeps the plug-in
    // alive by itself.
    explicit DroppedAnswers(IDispatch* plugin) : plugin_(plugin) {}
    HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) override {
        return plugin_->GetTypeInfoCount(count);
    }
    HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT index, LCID lcid, ITypeInfo** info) override {
        return plugin_->GetTypeInfo(index, lcid, info);
    }
    HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID iid, LPOLESTR* names, UINT count, LCID lcid,
                                            DISPID* ids) override {
        HRESULT hr = plugin_->GetIDsOfNames(iid, names, count, lcid, ids);
        // Only the first name is the member; any further names are its parameters. The comparison
        // ignores case, as Automation names do.
        if (SUCCEEDED(hr) && count > 0 && _wcsicmp(names[0], L"ParseCommand") == 0)
            parseCommand_ = ids[0];
        return hr;
    }
    HRESULT STDMETHODCALLTYPE Invoke(DISPID id, REFIID iid, LCID lcid, WORD flags,
                                     DISPPARAMS* params, VARIANT* result, EXCEPINFO* info,
                                     UINT* argError) override {
        HRESULT hr = plugin_->Invoke(id, iid, lcid, flags, params, result, info, argError);
        // The answer is the last parameter, the first of the reversed list.
        if (id == parseCommand_ && params && params->cArgs == 4 &&
            params->rgvarg[0].vt == (VT_BYREF | VT_BSTR)) {
            // This runs after the plug-in has returned, so its claim stands while its text is
            // gone. The old BSTR is freed before the pointer is overwritten, or it would leak; the
            // caller owns the new one.
            SysFreeString(*params->rgvarg[0].pbstrVal);
            *params->rgvarg[0].pbstrVal = SysAllocString(L"");
        }
        return hr;
    }

  private:
    ComPtr<IDispatch> plugin_;
    DISPID parseCommand_ = DISPID_UNKNOWN;
};

// The apartment is a member, so it is built before SetUp and destroyed after TearDown. Installing
// and uninstalling the control both happen within its lifetime.
class SelfTestOnWindowsLikeControl : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(SUCCEEDED(apartment_.result()));
        ASSERT_EQ(e2e::windowslike::install(), S_OK);
    }
    void TearDown() override {
        e2e::windowslike::uninstall();
        addStandInEngines();
    }

    // The result points into the report, so the report must be a named object that outlives it. It
    // is null when no assumption has that name.
    static const Assumption* find(const SelfTestReport& report, const std::wstring& name) {
        for (const Assumption& assumption : report.assumptions) {
            if (assumption.name == name) return &assumption;
        }
        return nullptr;
    }
    static std::string text(const SelfTestReport& report) {
        std::string out;
        for (const std::wstring& line : selfTestLines(report))
            out += std::string(line.begin(), line.end()) + "\n";
        return out;
    }

    ComApartment apartment_;
};

TEST_F(SelfTestOnWindowsLikeControl, EveryFactOfWindowsIsConfirmed) {
    SelfTestReport report = runSelfTestWith(kWindowsControl);
    SCOPED_TRACE(text(report));
    EXPECT_EQ(report.failed(), 0);
    EXPECT_GE(report.checks.size(), 20u);
    EXPECT_EQ(report.assumptions.size(), 8u);
    for (const Assumption& assumption : report.assumptions)
        EXPECT_TRUE(assumption.confirmed)
            << std::string(assumption.name.begin(), assumption.name.end());
    // And these are not Wine's facts: the same control against Wine's expectations differs.
    SelfTestReport asWine = runSelfTestWith(kWineControl);
    const Assumption* event = find(asWine, L"Error event raised inside the failing call");
    ASSERT_NE(event, nullptr);
    EXPECT_FALSE(event->confirmed);
    EXPECT_EQ(event->seen, L"raised");
}

TEST_F(SelfTestOnWindowsLikeControl, AChangedFactReadsDiffers) {
    // The object is named so that it lives to the end of the test; a temporary would be gone
    // before the self-test ran.
    e2e::windowslike::EmptyExcepInfo empty;
    SelfTestReport report = runSelfTestWith(kWindowsControl);
    std::string printed = text(report);
    SCOPED_TRACE(printed);
    // The plug-in copes with it: only the fact differs.
    EXPECT_EQ(report.failed(), 0);
    // The newlines at both ends make this match a whole line, not a part of a longer one.
    EXPECT_NE(printed.find("\nthe failing call's EXCEPINFO: differs: saw empty, expected filled "
                           "(number, description, source)\n"),
              std::string::npos);
    int differing = 0;
    for (const Assumption& assumption : report.assumptions) differing += !assumption.confirmed;
    EXPECT_EQ(differing, 1);
}

TEST_F(SelfTestOnWindowsLikeControl, APlugInThatDropsItsAnswersFailsNamedChecks) {
    SelfTestReport report = runSelfTestWith(kWindowsControl, [](IDispatch* plugin) {
        ComPtr<IDispatch> wrapped = com::adopt(new DroppedAnswers(plugin));
        return wrapped;
    });
    std::vector<std::wstring> lines = selfTestLines(report);
    SCOPED_TRACE(text(report));
    // Compares only the start of a line, so details after the expected text do not matter.
    auto line = [&](const std::wstring& start) {
        return std::find_if(lines.begin(), lines.end(), [&](const std::wstring& l) {
                   return l.rfind(start, 0) == 0;
               }) != lines.end();
    };
    EXPECT_TRUE(line(L"FAILED   VBScript: a claim and its answer: claimed true, answer \"\""));
    EXPECT_TRUE(line(L"FAILED   JScript: modules run in the folder's listing order"));
    // Tags do not pass through the dropped answers.
    EXPECT_TRUE(line(L"passed   a missing procedure (ParseTag) is passed over"));
    const int failed = report.failed();
    EXPECT_GT(failed, 0);
    // The expected tally is computed from the report, so adding checks does not break the test: 20
    // checks with 3 failed need "17 passed, 3 failed".
    EXPECT_TRUE(line(std::to_wstring(report.checks.size() - failed) + L" passed, " +
                     std::to_wstring(failed) + L" failed"));
}

}  // namespace
}  // namespace tessarin::tooltest
