// What scripts call on Helper, CommandInfo and RNotify skips the type library's dispatch when the
// arguments have exactly the declared types. Every call, of that shape or not, must give what
// the type library's own dispatch gives for the same call from the same state: the same result,
// the same failure and the same state afterwards. The shapes are the ones scripts make: texts
// and numbers by value, VBScript's variables by reference, JScript's numbers as doubles, Booleans,
// missing and surplus arguments, and the method-or-get flags.
#include <gtest/gtest.h>

#include <algorithm>
#include <cwctype>
#include <functional>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "e2e_fixture.h"
#include "tessarin_h.h"
#include "win/support/object_collector.h"
#include "wincom/com_ids.h"

namespace tessarin::e2e {
namespace {

using Microsoft::WRL::ComPtr;

// The arguments of one call in declaration order; they own what they hold.
class Args {
  public:
    Args() = default;
    // A copy would free the same strings twice, and its references would still point into the
    // first object.
    Args(const Args&) = delete;
    Args& operator=(const Args&) = delete;
    // Clearing a by-reference variant doesn't free what it points to. The value itself sits in
    // held_, so each string is freed once.
    ~Args() {
        for (VARIANT& v : values_) VariantClear(&v);
        for (VARIANT& v : held_) VariantClear(&v);
    }
    // A null pointer makes a null BSTR, which is kept apart from an empty one because the two may
    // be treated differently.
    Args& text(const wchar_t* value) {
        return add(VT_BSTR,
                   [&](VARIANT& v) { V_BSTR(&v) = value ? SysAllocString(value) : nullptr; });
    }
    // VT_I4 is the exact type of a Long parameter, so this is the shape that needs no conversion.
    Args& number(long value) {
        return add(VT_I4, [&](VARIANT& v) { V_I4(&v) = value; });
    }
    // VBScript stores small whole numbers as VT_I2, so they need converting for a Long.
    Args& small(short value) {
        return add(VT_I2, [&](VARIANT& v) { V_I2(&v) = value; });
    }
    Args& real(double value) {
        return add(VT_R8, [&](VARIANT& v) { V_R8(&v) = value; });
    }
    Args& boolean(bool value) {
        return add(VT_BOOL, [&](VARIANT& v) { V_BOOL(&v) = value ? VARIANT_TRUE : VARIANT_FALSE; });
    }
    // A script variable: a by-reference variant holding the last value added.
    Args& asVariable() {
        // Earlier references point into held_, so it must not grow into new memory. Room for eight
        // is set aside before the first one, which caps an argument list at eight.
        held_.reserve(8);
        // The value moves over by a plain copy, and the old slot is then overwritten without being
        // cleared. Ownership passes to held_; clearing the slot would free a string that is still
        // in use.
        held_.push_back(values_.back());
        VARIANT& ref = values_.back();
        V_VT(&ref) = VT_BYREF | VT_VARIANT;
        V_VARIANTREF(&ref) = &held_.back();
        return *this;
    }
    // By reference to its own type (how VBScript passes a typed variable to a by-reference
    // parameter).
    Args& asReference() {
        held_.reserve(8);
        held_.push_back(values_.back());
        VARIANT& ref = values_.back();
        // The type is read from the held copy before the slot's own type is replaced.
        const VARTYPE type = V_VT(&held_.back());
        V_VT(&ref) = VT_BYREF | type;
        // The members of a variant's union share one address, so the address of the number field
        // serves for whatever type is held. For number(1) the slot becomes VT_BYREF | VT_I4 and
        // points to that 1.
        V_BYREF(&ref) = &V_I4(&held_.back());
        return *this;
    }
    // Last first, as dispatch wants them; the references stay valid (reserved).
    std::vector<VARIANT> dispatchOrder() const { return {values_.rbegin(), values_.rend()}; }

