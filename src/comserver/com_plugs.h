// The clsPlugs coclass: the host-facing object. Each method of _clsPlugs converts the host's
// arguments once into what the portable plug-in object (plugin/plug_core.h) runs with, calls
// it, and writes the [in, out] parameters and the result. Its guard is the one keep-alive of a
// host call and the one exception barrier; the failure style of each method is the core's.
#pragma once

#include <memory>

#include "comserver/automation_object.h"
#include "comserver/com_object_factory.h"
#include "plugin/plug_core.h"
#include "tessarin_h.h"
#include "winplatform/win_platform.h"

namespace tessarin::com {

class ComPlugs final : public AutomationObject<_clsPlugs> {
  public:
    // A new object, reference count 1. Throws when the platform or the type information
    // cannot be had.
    static ComPlugs* create();

    HRESULT STDMETHODCALLTYPE Initialize(LONG nVersion, BSTR sUserEmail, IDispatch* oMessenger,
                                         VARIANT_BOOL* result) override;
    HRESULT STDMETHODCALLTYPE GetPublishInfo(BSTR* sPluginName, LONG* nCommandCount,
                                             LONG* nTagCount, VARIANT_BOOL* result) override;
    HRESULT STDMETHODCALLTYPE GetPublishCommandInfo(LONG nCommandIdx, BSTR* sName, BSTR* sValue,
                                                    BSTR* sHelp, VARIANT* result) override;
    HRESULT STDMETHODCALLTYPE GetPublishTagInfo(LONG nTagIdx, BSTR* sName, BSTR* sValue,
                                                VARIANT* result) override;
    HRESULT STDMETHODCALLTYPE ParseCommand(BSTR sCommand, BSTR sCommandArg,
                                           IDispatch* oConversationWnd, BSTR* sResult,
                                           VARIANT_BOOL* result) override;
    HRESULT STDMETHODCALLTYPE ParseTag(BSTR sTag, IDispatch* oConversationWnd, BSTR* sResult,
                                       VARIANT_BOOL* result) override;
    HRESULT STDMETHODCALLTYPE ReceiveNotify(BSTR sNotifyCode, BSTR sText, BSTR sContactName,
                                            IDispatch* oConversationWnd, BSTR* sTextToSend,
                                            VARIANT_BOOL* result) override;
    HRESULT STDMETHODCALLTYPE Uninitialize(VARIANT* result) override;

    // Late-bound calls, with the host's argument shapes adapted to the declared ones.
    HRESULT STDMETHODCALLTYPE Invoke(DISPID member, REFIID iid, LCID locale, WORD flags,
                                     DISPPARAMS* params, VARIANT* result, EXCEPINFO* exception,
                                     UINT* argError) override;

  private:
    ComPlugs();
    ~ComPlugs() override;

    // ParseCommand, ParseTag and ReceiveNotify called straight through the vtable when the
    // host's arguments have exactly the declared types, with the result and the error
    // information the type library's dispatch would give. False when the call is not of that
    // shape: it then goes through the type library.
    bool invokeDeclared(DISPID member, REFIID iid, WORD flags, DISPPARAMS* params, VARIANT* result,
                        EXCEPINFO* exception, HRESULT* hr);

    // Runs body with a reference held on this object, behind the exception barrier. The
    // reference keeps the whole object alive for the call (the module lock, the platform, the
    // object factory and the core), also when a nested call releases the host's last one.
    template <class Body>
    HRESULT guarded(Body&& body) noexcept;

    // Declared in destruction order: the plug-in object goes first, the platform last.
    std::shared_ptr<win::WinPlatform> platform_;
    std::unique_ptr<ComObjectFactory> objects_;
    std::shared_ptr<plugin::PlugCore> core_;
};

}  // namespace tessarin::com
