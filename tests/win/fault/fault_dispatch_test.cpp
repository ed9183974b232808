// Malformed late-bound calls, as a faulty or hostile host or script host might make them, into
// every object the plug-in hands out: the plug-in object, Helper, CommandInfo and RNotify. An
// inconsistent DISPPARAMS record is refused before anything reads it; every other call returns
// an error or a result; and the plug-in answers as before afterwards, also after Uninitialize.
#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

#include "win/e2e/e2e_fixture.h"
#include "win/support/object_collector.h"

namespace tessarin::e2e {
namespace {

// What a malformed call must give.
enum class Outcome {
    Refused,  // E_INVALIDARG, and the result, EXCEPINFO, argument error and arguments untouched
    Fails,    // some failure
    Works,    // some success
    Answers,  // any HRESULT: the call returns
};

// A member with an argument list the standard dispatch accepts, first argument first.
struct Member {
    const wchar_t* name;
    WORD flags;
    std::vector<VARIANT> args;
    bool hasObjectParameter = false;  // an IDispatch parameter accepts an object argument
    bool indexed = false;             // the first argument is an entry number: 0 fails
};

VARIANT longArg(LONG value) {
    VARIANT v;
    VariantInit(&v);
    V_VT(&v) = VT_I4;
    V_I4(&v) = value;
    return v;
}

// The table's texts and in/out slots live as long as the test program: its calls refer to them.
VARIANT textArg(const wchar_t* text) {
    static std::deque<BSTR> kept;
    VARIANT v;
    VariantInit(&v);
    V_VT(&v) = VT_BSTR;
    V_BSTR(&v) = kept.emplace_back(SysAllocString(text));
    return v;
}

// An in/out text as a host passes it: by reference to its own BSTR, which the call may replace.
VARIANT textRef(const wchar_t* text) {
    static std::deque<BSTR> slots;
    VARIANT v;
    VariantInit(&v);
    V_VT(&v) = VT_BYREF | VT_BSTR;
    V_BSTRREF(&v) = &slots.emplace_back(SysAllocString(text));
    return v;
}

VARIANT longRef(LONG value) {
    static std::deque<LONG> slots;
    VARIANT v;
    VariantInit(&v);
    V_VT(&v) = VT_BYREF | VT_I4;
    V_I4REF(&v) = &slots.emplace_back(value);
    return v;
}

VARIANT objectArg(IDispatch* object) {
    VARIANT v;
    VariantInit(&v);
    V_VT(&v) = VT_DISPATCH;
    V_DISPATCH(&v) = object;
    return v;
}

VARIANT boolArg(bool value) {
    VARIANT v;
    VariantInit(&v);
    V_VT(&v) = VT_BOOL;
    V_BOOL(&v) = value ? VARIANT_TRUE : VARIANT_FALSE;
    return v;
}

// Pointers a call passes as null, whatever the counts say.
enum Null : unsigned {
    kNone = 0,
    kRecord = 1,      // pDispParams
    kArgs = 2,        // rgvarg
    kNamed = 4,       // rgdispidNamedArgs
    kResult = 8,      // pVarResult
    kException = 16,  // pExcepInfo
    kArgError = 32,   // puArgErr
};

// One raw call: the record is built from the pieces as given, consistent or not.
struct RawCall {
    DISPID member = DISPID_UNKNOWN;
    WORD flags = DISPATCH_METHOD;
    std::vector<VARIANT> args;  // first argument first; reversed into the record
    std::vector<DISPID> named;
    UINT cArgs = 0;
    UINT cNamedArgs = 0;
    unsigned nulls = kNone;
    bool otherIid = false;