  private:
    // The type is set first and fill then writes the matching field, so the two must agree in each
    // caller.
    template <class Fill>
    Args& add(VARTYPE type, Fill fill) {
        values_.reserve(8);
        VARIANT v;
        VariantInit(&v);
        V_VT(&v) = type;
        fill(v);
        values_.push_back(v);
        return *this;
    }
    // What the call receives, either plain values or references into held_.
    std::vector<VARIANT> values_;
    // Owns the values that references point to.
    std::vector<VARIANT> held_;
};

// The values index the arrays of the fixture, in the order in which take.vbs hands the objects
// over. A change here has to be made in both places.
enum class Object { helper, commandInfo, rNotify };

// One call to try. The label appears in failure messages, and the first shape labelled
// "AddCommand" is also looked up by it at the end of the test.
struct Shape {
    const char* label;
    Object object;
    DISPID member;
    WORD flags;
    bool wantResult;
    // A function instead of ready-made values, because each shape is called twice and the second
    // call must not see arguments that the first may have changed.
    std::function<void(Args&)> arguments;
};

// Everything that must agree between the two ways of calling. The defaults are a failure and an
// illegal type, so a field that was never filled doesn't look like a success.
struct Outcome {
    HRESULT hr = E_FAIL;
    VARTYPE resultType = VT_ILLEGAL;
    std::wstring result, description, state;
    SCODE scode = 0;
    // Compares all fields, so a field added later is checked without further work.
    bool operator==(const Outcome&) const = default;
};

// Lets a failed comparison print both outcomes. Wide characters are cut down to char, which is
// good enough for a message, as the comparison itself uses the wide texts.
std::ostream& operator<<(std::ostream& out, const Outcome& o) {
    const auto narrow = [](const std::wstring& w) { return std::string(w.begin(), w.end()); };
    return out << "hr " << std::hex << o.hr << " scode " << o.scode << std::dec << " result vt "
               << o.resultType << " '" << narrow(o.result) << "' description '"
               << narrow(o.description) << "' state " << narrow(o.state);
}

std::wstring textOf(const VARIANT& value) {
    // A null string would convert to an empty text, and a difference between the two would go
    // unseen.
    if (V_VT(&value) == VT_BSTR && !V_BSTR(&value)) return L"(null)";
    // The conversion goes into a copy, so the original keeps its type. A value without a text form
    // gives "(no text)".
    VARIANT copy;
    VariantInit(&copy);
    std::wstring out = L"(no text)";
    if (SUCCEEDED(VariantChangeType(&copy, const_cast<VARIANT*>(&value), 0, VT_BSTR)))
        out.assign(V_BSTR(&copy), SysStringLen(V_BSTR(&copy)));
    VariantClear(&copy);
    return out;
}

// Each call is made in two ways on the same object: through its own Invoke, and through the type
// library's Invoke on its interface. State is set and read through the vtable, so the dispatch
// under test has no part in preparing or judging a call.
class ScriptObjectsInvokeTest : public PluginTest {
  protected:
    void SetUp() override {
        PluginTest::SetUp();
        if (HasFatalFailure()) return;
        // The line stands outside any procedure, so it runs while the script is being loaded. It
        // passes the three objects to the collector, which is the messenger object given to
        // Initialize.
        writeScript(L"vbscripts\\take.vbs", "MSN.Take Helper, CommandInfo, RNotify\n");
        CallResult init = plugin_.Initialize(3, L"user@example.com", collector_.Get());
        ASSERT_TRUE(init.ok()) << init.describe();
        // Initialize can succeed without the script having run, and the loop below would then read
        // past the end.
        ASSERT_EQ(collector_->taken.size(), 3u) << "the script did not run";
        for (int i = 0; i < 3; ++i) {
            objects_[i] = collector_->taken[i];
            // Fills in the type description of the object and the interface pointer that the type
            // library's Invoke calls.
            typeLibraryDispatchOf(objects_[i].Get(), typeInfos_[i], interfaces_[i]);
            ASSERT_FALSE(HasFatalFailure());
        }
        // The typed interfaces are needed by resetState() and state().
        ASSERT_EQ(objects_[0]->QueryInterface(IID__Helper, &helper_), S_OK);
        ASSERT_EQ(objects_[1]->QueryInterface(IID__CommandTagCls, &commandInfo_), S_OK);
        ASSERT_EQ(objects_[2]->QueryInterface(IID__rNotifyCls, &rNotify_), S_OK);
    }
    // These pointers refer to the plug-in's own objects, so they are let go before the base class
    // takes the plug-in down. The collector holds references as well, which is why its list is
    // emptied too.
    void TearDown() override {
        helper_.Reset();
        commandInfo_.Reset();
        rNotify_.Reset();
        for (auto& i : interfaces_) i.Reset();
        for (auto& t : typeInfos_) t.Reset();
        for (auto& o : objects_) o.Reset();
        collector_->taken.clear();
        PluginTest::TearDown();
    }

