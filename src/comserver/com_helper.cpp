/*
 * Exposes the portable Helper through the dual interface _Helper. A script's call arrives at
 * Invoke, which first tries invokeDeclared, a direct call for arguments of exactly the declared
 * types. What that declines goes to the type library's dispatch, after the argument of an index
 * getter has been converted to a long if needed. Both ways end in the same COM methods, which
 * check their pointers and run the portable method inside helperCall, so exceptions become error
 * results.
 */
#include "comserver/com_helper.h"

#include <cstddef>
#include <type_traits>
#include <utility>

#include "comserver/com_error.h"
#include "comserver/com_text.h"
#include "comserver/declared_call.h"
#include "comserver/dispatch_record.h"
#include "wincom/com_ids.h"
#include "wincom/com_owners.h"

namespace tessarin::com {
namespace {

// Fixes the interface named in the error information to _Helper for the method bodies below.
template <class Body>
HRESULT helperCall(Body&& body) noexcept {
    return comCall(IID__Helper, std::forward<Body>(body));
}

// A null pointer gets a bare E_POINTER without error information, as in getLong.
HRESULT getBool(bool field, VARIANT_BOOL* value) {
    if (!value) return E_POINTER;
    *value = toVariantBool(field);
    return S_OK;
}

HRESULT getLong(std::int32_t field, LONG* value) {
    if (!value) return E_POINTER;
    *value = field;
    return S_OK;
}

}  // namespace

ComHelper::ComHelper(HelperServices services, std::shared_ptr<void> keepAlive)
    : tessarin::Helper(services), keepAlive_(std::move(keepAlive)) {}

namespace {

// The members of one type, by member id: a property's get and put.
template <class Value>
struct PropertyMethods {
    DISPID id;
    // The calling convention is part of the pointer type and has to match the interface methods.
    HRESULT (STDMETHODCALLTYPE ComHelper::*get)(Value*);
    HRESULT (STDMETHODCALLTYPE ComHelper::*put)(Value);
};

// A property left out of these tables is declined by invokeDeclared and still reaches its method
// through the type library.
constexpr PropertyMethods<LONG> kLongProperties[] = {
    {ids::helper::kComCount, &ComHelper::get_comCount, &ComHelper::put_comCount},
    {ids::helper::kTagCount, &ComHelper::get_tagCount, &ComHelper::put_tagCount},
    {ids::helper::kNCCNotify, &ComHelper::get_nCCNotify, &ComHelper::put_nCCNotify},
    {ids::helper::kNCCColor, &ComHelper::get_nCCColor, &ComHelper::put_nCCColor},
    {ids::helper::kNCCBold, &ComHelper::get_nCCBold, &ComHelper::put_nCCBold},
    {ids::helper::kNCCItalic, &ComHelper::get_nCCItalic, &ComHelper::put_nCCItalic},
    {ids::helper::kNCCUnderline, &ComHelper::get_nCCUnderline, &ComHelper::put_nCCUnderline},
    {ids::helper::kNCCStrikeout, &ComHelper::get_nCCStrikeout, &ComHelper::put_nCCStrikeout},
    {ids::helper::kNCCReset, &ComHelper::get_nCCReset, &ComHelper::put_nCCReset},
    {ids::helper::kNCCNoIcon, &ComHelper::get_nCCNoIcon, &ComHelper::put_nCCNoIcon},
};
constexpr PropertyMethods<BSTR> kTextProperties[] = {
    {ids::helper::kSCCMeStart, &ComHelper::get_sCCMeStart, &ComHelper::put_sCCMeStart},
    {ids::helper::kSCCMeEnd, &ComHelper::get_sCCMeEnd, &ComHelper::put_sCCMeEnd},
    {ids::helper::kSMessengerServiceName, &ComHelper::get_sMessengerServiceName,
     &ComHelper::put_sMessengerServiceName},
    {ids::helper::kSMessengerServiceID, &ComHelper::get_sMessengerServiceID,
     &ComHelper::put_sMessengerServiceID},
};
constexpr PropertyMethods<VARIANT_BOOL> kBoolProperties[] = {
    {ids::helper::kPublishing, &ComHelper::get_publishing, &ComHelper::put_publishing},
};

// The order must follow the member ids upward from kGetCommandName without gaps, because
// invokeDeclared subtracts that id to get the position: kGetCommandName + 3 has to be GetTagName.
constexpr HRESULT (STDMETHODCALLTYPE ComHelper::*kIndexGetters[])(LONG*, BSTR*) = {
    &ComHelper::GetCommandName, &ComHelper::GetCommandValue, &ComHelper::GetCommandHelp,
    &ComHelper::GetTagName,     &ComHelper::GetTagValue,
};

// A property of one of the tables above, got or put directly; false for another shape.
template <class Value, std::size_t N>
bool propertyCall(ComHelper& self, const PropertyMethods<Value> (&table)[N], VARTYPE type,
                  DISPID member, const DeclaredCall& call, VARIANT* result, HRESULT* called) {
    for (const auto& property : table) {
        if (property.id != member) continue;
        if (call.isGet()) {
            // Starts as zero or a null BSTR, so a getter that fails early leaves no garbage for
            // setResult.
            Value value{};
            *called = (self.*property.get)(&value);
            // A long or bool getter fails only on a null pointer, which &value cannot be, so its
            // outcome is not passed on. A text getter can fail in other ways, so setResult gets
            // its HRESULT too.
            if constexpr (std::is_same_v<Value, BSTR>)
                setResult(result, value, *called);
            else
                setResult(result, value);
            return true;
        }
        // The type check must come before the argument is read, since the V_ macros pick a union
        // field without looking at the tag.
        if (call.isPut(type)) {
            const VARIANT& arg = call[0];
            // if constexpr is needed here: the branches for the other types would pass a
            // mismatched argument to put and not compile.
            if constexpr (std::is_same_v<Value, LONG>) *called = (self.*property.put)(V_I4(&arg));
            if constexpr (std::is_same_v<Value, BSTR>) *called = (self.*property.put)(V_BSTR(&arg));
            if constexpr (std::is_same_v<Value, VARIANT_BOOL>)
                *called = (self.*property.put)(V_BOOL(&arg));
            return true;
        }
        // The right member in another shape, such as a put with a value of another type, is left
        // to the type library, which can convert it.
        return false;
    }
    return false;
}

}  // namespace

bool ComHelper::invokeDeclared(DISPID member, REFIID iid, WORD flags, DISPPARAMS* params,
                               VARIANT* result, EXCEPINFO* exception, HRESULT* hr) {
    using namespace ids::helper;
    const DeclaredCall call(iid, flags, params);
    // Keep the object alive through a call that might drop the caller's last reference (a box's
    // message loop), as the type library's dispatch does.
    ComPtr<ComHelper> self = this;
    HRESULT called = S_OK;
    // The VARTYPE given with each table must match its Value type. The empty branch is intended:
    // propertyCall has already made the call and filled called and result.
    if (propertyCall(*this, kLongProperties, VT_I4, member, call, result, &called) ||
        propertyCall(*this, kTextProperties, VT_BSTR, member, call, result, &called) ||
        propertyCall(*this, kBoolProperties, VT_BOOL, member, call, result, &called)) {
    } else if (isIndexGetter(member) && call.isMethod({VT_BYREF | VT_I4})) {
        BSTR text = nullptr;
        // The caller's variable is passed by address without a copy; getEntry takes it as const
        // and does not write to it.
        called = (this->*kIndexGetters[member - kGetCommandName])(V_I4REF(&call[0]), &text);
        setResult(result, text, called);
    } else if (member == kAddCommand && call.isMethod({VT_BSTR, VT_BSTR, VT_BSTR})) {
        // A call that leaves out the help text does not have this shape and goes on to the type
        // library.
        called = AddCommand(V_BSTR(&call[0]), V_BSTR(&call[1]), V_BSTR(&call[2]));
    } else if (member == kAddTag && call.isMethod({VT_BSTR, VT_BSTR})) {
        called = AddTag(V_BSTR(&call[0]), V_BSTR(&call[1]));
    } else if (member == kDoMsg && call.isMethod({VT_BSTR})) {
        called = DoMsg(V_BSTR(&call[0]));
    } else if (member == kSetNewName && call.isMethod({VT_BSTR})) {
        VARIANT_BOOL done = VARIANT_FALSE;
        called = SetNewName(V_BSTR(&call[0]), &done);
        setResult(result, done);
    } else if (member == kDisplayToast && call.isMethod({VT_BSTR, VT_BSTR, VT_BSTR, VT_BOOL})) {
        VARIANT_BOOL done = VARIANT_FALSE;
        // call counts the arguments in declared order, here with the VT_BOOL last, whereas
        // DISPPARAMS stores them last first.
        called = DisplayToast(V_BSTR(&call[0]), V_BSTR(&call[1]), V_BSTR(&call[2]),
                              V_BOOL(&call[3]), &done);
        setResult(result, done);
    } else {
        // False has to mean that no method ran, because Invoke then makes the call through the
        // type library. Returning it after a call would add a command or show a box twice.
        return false;
    }
    *hr = asDispatchException(called, exception);
    // A method that failed still counts as handled; its error travels in *hr.
    return true;
}

HRESULT ComHelper::GetIDsOfNames(REFIID iid, LPOLESTR* names, UINT count, LCID locale,
                                 DISPID* found) {
    // A name that knownName does not settle is no error yet: the type library gives the final
    // answer, including the one for an unknown name.
    if (knownName(ids::helper::kMembers, iid, names, count, found)) return S_OK;
    return AutomationObject<_Helper>::GetIDsOfNames(iid, names, count, locale, found);
}

HRESULT ComHelper::Invoke(DISPID member, REFIID iid, LCID locale, WORD flags, DISPPARAMS* params,
                          VARIANT* result, EXCEPINFO* exception, UINT* argError) {
    // Has to come first, because the code below reads params->cArgs and the arguments without
    // further checks.
    if (HRESULT bad = checkDispatchRecord(params); FAILED(bad)) return bad;
    if (HRESULT hr = S_OK; invokeDeclared(member, iid, flags, params, result, exception, &hr))
        return hr;
    using Base = AutomationObject<_Helper>;
    // Conversion applies to an index getter called as a method with one positional argument that
    // is not already a long by reference. cArgs is tested before rgvarg[0] is read, so an empty
    // argument list is not touched.
    if (!ids::helper::isIndexGetter(member) || !(flags & DISPATCH_METHOD) || params->cArgs != 1 ||
        params->cNamedArgs != 0 || params->rgvarg[0].vt == (VT_BYREF | VT_I4)) {
        return Base::Invoke(member, iid, locale, flags, params, result, exception, argError);
    }
    // Read the number out of whatever the caller passed into a private copy, and hand the
    // method a reference to that copy; nothing is ever written back to the caller's argument.
    Variant number;
    HRESULT converted;
    {
        // The inner scope releases this intermediate copy before the method runs. VariantCopyInd
        // follows a by-reference variant to its value, and VariantChangeType then makes a long of
        // it: a variable holding the text "3" gives 3.
        Variant plain;
        converted = VariantCopyInd(plain.put(), &params->rgvarg[0]);
        if (SUCCEEDED(converted))
            converted = VariantChangeType(number.put(), plain.addressof(), 0, VT_I4);
    }
    // The original arguments go on unchanged, so the caller gets the standard dispatch's own
    // answer for a value that is not a number.
    if (FAILED(converted))
        return Base::Invoke(member, iid, locale, flags, params, result, exception, argError);
    // The by-reference variant points at this local, which lives until Invoke returns. That
    // variant owns nothing, so it needs no VariantClear.
    LONG index = V_I4(&number.ref());
    VARIANT byReference;
    VariantInit(&byReference);
    V_VT(&byReference) = VT_BYREF | VT_I4;
    V_I4REF(&byReference) = &index;
    DISPPARAMS local = {&byReference, nullptr, 1, 0};
    // Goes to the base rather than back to this Invoke, whose direct path has already declined the
    // call.
    return Base::Invoke(member, iid, locale, flags, &local, result, exception, argError);
}

HRESULT ComHelper::get_publishing(VARIANT_BOOL* value) {
    return getBool(publishing, value);
}
HRESULT ComHelper::put_publishing(VARIANT_BOOL value) {
    // Nonzero values other than VARIANT_TRUE (-1) count as true as well, so putting 1 sets the
    // flag.
    publishing = value != VARIANT_FALSE;
    return S_OK;
}

// The name serves both as the suffix of the COM methods and as the field of the portable Helper,
// so the two must be spelled alike. A put stores the long without a range check.
#define TESSARIN_LONG_PROPERTY(name)             \
    HRESULT ComHelper::get_##name(LONG* value) { \
        return getLong(name, value);             \
    }                                            \
    HRESULT ComHelper::put_##name(LONG value) {  \
        name = value;                            \
        return S_OK;                             \
    }
