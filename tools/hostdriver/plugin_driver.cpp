#include "hostdriver/plugin_driver.h"

#include <algorithm>

namespace tessarin::hostdriver {

// A name that was not found ends the text early, since Invoke never ran and there is neither a
// result nor exception data to show.
std::wstring CallResult::describe() const {
    std::wstring out = L"hr " + hresultText(hr);
    if (!nameFound) return out + L" (name not found)";
    out += L", result " + result.describe();
    if (!ok()) {
        out += L", number " + std::to_wstring(errorNumber()) + L", source \"" + visible(source) +
               L"\", description \"" + visible(description) + L"\"";
    }
    return out;
}

// Frees the strings and object references the list owns. For by-reference entries VariantClear
// leaves the target alone, so the caller's variables survive.
Arguments::~Arguments() {
    for (auto& arg : args_) VariantClear(&arg);
}

Arguments& Arguments::add(long value) {
    VARIANTARG arg;
    VariantInit(&arg);
    arg.vt = VT_I4;
    arg.lVal = value;
    args_.push_back(arg);
    return *this;
}

Arguments& Arguments::add(const std::wstring& text) {
    VARIANTARG arg;
    VariantInit(&arg);
    arg.vt = VT_BSTR;
    // The explicit length keeps any null characters inside the text, and the BSTR is a copy that
    // does not depend on the caller's string.
    arg.bstrVal = SysAllocStringLen(text.data(), static_cast<UINT>(text.size()));
    args_.push_back(arg);
    return *this;
}

Arguments& Arguments::add(IDispatch* object) {
    // The list holds its own reference; the destructor's VariantClear releases it.
    VARIANTARG arg;
    VariantInit(&arg);
    arg.vt = VT_DISPATCH;
    arg.pdispVal = object;
    // A null object is passed on as VT_DISPATCH with a null pointer, and there is no reference to
    // take.
    if (object) object->AddRef();
    args_.push_back(arg);
    return *this;
}

// Stores only the address, so the variable must outlive the call; the same holds for the other
// addRef overloads.
Arguments& Arguments::addRef(BSTR* text) {
    VARIANTARG arg;
    VariantInit(&arg);
    arg.vt = VT_BYREF | VT_BSTR;
    arg.pbstrVal = text;
    args_.push_back(arg);
    return *this;
}

Arguments& Arguments::addRef(LONG* value) {
    VARIANTARG arg;
    VariantInit(&arg);
    arg.vt = VT_BYREF | VT_I4;
    arg.plVal = value;
    args_.push_back(arg);
    return *this;
}

Arguments& Arguments::addRef(SAFEARRAY** array) {
    VARIANTARG arg;
    VariantInit(&arg);
    arg.vt = VT_BYREF | VT_ARRAY | VT_VARIANT;
    arg.pparray = array;
    args_.push_back(arg);
    return *this;
}

Arguments& Arguments::addVariant(const VARIANT& value) {
    VARIANTARG arg;
    VariantInit(&arg);
    VariantCopy(&arg, const_cast<VARIANT*>(&value));
    args_.push_back(arg);
    return *this;
}

// Copies the VARIANTARG structures bit by bit, without new strings or references. The list must
// therefore outlive the returned vector, and the copies must not be cleared, or the same string
// would be freed twice.
std::vector<VARIANTARG> Arguments::forInvoke() const {
    std::vector<VARIANTARG> reversed(args_.rbegin(), args_.rend());
    return reversed;
}

HRESULT PluginDriver::create(const wchar_t* progId) {
    // Dropped first, so that a failed create leaves no old object behind to be called by mistake;
    // GetAddressOf would not release it either.
    object_.Reset();
    CLSID clsid;
    HRESULT hr = CLSIDFromProgID(progId, &clsid);
    if (FAILED(hr)) return hr;
    return CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IDispatch,
                            reinterpret_cast<void**>(object_.GetAddressOf()));
}

HRESULT PluginDriver::idOf(const std::wstring& name, DISPID* id) const {
    if (!object_) return E_POINTER;
    // GetIDsOfNames takes pointers to writable text, hence the copy.
    std::wstring copy = name;
    LPOLESTR names[] = {copy.data()};
    return object_->GetIDsOfNames(IID_NULL, names, 1, LOCALE_USER_DEFAULT, id);
}