    // The same starting state for every call, set through the vtable.
    void resetState() {
        // Registrations are stored only while publishing is on, so without this AddCommand and
        // AddTag would change nothing in either way of calling.
        helper_->put_publishing(VARIANT_TRUE);
        // A count of 1 means an empty table, so the next entry goes to index 1.
        helper_->put_comCount(1);
        helper_->put_tagCount(1);
        helper_->put_nCCBold(2);
        // One string serves all five calls: an input string still belongs to the caller, so it is
        // freed once, at the end.
        BSTR start = SysAllocString(L"start");
        helper_->put_sCCMeStart(start);
        commandInfo_->put_sResult(start);
        commandInfo_->put_complete(start);
        rNotify_->put_sTextToSend(start);
        rNotify_->put_complete(start);
        SysFreeString(start);
    }

    // Everything a call can change, read through the vtable.
    std::wstring state() {
        std::wstring out;
        VARIANT_BOOL publishing = 0;
        LONG comCount = 0, tagCount = 0, bold = 0;
        helper_->get_publishing(&publishing);
        helper_->get_comCount(&comCount);
        helper_->get_tagCount(&tagCount);
        helper_->get_nCCBold(&bold);
        out += L"publishing " + std::to_wstring(publishing) + L" counts " +
               std::to_wstring(comCount) + L"/" + std::to_wstring(tagCount) + L" bold " +
               std::to_wstring(bold);
        // Each read fills value, then its text is added.
        const auto text = [&](const std::function<HRESULT(BSTR*)>& read) {
            // Null at first, so freeing it is harmless when the read fails. A failure, a null
            // string and an empty one give three different texts, so they can't pass for each
            // other.
            BSTR value = nullptr;
            const HRESULT hr = read(&value);
            out += L" [" +
                   (FAILED(hr) ? std::wstring(L"fails")
                    : value    ? std::wstring(value, SysStringLen(value))
                               : L"(null)") +
                   L"]";
            SysFreeString(value);
        };
        text([&](BSTR* v) { return helper_->get_sCCMeStart(v); });
        // After a reset neither index names an entry, so the reads fail; a call that registers
        // something makes the first one readable.
        for (LONG entry = 1; entry <= 2; ++entry) {
            LONG index = entry;
            text([&](BSTR* v) { return helper_->GetCommandName(&index, v); });
            text([&](BSTR* v) { return helper_->GetCommandHelp(&index, v); });
            text([&](BSTR* v) { return helper_->GetTagValue(&index, v); });
        }
        text([&](BSTR* v) { return commandInfo_->get_sResult(v); });
        text([&](BSTR* v) { return commandInfo_->get_complete(v); });
        text([&](BSTR* v) { return rNotify_->get_sTextToSend(v); });
        text([&](BSTR* v) { return rNotify_->get_complete(v); });
        return out;
    }

