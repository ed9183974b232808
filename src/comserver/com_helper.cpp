#include "comserver/com_helper.h"

#include <utility>

#include "comserver/com_error.h"
#include "comserver/com_text.h"
#include "comserver/dispatch_record.h"
#include "wincom/com_ids.h"
#include "wincom/com_owners.h"

namespace tessarin::com {
namespace {

template <class Body>
HRESULT helperCall(Body&& body) noexcept {
    return comCall(IID__Helper, std::forward<Body>(body));
}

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

HRESULT ComHelper::Invoke(DISPID member, REFIID iid, LCID locale, WORD flags, DISPPARAMS* params,
                          VARIANT* result, EXCEPINFO* exception, UINT* argError) {
    if (HRESULT bad = checkDispatchRecord(params); FAILED(bad)) return bad;
    using Base = AutomationObject<_Helper>;
    if (!ids::helper::isIndexGetter(member) || !(flags & DISPATCH_METHOD) || params->cArgs != 1 ||
        params->cNamedArgs != 0 || params->rgvarg[0].vt == (VT_BYREF | VT_I4)) {
        return Base::Invoke(member, iid, locale, flags, params, result, exception, argError);
    }
    // Read the number out of whatever the caller passed into a private copy, and hand the
    // method a reference to that copy; nothing is ever written back to the caller's argument.
    Variant number;
    HRESULT converted;
    {
        Variant plain;
        converted = VariantCopyInd(plain.put(), &params->rgvarg[0]);
        if (SUCCEEDED(converted))
            converted = VariantChangeType(number.put(), plain.addressof(), 0, VT_I4);
    }
    if (FAILED(converted))
        return Base::Invoke(member, iid, locale, flags, params, result, exception, argError);
    LONG index = V_I4(&number.ref());
    VARIANT byReference;
    VariantInit(&byReference);
    V_VT(&byReference) = VT_BYREF | VT_I4;
    V_I4REF(&byReference) = &index;
    DISPPARAMS local = {&byReference, nullptr, 1, 0};
    return Base::Invoke(member, iid, locale, flags, &local, result, exception, argError);
}

HRESULT ComHelper::get_publishing(VARIANT_BOOL* value) {
    return getBool(publishing, value);
}
HRESULT ComHelper::put_publishing(VARIANT_BOOL value) {
    publishing = value != VARIANT_FALSE;
    return S_OK;
}

#define TESSARIN_LONG_PROPERTY(name)             \
    HRESULT ComHelper::get_##name(LONG* value) { \
        return getLong(name, value);             \
    }                                            \
    HRESULT ComHelper::put_##name(LONG value) {  \
        name = value;                            \
        return S_OK;                             \
    }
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
    if (!result) return E_POINTER;
    *result = VARIANT_FALSE;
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

HRESULT ComHelper::getEntry(EntryGetter getter, const LONG* index, BSTR* result) {
    if (!index || !result) return E_POINTER;
    *result = nullptr;
    return helperCall([&] {
        *result = toBstr((this->*getter)(*index));
        return S_OK;
    });
}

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
    return helperCall([&] {
        tessarin::Helper::DoMsg(toText(Msg));
        return S_OK;
    });
}

}  // namespace tessarin::com
