#include "comserver/com_plugs.h"

#include <utility>

#include "comserver/com_error.h"
#include "comserver/com_text.h"
#include "comserver/dispatch_record.h"
#include "comserver/host_arguments.h"
#include "comserver/module.h"
#include "platform/failure.h"
#include "winplatform/dispatch_source.h"

namespace tessarin::com {

ComPlugs* ComPlugs::create() {
    auto* plugs = new ComPlugs();
    HRESULT hr = plugs->typeInfoResult();
    if (FAILED(hr)) {
        plugs->Release();
        throw Failure(static_cast<std::int32_t>(hr),
                      u"The type library of the plug-in cannot be read");
    }
    return plugs;
}

ComPlugs::ComPlugs() : platform_(std::make_shared<win::WinPlatform>(moduleHandle())) {
    win::WinPlatform& p = *platform_;
    objects_ = std::make_unique<ComObjectFactory>(HelperServices{p.boxes(), p.windows()},
                                                  std::shared_ptr<void>(platform_));
    plugs_ = std::make_unique<tessarin::clsPlugs>(PluginPlatform{
        p.engines(), p.boxes(), p.registry(), p.windows(), p.files(), p.codePage(), *objects_});
}

ComPlugs::~ComPlugs() = default;

HRESULT ComPlugs::Invoke(DISPID member, REFIID iid, LCID locale, WORD flags, DISPPARAMS* params,
                         VARIANT* result, EXCEPINFO* exception, UINT* argError) {
    if (HRESULT bad = checkDispatchRecord(params); FAILED(bad)) return bad;
    if (!(flags & DISPATCH_METHOD))
        return AutomationObject::Invoke(member, iid, locale, flags, params, result, exception,
                                        argError);
    HostArguments arguments(member, params);
    HRESULT hr = AutomationObject::Invoke(member, iid, locale, flags, arguments.params(), result,
                                          exception, argError);
    if (SUCCEEDED(hr)) arguments.writeBack();
    return hr;
}

template <class Body>
HRESULT ComPlugs::guarded(Body&& body) noexcept {
    // A script's message box can run a nested host call that releases the host's last
    // reference; this one keeps the object alive until the call has returned.
    AddRef();
    HRESULT hr = comCall(IID__clsPlugs, std::forward<Body>(body));
    Release();
    return hr;
}

HRESULT ComPlugs::Initialize(LONG nVersion, BSTR sUserEmail, IDispatch* oMessenger,
                             VARIANT_BOOL* result) {
    if (!result) return E_POINTER;
    *result = VARIANT_FALSE;
    return guarded([&] {
        HostObjectPtr messenger = win::wrapHostObject(oMessenger);
        *result = toVariantBool(plugs_->Initialize(nVersion, toText(sUserEmail), messenger));
        return S_OK;
    });
}

HRESULT ComPlugs::GetPublishInfo(BSTR* sPluginName, LONG* nCommandCount, LONG* nTagCount,
                                 VARIANT_BOOL* result) {
    if (!sPluginName || !nCommandCount || !nTagCount || !result) return E_POINTER;
    *result = VARIANT_FALSE;
    return guarded([&] {
        Text name = toText(*sPluginName);
        std::int32_t commands = *nCommandCount;
        std::int32_t tags = *nTagCount;
        bool done = plugs_->GetPublishInfo(name, commands, tags);
        replaceBstr(sPluginName, name);
        *nCommandCount = commands;
        *nTagCount = tags;
        *result = toVariantBool(done);
        return S_OK;
    });
}

HRESULT ComPlugs::GetPublishCommandInfo(LONG nCommandIdx, BSTR* sName, BSTR* sValue, BSTR* sHelp,
                                        VARIANT* result) {
    if (!sName || !sValue || !sHelp || !result) return E_POINTER;
    VariantInit(result);
    return guarded([&] {
        Text name = toText(*sName);
        Text value = toText(*sValue);
        Text help = toText(*sHelp);
        plugs_->GetPublishCommandInfo(nCommandIdx, name, value, help);
        replaceBstrs({{sName, &name}, {sValue, &value}, {sHelp, &help}});
        return S_OK;
    });
}

HRESULT ComPlugs::GetPublishTagInfo(LONG nTagIdx, BSTR* sName, BSTR* sValue, VARIANT* result) {
    if (!sName || !sValue || !result) return E_POINTER;
    VariantInit(result);
    return guarded([&] {
        Text name = toText(*sName);
        Text value = toText(*sValue);
        plugs_->GetPublishTagInfo(nTagIdx, name, value);
        replaceBstrs({{sName, &name}, {sValue, &value}});
        return S_OK;
    });
}

HRESULT ComPlugs::ParseCommand(BSTR sCommand, BSTR sCommandArg, IDispatch* oConversationWnd,
                               BSTR* sResult, VARIANT_BOOL* result) {
    if (!sResult || !result) return E_POINTER;
    *result = VARIANT_FALSE;
    return guarded([&] {
        ScriptObjectPtr window = win::wrapHostObject(oConversationWnd);
        Text answer = toText(*sResult);
        bool claimed = plugs_->ParseCommand(toText(sCommand), toText(sCommandArg), window, answer);
        replaceBstr(sResult, answer);
        *result = toVariantBool(claimed);
        return S_OK;
    });
}

HRESULT ComPlugs::ParseTag(BSTR sTag, IDispatch* oConversationWnd, BSTR* sResult,
                           VARIANT_BOOL* result) {
    if (!sResult || !result) return E_POINTER;
    *result = VARIANT_FALSE;
    return guarded([&] {
        ScriptObjectPtr window = win::wrapHostObject(oConversationWnd);
        Text answer = toText(*sResult);
        bool claimed = plugs_->ParseTag(toText(sTag), window, answer);
        replaceBstr(sResult, answer);
        *result = toVariantBool(claimed);
        return S_OK;
    });
}

HRESULT ComPlugs::ReceiveNotify(BSTR sNotifyCode, BSTR sText, BSTR sContactName,
                                IDispatch* oConversationWnd, BSTR* sTextToSend,
                                VARIANT_BOOL* result) {
    if (!sTextToSend || !result) return E_POINTER;
    *result = VARIANT_FALSE;
    return guarded([&] {
        ScriptObjectPtr window = win::wrapHostObject(oConversationWnd);
        Text answer = toText(*sTextToSend);
        bool claimed = plugs_->ReceiveNotify(toText(sNotifyCode), toText(sText),
                                             toText(sContactName), window, answer);
        replaceBstr(sTextToSend, answer);
        *result = toVariantBool(claimed);
        return S_OK;
    });
}

HRESULT ComPlugs::Uninitialize(VARIANT* result) {
    if (!result) return E_POINTER;
    VariantInit(result);
    return guarded([&] {
        plugs_->Uninitialize();
        return S_OK;
    });
}

}  // namespace tessarin::com