    Outcome call(const Shape& shape, bool throughTypeLibrary) {
        // Both ways of calling start from the same values, so what the first call did can't show
        // up in the second.
        resetState();
        const int which = static_cast<int>(shape.object);
        Args args;
        shape.arguments(args);
        // These are plain copies of the variants. The strings still belong to args, which has to
        // live until the call is over, and the copies are not cleared.
        std::vector<VARIANT> ordered = args.dispatchOrder();
        // A property put must pass its value as a named argument with this id; without it the call
        // is not a valid put.
        DISPID named = DISPID_PROPERTYPUT;
        // The last field is the number of named arguments, 0 unless this is a put.
        DISPPARAMS params{ordered.empty() ? nullptr : ordered.data(), nullptr,
                          static_cast<UINT>(ordered.size()), 0};
        if (shape.flags & DISPATCH_PROPERTYPUT) {
            params.rgdispidNamedArgs = &named;
            params.cNamedArgs = 1;
        }
        VARIANT result;
        VariantInit(&result);
        EXCEPINFO exception{};
        UINT argError = 0;
        // A script that ignores a result passes no place for it. The variant then stays VT_EMPTY,
        // and that is what gets recorded.
        VARIANT* wanted = shape.wantResult ? &result : nullptr;
        Outcome out;
        // The only point where the two ways differ: the type library calls the interface's vtable
        // method itself, while the object decides in its own Invoke how to get there.
        out.hr =
            throughTypeLibrary
                ? typeInfos_[which]->Invoke(interfaces_[which].Get(), shape.member, shape.flags,
                                            &params, wanted, &exception, &argError)
                : objects_[which]->Invoke(shape.member, IID_NULL, LOCALE_USER_DEFAULT, shape.flags,
                                          &params, wanted, &exception, &argError);
        // Type and text are recorded separately, since the number 7 and the text "7" read the
        // same.
        out.resultType = V_VT(&result);
        out.result = textOf(result);
        out.scode = exception.scode;
        out.description =
            exception.bstrDescription
                ? std::wstring(exception.bstrDescription, SysStringLen(exception.bstrDescription))
                : L"";
        // Frees the strings of the error report, which is possible now that the description has
        // been copied.
        com::clearExcepInfo(exception);
        VariantClear(&result);
        // Read last, so it includes whatever the call changed, even one that failed part of the
        // way.
        out.state = state();
        return out;
    }

