// Drives the plug-in object as the host does: created by ProgID in a single-threaded
// apartment, every method called late-bound by name (GetIDsOfNames, then Invoke with
// DISPATCH_METHOD), in/out parameters passed by reference to the driver's own variables.
#pragma once

#include <windows.h>
#include <objbase.h>
#include <oaidl.h>
#include <wrl/client.h>

#include <string>
#include <vector>

#include "hostdriver/variant.h"
#include "wincom/com_ids.h"

namespace tessarin::hostdriver {

using ids::kPluginProgId;

// CoInitializeEx apartment-threaded on the constructing thread, undone on destruction.
class ComApartment {
  public:
    ComApartment() : hr_(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)) {}
    ~ComApartment() {
        if (SUCCEEDED(hr_)) CoUninitialize();
    }
    ComApartment(const ComApartment&) = delete;
    ComApartment& operator=(const ComApartment&) = delete;
    HRESULT result() const { return hr_; }

  private:
    HRESULT hr_;
};

// The outcome of one late-bound call: what GetIDsOfNames and Invoke said, the returned
// variant as it came, and the EXCEPINFO of a failure.
struct CallResult {
    HRESULT hr = E_FAIL;  // GetIDsOfNames' failure, or what Invoke returned
    bool nameFound = false;
    DISPID dispid = DISPID_UNKNOWN;
    Variant result;
    std::wstring source;
    std::wstring description;
    SCODE scode = 0;
    WORD wCode = 0;
    UINT argError = 0;

    bool ok() const { return SUCCEEDED(hr); }
    // The error number the failure carries: scode, or wCode when scode is 0.
    long errorNumber() const { return scode ? static_cast<long>(scode) : static_cast<long>(wCode); }
    std::wstring describe() const;
};

// The arguments of one call, given in the order of the method's parameter list.
class Arguments {
  public:
    Arguments() = default;
    ~Arguments();
    Arguments(const Arguments&) = delete;
    Arguments& operator=(const Arguments&) = delete;

    Arguments& add(long value);                // VT_I4
    Arguments& add(const std::wstring& text);  // VT_BSTR, owned by this list
    Arguments& add(IDispatch* object);         // VT_DISPATCH, not add-ref'd (the caller keeps it)
    Arguments& addRef(BSTR* text);             // VT_BYREF | VT_BSTR
    Arguments& addRef(LONG* value);            // VT_BYREF | VT_I4
    Arguments& addRef(SAFEARRAY** array);      // VT_BYREF | VT_ARRAY | VT_VARIANT
    Arguments& addVariant(const VARIANT& value);  // any variant, copied

    // Reversed, as DISPPARAMS wants them.
    std::vector<VARIANTARG> forInvoke() const;
    size_t size() const { return args_.size(); }

  private:
    std::vector<VARIANTARG> args_;
};

class PluginDriver {
  public:
    PluginDriver() = default;
    // CLSIDFromProgID then CoCreateInstance (in-process server); replaces any held object.
    HRESULT create(const wchar_t* progId = kPluginProgId);
    // Drives an object obtained some other way.
    void attach(IDispatch* object) { object_ = object; }
    void release() { object_.Reset(); }
    IDispatch* object() const { return object_.Get(); }

    HRESULT idOf(const std::wstring& name, DISPID* id) const;
    // GetIDsOfNames, then Invoke with the given flags (a property put passes its value as the
    // named DISPID_PROPERTYPUT argument).
    CallResult call(const std::wstring& name, const Arguments& args,
                    WORD flags = DISPATCH_METHOD) const;

    // The host's eight methods. The in/out texts and counts are passed by reference to the
    // driver's own BSTR and LONG variables and copied back after the call, failed or not.
    CallResult Initialize(long nVersion, const std::wstring& sUserEmail,
                          IDispatch* oMessenger) const;
    CallResult GetPublishInfo(std::wstring& sPluginName, long& nCommandCount,
                              long& nTagCount) const;
    CallResult GetPublishCommandInfo(long nCommandIdx, std::wstring& sName, std::wstring& sValue,
                                     std::wstring& sHelp) const;
    CallResult GetPublishTagInfo(long nTagIdx, std::wstring& sName, std::wstring& sValue) const;
    CallResult ParseCommand(const std::wstring& sCommand, const std::wstring& sCommandArg,
                            IDispatch* oConversationWnd, std::wstring& sResult) const;
    CallResult ParseTag(const std::wstring& sTag, IDispatch* oConversationWnd,
                        std::wstring& sResult) const;
    CallResult ReceiveNotify(const std::wstring& sNotifyCode, const std::wstring& sText,
                             const std::wstring& sContactName, IDispatch* oConversationWnd,
                             std::wstring& sTextToSend) const;
    CallResult Uninitialize() const;

  private:
    Microsoft::WRL::ComPtr<IDispatch> object_;
};

}  // namespace tessarin::hostdriver