    void countArgs() { cArgs = static_cast<UINT>(args.size()); }
};

// The accepted call, with a property put's value as the named DISPID_PROPERTYPUT argument.
RawCall accepted(const Member& member, DISPID id) {
    RawCall call;
    call.member = id;
    call.flags = member.flags;
    call.args = member.args;
    if (member.flags & DISPATCH_PROPERTYPUT) call.named = {DISPID_PROPERTYPUT};
    call.countArgs();
    call.cNamedArgs = static_cast<UINT>(call.named.size());
    return call;
}

struct Case {
    const char* name;
    Outcome outcome;
    unsigned nulls;
    // Changes the member's accepted call; false when the case does not apply to the member.
    bool (*change)(const Member& member, IDispatch* plain, RawCall& call);
};

constexpr DISPID kUnknownId = 0x7FFF0001;

bool objectsForAll(const Member& m, IDispatch* plain, RawCall& c) {
    for (VARIANT& arg : c.args) arg = objectArg(plain);
    return !m.args.empty() && !m.hasObjectParameter;
}

const Case kCases[] = {
    {"null record", Outcome::Refused, kRecord, nullptr},
    {"null arguments with a count", Outcome::Refused, kArgs,
     [](const Member&, IDispatch*, RawCall& c) {
         if (c.cArgs == 0) c.cArgs = 3;
         return true;
     }},
    {"null named-argument ids with a count", Outcome::Refused, kNamed,
     [](const Member&, IDispatch*, RawCall& c) {
         if (c.args.empty()) c.args = {longArg(1)};
         c.countArgs();
         c.cNamedArgs = 1;
         return true;
     }},
    {"more named arguments than arguments", Outcome::Refused, kNone,
     [](const Member&, IDispatch*, RawCall& c) {
         c.named.assign(c.args.size() + 2, 0);
         c.cNamedArgs = static_cast<UINT>(c.named.size());
         return true;
     }},
    {"unknown id with null arguments", Outcome::Refused, kArgs,
     [](const Member&, IDispatch*, RawCall& c) {
         c.member = kUnknownId;
         c.cArgs = 2;
         return true;
     }},
    {"by-reference arguments with null pointers", Outcome::Refused, kNone,
     [](const Member& m, IDispatch*, RawCall& c) {
         const VARTYPE types[] = {VT_BSTR, VT_I4, VT_VARIANT, VT_DISPATCH, VT_BOOL};
         for (std::size_t i = 0; i < c.args.size(); ++i) {
             VARIANT& arg = c.args[i];
             VariantInit(&arg);
             V_VT(&arg) = VT_BYREF | types[(i + c.args.size()) % 5];
             V_BYREF(&arg) = nullptr;
         }
         return !m.args.empty();
     }},
    {"a variable holding a null reference", Outcome::Refused, kNone,
     [](const Member& m, IDispatch*, RawCall& c) {
         if (m.args.empty()) return false;
         static VARIANT inner;
         V_VT(&inner) = VT_BYREF | VT_BSTR;
         V_BSTRREF(&inner) = nullptr;
         VARIANT& last = c.args.back();
         VariantInit(&last);
         V_VT(&last) = VT_BYREF | VT_VARIANT;
         V_VARIANTREF(&last) = &inner;
         return true;
     }},
    // The standard dispatch on Windows refuses them; Wine's takes the arguments a property put
    // or a method without a result declares and drops the others.
    {"too many arguments", Outcome::Answers, kNone,
     [](const Member&, IDispatch*, RawCall& c) {
         for (int i = 0; i < 4; ++i) c.args.push_back(longArg(i));
         c.countArgs();
         return true;
     }},
    {"too few arguments", Outcome::Fails, kNone,
     [](const Member& m, IDispatch*, RawCall& c) {
         c.args.clear();
         c.countArgs();
         return !m.args.empty();
     }},
    {"wrong types", Outcome::Fails, kNone, objectsForAll},
    {"wrong types, null argument-error pointer", Outcome::Fails, kArgError, objectsForAll},
    {"by-reference arguments of the wrong type", Outcome::Fails, kNone,
     [](const Member& m, IDispatch*, RawCall& c) {
         static SCODE error = DISP_E_TYPEMISMATCH;
         for (VARIANT& arg : c.args) {
             VariantInit(&arg);
             V_VT(&arg) = VT_BYREF | VT_ERROR;
             V_ERRORREF(&arg) = &error;
         }
         return !m.args.empty();
     }},
    {"named arguments where none are allowed", Outcome::Answers, kNone,
     [](const Member& m, IDispatch*, RawCall& c) {
         if (c.args.empty()) c.args = {longArg(1)};
         c.countArgs();
         c.named = {0x7777};
         c.cNamedArgs = 1;
         return !(m.flags & DISPATCH_PROPERTYPUT);
     }},
    {"a property put without its named argument", Outcome::Answers, kNone,
     [](const Member& m, IDispatch*, RawCall& c) {
         c.named.clear();
         c.cNamedArgs = 0;
         return (m.flags & DISPATCH_PROPERTYPUT) != 0;
     }},
    {"unknown id", Outcome::Fails, kNone,
     [](const Member&, IDispatch*, RawCall& c) {
         c.member = kUnknownId;
         return true;
     }},
    {"an interface id other than IID_NULL", Outcome::Fails, kNone,
     [](const Member&, IDispatch*, RawCall& c) {
         c.otherIid = true;
         return true;
     }},
    {"a failing call with null EXCEPINFO and argument-error pointers", Outcome::Fails,
     kException | kArgError,
     [](const Member& m, IDispatch*, RawCall& c) {
         if (m.indexed) c.args.front() = longArg(0);
         return m.indexed;
     }},
    {"null result pointer", Outcome::Works, kResult, nullptr},
    {"null result, EXCEPINFO and argument-error pointers", Outcome::Works,
     kResult | kException | kArgError, nullptr},
};

class FaultDispatchTest : public PluginTest {
  protected:
    void SetUp() override {
        PluginTest::SetUp();
        if (HasFatalFailure()) return;
        // Every script procedure reports that it ran, so a refused call can be seen to run none.
        writeScript(L"vbscripts\\a.vbs",
                    "MSN.Take Helper, CommandInfo, RNotify\n"
                    "Sub GetPublishInfo()\n"
                    "    MSN.Report \"publish\"\n"
                    "    Helper.AddCommand \"/echo\", \"v\", \"h\"\n"
                    "End Sub\n"
                    "Sub ParseCommand(sCommand, sCommandArg)\n"
                    "    MSN.Report \"command\"\n"
                    "    CommandInfo.sResult = sCommand & \"/\" & sCommandArg\n"
                    "    CommandInfo.complete = \"true\"\n"
                    "End Sub\n"
                    "Sub ParseTag(sTag)\n"
                    "    MSN.Report \"tag\"\n"
                    "End Sub\n"
                    "Sub ReceiveNotify(sNotifyCode, sText, sContactName)\n"
                    "    MSN.Report \"notify\"\n"
                    "End Sub\n");
        startUp();
    }