    ComPtr<Collector> collector_ = Collector::make();
    // This array and the two below are indexed by the value of Object.
    ComPtr<IDispatch> objects_[3];
    ComPtr<ITypeInfo> typeInfos_[3];
    ComPtr<IUnknown> interfaces_[3];
    ComPtr<_Helper> helper_;
    ComPtr<_CommandTagCls> commandInfo_;
    ComPtr<_rNotifyCls> rNotify_;
};

// The table states no expected results. Each shape is compared with the type library's answer, so
// a new row needs only a label, a target and its arguments.
TEST_F(ScriptObjectsInvokeTest, EveryShapeGivesWhatTheTypeLibraryGives) {
    namespace h = ids::helper;
    constexpr WORD kMethod = DISPATCH_METHOD;
    // A script engine can't tell a method from a property that is read, so it may set both flags
    // at once.
    constexpr WORD kMethodGet = DISPATCH_METHOD | DISPATCH_PROPERTYGET;
    constexpr WORD kGet = DISPATCH_PROPERTYGET;
    constexpr WORD kPut = DISPATCH_PROPERTYPUT;
    const auto none = [](Args&) {};
    // Exact types are mixed with near misses on purpose: the first kind may skip the type library
    // and the second needs its conversions or its errors. For example, comCount is put as the
    // number 7, as a short, as a double, as a fraction, as "12" and as "twelve".
    const std::vector<Shape> shapes = {
        // Helper's properties.
        {"get comCount", Object::helper, h::kComCount, kGet, true, none},
        {"get comCount, method or get", Object::helper, h::kComCount, kMethodGet, true, none},
        {"get comCount, no result wanted", Object::helper, h::kComCount, kGet, false, none},
        {"get comCount as a method", Object::helper, h::kComCount, kMethod, true, none},
        {"get publishing", Object::helper, h::kPublishing, kMethodGet, true, none},
        {"get sCCMeStart", Object::helper, h::kSCCMeStart, kGet, true, none},
        {"get nCCBold with an argument", Object::helper, h::kNCCBold, kGet, true,
         [](Args& a) { a.number(1); }},
        {"put comCount", Object::helper, h::kComCount, kPut, true, [](Args& a) { a.number(7); }},
        {"put comCount, a VBScript integer", Object::helper, h::kComCount, kPut, true,
         [](Args& a) { a.small(7); }},
        {"put comCount, a JScript double", Object::helper, h::kComCount, kPut, true,
         [](Args& a) { a.real(7.0); }},
        {"put comCount, a fraction", Object::helper, h::kComCount, kPut, true,
         [](Args& a) { a.real(2.5); }},
        {"put comCount, a VBScript variable", Object::helper, h::kComCount, kPut, true,
         [](Args& a) { a.number(9).asVariable(); }},
        {"put comCount, a text", Object::helper, h::kComCount, kPut, true,
         [](Args& a) { a.text(L"12"); }},
        {"put comCount, not a number", Object::helper, h::kComCount, kPut, true,
         [](Args& a) { a.text(L"twelve"); }},
        {"put nCCBold", Object::helper, h::kNCCBold, kPut, false, [](Args& a) { a.number(-3); }},
        {"put publishing", Object::helper, h::kPublishing, kPut, true,
         [](Args& a) { a.boolean(false); }},
        {"put publishing, a number", Object::helper, h::kPublishing, kPut, true,
         [](Args& a) { a.number(0); }},
        {"put sCCMeStart", Object::helper, h::kSCCMeStart, kPut, true,
         [](Args& a) { a.text(L"\u00AB me"); }},
        {"put sCCMeStart, a null string", Object::helper, h::kSCCMeStart, kPut, true,
         [](Args& a) { a.text(nullptr); }},
        {"put sCCMeStart, a VBScript variable", Object::helper, h::kSCCMeStart, kPut, true,
         [](Args& a) { a.text(L"var").asVariable(); }},
        {"put sCCMeStart, a JScript double", Object::helper, h::kSCCMeStart, kPut, true,
         [](Args& a) { a.real(1.5); }},
        // Helper's methods.
        {"AddCommand", Object::helper, h::kAddCommand, kMethod, true,
         [](Args& a) { a.text(L" /c ").text(L"value").text(L"help"); }},
        {"AddCommand, method or get", Object::helper, h::kAddCommand, kMethodGet, true,
         [](Args& a) { a.text(L"/c").text(L"value").text(L"help"); }},
        {"AddCommand, no help", Object::helper, h::kAddCommand, kMethod, true,
         [](Args& a) { a.text(L"/c").text(L"value"); }},
        {"AddCommand, VBScript variables", Object::helper, h::kAddCommand, kMethod, true,
         [](Args& a) {
             // asVariable() turns the argument added last into a reference, so it has to follow
             // each text directly.
             a.text(L"/v").asVariable().text(L"val").asVariable().text(L"h").asVariable();
         }},
        {"AddCommand, a JScript double for the name", Object::helper, h::kAddCommand, kMethod, true,
         [](Args& a) { a.real(42.0).text(L"v").text(L"h"); }},
        {"AddCommand, one argument too many", Object::helper, h::kAddCommand, kMethod, true,
         [](Args& a) { a.text(L"/c").text(L"v").text(L"h").text(L"x"); }},
        {"AddCommand, a null string", Object::helper, h::kAddCommand, kMethod, true,
         [](Args& a) { a.text(nullptr).text(L"v").text(L"h"); }},
        {"AddTag", Object::helper, h::kAddTag, kMethod, false,
         [](Args& a) { a.text(L"(t)").text(L"tag value"); }},
        {"AddTag, one argument short", Object::helper, h::kAddTag, kMethod, true,
         [](Args& a) { a.text(L"(t)"); }},
        {"AddTag, a JScript integer", Object::helper, h::kAddTag, kMethod, true,
         [](Args& a) { a.text(L"(t)").number(5); }},
        {"GetCommandName of a by-reference number", Object::helper, h::kGetCommandName, kMethodGet,
         true, [](Args& a) { a.number(1).asReference(); }},
        {"GetCommandName out of range", Object::helper, h::kGetCommandName, kMethodGet, true,
         [](Args& a) { a.number(5).asReference(); }},
        {"GetTagValue, no result wanted", Object::helper, h::kGetTagValue, kMethod, false,
         [](Args& a) { a.number(1).asReference(); }},
        {"SetNewName", Object::helper, h::kSetNewName, kMethodGet, true,
         [](Args& a) { a.text(L"New name"); }},
        {"DisplayToast", Object::helper, h::kDisplayToast, kMethod, true,
         [](Args& a) { a.text(L"m").text(L"t").text(L"p").boolean(true); }},
        {"DisplayToast, a number for the sound", Object::helper, h::kDisplayToast, kMethod, true,
         [](Args& a) { a.text(L"m").text(L"t").text(L"p").number(1); }},
        // The reply objects.
        {"put sResult", Object::commandInfo, ids::commandTag::kSResult, kPut, true,
         [](Args& a) { a.text(L"answer"); }},
        {"put sResult, a VBScript variable", Object::commandInfo, ids::commandTag::kSResult, kPut,
         true, [](Args& a) { a.text(L"var").asVariable(); }},
        {"put sResult, a JScript double", Object::commandInfo, ids::commandTag::kSResult, kPut,
         true, [](Args& a) { a.real(0.25); }},
        {"put complete", Object::commandInfo, ids::commandTag::kComplete, kPut, true,
         [](Args& a) { a.text(L"true"); }},
        {"get complete", Object::commandInfo, ids::commandTag::kComplete, kMethodGet, true, none},
        {"get sResult, no result wanted", Object::commandInfo, ids::commandTag::kSResult, kGet,
         false, none},
        {"put sTextToSend", Object::rNotify, ids::rNotify::kSTextToSend, kPut, true,
         [](Args& a) { a.text(L"sent"); }},
        {"put sTextToSend, a null string", Object::rNotify, ids::rNotify::kSTextToSend, kPut, true,
         [](Args& a) { a.text(nullptr); }},
        {"get complete of RNotify", Object::rNotify, ids::rNotify::kComplete, kGet, true, none},
        {"put complete of RNotify, a JScript integer", Object::rNotify, ids::rNotify::kComplete,
         kPut, true, [](Args& a) { a.number(1); }},
    };
    for (const Shape& shape : shapes) {
        // Failures count as much as successes: where the type library refuses a shape, the direct
        // call must refuse it with the same codes and description.
        const Outcome direct = call(shape, false);
        const Outcome standard = call(shape, true);
        EXPECT_EQ(direct, standard) << shape.label;
    }
    // The shapes reach the objects: a registration is there to read.
    const auto addCommand = std::find_if(shapes.begin(), shapes.end(), [](const Shape& shape) {
        // Compared as text, since comparing two char pointers would compare addresses.
        return std::string_view(shape.label) == "AddCommand";
    });
    ASSERT_NE(addCommand, shapes.end());
    // Two calls that both did nothing would also be equal, so this one is checked against fixed
    // values.
    const Outcome added = call(*addCommand, false);
    EXPECT_EQ(added.hr, S_OK);
    // The command count goes from 1 to 2 and the tag count stays at 1.
    EXPECT_NE(added.state.find(L"counts 2/1"), std::wstring::npos) << added;
    // The name was sent as " /c " and is stored trimmed. The state lists an entry's name and then
    // its help text, which gives "[/c] [help]".
    EXPECT_NE(added.state.find(L"[/c] [help]"), std::wstring::npos) << added;
}

}  // namespace
}  // namespace tessarin::e2e

