/*
 * Drives one plug-in object through late-bound calls whose DISPIDs are looked up once, so that a
 * timed call pays for Invoke and not for name lookup. create comes first and fills in the object
 * and the three DISPIDs; initialize loads the scripts PluginDir points to, and the ParseCommand
 * variants then share one routine that differs just in how the answer is passed. uninitialize
 * leaves the object in place, so calls after it still reach the plug-in. startWithObjects runs the
 * same sequence over a generated script to get hold of the plug-in's named objects.
 */
#include "win/plugin_side.h"

#include <oleauto.h>

#include <filesystem>
#include <fstream>

#include "hostdriver/host_registry.h"
#include "win/bench_objects.h"
#include "win/late_bound.h"
#include "wincom/com_ids.h"

namespace tessarin::bench {

namespace {

HRESULT lookUp(IDispatch* object, const wchar_t* name, DISPID* id) {
    // GetIDsOfNames takes pointers to writable characters, so the name is copied into a string
    // that can give one.
    std::wstring copy = name;
    LPOLESTR names[] = {copy.data()};
    return object->GetIDsOfNames(IID_NULL, names, 1, LOCALE_USER_DEFAULT, id);
}

// A returned Boolean: exactly VT_BOOL true.
bool isTrue(const VARIANT& value) {
    return V_VT(&value) == VT_BOOL && V_BOOL(&value) == VARIANT_TRUE;
}

}  // namespace

PluginSide::~PluginSide() {
    object_.Reset();
}

HRESULT PluginSide::create(const std::wstring& dll) {
    CLSID clsid{};
    // The CLSID comes from the registry in both cases, so the ProgID must be registered even when
    // the object is made from a given DLL.
    HRESULT hr = CLSIDFromProgID(ids::kPluginProgId, &clsid);
    if (SUCCEEDED(hr) && dll.empty())
        hr = CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IID_PPV_ARGS(&object_));
    if (SUCCEEDED(hr) && !dll.empty()) {
        // Loaded for the rest of the process: its objects may live until the end.
        HMODULE module = LoadLibraryW(dll.c_str());
        using GetClassObject = HRESULT(STDAPICALLTYPE*)(REFCLSID, REFIID, void**);
        auto get = module ? reinterpret_cast<GetClassObject>(reinterpret_cast<void*>(
                                GetProcAddress(module, "DllGetClassObject")))
                          : nullptr;
        Microsoft::WRL::ComPtr<IClassFactory> factory;
        // A failed load and an absent export both leave get null, and the last error then becomes
        // the result.
        hr = get ? get(clsid, IID_PPV_ARGS(&factory)) : HRESULT_FROM_WIN32(GetLastError());
        if (SUCCEEDED(hr)) hr = factory->CreateInstance(nullptr, IID_PPV_ARGS(&object_));
    }
    if (SUCCEEDED(hr)) hr = lookUp(object_.Get(), L"Initialize", &initialize_);
    if (SUCCEEDED(hr)) hr = lookUp(object_.Get(), L"ParseCommand", &parseCommand_);
    if (SUCCEEDED(hr)) hr = lookUp(object_.Get(), L"Uninitialize", &uninitialize_);
    if (!email_.get()) email_ = com::Bstr(L"bench@example.com");
    return hr;
}

bool PluginSide::initialize(IDispatch* messenger) {
    // The arguments borrow messenger and email_ without taking a reference or a copy, so they are
    // not cleared; the result is owned here and is.
    VARIANT args[3];  // last first: oMessenger, sUserEmail, nVersion
    V_VT(&args[0]) = VT_DISPATCH;
    V_DISPATCH(&args[0]) = messenger;
    V_VT(&args[1]) = VT_BSTR;
    V_BSTR(&args[1]) = email_.get();
    V_VT(&args[2]) = VT_I4;
    V_I4(&args[2]) = 3;
    VARIANT result;
    VariantInit(&result);
    HRESULT hr = invokeReversed(object_.Get(), initialize_, DISPATCH_METHOD, args, 3, &result);
    bool done = SUCCEEDED(hr) && isTrue(result);
    VariantClear(&result);
    return done;
}

