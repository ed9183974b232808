// "Helper" as an automation object: the portable Helper behind the dual interface _Helper.
#pragma once

#include <memory>

#include "comserver/automation_object.h"
#include "scriptobjects/helper.h"
#include "tessarin_h.h"
#include "winplatform/dispatch_source.h"

namespace tessarin::com {

class ComHelper final : public AutomationObject<_Helper>,
                        public tessarin::Helper,
                        public win::DispatchSource {
  public:
    // keepAlive owns whatever services refers to, so the services outlive every reference a
    // script engine or caller still holds.
    ComHelper(HelperServices services, std::shared_ptr<void> keepAlive);

    // The pointer comes without a reference of its own, so whoever keeps it beyond the life of
    // this object's owner must call AddRef.
    IDispatch* dispatch() override { return dispatchInterface(); }

    // A call with exactly the declared types goes straight to its method. The index getters
    // also take a by-reference variant (how scripts pass a variable) or any by-value number;
    // the standard dispatch alone would refuse those for a long*.
    HRESULT STDMETHODCALLTYPE Invoke(DISPID member, REFIID iid, LCID locale, WORD flags,
                                     DISPPARAMS* params, VARIANT* result, EXCEPINFO* exception,
                                     UINT* argError) override;
    // A member's own name is found without the type library (scripts look a name up on every
    // call).
    HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID iid, LPOLESTR* names, UINT count, LCID locale,
                                            DISPID* ids) override;

    // The accessors from here to put_sMessengerServiceID read and write the fields of the Helper
    // base. There is no second copy to keep in step, and the numeric and Boolean getters answer
    // E_POINTER to a null value.
    HRESULT STDMETHODCALLTYPE get_publishing(VARIANT_BOOL* value) override;
    HRESULT STDMETHODCALLTYPE put_publishing(VARIANT_BOOL value) override;
    HRESULT STDMETHODCALLTYPE get_comCount(LONG* value) override;
    HRESULT STDMETHODCALLTYPE put_comCount(LONG value) override;
    HRESULT STDMETHODCALLTYPE get_tagCount(LONG* value) override;
    HRESULT STDMETHODCALLTYPE put_tagCount(LONG value) override;
    HRESULT STDMETHODCALLTYPE get_nCCNotify(LONG* value) override;
    HRESULT STDMETHODCALLTYPE put_nCCNotify(LONG value) override;
    HRESULT STDMETHODCALLTYPE get_nCCColor(LONG* value) override;
    HRESULT STDMETHODCALLTYPE put_nCCColor(LONG value) override;
    HRESULT STDMETHODCALLTYPE get_nCCBold(LONG* value) override;
    HRESULT STDMETHODCALLTYPE put_nCCBold(LONG value) override;
    HRESULT STDMETHODCALLTYPE get_nCCItalic(LONG* value) override;
    HRESULT STDMETHODCALLTYPE put_nCCItalic(LONG value) override;
    HRESULT STDMETHODCALLTYPE get_nCCUnderline(LONG* value) override;
    HRESULT STDMETHODCALLTYPE put_nCCUnderline(LONG value) override;
    HRESULT STDMETHODCALLTYPE get_nCCStrikeout(LONG* value) override;
    HRESULT STDMETHODCALLTYPE put_nCCStrikeout(LONG value) override;
    HRESULT STDMETHODCALLTYPE get_nCCReset(LONG* value) override;
    HRESULT STDMETHODCALLTYPE put_nCCReset(LONG value) override;
    HRESULT STDMETHODCALLTYPE get_nCCNoIcon(LONG* value) override;
    HRESULT STDMETHODCALLTYPE put_nCCNoIcon(LONG value) override;
    HRESULT STDMETHODCALLTYPE get_sCCMeStart(BSTR* value) override;
    HRESULT STDMETHODCALLTYPE put_sCCMeStart(BSTR value) override;
    HRESULT STDMETHODCALLTYPE get_sCCMeEnd(BSTR* value) override;
    HRESULT STDMETHODCALLTYPE put_sCCMeEnd(BSTR value) override;
    HRESULT STDMETHODCALLTYPE get_sMessengerServiceName(BSTR* value) override;
    HRESULT STDMETHODCALLTYPE put_sMessengerServiceName(BSTR value) override;
    HRESULT STDMETHODCALLTYPE get_sMessengerServiceID(BSTR* value) override;
    HRESULT STDMETHODCALLTYPE put_sMessengerServiceID(BSTR value) override;

    // Here and in DisplayToast the HRESULT tells whether the call ran, and result carries the
    // Helper's own yes or no. A false answer therefore still comes with S_OK.
    HRESULT STDMETHODCALLTYPE SetNewName(BSTR theName, VARIANT_BOOL* result) override;
    HRESULT STDMETHODCALLTYPE DisplayToast(BSTR sMessage, BSTR sTitle, BSTR sProgram,
                                           VARIANT_BOOL bPlaySound, VARIANT_BOOL* result) override;
    // The five getters take the index by pointer, which is why Invoke has to adapt late-bound
    // arguments. They do not write through it, and a null index gives E_POINTER.
    HRESULT STDMETHODCALLTYPE GetCommandName(LONG* comNum, BSTR* result) override;
    HRESULT STDMETHODCALLTYPE GetCommandValue(LONG* comNum, BSTR* result) override;
    HRESULT STDMETHODCALLTYPE GetCommandHelp(LONG* comNum, BSTR* result) override;
    HRESULT STDMETHODCALLTYPE GetTagName(LONG* tagNum, BSTR* result) override;
    HRESULT STDMETHODCALLTYPE GetTagValue(LONG* tagNum, BSTR* result) override;
    // The methods without a result report failure through the HRESULT alone, with exceptions from
    // the Helper converted on the way out.
    HRESULT STDMETHODCALLTYPE AddCommand(BSTR commandName, BSTR commandValue,
                                         BSTR commandHelp) override;
    HRESULT STDMETHODCALLTYPE AddTag(BSTR tagName, BSTR tagValue) override;
    HRESULT STDMETHODCALLTYPE DoMsg(BSTR Msg) override;

  private:
    // The direct path: true when the call had exactly the declared types and was made, its
    // result in *hr.
    bool invokeDeclared(DISPID member, REFIID iid, WORD flags, DISPPARAMS* params, VARIANT* result,
                        EXCEPINFO* exception, HRESULT* hr);

    using EntryGetter = Text (tessarin::Helper::*)(std::int32_t) const;
    // Takes the Helper method as a member pointer, so the null checks, the exception handling and
    // the string conversion exist once. A new getter of the same signature needs just a one-line
    // forwarder.
    HRESULT getEntry(EntryGetter getter, const LONG* index, BSTR* result);

    // Type-erased ownership: the pointer is held and not used, and it still runs the deleter of
    // the real object. As a member it is released before the Helper base is destroyed, so that
    // base's destructor must not count on the services.
    std::shared_ptr<void> keepAlive_;
};

}  // namespace tessarin::com