// The text forms pass the interface id along, since they have error information to set when they
// fail.
#define TESSARIN_TEXT_PROPERTY(name)                      \
    HRESULT ComHelper::get_##name(BSTR* value) {          \
        return getTextProperty(IID__Helper, name, value); \
    }                                                     \
    HRESULT ComHelper::put_##name(BSTR value) {           \
        return putTextProperty(IID__Helper, name, value); \
    }

TESSARIN_LONG_PROPERTY(comCount)
TESSARIN_LONG_PROPERTY(tagCount)
TESSARIN_LONG_PROPERTY(nCCNotify)
TESSARIN_LONG_PROPERTY(nCCColor)
TESSARIN_LONG_PROPERTY(nCCBold)
TESSARIN_LONG_PROPERTY(nCCItalic)
TESSARIN_LONG_PROPERTY(nCCUnderline)
TESSARIN_LONG_PROPERTY(nCCStrikeout)
TESSARIN_LONG_PROPERTY(nCCReset)
TESSARIN_LONG_PROPERTY(nCCNoIcon)
TESSARIN_TEXT_PROPERTY(sCCMeStart)
TESSARIN_TEXT_PROPERTY(sCCMeEnd)
TESSARIN_TEXT_PROPERTY(sMessengerServiceName)
TESSARIN_TEXT_PROPERTY(sMessengerServiceID)