namespace tessarin::e2e {
namespace {

// Names are looked up without the type library where they are a member's own in plain ASCII;
// every lookup gives what the type library gives: the ids, and the result.
TEST_F(ScriptObjectsInvokeTest, EveryNameLookupGivesWhatTheTypeLibraryGives) {
    // Five spellings are made for each member: its own, all lower case, all upper case, one letter
    // too many and one too few. For comCount the last two are "comCountx" and "comCoun", which
    // catch a lookup that compares only the beginning.
    const auto lookups = [](const ids::Member* members, std::size_t count) {
        std::vector<std::vector<std::wstring>> out;
        for (std::size_t i = 0; i < count; ++i) {
            std::wstring name = members[i].name, lower, upper;
            for (wchar_t c : name) {
                lower += static_cast<wchar_t>(towlower(c));
                upper += static_cast<wchar_t>(towupper(c));
            }
            out.push_back({name});
            out.push_back({lower});
            out.push_back({upper});
            out.push_back({name + L"x"});
            out.push_back({name.substr(0, name.size() - 1)});
        }
        out.push_back({L""});
        out.push_back({L"Unknown"});
        // Several names in one lookup mean a member followed by names of its parameters. The first
        // of these pairs names a real parameter of AddCommand, the second one that doesn't exist.
        out.push_back({L"AddCommand", L"commandHelp"});
        out.push_back({L"AddCommand", L"nothing"});
        // The last three contain characters outside ASCII: a dotted capital I, an accented e and a
        // soft hyphen. Comparing letter by letter need not agree with the type library on such
        // names, so its answer is the measure here too.
        out.push_back({L"\u0130sCCMeStart"});
        out.push_back({L"compl\u00E9te"});
        out.push_back({L"s\u00ADResult"});
        return out;
    };
    // The numbers are the same indices as those of objects_ and typeInfos_, so each member table
    // must stand beside its own object.
    const struct {
        int object;
        const ids::Member* members;
        std::size_t count;
    } objects[] = {
        {0, ids::helper::kMembers, std::size(ids::helper::kMembers)},
        {1, ids::commandTag::kMembers, std::size(ids::commandTag::kMembers)},
        {2, ids::rNotify::kMembers, std::size(ids::rNotify::kMembers)},
    };
    for (const auto& o : objects) {
        for (const auto& names : lookups(o.members, o.count)) {
            std::vector<LPOLESTR> pointers;
            // The pointers refer to the strings in names, which outlive both lookups. The cast is
            // needed because the interface asks for non-const text.
            for (const auto& n : names) pointers.push_back(const_cast<LPOLESTR>(n.c_str()));
            const UINT count = static_cast<UINT>(pointers.size());
            // Both lists start with the same filler, so an id that one lookup writes and the other
            // leaves alone shows up as a difference.
            std::vector<DISPID> direct(count, 12345), standard(count, 12345);
            const HRESULT directHr = objects_[o.object]->GetIDsOfNames(
                IID_NULL, pointers.data(), count, LOCALE_USER_DEFAULT, direct.data());
            const HRESULT standardHr =
                typeInfos_[o.object]->GetIDsOfNames(pointers.data(), count, standard.data());
            const std::string label(names[0].begin(), names[0].end());
            EXPECT_EQ(directHr, standardHr) << label;
            // The ids are compared even when the lookup fails, because a caller can see from them
            // which of the names was unknown.
            EXPECT_EQ(direct, standard) << label;
        }
    }
}

}  // namespace
}  // namespace tessarin::e2e