    void TearDown() override {
        PluginTest::TearDown();
        helper_.release();
        commandInfo_.release();
        rNotify_.release();
        collector_->taken.clear();
    }

    void startUp() {
        collector_->taken.clear();
        CallResult init = plugin_.Initialize(3, L"user@example.com", collector_.Get());
        ASSERT_TRUE(init.result.isTrue()) << init.describe();
        ASSERT_EQ(collector_->taken.size(), 3u) << "the script did not run";
        helper_.attach(collector_->taken[0].Get());
        commandInfo_.attach(collector_->taken[1].Get());
        rNotify_.attach(collector_->taken[2].Get());
    }

    // Members of every object, each with an argument list the standard dispatch accepts.
    // Initialize is left out when the calls must find the plug-in uninitialized.
    std::vector<std::pair<PluginDriver*, Member>> members(bool withInitialize) {
        IDispatch* window = conversation_.Get();
        const WORD get = DISPATCH_PROPERTYGET;
        const WORD put = DISPATCH_PROPERTYPUT;
        const WORD method = DISPATCH_METHOD;
        std::vector<std::pair<PluginDriver*, Member>> all;
        if (withInitialize)
            all.push_back({&plugin_,
                           {L"Initialize",
                            method,
                            {longArg(3), textArg(L"me"), objectArg(collector_.Get())},
                            true}});
        const std::pair<PluginDriver*, Member> others[] = {
            {&plugin_, {L"GetPublishInfo", method, {textRef(L"n"), longRef(0), longRef(0)}}},
            {&plugin_,
             {L"GetPublishCommandInfo",
              method,
              {longArg(1), textRef(L"a"), textRef(L"b"), textRef(L"c")},
              false,
              true}},
            {&plugin_,
             {L"GetPublishTagInfo",
              method,
              {longArg(1), textRef(L"a"), textRef(L"b")},
              false,
              true}},
            {&plugin_,
             {L"ParseCommand",
              method,
              {textArg(L"/x"), textArg(L"y"), objectArg(window), textRef(L"r")},
              true}},
            {&plugin_,
             {L"ParseTag", method, {textArg(L"(t)"), objectArg(window), textRef(L"r")}, true}},
            {&plugin_,
             {L"ReceiveNotify",
              method,
              {textArg(L"c"), textArg(L"t"), textArg(L"n"), objectArg(window), textRef(L"r")},
              true}},
            {&plugin_, {L"Uninitialize", method, {}}},
            {&helper_, {L"publishing", get, {}}},
            {&helper_, {L"publishing", put, {boolArg(false)}}},
            {&helper_, {L"comCount", put, {longArg(1)}}},
            {&helper_, {L"sCCMeStart", get, {}}},
            {&helper_, {L"GetCommandName", method, {longArg(1)}, false, true}},
            {&helper_, {L"GetTagValue", method, {longArg(1)}, false, true}},
            {&helper_, {L"AddCommand", method, {textArg(L"/c"), textArg(L"v"), textArg(L"h")}}},
            {&helper_, {L"AddTag", method, {textArg(L"(t)"), textArg(L"v")}}},
            {&helper_, {L"SetNewName", method, {textArg(L"Name")}}},
            {&commandInfo_, {L"sResult", get, {}}},
            {&commandInfo_, {L"sResult", put, {textArg(L"s")}}},
            {&commandInfo_, {L"complete", put, {boolArg(false)}}},
            {&rNotify_, {L"sTextToSend", put, {textArg(L"s")}}},
            {&rNotify_, {L"complete", get, {}}},
        };
        all.insert(all.end(), std::begin(others), std::end(others));
        return all;
    }