#undef TESSARIN_LONG_PROPERTY
#undef TESSARIN_TEXT_PROPERTY

HRESULT ComHelper::SetNewName(BSTR theName, VARIANT_BOOL* result) {
    // Checked outside helperCall, and the result is set to false before the body runs, so an
    // exception still leaves the caller a defined value.
    if (!result) return E_POINTER;
    *result = VARIANT_FALSE;
    // The qualified name is needed: the COM method of the same name hides the portable one.
    return helperCall([&] {
        *result = toVariantBool(tessarin::Helper::SetNewName(toText(theName)));
        return S_OK;
    });
}

HRESULT ComHelper::DisplayToast(BSTR sMessage, BSTR sTitle, BSTR sProgram, VARIANT_BOOL bPlaySound,
                                VARIANT_BOOL* result) {
    if (!result) return E_POINTER;
    *result = VARIANT_FALSE;
    return helperCall([&] {
        *result = toVariantBool(tessarin::Helper::DisplayToast(
            toText(sMessage), toText(sTitle), toText(sProgram), bPlaySound != VARIANT_FALSE));
        return S_OK;
    });
}

// Common body of the five index getters. The result is nulled before the getter runs, so after a
// failure the caller has no stray pointer to free; on success it owns the new BSTR. The index is
// read through the pointer and not changed.
HRESULT ComHelper::getEntry(EntryGetter getter, const LONG* index, BSTR* result) {
    if (!index || !result) return E_POINTER;
    *result = nullptr;
    return helperCall([&] {
        *result = toBstr((this->*getter)(*index));
        return S_OK;
    });
}

