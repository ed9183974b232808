// The Windows-like control's failing calls and Error event, its connection point, and its
// installation as the Script Control's class object in this process.
#include <objbase.h>

#include "windows_like_parts.h"
#include "wincom/com_owners.h"
#include "winplatform/script_control_ids.h"

namespace tessarin::e2e::windowslike {

namespace member = tessarin::win::member;

namespace {

// Plain globals, neither atomic nor locked. Every control in the process adds to these same
// counts, so tests see totals and not figures for one control.
Counters gCounters;
// How many EmptyExcepInfo objects are alive. As a count and not a flag, it lets them nest: with
// two alive, destroying one leaves 1 and the caller's EXCEPINFO still stays empty.
int gEmptyExcepInfo = 0;
// Doubles as the installed state: 0 means no class object is registered.
DWORD gCookie = 0;

// A property of a dispatch object, or an empty variant when it cannot be read.
void readProperty(IDispatch* object, DISPID id, VARIANT* value) {
    DISPPARAMS none{};
    if (FAILED(object->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_PROPERTYGET, &none, value,
                              nullptr, nullptr)))
        VariantClear(value);
}

// Converts the variant in place, so the caller's value is a BSTR afterwards and still has to be
// cleared. A failed conversion or a null BSTR gives an empty string; the length comes from the
// BSTR itself, so embedded nulls survive.
std::wstring textOf(VARIANT& value) {
    if (FAILED(VariantChangeType(&value, &value, 0, VT_BSTR)) || !V_BSTR(&value)) return {};
    return std::wstring(V_BSTR(&value), SysStringLen(V_BSTR(&value)));
}

// The HRESULT a method returns for an error of this number.
SCODE scodeOf(long number) {
    // A negative number already has the failure bit of an HRESULT and passes through. A positive
    // one is placed in the control facility: 11 becomes 0x800A000B, which shownNumber turns back
    // into 11.
    if (number < 0) return static_cast<SCODE>(number);
    return MAKE_HRESULT(SEVERITY_ERROR, FACILITY_CONTROL, number & 0xFFFF);
}

// The Error event's connection point: one sink list, kept by the core.
class EventPoint final : public Counted<IConnectionPoint> {
  public:
    EventPoint(CorePtr core, IConnectionPointContainer* container)
        : core_(std::move(core)), container_(container) {}