    // Makes the call as built, with sentinels in every out pointer that is not null; names in
    // `touched` whatever the call changed of them and of the texts passed by reference.
    HRESULT invoke(IDispatch* object, RawCall& call, std::string& touched) {
        std::vector<VARIANTARG> reversed(call.args.rbegin(), call.args.rend());
        std::vector<std::pair<BSTR*, BSTR>> texts;
        for (const VARIANT& arg : call.args)
            if (V_VT(&arg) == (VT_BYREF | VT_BSTR) && V_BSTRREF(&arg))
                texts.emplace_back(V_BSTRREF(&arg), *V_BSTRREF(&arg));
        if (call.named.size() < call.cNamedArgs) call.named.resize(call.cNamedArgs, 0);
        DISPPARAMS params{(call.nulls & kArgs) ? nullptr : reversed.data(),
                          (call.nulls & kNamed) ? nullptr : call.named.data(), call.cArgs,
                          call.cNamedArgs};
        VARIANT result;
        VariantInit(&result);
        V_VT(&result) = VT_I2;
        V_I2(&result) = 77;
        EXCEPINFO exception{};
        UINT argError = 0xBEEF;
        const IID& iid = call.otherIid ? IID_IDispatch : IID_NULL;
        HRESULT hr = object->Invoke(call.member, iid, LOCALE_USER_DEFAULT, call.flags,
                                    (call.nulls & kRecord) ? nullptr : &params,
                                    (call.nulls & kResult) ? nullptr : &result,
                                    (call.nulls & kException) ? nullptr : &exception,
                                    (call.nulls & kArgError) ? nullptr : &argError);
        touched.clear();
        if (V_VT(&result) != VT_I2 || V_I2(&result) != 77) touched += " result";
        if (exception.bstrDescription || exception.bstrSource || exception.scode)
            touched += " EXCEPINFO";
        if (argError != 0xBEEF) touched += " argument error";
        for (const auto& [slot, before] : texts)
            if (*slot != before) touched += " in/out text";
        VariantClear(&result);
        com::clearExcepInfo(exception);
        return hr;
    }

