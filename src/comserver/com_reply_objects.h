// "CommandInfo" and "RNotify" as automation objects: the portable reply objects behind the dual
// interfaces _CommandTagCls and _rNotifyCls.
#pragma once

#include "comserver/automation_object.h"
#include "scriptobjects/command_tag_cls.h"
#include "scriptobjects/rnotify_cls.h"
#include "tessarin_h.h"
#include "winplatform/dispatch_source.h"

namespace tessarin::com {

class ComCommandInfo final : public AutomationObject<_CommandTagCls>,
                             public tessarin::CommandTagCls,
                             public win::DispatchSource {
  public:
    IDispatch* dispatch() override { return dispatchInterface(); }

    HRESULT STDMETHODCALLTYPE get_sResult(BSTR* value) override;
    HRESULT STDMETHODCALLTYPE put_sResult(BSTR value) override;
    HRESULT STDMETHODCALLTYPE get_complete(BSTR* value) override;
    HRESULT STDMETHODCALLTYPE put_complete(BSTR value) override;
};

class ComRNotify final : public AutomationObject<_rNotifyCls>,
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
