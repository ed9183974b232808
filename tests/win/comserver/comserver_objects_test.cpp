// The automation objects of the server as callers reach them: the plug-in object by ProgID,
// the three script objects as a script hands them out, errors with number and description, the
// index getters with a script variable as argument, and the module's unload answer.
#include <gtest/gtest.h>

#include <windows.h>
#include <oleauto.h>
#include <wrl/client.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "hostdriver/box_watcher.h"
#include "hostdriver/host_registry.h"
#include "hostdriver/plugin_driver.h"
#include "hostdriver/stand_in_objects.h"
#include "hostdriver/variant.h"
#include "win/support/object_collector.h"
#include "tessarin_h.h"
#include "wincom/com_ids.h"

namespace {

using Microsoft::WRL::ComPtr;
using namespace tessarin::hostdriver;
using tessarin::e2e::Collector;

// Empty means unset, empty or too long. When the buffer is too small, GetEnvironmentVariableW
// returns the size it needs, so a length of 2048 or more means the buffer holds no usable text.
// Any other value goes through winePathOf before use.
std::wstring environmentPath(const wchar_t* name) {
    wchar_t buffer[2048];
    DWORD length = GetEnvironmentVariableW(name, buffer, 2048);
    if (length == 0 || length >= 2048) return std::wstring();
    return winePathOf(std::wstring(buffer, length));
}

// The top-level part runs when the plug-in loads the script: it hands the three objects to the
// collector, then asks for command 5 under Resume Next, so that the failure ends up in Err and is
// reported instead of stopping the script. The Subs run later, when the plug-in calls them.
// ParseCommand loops from 1 because entry 0 is not one of the added commands: with two added,
// comCount is 3 and i takes 1 and 2.
const char kScript[] =
    "MSN.Take Helper, CommandInfo, RNotify\r\n"
    "On Error Resume Next\r\n"
    "Dim probe\r\n"
    "probe = Helper.GetCommandName(5)\r\n"
    "MSN.Report Err.Number, Err.Description\r\n"
    "On Error GoTo 0\r\n"
    "\r\n"
    "Sub GetPublishInfo()\r\n"
    "    Helper.AddCommand \"/one\", \"first\", \"help one\"\r\n"
    "    Helper.AddCommand \"/two\", \"second\"\r\n"
    "End Sub\r\n"
    "\r\n"
    "Sub ParseCommand(sCommand, sArg)\r\n"
    "    Dim i, names\r\n"
    "    For i = 1 To Helper.comCount - 1\r\n"
    "        names = names & \"[\" & Helper.GetCommandName(i) & \"|\" & "
    "Helper.GetCommandHelp(i) & \"]\"\r\n"
    "    Next\r\n"
    "    CommandInfo.sResult = names\r\n"
    "    CommandInfo.complete = \"true\"\r\n"
    "End Sub\r\n"
    "\r\n"
    "Sub ParseTag(sTag)\r\n"
    "    MSN.Report sTag\r\n"
    "    CommandInfo.sResult = \"tag answer\"\r\n"
    "    CommandInfo.complete = \"true\"\r\n"
    "End Sub\r\n";

using CanUnloadNow = HRESULT(WINAPI*)();

// Finds the DLL already loaded in this process and returns null if it is not there.
// GetModuleHandleW takes no reference, so asking does not itself keep the module loaded.
CanUnloadNow canUnloadNowOfLoadedModule() {
    HMODULE module = GetModuleHandleW(environmentPath(L"TESSARIN_DLL").c_str());
    if (!module) return nullptr;
    // The detour through void* avoids the warning some compilers give for a direct cast between
    // unrelated function pointer types.
    return reinterpret_cast<CanUnloadNow>(
        reinterpret_cast<void*>(GetProcAddress(module, "DllCanUnloadNow")));
}

// A variant holding a reference to another variant, as a script passes a variable.
struct ByRefVariant {
    // VariantCopy gives holder its own copy, a BSTR included, so the caller still has to clear the
    // variant it passed in. arg points at holder inside this same object and is valid only while
    // the object stays alive and in place.
    explicit ByRefVariant(VARIANT inner) {
        VariantInit(&holder);
        VariantCopy(&holder, &inner);
        VariantInit(&arg);
        arg.vt = VT_BYREF | VT_VARIANT;
        arg.pvarVal = &holder;
    }
    // Only holder owns anything. arg merely borrows its address, so clearing holder is enough.
    ~ByRefVariant() { VariantClear(&holder); }
    VARIANT holder;
    VARIANT arg;
};

// Starts from a VT_I4 and converts it in place to the wanted type. For example, VT_R8 with 1 gives
// 1.0, and VT_BOOL with -1 gives VARIANT_TRUE.
VARIANT numberVariant(VARTYPE type, LONG value) {
    VARIANT v;
    VariantInit(&v);
    v.vt = VT_I4;
    v.lVal = value;
    VariantChangeType(&v, &v, 0, type);
    return v;
}

// Each test gets a fresh plug-in directory holding one script and a newly created plug-in object
// that is not yet initialized. Tests that need the script objects call initialize() first; the
// others work on the bare plug-in.
class ComServerObjects : public ::testing::Test {
  protected:
    // The directory, the script and the registry settings are in place before the plug-in object
    // is created, so it cannot start with what an earlier test left. A failed ASSERT here skips
    // the test body, but TearDown still runs.
    void SetUp() override {
        ASSERT_TRUE(SUCCEEDED(apartment_.result()));
        ASSERT_TRUE(boxes_.installed());
        std::wstring root = environmentPath(L"TESSARIN_TEST_DIR");
        if (root.empty()) {
            wchar_t temp[MAX_PATH];
            GetTempPathW(MAX_PATH, temp);
            root = temp;
        }
        dir_ = std::filesystem::path(root) / L"comserver_objects";
        std::error_code ignored;
        // The error_code overload keeps a missing directory from throwing. Clearing first also
        // removes what an aborted run left behind.
        std::filesystem::remove_all(dir_, ignored);
        std::filesystem::create_directories(dir_ / L"vbscripts");
        // The temporary stream closes at the end of this statement, so the script is complete on
        // disk before the plug-in looks for it. Binary mode keeps the CR LF pairs as written.
        std::ofstream(dir_ / L"vbscripts" / L"collect.vbs", std::ios::binary) << kScript;
        ASSERT_EQ(setPluginDir(dir_.wstring()), ERROR_SUCCESS);
        ASSERT_EQ(addStandInEngines(), ERROR_SUCCESS);
        ASSERT_EQ(plugin_.create(), S_OK);
    }