CallResult PluginDriver::call(const std::wstring& name, const Arguments& args, WORD flags) const {
    CallResult out;
    out.hr = idOf(name, &out.dispid);
    if (FAILED(out.hr)) return out;
    out.nameFound = true;

    std::vector<VARIANTARG> invokeArgs = args.forInvoke();
    DISPPARAMS params{invokeArgs.data(), nullptr, static_cast<UINT>(invokeArgs.size()), 0};
    DISPID putId = DISPID_PROPERTYPUT;
    if (flags & (DISPATCH_PROPERTYPUT | DISPATCH_PROPERTYPUTREF)) {
        params.rgdispidNamedArgs = &putId;
        params.cNamedArgs = 1;
    }
    EXCEPINFO info{};
    out.hr = object_->Invoke(out.dispid, IID_NULL, LOCALE_USER_DEFAULT, flags, &params,
                             out.result.put(), &info, &out.argError);
    if (out.hr == DISP_E_EXCEPTION && info.pfnDeferredFillIn) info.pfnDeferredFillIn(&info);
    out.source = textOf(info.bstrSource);
    out.description = textOf(info.bstrDescription);
    out.scode = info.scode;
    out.wCode = info.wCode;
    com::clearExcepInfo(info);
    return out;
}

namespace {

// An in/out text: a BSTR of the driver's own that the callee may replace.
class InOutText {
  public:
    explicit InOutText(std::wstring& target) : target_(target), value_(target) {}
    ~InOutText() { target_ = value_.text(); }
    BSTR* addressof() { return value_.addressof(); }

  private:
    std::wstring& target_;
    Bstr value_;
};

}  // namespace

CallResult PluginDriver::Initialize(long nVersion, const std::wstring& sUserEmail,
                                    IDispatch* oMessenger) const {
    Arguments args;
    args.add(nVersion).add(sUserEmail).add(oMessenger);
    return call(L"Initialize", args);
}

CallResult PluginDriver::GetPublishInfo(std::wstring& sPluginName, long& nCommandCount,
                                        long& nTagCount) const {
    InOutText name(sPluginName);
    LONG commands = nCommandCount;
    LONG tags = nTagCount;
    Arguments args;
    args.addRef(name.addressof()).addRef(&commands).addRef(&tags);
    CallResult out = call(L"GetPublishInfo", args);
    nCommandCount = commands;
    nTagCount = tags;
    return out;
}

CallResult PluginDriver::GetPublishCommandInfo(long nCommandIdx, std::wstring& sName,
                                               std::wstring& sValue, std::wstring& sHelp) const {
    InOutText name(sName), value(sValue), help(sHelp);
    Arguments args;
    args.add(nCommandIdx)
        .addRef(name.addressof())
        .addRef(value.addressof())
        .addRef(help.addressof());
    return call(L"GetPublishCommandInfo", args);
}

CallResult PluginDriver::GetPublishTagInfo(long nTagIdx, std::wstring& sName,
                                           std::wstring& sValue) const {
    InOutText name(sName), value(sValue);
    Arguments args;
    args.add(nTagIdx).addRef(name.addressof()).addRef(value.addressof());
    return call(L"GetPublishTagInfo", args);
}

CallResult PluginDriver::ParseCommand(const std::wstring& sCommand, const std::wstring& sCommandArg,
                                      IDispatch* oConversationWnd, std::wstring& sResult) const {
    InOutText result(sResult);
    Arguments args;
    args.add(sCommand).add(sCommandArg).add(oConversationWnd).addRef(result.addressof());
    return call(L"ParseCommand", args);
}

CallResult PluginDriver::ParseTag(const std::wstring& sTag, IDispatch* oConversationWnd,
                                  std::wstring& sResult) const {
    InOutText result(sResult);
    Arguments args;
    args.add(sTag).add(oConversationWnd).addRef(result.addressof());
    return call(L"ParseTag", args);
}

CallResult PluginDriver::ReceiveNotify(const std::wstring& sNotifyCode, const std::wstring& sText,
                                       const std::wstring& sContactName,
                                       IDispatch* oConversationWnd,
                                       std::wstring& sTextToSend) const {
    InOutText text(sTextToSend);
    Arguments args;
    args.add(sNotifyCode)
        .add(sText)
        .add(sContactName)
        .add(oConversationWnd)
        .addRef(text.addressof());
    return call(L"ReceiveNotify", args);
}

CallResult PluginDriver::Uninitialize() const {
    return call(L"Uninitialize", Arguments{});
}

}  // namespace tessarin::hostdriver
