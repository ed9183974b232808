#include "comserver/com_plugs.h"

#include <utility>

#include <wrl/client.h>

#include "comserver/com_error.h"
#include "comserver/com_text.h"
#include "comserver/declared_call.h"
#include "comserver/dispatch_record.h"
#include "comserver/host_arguments.h"
#include "comserver/module.h"
#include "platform/failure.h"
#include "wincom/com_ids.h"
#include "wincom/com_owners.h"
#include "winplatform/dispatch_source.h"

namespace tessarin::com {

ComPlugs* ComPlugs::create() {
    // The owner is in place before the type information is checked, so the throw below releases
    // the half-usable object. Detach then passes the single reference to the caller.
    ComPtr<ComPlugs> plugs = adopt(new ComPlugs());
    HRESULT hr = plugs->typeInfoResult();
    if (FAILED(hr)) throw unreadableTypeLibrary(hr);
    return plugs.Detach();
}

// The order matters: the factory is built from the platform's services, and the core from both.
// The factory also gets a share of platform_, which it passes to each Helper, so a Helper that a
// script still holds keeps the platform alive after this object is gone.
ComPlugs::ComPlugs() : platform_(std::make_shared<win::WinPlatform>(moduleHandle())) {
    win::WinPlatform& p = *platform_;
    objects_ = std::make_unique<ComObjectFactory>(HelperServices{p.boxes(), p.windows()},
                                                  std::shared_ptr<void>(platform_));
    core_ = std::make_shared<plugin::PlugCore>(PluginPlatform{
        p.engines(), p.boxes(), p.registry(), p.windows(), p.files(), p.codePage(), *objects_});
}

ComPlugs::~ComPlugs() = default;

namespace {

// The dispatch methods' parameters as the type library declares them, last first as the
// dispatch arguments come: strings by value, the window, and the string [in, out].
using ids::clsPlugs::kParseCommand;
using ids::clsPlugs::kParseTag;
using ids::clsPlugs::kReceiveNotify;

// These checks want the exact type and convert nothing; an argument that is merely convertible
// makes invokeDeclared decline the call.
bool isText(const VARIANT& arg) {
    return V_VT(&arg) == VT_BSTR;
}
bool isWindow(const VARIANT& arg) {
    return V_VT(&arg) == VT_DISPATCH;
}
// The null test matters because the methods read the current string through this pointer before
// they write it.
bool isTextOut(const VARIANT& arg) {
    return V_VT(&arg) == (VT_BYREF | VT_BSTR) && V_BSTRREF(&arg) != nullptr;
}

}  // namespace

bool ComPlugs::invokeDeclared(DISPID member, REFIID iid, WORD flags, DISPPARAMS* params,
                              VARIANT* result, EXCEPINFO* exception, HRESULT* hr) {
    if (iid != IID_NULL || !params || params->cNamedArgs != 0 || !params->rgvarg) return false;
    // Script engines may combine the method and property-get flags when the value of a call is
    // used, so both forms are accepted.
    if (flags != DISPATCH_METHOD && flags != (DISPATCH_METHOD | DISPATCH_PROPERTYGET)) return false;
    const VARIANT* a = params->rgvarg;
    const UINT count = params->cArgs;
    VARIANT_BOOL claimed = VARIANT_FALSE;
    HRESULT called = S_OK;
    // Arguments arrive last first: for ParseCommand, a[3] is the command, a[2] its argument, a[1]
    // the window and a[0] the string to fill.
    if (member == kParseCommand && count == 4 && isText(a[3]) && isText(a[2]) && isWindow(a[1]) &&
        isTextOut(a[0])) {
        called = ParseCommand(V_BSTR(&a[3]), V_BSTR(&a[2]), V_DISPATCH(&a[1]), V_BSTRREF(&a[0]),
                              &claimed);
    } else if (member == kParseTag && count == 3 && isText(a[2]) && isWindow(a[1]) &&
               isTextOut(a[0])) {
        called = ParseTag(V_BSTR(&a[2]), V_DISPATCH(&a[1]), V_BSTRREF(&a[0]), &claimed);
    } else if (member == kReceiveNotify && count == 5 && isText(a[4]) && isText(a[3]) &&
               isText(a[2]) && isWindow(a[1]) && isTextOut(a[0])) {
        called = ReceiveNotify(V_BSTR(&a[4]), V_BSTR(&a[3]), V_BSTR(&a[2]), V_DISPATCH(&a[1]),
                               V_BSTRREF(&a[0]), &claimed);
    } else {
        return false;
    }
    // True even on failure, because the method has already run; returning false would make Invoke
    // run it a second time.
    if (FAILED(called)) {
        *hr = asDispatchException(called, exception);
        return true;
    }
    if (result) {
        // Initialized rather than cleared, since Invoke treats the caller's result as not yet
        // holding a value. A caller that wants no result passes null.
        VariantInit(result);
        V_VT(result) = VT_BOOL;
        V_BOOL(result) = claimed;
    }
    *hr = S_OK;
    return true;
}

HRESULT ComPlugs::Invoke(DISPID member, REFIID iid, LCID locale, WORD flags, DISPPARAMS* params,
                         VARIANT* result, EXCEPINFO* exception, UINT* argError) {
    // Comes before the two paths below, as both read the argument record.
    if (HRESULT bad = checkDispatchRecord(params); FAILED(bad)) return bad;
    if (HRESULT hr = S_OK; invokeDeclared(member, iid, flags, params, result, exception, &hr))
        return hr;
    // Plain property access needs no argument adaptation and goes directly to the type library.
    if (!(flags & DISPATCH_METHOD))
        return AutomationObject::Invoke(member, iid, locale, flags, params, result, exception,
                                        argError);
    HostArguments arguments(member, params);
    HRESULT hr = AutomationObject::Invoke(member, iid, locale, flags, arguments.params(), result,
                                          exception, argError);
    // Must happen while arguments is still alive. After a failed call nothing is written back from
    // here.
    if (SUCCEEDED(hr)) arguments.writeBack();
    return hr;
}

template <class Body>
HRESULT ComPlugs::guarded(Body&& body) noexcept {
    // A script's message box can run a nested host call that releases the host's last
    // reference; this one keeps the object alive until the call has returned.
    AddRef();
    HRESULT hr = comCall(IID__clsPlugs, std::forward<Body>(body));
    // This may be the last reference and destroy the object, so from here on nothing but the local
    // hr may be touched.
    Release();
    return hr;
}

HRESULT ComPlugs::Initialize(LONG /*nVersion*/, BSTR /*sUserEmail*/, IDispatch* oMessenger,
                             VARIANT_BOOL* result) {
    if (!result) return E_POINTER;
    *result = VARIANT_FALSE;
    return guarded([&] {
        // Wrapped inside the guarded body, so an exception from the wrapper also becomes an
        // HRESULT, with the result left at VARIANT_FALSE.
        HostObjectPtr messenger = win::wrapHostObject(oMessenger);
        // The version and the address are not used.
        *result = toVariantBool(core_->Initialize(messenger));
        return S_OK;
    });
}

HRESULT ComPlugs::GetPublishInfo(BSTR* sPluginName, LONG* nCommandCount, LONG* nTagCount,
                                 VARIANT_BOOL* result) {
    if (!sPluginName || !nCommandCount || !nTagCount || !result) return E_POINTER;
    *result = VARIANT_FALSE;
    return guarded([&] {
        // The parameters are [in, out]: the core starts from the host's values, and what it leaves
        // alone goes back unchanged.
        Text name = toText(*sPluginName);
        std::int32_t commands = *nCommandCount;
        std::int32_t tags = *nTagCount;
        bool done = core_->GetPublishInfo(name, commands, tags);
        // Runs ahead of the plain assignments, so if it throws, the host's counts are still the
        // ones it passed in.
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
    // The method has no value to return, so the result stays VT_EMPTY; the answer travels in the
    // three strings.
    VariantInit(result);
    return guarded([&] {
        Text name = toText(*sName);
        Text value = toText(*sValue);
        Text help = toText(*sHelp);
        core_->GetPublishCommandInfo(nCommandIdx, name, value, help);
        // The host's strings are first touched here, after the core has finished, so an exception
        // from the core leaves them as they were.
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
        core_->GetPublishTagInfo(nTagIdx, name, value);
        // As in GetPublishCommandInfo, the strings are replaced together and after the core call.
        replaceBstrs({{sName, &name}, {sValue, &value}});
        return S_OK;
    });
}

HRESULT ComPlugs::ParseCommand(BSTR sCommand, BSTR sCommandArg, IDispatch* oConversationWnd,
                               BSTR* sResult, VARIANT_BOOL* result) {
    if (!sResult || !result) return E_POINTER;
    *result = VARIANT_FALSE;
    return guarded([&] {
        // The window is held for the call and released when it ends; nothing uses it, so the core
        // is given no wrapper of it.
        const ComPtr<IDispatch> window = oConversationWnd;
        ScriptArguments arguments = argumentsOf({sCommand, sCommandArg});
        // The host's current text is the starting value of the answer.
        Text answer = toText(*sResult);
        bool claimed = core_->ParseCommand(arguments, answer);
        // Written back whether or not the core claimed the command, so the host must look at
        // result to tell the two cases apart.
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
        // The window is held for the call and released when it ends; nothing uses it, so the core
        // is given no wrapper of it.
        const ComPtr<IDispatch> window = oConversationWnd;
        // The tag is the single script argument; the answer is handled as in ParseCommand.
        ScriptArguments arguments = argumentsOf({sTag});
        Text answer = toText(*sResult);
        bool claimed = core_->ParseTag(arguments, answer);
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
        // The window is held for the call and released when it ends; nothing uses it, so the core
        // is given no wrapper of it.
        const ComPtr<IDispatch> window = oConversationWnd;
        // Passed in declared order, first to last, unlike the reversed order of a dispatch record.
        ScriptArguments arguments = argumentsOf({sNotifyCode, sText, sContactName});
        Text answer = toText(*sTextToSend);
        bool claimed = core_->ReceiveNotify(arguments, answer);
        replaceBstr(sTextToSend, answer);
        *result = toVariantBool(claimed);
        return S_OK;
    });
}

// Shuts down the core but does not destroy it: core_, the factory and the platform stay until the
// last reference to this object is released, so the host still has to call Release.
HRESULT ComPlugs::Uninitialize(VARIANT* result) {
    if (!result) return E_POINTER;
    VariantInit(result);
    return guarded([&] {
        core_->Uninitialize();
        return S_OK;
    });
}

}  // namespace tessarin::com