    // Shuts the plug-in down before letting go of it, then drops the collected script objects, and
    // removes the files last. The object check covers a SetUp that failed before creation as well
    // as tests that have already released the plug-in.
    void TearDown() override {
        if (plugin_.object()) plugin_.Uninitialize();
        plugin_.release();
        collector_->taken.clear();
        std::error_code ignored;
        std::filesystem::remove_all(dir_, ignored);
    }

    // Initializes the plug-in; the script hands over Helper, CommandInfo and RNotify.
    void initialize() {
        // The script runs inside this call and reaches the collector as MSN, so once it returns,
        // the three objects must already have been taken.
        CallResult init = plugin_.Initialize(3, L"user@example.com", collector_.Get());
        ASSERT_TRUE(init.ok()) << init.describe();
        ASSERT_TRUE(init.result.isTrue()) << init.result.describe();
        ASSERT_EQ(collector_->taken.size(), 3u) << "the script did not run";
        // The positions follow the argument order of MSN.Take in the script: 0 is Helper, 1
        // CommandInfo, 2 RNotify.
        helper_.attach(collector_->taken[0].Get());
        commandInfo_.attach(collector_->taken[1].Get());
        rNotify_.attach(collector_->taken[2].Get());
    }

    // Sets the method and property-get flags together, as script engines do for a call with
    // parentheses whose value is used, since the syntax does not tell the two apart.
    CallResult invokeGetter(const wchar_t* name, const VARIANT& arg) {
        Arguments args;
        args.addVariant(arg);
        return helper_.call(name, args, DISPATCH_METHOD | DISPATCH_PROPERTYGET);
    }