bool PluginSide::callParseCommand(BSTR command, BSTR argument, IDispatch* window,
                                  const VARIANT& answer) {
    VARIANT args[4];  // last first: sResult, oConversationWnd, sCommandArg, sCommand
    // A plain copy of the variant is enough: it carries a pointer to the caller's storage, and the
    // answer is written through that pointer.
    args[0] = answer;
    V_VT(&args[1]) = VT_DISPATCH;
    V_DISPATCH(&args[1]) = window;
    V_VT(&args[2]) = VT_BSTR;
    V_BSTR(&args[2]) = argument;
    V_VT(&args[3]) = VT_BSTR;
    V_BSTR(&args[3]) = command;
    VARIANT result;
    VariantInit(&result);
    HRESULT hr = invokeReversed(object_.Get(), parseCommand_, DISPATCH_METHOD, args, 4, &result);
    bool claimed = SUCCEEDED(hr) && isTrue(result);
    VariantClear(&result);
    return claimed;
}

bool PluginSide::parseCommand(BSTR command, BSTR argument, IDispatch* window,
                              std::wstring* answer) {
    VARIANT out;
    V_VT(&out) = VT_BYREF | VT_BSTR;
    V_BSTRREF(&out) = result_.addressof();
    const bool claimed = callParseCommand(command, argument, window, out);
    // Timed loops pass null here, which keeps the copy into a std::wstring out of the measured
    // call.
    if (answer) *answer = result_.text();
    return claimed;
}

bool PluginSide::parseCommandThroughTypeLibrary(BSTR command, BSTR argument, IDispatch* window) {
    // Unlike result_, this variant starts empty on each call and owns what comes back, so it is
    // cleared before returning.
    VARIANT answer;
    VariantInit(&answer);
    VARIANT out;
    V_VT(&out) = VT_BYREF | VT_VARIANT;
    V_VARIANTREF(&out) = &answer;
    const bool claimed = callParseCommand(command, argument, window, out);
    VariantClear(&answer);
    return claimed;
}

void PluginSide::uninitialize() {
    // Without a created object there is nothing to call, so an early call does nothing.
    if (!object_) return;
    VARIANT result;
    VariantInit(&result);
    invokeReversed(object_.Get(), uninitialize_, DISPATCH_METHOD, nullptr, 0, &result);
    VariantClear(&result);
}

std::vector<Microsoft::WRL::ComPtr<IDispatch>> startWithObjects(
    PluginSide& plugin, const std::wstring& folder, const std::vector<std::wstring>& names,
    const std::wstring& dll) {
    std::vector<std::wstring> members;
    std::string code;
    for (const std::wstring& name : names) {
        members.push_back(L"grab" + name);
        // The narrowing goes character by character and suits ASCII names alone. Helper, for
        // example, gives the script line "Set MSN.grabHelper = Helper", which puts the object into
        // the messenger's grabHelper member.
        const std::string ascii(name.begin(), name.end());
        code += "Set MSN.grab" + ascii + " = " + ascii + "\r\n";
    }
    Microsoft::WRL::ComPtr<PropertyBag> messenger =
        PropertyBag::create(members, &ids::kMessengerInterface);
    const std::wstring scripts = folder + L"\\vbscripts";
    const std::wstring file = scripts + L"\\grab.vbs";
    CreateDirectoryW(folder.c_str(), nullptr);
    CreateDirectoryW(scripts.c_str(), nullptr);
    // The stream is a temporary that closes at the end of this statement, so the script is
    // complete on disk before Initialize reads it.
    std::ofstream(std::filesystem::path(file), std::ios::binary) << code;
    std::vector<Microsoft::WRL::ComPtr<IDispatch>> out;
    if (hostdriver::setPluginDir(folder) == ERROR_SUCCESS && SUCCEEDED(plugin.create(dll)) &&
        plugin.initialize(messenger.Get())) {
        for (const std::wstring& member : members)
            out.push_back(messenger->object(messenger->idOf(member)));
    }
    // The clean-up also runs after a failed start. The file goes first and the outer folder last,
    // because RemoveDirectoryW refuses a folder that is not empty. PluginDir still names the
    // removed folder afterwards.
    DeleteFileW(file.c_str());
    RemoveDirectoryW(scripts.c_str());
    RemoveDirectoryW(folder.c_str());
    return out;
}

}  // namespace tessarin::bench
