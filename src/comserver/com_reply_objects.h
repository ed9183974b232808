// "CommandInfo" and "RNotify" as automation objects: the portable reply objects behind the dual
// interfaces _CommandTagCls and _rNotifyCls.
#pragma once

#include "comserver/automation_object.h"
#include "comserver/dispatch_record.h"
#include "scriptobjects/command_tag_cls.h"
#include "scriptobjects/rnotify_cls.h"
#include "tessarin_h.h"
#include "wincom/com_owners.h"
#include "winplatform/dispatch_source.h"

namespace tessarin::com {

// Both reply objects hold texts only. A script that assigns a Boolean gets the text a script
// author expects, "True" or "False", where the standard conversion would store "-1" or "0"; so
// `CommandInfo.complete = True` claims a call. Everything else converts as usual.
template <class Interface>
class ReplyObject : public AutomationObject<Interface> {
  public:
    HRESULT STDMETHODCALLTYPE Invoke(DISPID member, REFIID iid, LCID locale, WORD flags,
                                     DISPPARAMS* params, VARIANT* result, EXCEPINFO* exception,
                                     UINT* argError) override {
        if (HRESULT bad = checkDispatchRecord(params); FAILED(bad)) return bad;
        Variant text;
        DISPPARAMS local{};
        DISPPARAMS* used = params;
        if ((flags & DISPATCH_PROPERTYPUT) && params->cArgs == 1) {
            Variant plain;
            if (SUCCEEDED(VariantCopyInd(plain.put(), &params->rgvarg[0])) &&
                plain.type() == VT_BOOL &&
                SUCCEEDED(
                    VariantChangeType(text.put(), plain.addressof(), VARIANT_ALPHABOOL, VT_BSTR))) {
                local = *params;
                local.rgvarg = text.addressof();
                used = &local;
            }
        }
        return AutomationObject<Interface>::Invoke(member, iid, locale, flags, used, result,
                                                   exception, argError);
    }
};

class ComCommandInfo final : public ReplyObject<_CommandTagCls>,
                             public tessarin::CommandTagCls,
                             public win::DispatchSource {
  public:
    IDispatch* dispatch() override { return dispatchInterface(); }

    HRESULT STDMETHODCALLTYPE get_sResult(BSTR* value) override;
    HRESULT STDMETHODCALLTYPE put_sResult(BSTR value) override;
    HRESULT STDMETHODCALLTYPE get_complete(BSTR* value) override;
    HRESULT STDMETHODCALLTYPE put_complete(BSTR value) override;
};

class ComRNotify final : public ReplyObject<_rNotifyCls>,
                         public tessarin::rNotifyCls,
                         public win::DispatchSource {
  public:
    IDispatch* dispatch() override { return dispatchInterface(); }

    HRESULT STDMETHODCALLTYPE get_sTextToSend(BSTR* value) override;
    HRESULT STDMETHODCALLTYPE put_sTextToSend(BSTR value) override;
    HRESULT STDMETHODCALLTYPE get_complete(BSTR* value) override;
    HRESULT STDMETHODCALLTYPE put_complete(BSTR value) override;
};

}  // namespace tessarin::com