    // Every case against every member; returns the number of calls made.
    int runTable(bool inSession) {
        ComPtr<StandInObject> plain = StandInObject::plain();
        int calls = 0;
        for (auto& [object, member] : members(inSession)) {
            DISPID id = DISPID_UNKNOWN;
            EXPECT_EQ(object->idOf(member.name, &id), S_OK) << toUtf8(member.name);
            for (const Case& c : kCases) {
                RawCall call = accepted(member, id);
                call.nulls = c.nulls;
                if (c.change && !c.change(member, plain.Get(), call)) continue;
                SCOPED_TRACE(testing::Message()
                             << toUtf8(member.name) << " flags " << member.flags << ": " << c.name);
                const std::size_t reports = collector_->reports.size();
                std::string touched;
                HRESULT hr = invoke(object->object(), call, touched);
                ++calls;
                switch (c.outcome) {
                    case Outcome::Refused:
                        EXPECT_EQ(hr, E_INVALIDARG) << hresultText(hr);
                        EXPECT_EQ(touched, "") << "touched";
                        EXPECT_EQ(collector_->reports.size(), reports) << "a script ran";
                        break;
                    case Outcome::Fails:
                        EXPECT_TRUE(FAILED(hr)) << hresultText(hr);
                        break;
                    case Outcome::Works:
                        EXPECT_TRUE(SUCCEEDED(hr)) << hresultText(hr);
                        break;
                    case Outcome::Answers:
                        break;
                }
                // In a session, an Uninitialize that ran ends it: start again for the next case.
                if (inSession && object == &plugin_ &&
                    std::wstring(member.name) == L"Uninitialize" && SUCCEEDED(hr))
                    startUp();
            }
        }
        return calls;
    }

    // The plug-in publishes and answers, and its objects read and write, as usual.
    void expectWorking() {
        Published published = publish();
        ASSERT_TRUE(published.call.result.isTrue()) << published.call.describe();
        EXPECT_GE(published.commands, 2);
        EXPECT_EQ(commandEntry(published.commands - 1).name, L"/echo");
        Answer answer = command(L"/echo", L"arg");
        EXPECT_TRUE(answer.claimed()) << answer.call.describe();
        EXPECT_EQ(answer.text, L"/echo/arg");
        Arguments text;
        text.add(std::wstring(L"set"));
        EXPECT_TRUE(rNotify_.call(L"sTextToSend", text, DISPATCH_PROPERTYPUT).ok());
        EXPECT_EQ(
            rNotify_.call(L"sTextToSend", Arguments(), DISPATCH_PROPERTYGET).result.describe(),
            L"\"set\"");
        CallResult bold = helper_.call(L"nCCBold", Arguments(), DISPATCH_PROPERTYGET);
        EXPECT_EQ(bold.result.describe(), L"2") << bold.describe();
    }

    ComPtr<Collector> collector_ = Collector::make();
    PluginDriver helper_;
    PluginDriver commandInfo_;
    PluginDriver rNotify_;
};

TEST_F(FaultDispatchTest, MalformedCallsIntoEveryObjectReturn) {
    EXPECT_GE(runTable(true), 300);
    expectWorking();
}

TEST_F(FaultDispatchTest, MalformedCallsAfterUninitializeReturnToo) {
    ASSERT_TRUE(plugin_.Uninitialize().ok());
    // The objects the scripts were given outlive the session, and the plug-in object waits
    // for its next Initialize; both still answer every call.
    EXPECT_GE(runTable(false), 300);
    startUp();
    expectWorking();
}

}  // namespace
}  // namespace tessarin::e2e