    // Declared first, so it is destroyed last, after the members below that hold COM references.
    // Moving it down would let those releases happen after the apartment object is gone.
    ComApartment apartment_;
    BoxWatcher boxes_;
    ComPtr<Collector> collector_ = Collector::make();
    PluginDriver plugin_;
    PluginDriver helper_;
    PluginDriver commandInfo_;
    PluginDriver rNotify_;
    std::filesystem::path dir_;
};

// Checks the object without Initialize: the ProgID leads to the expected class, each listed name
// resolves to its fixed id, and a name outside the list is refused both on lookup and on call.
TEST_F(ComServerObjects, CreatedByProgIdAndReachedByNameOnly) {
    CLSID clsid = {};
    ASSERT_EQ(CLSIDFromProgID(tessarin::ids::kPluginProgId, &clsid), S_OK);
    EXPECT_TRUE(IsEqualGUID(clsid, CLSID_clsPlugs));

    for (const auto& [name, expected] : tessarin::ids::clsPlugs::kMembers) {
        // Starts as DISPID_UNKNOWN so that a lookup which reports success without writing an id
        // still fails the comparison.
        DISPID id = DISPID_UNKNOWN;
        EXPECT_EQ(plugin_.idOf(name, &id), S_OK);
        EXPECT_EQ(id, expected);
    }
    DISPID id = 0;
    EXPECT_EQ(plugin_.idOf(L"Configure", &id), DISP_E_UNKNOWNNAME);
    EXPECT_EQ(plugin_.call(L"Configure", Arguments()).hr, DISP_E_UNKNOWNNAME);

    ComPtr<_clsPlugs> vtable;
    ASSERT_EQ(plugin_.object()->QueryInterface(IID__clsPlugs, &vtable), S_OK);
    // Early-bound callers ask this interface whether the thread's error information belongs to the
    // failed call. Without a yes for _clsPlugs they would ignore the description.
    ComPtr<ISupportErrorInfo> errors;
    ASSERT_EQ(plugin_.object()->QueryInterface(IID_ISupportErrorInfo, &errors), S_OK);
    EXPECT_EQ(errors->InterfaceSupportsErrorInfo(IID__clsPlugs), S_OK);

    // No Initialize came before, so this shows that shutting down an unused plug-in succeeds and
    // yields an empty variant. TearDown then calls it a second time.
    CallResult done = plugin_.Uninitialize();
    EXPECT_EQ(done.hr, S_OK);
    EXPECT_TRUE(done.result.isEmpty());
}

// The same kind of failure is seen along both routes. Dispatch callers get DISP_E_EXCEPTION with
// the details in the exception record, while vtable callers get the error number straight as the
// HRESULT.
TEST_F(ComServerObjects, HostSeesIndexFailureAsNumberedAutomationError) {
    // Recognizable values in the by-reference arguments show that a failing call leaves the
    // caller's strings alone.
    std::wstring name = L"keep", value = L"keep", help = L"keep";
    CallResult late = plugin_.GetPublishCommandInfo(0, name, value, help);
    EXPECT_EQ(late.hr, DISP_E_EXCEPTION);
    // 0x800A0009 is a failure code with facility 10, FACILITY_CONTROL, and error number 9, which a
    // script sees as Err.Number 9.
    EXPECT_EQ(static_cast<unsigned long>(late.scode), 0x800A0009ul);
    EXPECT_FALSE(late.description.empty());
    EXPECT_FALSE(late.source.empty());
    EXPECT_EQ(name, L"keep");
    EXPECT_EQ(help, L"keep");

    // Early-bound, the same failure is the HRESULT itself with the thread's error information.
    ComPtr<_clsPlugs> vtable;
    ASSERT_EQ(plugin_.object()->QueryInterface(IID__clsPlugs, &vtable), S_OK);
    BSTR tag = SysAllocString(L"t"), tagValue = SysAllocString(L"v");
    VARIANT result;
    VariantInit(&result);
    EXPECT_EQ(static_cast<unsigned long>(vtable->GetPublishTagInfo(2, &tag, &tagValue, &result)),
              0x800A0009ul);
    EXPECT_EQ(result.vt, VT_EMPTY);
    EXPECT_STREQ(tag, L"t");
    ComPtr<IErrorInfo> info;
    // GetErrorInfo hands over the thread's error object and clears it, so it has to be read before
    // another COM call can replace it. S_OK means there was one; an empty slot would give S_FALSE.
    ASSERT_EQ(GetErrorInfo(0, &info), S_OK);
    BSTR description = nullptr;
    info->GetDescription(&description);
    EXPECT_GT(SysStringLen(description), 0u);
    GUID guid = {};
    // The GUID names the interface that raised the error, so it has to be the one the call was
    // made through.
    info->GetGUID(&guid);
    EXPECT_TRUE(IsEqualGUID(guid, IID__clsPlugs));
    SysFreeString(description);
    SysFreeString(tag);
    SysFreeString(tagValue);
}

// Follows the script from load to answer: the trapped error first, then the commands it publishes,
// then the text its loop builds from them.
TEST_F(ComServerObjects, ScriptsGetTheHelperErrorAndLoopWithAVariableIndex) {
    initialize();
    // Loading the script makes exactly one report, the pair of Err.Number and Err.Description from
    // the GetCommandName(5) probe.
    ASSERT_EQ(collector_->reports.size(), 1u);
    const auto& report = collector_->reports[0];
    ASSERT_EQ(report.size(), 2u);
    EXPECT_EQ(report[0].describe(), L"9");
    // describe() puts quotes around strings, so a bare pair of quotes is what an empty description
    // would look like.
    EXPECT_NE(report[1].describe(), L"\"\"") << "the script's Err carries no description";

    std::wstring name;
    long commands = 0, tags = 0;
    // This call runs the script's GetPublishInfo, which adds two commands. A fresh table counts 1,
    // so the total becomes 3.
    ASSERT_TRUE(plugin_.GetPublishInfo(name, commands, tags).ok());
    EXPECT_EQ(commands, 3);

    // A starting text other than the expected one shows that the answer was really replaced.
    std::wstring answer = L"host";
    CallResult parsed = plugin_.ParseCommand(L"/one", L"", nullptr, answer);
    ASSERT_TRUE(parsed.ok()) << parsed.describe();
    EXPECT_TRUE(parsed.result.isTrue());
    // The second pair ends right after the bar because the script added /two without a help text.
    EXPECT_EQ(answer, L"[/one|help one][/two|]");
    EXPECT_TRUE(boxes_.boxes().empty());
}

// The getters declare their index as a by-reference long, yet callers may pass a script variable,
// a plain value, a floating-point number or text. Each form here stands for index 1 and has to
// reach the same entry.
TEST_F(ComServerObjects, HelperIndexGettersAcceptEveryNumberForm) {
    initialize();
    ByRefVariant variable(numberVariant(VT_I4, 1));
    ByRefVariant shortVariable(numberVariant(VT_I2, 1));
    LONG plainIndex = 1;
    VARIANT byRefLong;
    VariantInit(&byRefLong);
    byRefLong.vt = VT_BYREF | VT_I4;
    byRefLong.plVal = &plainIndex;
    VARIANT text;
    VariantInit(&text);
    text.vt = VT_BSTR;
    text.bstrVal = SysAllocString(L"1");
    // The entries are plain copies of the variants, so they share the pointers of the originals:
    // the holders, plainIndex and the BSTR in text must all outlive the loop.
    const std::pair<const char*, VARIANT> forms[] = {
        {"variable", variable.arg},
        {"short variable", shortVariable.arg},
        {"long", numberVariant(VT_I4, 1)},
        {"short", numberVariant(VT_I2, 1)},
        {"double", numberVariant(VT_R8, 1)},
        {"by-reference long", byRefLong},
        {"text", text},
    };
    for (const wchar_t* getter : {L"GetCommandName", L"GetCommandValue", L"GetCommandHelp",
                                  L"GetTagName", L"GetTagValue"}) {
        for (const auto& [form, arg] : forms) {
            // Names the form in the failure output, since all of them run through the same
            // assertions.
            SCOPED_TRACE(form);
            CallResult got = invokeGetter(getter, arg);
            ASSERT_EQ(got.hr, S_OK) << got.describe();
            ASSERT_EQ(got.result.type(), VT_BSTR);
            // Entry 1 of a fresh table: never written, 128 NULs.
            EXPECT_EQ(SysStringLen(got.result.ref().bstrVal), 128u);
        }
    }
    // Nothing is written back into the caller's arguments.
    EXPECT_EQ(variable.holder.vt, VT_I4);
    EXPECT_EQ(variable.holder.lVal, 1);
    // The index had to be widened from short to long for the call. The caller's variable must
    // still be a short afterwards.
    EXPECT_EQ(shortVariable.holder.vt, VT_I2);
    EXPECT_EQ(plainIndex, 1);
    // Frees the string only now, because the copy in forms pointed at it throughout the loop.
    VariantClear(&text);
}

// With a fresh tag count of 1, index 1 is accepted, as the test before this one shows. 0 and 2 are
// its direct neighbours on either side, and -1 covers a negative index.
TEST_F(ComServerObjects, HelperOutOfRangeIndexIsErrorNine) {
    initialize();
    for (LONG index : {0L, 2L, -1L}) {
        ByRefVariant variable(numberVariant(VT_I4, index));
        CallResult got = invokeGetter(L"GetTagName", variable.arg);
        EXPECT_EQ(got.hr, DISP_E_EXCEPTION) << index;
        EXPECT_EQ(static_cast<unsigned long>(got.scode), 0x800A0009ul) << index;
        EXPECT_FALSE(got.description.empty());
    }
    // A value with no number in it is still refused, as the standard dispatch refuses it.
    VARIANT word;
    VariantInit(&word);
    word.vt = VT_BSTR;
    word.bstrVal = SysAllocString(L"one");
    ByRefVariant variable(word);
    // Only the failure is checked, not its code, because the refusal happens while the argument is
    // converted and not in the range check.
    EXPECT_FALSE(invokeGetter(L"GetCommandName", variable.arg).ok());
    // ByRefVariant made its own copy of the string, so this frees just the original.
    VariantClear(&word);
}

// Reads the fixed values of a fresh Helper, then writes properties and reads them back on all
// three script objects. The counts come first because the later AddCommand changes them.
TEST_F(ComServerObjects, HelperPropertiesAndOptionalHelpThroughDispatch) {
    initialize();
    const std::pair<const wchar_t*, long> numbers[] = {
        {L"nCCNotify", 18},    {L"nCCColor", 3},     {L"nCCBold", 2},   {L"nCCItalic", 5},
        {L"nCCUnderline", 31}, {L"nCCStrikeout", 6}, {L"nCCReset", 15}, {L"nCCNoIcon", 8},
        {L"comCount", 1},      {L"tagCount", 1},
    };
    for (const auto& [name, value] : numbers) {
        CallResult got = helper_.call(name, Arguments(), DISPATCH_PROPERTYGET);
        ASSERT_TRUE(got.ok()) << got.describe();
        EXPECT_EQ(got.result.describe(), std::to_wstring(value)) << name;
    }
    CallResult id = helper_.call(L"sMessengerServiceID", Arguments(), DISPATCH_PROPERTYGET);
    EXPECT_EQ(id.result.describe(), L"\"{9b017612-c9f1-11d2-8d9f-0000f875c541}\"");

    Arguments on;
    on.addVariant(numberVariant(VT_BOOL, -1));
    ASSERT_TRUE(helper_.call(L"publishing", on, DISPATCH_PROPERTYPUT).ok());
    EXPECT_TRUE(helper_.call(L"publishing", Arguments(), DISPATCH_PROPERTYGET).result.isTrue());
    // Leaves out the third argument, so the help text must come from the default declared in the
    // type library.
    Arguments twoOnly;
    twoOnly.add(std::wstring(L"/x")).add(std::wstring(L"value"));
    CallResult added = helper_.call(L"AddCommand", twoOnly);
    ASSERT_TRUE(added.ok()) << added.describe();
    // The count rises from 1 to 2 and the new entry lands at the old count, index 1, which the
    // next two reads use.
    EXPECT_EQ(helper_.call(L"comCount", Arguments(), DISPATCH_PROPERTYGET).result.describe(), L"2");
    EXPECT_EQ(invokeGetter(L"GetCommandName", numberVariant(VT_I4, 1)).result.describe(),
              L"\"/x\"");
    EXPECT_EQ(invokeGetter(L"GetCommandHelp", numberVariant(VT_I4, 1)).result.describe(), L"\"\"");

    // One argument list serves two objects, CommandInfo and RNotify, each of which has to keep the
    // text in its own property.
    Arguments text;
    text.add(std::wstring(L"answer"));
    ASSERT_TRUE(commandInfo_.call(L"sResult", text, DISPATCH_PROPERTYPUT).ok());
    EXPECT_EQ(commandInfo_.call(L"sResult", Arguments(), DISPATCH_PROPERTYGET).result.describe(),
              L"\"answer\"");
    ASSERT_TRUE(rNotify_.call(L"sTextToSend", text, DISPATCH_PROPERTYPUT).ok());
    EXPECT_EQ(rNotify_.call(L"sTextToSend", Arguments(), DISPATCH_PROPERTYGET).result.describe(),
              L"\"answer\"");
    EXPECT_EQ(rNotify_.call(L"Configure", Arguments()).hr, DISP_E_UNKNOWNNAME);

    // AddTag catches nothing: an entry range that cannot be formed is a run-time error.
    Arguments zero;
    // Pushes the count below its starting value of 1, which makes the following AddTag fail.
    zero.add(0L);
    ASSERT_TRUE(helper_.call(L"tagCount", zero, DISPATCH_PROPERTYPUT).ok());
    Arguments tag;
    tag.add(std::wstring(L"(t)")).add(std::wstring(L"v"));
    CallResult refused = helper_.call(L"AddTag", tag);
    EXPECT_EQ(refused.hr, DISP_E_EXCEPTION);
    // Checks the facility but not the number: it is enough that the failure arrives as a run-time
    // error with facility 10.
    EXPECT_EQ(HRESULT_FACILITY(refused.scode), FACILITY_CONTROL) << refused.describe();
    EXPECT_FALSE(refused.description.empty());
}

// The host's last reference disappears while the plug-in is still inside ParseTag. The call has to
// finish and deliver its answer, and the object may be destroyed only after that.
TEST_F(ComServerObjects, CallStillAnswersWhenTheHostDropsItsLastReferenceMidway) {
    initialize();
    ComPtr<_clsPlugs> host;
    ASSERT_EQ(plugin_.object()->QueryInterface(IID__clsPlugs, &host), S_OK);
    // Removes the other references one by one, the script objects included, so that host is the
    // last one held outside the server.
    plugin_.release();
    helper_.release();
    commandInfo_.release();
    rNotify_.release();
    collector_->taken.clear();
    // An uncounted pointer, so the call below adds no reference that would hide the effect of
    // dropping host.
    _clsPlugs* raw = host.Get();
    CanUnloadNow canUnloadNow = canUnloadNowOfLoadedModule();
    ASSERT_NE(canUnloadNow, nullptr);
    // Fires when the script's ParseTag calls MSN.Report, in the middle of the call below. It is
    // set after initialize() because loading the script also makes a report, which would drop host
    // too early.
    collector_->onReport = [&] { host.Reset(); };  // the last outside reference goes

    BSTR tag = SysAllocString(L"(tag)");
    BSTR answer = SysAllocString(L"host");
    VARIANT_BOOL claimed = VARIANT_FALSE;
    EXPECT_EQ(raw->ParseTag(tag, nullptr, &answer, &claimed), S_OK);
    EXPECT_EQ(claimed, VARIANT_TRUE);
    EXPECT_STREQ(answer, L"tag answer");
    // An empty host proves that the callback ran during the call.
    EXPECT_FALSE(host);
    SysFreeString(tag);
    SysFreeString(answer);
    // The lambda refers to the local host, so it has to go before this function returns.
    collector_->onReport = nullptr;
    EXPECT_EQ(canUnloadNow(), S_OK);  // and went once it had returned
}

// Takes the possible reasons for keeping the module loaded in turn: the plug-in object, a script
// object that outlives it, and a server lock. After each of the last two is gone, the answer must
// change to S_OK.
TEST_F(ComServerObjects, ModuleUnloadsOnlyOnceEveryObjectIsReleased) {
    CanUnloadNow canUnloadNow = canUnloadNowOfLoadedModule();
    ASSERT_NE(canUnloadNow, nullptr) << "the DLL is not loaded in this process";
    EXPECT_EQ(canUnloadNow(), S_FALSE);  // the plug-in object lives

    initialize();
    // Takes a reference of its own, so clearing the collector below leaves this one alive.
    ComPtr<IDispatch> helper = collector_->taken[0];
    plugin_.Uninitialize();
    plugin_.release();
    helper_.release();
    commandInfo_.release();
    rNotify_.release();
    collector_->taken.clear();
    EXPECT_EQ(canUnloadNow(), S_FALSE);  // a Helper outlives the plug-in object

    // The survivor still works, services included.
    PluginDriver survivor;
    survivor.attach(helper.Get());
    Arguments name;
    name.add(std::wstring(L"New Name"));
    CallResult renamed = survivor.call(L"SetNewName", name);
    EXPECT_TRUE(renamed.ok()) << renamed.describe();
    // Checks only that a boolean came back; whether the rename took effect is left open.
    EXPECT_EQ(renamed.result.type(), VT_BOOL);
    // The driver and the ComPtr are both let go before asking again, so no reference from this
    // test remains.
    survivor.release();
    helper.Reset();
    EXPECT_EQ(canUnloadNow(), S_OK);

    // A server lock alone keeps it too.
    ComPtr<IClassFactory> factory;
    ASSERT_EQ(CoGetClassObject(CLSID_clsPlugs, CLSCTX_INPROC_SERVER, nullptr, IID_IClassFactory,
                               &factory),
              S_OK);
    ASSERT_EQ(factory->LockServer(TRUE), S_OK);
    // Releasing the factory leaves the lock as the one thing that can hold the module, which shows
    // that the lock is counted apart from the factory object.
    factory.Reset();
    EXPECT_EQ(canUnloadNow(), S_FALSE);
    ASSERT_EQ(CoGetClassObject(CLSID_clsPlugs, CLSCTX_INPROC_SERVER, nullptr, IID_IClassFactory,
                               &factory),
              S_OK);
    // The unlock goes through a newly fetched factory, so the lock count must belong to the server
    // as a whole. Without this step the module would answer S_FALSE for the rest of the process.
    ASSERT_EQ(factory->LockServer(FALSE), S_OK);
    factory.Reset();
    EXPECT_EQ(canUnloadNow(), S_OK);
}

}  // namespace