    HRESULT STDMETHODCALLTYPE GetConnectionInterface(IID* iid) override {
        if (!iid) return E_POINTER;
        *iid = tessarin::win::kControlEvents;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE
    GetConnectionPointContainer(IConnectionPointContainer** out) override {
        if (!out) return E_POINTER;
        *out = container_.Get();
        // The caller gets a reference of its own to release, as COM asks of an out parameter.
        container_->AddRef();
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE Advise(IUnknown* sink, DWORD* cookie) override {
        if (!sink || !cookie) return E_POINTER;
        ComPtr<IDispatch> events;
        // The sink is asked for the event interface first and for plain IDispatch only if it lacks
        // that. Either will do, because the event is delivered through Invoke alone.
        if (FAILED(sink->QueryInterface(tessarin::win::kControlEvents, &events)) &&
            FAILED(sink->QueryInterface(IID_PPV_ARGS(&events))))
            return CONNECT_E_CANNOTCONNECT;
        *cookie = core_->advise(events.Get());
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE Unadvise(DWORD cookie) override {
        return core_->unadvise(cookie) ? S_OK : CONNECT_E_NOCONNECTION;
    }
    HRESULT STDMETHODCALLTYPE EnumConnections(IEnumConnections** out) override {
        if (out) *out = nullptr;
        return E_NOTIMPL;
    }

  private:
    CorePtr core_;
    ComPtr<IConnectionPointContainer> container_;
};

// Makes the wrapper around each of Wine's controls.
class WindowsLikeFactory final : public Counted<IClassFactory> {
  public:
    explicit WindowsLikeFactory(ComPtr<IClassFactory> wine) : wine_(std::move(wine)) {}

    HRESULT STDMETHODCALLTYPE CreateInstance(IUnknown* outer, REFIID iid, void** out) override {
        if (!out) return E_POINTER;
        *out = nullptr;
        // The wrapper has no support for an outer object, so aggregation is refused before one of
        // Wine's controls is made.
        if (outer) return CLASS_E_NOAGGREGATION;
        ComPtr<IDispatch> inner;
        HRESULT hr = wine_->CreateInstance(nullptr, IID_PPV_ARGS(&inner));
        if (FAILED(hr)) return hr;
        // The temporary pointer holds the wrapper only until the end of this statement. A
        // successful query adds the caller's reference; a failed one leaves none, and the wrapper
        // goes away together with Wine's control.
        return wrapControl(std::move(inner))->QueryInterface(iid, out);
    }
    HRESULT STDMETHODCALLTYPE LockServer(BOOL) override { return S_OK; }

  private:
    ComPtr<IClassFactory> wine_;
};

}  // namespace

Counters& mutableCounters() {
    return gCounters;
}
const Counters& counters() {
    return gCounters;
}
bool excepInfoLeftEmpty() {
    return gEmptyExcepInfo > 0;
}
EmptyExcepInfo::EmptyExcepInfo() {
    ++gEmptyExcepInfo;
}
EmptyExcepInfo::~EmptyExcepInfo() {
    --gEmptyExcepInfo;
}

long shownNumber(long number) {
    const unsigned long bits = static_cast<unsigned long>(number);
    // Only the upper half decides: 0x800A03EA gives 1002, while 0x80020009 has another facility
    // and comes back whole.
    if ((bits & 0xFFFF0000UL) == 0x800A0000UL) return static_cast<long>(bits & 0xFFFF);
    return number;
}

// Reads Wine's error object property by property, reusing one variant that is cleared between
// reads. When there is no error object, or its number cannot be read as a long, the number stays
// 0, which scriptCall takes as "no script error".
ErrorSnapshot ControlCore::currentError() {
    ErrorSnapshot error;
    VARIANT object;
    VariantInit(&object);
    readProperty(inner_.Get(), member::kError, &object);
    if (V_VT(&object) == VT_DISPATCH && V_DISPATCH(&object)) {
        VARIANT value;
        VariantInit(&value);
        readProperty(V_DISPATCH(&object), member::kNumber, &value);
        if (SUCCEEDED(VariantChangeType(&value, &value, 0, VT_I4))) error.number = V_I4(&value);
        VariantClear(&value);
        readProperty(V_DISPATCH(&object), member::kDescription, &value);
        error.description = textOf(value);
        VariantClear(&value);
        readProperty(V_DISPATCH(&object), member::kSource, &value);
        error.source = textOf(value);
        VariantClear(&value);
    }
    VariantClear(&object);
    return error;
}

void ControlCore::raiseErrorEvent() {
    // A copy: a sink may end its connection, or the host release the control, meanwhile.
    const auto sinks = sinks_;
    if (sinks.empty()) return;
    // Counted once per event, however many sinks receive it, and not at all when there are none.
    ++gCounters.eventsRaised;
    // A depth and not a flag, since a handler may run a script that fails and so raise a second
    // event inside this one.
    ++gCounters.eventDepth;
    for (const auto& [cookie, sink] : sinks) {
        DISPPARAMS none{};
        VARIANT ignored;
        VariantInit(&ignored);
        EXCEPINFO info{};
        UINT argError = 0;
        // The sink's result is ignored, so one failing handler does not keep the event from the
        // sinks after it.
        sink->Invoke(member::kErrorEvent, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_METHOD, &none,
                     &ignored, &info, &argError);
        VariantClear(&ignored);
        com::clearExcepInfo(info);
    }
    --gCounters.eventDepth;
}

HRESULT ControlCore::scriptCall(IDispatch* target, DISPID id, REFIID iid, LCID lcid, WORD flags,
                                DISPPARAMS* params, VARIANT* result, EXCEPINFO* info,
                                UINT* argError) {
    // Alive to the end of the call, whatever an event handler lets the host release.
    const ComPtr<IDispatch> keepTarget = target;
    const ComPtr<IDispatch> keepControl = inner_;
    EXCEPINFO wine{};
    // The failure details go to a local EXCEPINFO, because only the error object tells whether the
    // caller gets them or they are freed and replaced.
    const HRESULT hr = target->Invoke(id, iid, lcid, flags, params, result, &wine, argError);
    if (SUCCEEDED(hr)) return hr;
    // Taken before the event is raised: a handler can clear the control's error or cause another,
    // and the caller must still get this one.
    const ErrorSnapshot error = currentError();
    if (error.number == 0) {
        // No script error: the failure as Wine's control gave it.
        if (info) {
            *info = wine;
        } else {
            com::clearExcepInfo(wine);
        }
        return hr;
    }
    com::clearExcepInfo(wine);

    // From here on only locals and globals are used, no members, as a handler may have let go of
    // the control.
    raiseErrorEvent();

    if (info) {
        *info = EXCEPINFO{};
        if (!excepInfoLeftEmpty()) {
            // The strings allocated below belong to the caller, who frees them as after any Invoke
            // that returns DISP_E_EXCEPTION.
            info->scode = scodeOf(error.number);
            info->bstrSource =
                SysAllocStringLen(error.source.data(), static_cast<UINT>(error.source.size()));
            info->bstrDescription = SysAllocStringLen(error.description.data(),
                                                      static_cast<UINT>(error.description.size()));
        }
    }
    return DISP_E_EXCEPTION;
}

// Cookies count up from 1 and are not handed out again when a connection ends, so an old cookie
// does not match a newer sink. The list holds its own reference to the sink until unadvise.
DWORD ControlCore::advise(IDispatch* sink) {
    const DWORD cookie = nextCookie_++;
    sinks_.emplace_back(cookie, sink);
    return cookie;
}

bool ControlCore::unadvise(DWORD cookie) {
    for (auto it = sinks_.begin(); it != sinks_.end(); ++it) {
        if (it->first != cookie) continue;
        sinks_.erase(it);
        // Leaves at once, since erasing has invalidated the iterator.
        return true;
    }
    return false;
}

ComPtr<IConnectionPoint> makeEventPoint(CorePtr core, IConnectionPointContainer* container) {
    return adopt<IConnectionPoint>(new EventPoint(std::move(core), container));
}

// Wine's control straight from its module: a CoCreateInstance of its class would come back
// here once this is installed. The module stays loaded for the rest of the process.
HRESULT wineFactory(ComPtr<IClassFactory>& out) {
    HMODULE module = LoadLibraryW(L"msscript.ocx");
    if (!module) return HRESULT_FROM_WIN32(GetLastError());
    using GetClassObject = HRESULT(WINAPI*)(REFCLSID, REFIID, void**);
    const auto get = reinterpret_cast<GetClassObject>(GetProcAddress(module, "DllGetClassObject"));
    if (!get) return HRESULT_FROM_WIN32(GetLastError());
    return get(tessarin::win::kScriptControl, IID_PPV_ARGS(&out));
}

HRESULT install() {
    // A repeated call succeeds without a second registration, so a single uninstall undoes any
    // number of installs.
    if (gCookie != 0) return S_OK;
    ComPtr<IClassFactory> wine;
    HRESULT hr = wineFactory(wine);
    if (FAILED(hr)) return hr;
    ComPtr<IClassFactory> factory = adopt<IClassFactory>(new WindowsLikeFactory(std::move(wine)));
    // COM keeps its own reference to the factory until it is revoked, so the local pointer may go.
    // Multiple use lets the one registration serve every creation.
    return CoRegisterClassObject(tessarin::win::kScriptControl, factory.Get(), CLSCTX_INPROC_SERVER,
                                 REGCLS_MULTIPLEUSE, &gCookie);
}

HRESULT createWineControl(IDispatch** out) {
    if (!out) return E_POINTER;
    *out = nullptr;
    ComPtr<IClassFactory> wine;
    const HRESULT hr = wineFactory(wine);
    if (FAILED(hr)) return hr;
    return wine->CreateInstance(nullptr, IID_IDispatch, reinterpret_cast<void**>(out));
}

HRESULT createWindowsLikeControl(IDispatch** out) {
    if (!out) return E_POINTER;
    *out = nullptr;
    ComPtr<IDispatch> inner;
    const HRESULT hr = createWineControl(&inner);
    if (FAILED(hr)) return hr;
    *out = wrapControl(std::move(inner)).Detach();
    return S_OK;
}

// Ends the registration only; controls already made live on. Call it on the thread that installed,
// before that thread leaves its apartment. Without a registration it does nothing.
void uninstall() {
    if (gCookie == 0) return;
    CoRevokeClassObject(gCookie);
    gCookie = 0;
}

bool installed() {
    return gCookie != 0;
}

}  // namespace tessarin::e2e::windowslike
