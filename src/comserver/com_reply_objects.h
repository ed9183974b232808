// "CommandInfo" and "RNotify" as automation objects: the portable reply objects behind the dual
// interfaces _CommandTagCls and _rNotifyCls.
#pragma once

#include "comserver/automation_object.h"
#include "comserver/declared_call.h"
#include "comserver/dispatch_record.h"
#include "scriptobjects/command_tag_cls.h"
#include "scriptobjects/rnotify_cls.h"
#include "tessarin_h.h"
#include "wincom/com_owners.h"
#include "winplatform/dispatch_source.h"

namespace tessarin::com {

// Both reply objects hold texts only: the two text properties of Members. A get, or a put of a
// string, goes straight to its method. A script that assigns a Boolean gets the text a script
// author expects, "True" or "False", where the standard conversion would store "-1" or "0"; so
// `CommandInfo.complete = True` claims a call. Everything else converts as usual.
template <class Interface, const ids::Member (&Members)[2],
          HRESULT (STDMETHODCALLTYPE Interface::*GetFirst)(BSTR*),
          HRESULT (STDMETHODCALLTYPE Interface::*PutFirst)(BSTR),
          HRESULT (STDMETHODCALLTYPE Interface::*GetSecond)(BSTR*),
          HRESULT (STDMETHODCALLTYPE Interface::*PutSecond)(BSTR)>
class ReplyObject : public AutomationObject<Interface> {
  public:
    HRESULT STDMETHODCALLTYPE Invoke(DISPID member, REFIID iid, LCID locale, WORD flags,
                                     DISPPARAMS* params, VARIANT* result, EXCEPINFO* exception,
                                     UINT* argError) override {
        if (HRESULT bad = checkDispatchRecord(params); FAILED(bad)) return bad;
        if (member == kFirst || member == kSecond) {
            const DeclaredCall call(iid, flags, params);
            Interface* self = this;
            if (call.isGet()) {
                BSTR value = nullptr;
                const HRESULT called = (self->*(member == kFirst ? GetFirst : GetSecond))(&value);
                setResult(result, value, called);
                return asDispatchException(called, exception);
            }
            if (call.isPut(VT_BSTR)) {
                const HRESULT called =
                    (self->*(member == kFirst ? PutFirst : PutSecond))(V_BSTR(&call[0]));
                return asDispatchException(called, exception);
            }
        }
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

    // A member's own name is found without the type library (scripts look a name up on every
    // call).
    HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID iid, LPOLESTR* names, UINT count, LCID locale,
                                            DISPID* ids) override {
        if (knownName(Members, iid, names, count, ids)) return S_OK;
        return AutomationObject<Interface>::GetIDsOfNames(iid, names, count, locale, ids);
    }

  private:
    static constexpr DISPID kFirst = Members[0].id;
    static constexpr DISPID kSecond = Members[1].id;
};

class ComCommandInfo final
    : public ReplyObject<_CommandTagCls, ids::commandTag::kMembers, &_CommandTagCls::get_sResult,
                         &_CommandTagCls::put_sResult, &_CommandTagCls::get_complete,
                         &_CommandTagCls::put_complete>,
      public tessarin::CommandTagCls,
      public win::DispatchSource {
  public:
    IDispatch* dispatch() override { return dispatchInterface(); }

    HRESULT STDMETHODCALLTYPE get_sResult(BSTR* value) override;
    HRESULT STDMETHODCALLTYPE put_sResult(BSTR value) override;
    HRESULT STDMETHODCALLTYPE get_complete(BSTR* value) override;
    HRESULT STDMETHODCALLTYPE put_complete(BSTR value) override;
};

class ComRNotify final
    : public ReplyObject<_rNotifyCls, ids::rNotify::kMembers, &_rNotifyCls::get_sTextToSend,
                         &_rNotifyCls::put_sTextToSend, &_rNotifyCls::get_complete,
                         &_rNotifyCls::put_complete>,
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
