// The steps the facts share: calls on the module collection, and what the error object and
// the event connection point say of themselves.
#include <ocidl.h>
#include <wrl/client.h>

#include "windows_facts.h"
#include "winplatform/script_control_ids.h"

namespace tessarin::e2e::facts {

// The collection is fetched for each call, so it is the one the control has now, also after a
// language change.
CallResult onModules(FactSession& s, const std::wstring& member, const Arguments& args,
                     WORD flags) {
    PluginDriver modules = s.modules();
    return s.call(modules, member, args, flags);
}

namespace {

// The name of the module that Modules.Item gives for the key, or the code it fails with.
std::wstring moduleNameAt(FactSession& s, const VARIANT& key) {
    // The Item call is noted as "call", while reading Name notes nothing, so "call" keeps Item's
    // code.
    Arguments args;
    args.addVariant(key);
    CallResult item = onModules(s, L"Item", args, DISPATCH_METHOD | DISPATCH_PROPERTYGET);
    if (!item.ok() || item.result.type() != VT_DISPATCH) return codeText(failingCode(item));
    PluginDriver module;
    module.attach(item.result.ref().pdispVal);
    return propertyText(module, L"Name");
}

}  // namespace

// Positions count from 1, and position 1 is the "Global" module. A VT_I4 key owns nothing and
// needs no clearing.
std::wstring moduleNameAt(FactSession& s, long position) {
    VARIANT key;
    V_VT(&key) = VT_I4;
    V_I4(&key) = position;
    return moduleNameAt(s, key);
}

std::wstring moduleNameAt(FactSession& s, const wchar_t* name) {
    VARIANT key;
    V_VT(&key) = VT_BSTR;
    // The key owns this string until VariantClear, so the lookup has to finish first.
    V_BSTR(&key) = SysAllocString(name);
    std::wstring out = moduleNameAt(s, key);
    VariantClear(&key);
    return out;
}

std::wstring moduleCount(FactSession& s) {
    return propertyText(s.modules(), L"Count");
}

void noteErrorIdentity(FactSession& s) {
    // Both objects are held at once; if the first were released before the second fetch, a new
    // object could reuse its address and look the same. The comparison is made on IUnknown, the
    // one interface whose pointer COM guarantees to be the same for one object.
    PluginDriver first = s.error();
    PluginDriver second = s.error();
    IUnknown* a = nullptr;
    IUnknown* b = nullptr;
    if (first.object()) first.object()->QueryInterface(IID_PPV_ARGS(&a));
    if (second.object()) second.object()->QueryInterface(IID_PPV_ARGS(&b));
    // Two failed fetches leave both pointers null, which counts as "no".
    s.note("SameObject", a && a == b ? L"yes" : L"no");
    if (a) a->Release();
    if (b) b->Release();
}

void noteEventPoint(FactSession& s) {
    Microsoft::WRL::ComPtr<IConnectionPointContainer> container;
    Microsoft::WRL::ComPtr<IConnectionPoint> point;
    HRESULT hr = s.control().object()->QueryInterface(IID_PPV_ARGS(&container));
    if (SUCCEEDED(hr)) hr = container->FindConnectionPoint(win::kControlEvents, &point);
    s.note("Find", codeText(hr));
    // The later keys stay unnoted, so expectations that name them report "<not seen>".
    if (FAILED(hr)) return;
    // Zeroed so that a failing GetConnectionInterface reads as "other".
    IID iid{};
    point->GetConnectionInterface(&iid);
    s.note("Interface", iid == win::kControlEvents ? L"DScriptControlSource" : L"other");
    Microsoft::WRL::ComPtr<IConnectionPointContainer> back;
    point->GetConnectionPointContainer(&back);
    s.note("SameContainer", back.Get() == container.Get() ? L"yes" : L"no");
    PluginDriver sink;
    sink.attach(s.control().object());  // any dispatch object will do: no event is raised here
    DWORD cookie = 0;
    const HRESULT advised = point->Advise(sink.object(), &cookie);
    s.note("Advise", codeText(advised));
    // The sink is the control itself, so a connection left in place could keep the control alive.
    if (SUCCEEDED(advised)) point->Unadvise(cookie);
}

void everyWay(FactSession& s, const std::wstring& text,
              std::initializer_list<const wchar_t*> members) {
    for (const bool onModule : {false, true}) {
        for (const wchar_t* member : members) {
            s.callWithText(onModule ? s.module() : s.control(), member, text);
            // Copied before the next round's call overwrites it.
            const std::wstring code = s.seen().at("call");
            s.note(hostdriver::toUtf8(member) + (onModule ? "@module" : "@control"),
                   code + L"/" + propertyText(s.error(), L"Number"));
            // Clears the error so that the next round's number comes from its own call. It also
            // means that the error object read after the last round is the cleared one.
            s.error().call(L"Clear", Arguments{});
        }
    }
}

}  // namespace tessarin::e2e::facts