// These five differ only in the portable getter they name. It is qualified because ComHelper has
// its own method of that name with another signature.
HRESULT ComHelper::GetCommandName(LONG* comNum, BSTR* result) {
    return getEntry(&tessarin::Helper::GetCommandName, comNum, result);
}
HRESULT ComHelper::GetCommandValue(LONG* comNum, BSTR* result) {
    return getEntry(&tessarin::Helper::GetCommandValue, comNum, result);
}
HRESULT ComHelper::GetCommandHelp(LONG* comNum, BSTR* result) {
    return getEntry(&tessarin::Helper::GetCommandHelp, comNum, result);
}
HRESULT ComHelper::GetTagName(LONG* tagNum, BSTR* result) {
    return getEntry(&tessarin::Helper::GetTagName, tagNum, result);
}
HRESULT ComHelper::GetTagValue(LONG* tagNum, BSTR* result) {
    return getEntry(&tessarin::Helper::GetTagValue, tagNum, result);
}

HRESULT ComHelper::AddCommand(BSTR commandName, BSTR commandValue, BSTR commandHelp) {
    // The portable method reports nothing back here, so the result is S_OK unless an exception is
    // thrown.
    return helperCall([&] {
        tessarin::Helper::AddCommand(toText(commandName), toText(commandValue),
                                     toText(commandHelp));
        return S_OK;
    });
}

HRESULT ComHelper::AddTag(BSTR tagName, BSTR tagValue) {
    return helperCall([&] {
        tessarin::Helper::AddTag(toText(tagName), toText(tagValue));
        return S_OK;
    });
}

HRESULT ComHelper::DoMsg(BSTR Msg) {
    // The message box may run a message loop, so other calls can reach this object before DoMsg
    // returns. Nothing here may rely on its state being the same afterwards.
    return helperCall([&] {
        tessarin::Helper::DoMsg(toText(Msg));
        return S_OK;
    });
}

}  // namespace tessarin::com
