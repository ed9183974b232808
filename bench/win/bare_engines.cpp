#include "win/bare_engines.h"

#include <oleauto.h>

#include <cstring>
#include <string>
#include <vector>

#include "win/late_bound.h"
#include "wincom/com_owners.h"
#include "winplatform/script_control_ids.h"

namespace tessarin::bench {

using Microsoft::WRL::ComPtr;

namespace {

// Engine slots in the plug-in's order, with the language texts it sets. The JScript engine
// (and the PerlScript slot, which runs JScript under the stand-in alias) reads no
// by-reference strings, so its arguments go by value.
struct SlotInfo {
    const wchar_t* language;
    bool argumentsByValue;
};
constexpr SlotInfo kSlots[4] = {
    {L"vbscript", false}, {L"JScript", true}, {L"Perlscript", true}, {L"Python", false}};

using com::Bstr;
using com::Variant;

HRESULT callWithText(IDispatch* target, DISPID member, WORD flags, const wchar_t* text) {
    Bstr value(text);
    VARIANT arg;
    V_VT(&arg) = VT_BSTR;
    V_BSTR(&arg) = value.get();
    Variant result;
    return invokeReversed(target, member, flags, &arg, 1,
                          flags & DISPATCH_PROPERTYPUT ? nullptr : result.put());
}

HRESULT addObject(IDispatch* control, const wchar_t* name, IDispatch* object) {
    Bstr text(name);
    VARIANT args[3];  // last first: AddMembers, Object, Name
    V_VT(&args[0]) = VT_BOOL;
    V_BOOL(&args[0]) = VARIANT_TRUE;
    V_VT(&args[1]) = VT_DISPATCH;
    V_DISPATCH(&args[1]) = object;
    V_VT(&args[2]) = VT_BSTR;
    V_BSTR(&args[2]) = text.get();
    Variant result;
    return invokeReversed(control, win::member::kAddObject, DISPATCH_METHOD, args, 3, result.put());
}

ComPtr<IDispatch> modulesOf(IDispatch* control, HRESULT* hr) {
    Variant result;
    *hr = getMember(control, win::member::kModules, result.put());
    ComPtr<IDispatch> modules = dispatchOf(result.ref());
    if (SUCCEEDED(*hr) && !modules) *hr = E_NOINTERFACE;
    return modules;
}

// Plain files only, in the order the listing yields them.
std::vector<std::wstring> listFiles(const std::wstring& pattern) {
    std::vector<std::wstring> names;
    WIN32_FIND_DATAW entry{};
    HANDLE find = FindFirstFileW(pattern.c_str(), &entry);
    if (find == INVALID_HANDLE_VALUE) return names;
    constexpr DWORD kLeftOut =
        FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM;
    do {
        if (!(entry.dwFileAttributes & kLeftOut)) names.emplace_back(entry.cFileName);
    } while (FindNextFileW(find, &entry));
    FindClose(find);
    return names;
}

// The whole file decoded from the ANSI code page into a new BSTR; null when it cannot be read.
BSTR readText(const std::wstring& path) {
    HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                              nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return nullptr;
    LARGE_INTEGER size{};
    std::vector<char> bytes;
    // The limit keeps the byte count inside the int that MultiByteToWideChar takes.
    bool ok = GetFileSizeEx(file, &size) && size.QuadPart < 0x7FFFFFFF;
    if (ok) bytes.resize(static_cast<size_t>(size.QuadPart));
    size_t done = 0;
    // ReadFile may deliver less than asked, so reading goes on until the buffer is full. Zero
    // bytes before that means the file got shorter, which counts as a failure instead of looping
    // forever.
    while (ok && done < bytes.size()) {
        DWORD got = 0;
        ok = ReadFile(file, bytes.data() + done, static_cast<DWORD>(bytes.size() - done), &got,
                      nullptr) &&
             got != 0;
        done += got;
    }
    CloseHandle(file);
    if (!ok) return nullptr;
    const int count = static_cast<int>(bytes.size());
    // The first call only measures. It rejects a length of 0, so an empty file skips both calls
    // and yields an empty BSTR, which callers can tell from the null of a failed read.
    const int units = count ? MultiByteToWideChar(CP_ACP, 0, bytes.data(), count, nullptr, 0) : 0;
    BSTR text = SysAllocStringLen(nullptr, static_cast<UINT>(units));
    if (text && units) MultiByteToWideChar(CP_ACP, 0, bytes.data(), count, text, units);
    return text;
}

HRESULT addCode(IDispatch* target, BSTR code) {
    VARIANT arg;
    V_VT(&arg) = VT_BSTR;
    V_BSTR(&arg) = code;
    Variant result;
    return invokeReversed(target, win::member::kAddCode, DISPATCH_METHOD, &arg, 1, result.put());
}

}  // namespace

namespace {

constexpr char kHostKey[] = "SOFTWARE\\Quendal\\Vantro2";

// The value read is dropped, as the folder in use comes from initialize's argument; what remains
// is the cost of the query.
void queryPluginDir(HKEY key) {
    char buffer[2048];
    std::memset(buffer, ' ', sizeof buffer);
    DWORD size = sizeof buffer;
    DWORD type = 0;
    RegQueryValueExA(key, "PluginDir", nullptr, &type, reinterpret_cast<BYTE*>(buffer), &size);
}

}  // namespace

void readPluginDirValue() {
    HKEY key = nullptr;
    RegOpenKeyA(HKEY_LOCAL_MACHINE, kHostKey, &key);
    queryPluginDir(key);
    RegCloseKey(key);
}

void BareEngines::readDirectory() {
    switch (directoryReads_) {
        case DirectoryReads::HeldKey:
            // The first read of an initialize opens the key, the later ones reuse it, and
            // initialize closes it at its end.
            if (!heldKey_) RegOpenKeyA(HKEY_LOCAL_MACHINE, kHostKey, &heldKey_);
            queryPluginDir(heldKey_);
            break;
        case DirectoryReads::OpenEachTime:
            readPluginDirValue();
            break;
        case DirectoryReads::None:
            break;
    }
}

BareEngines::BareEngines(const EngineObjects& objects)
    : objects_(objects), procedure_(L"ParseCommand"), empty_(L"") {}

BareEngines::~BareEngines() {
    if (heldKey_) RegCloseKey(heldKey_);
    for (ComPtr<IDispatch>& control : controls_) control.Reset();
}

HRESULT BareEngines::initialize(const std::wstring& pluginDir) {
    // Kept modules belong to the controls about to be replaced, so they go first; the next pass
    // enumerates the new ones.
    for (auto& kept : keptModules_) kept.clear();
    modulesKept_ = false;
    for (int slot = 0; slot < 4; ++slot) {
        ComPtr<IDispatch> control;
        HRESULT hr = CoCreateInstance(win::kScriptControl, nullptr, CLSCTX_INPROC_SERVER,
                                      IID_PPV_ARGS(&control));
        if (FAILED(hr)) return hr;
        controls_[slot] = control;  // releases the engine of an earlier initialize
    }
    for (int slot = 0; slot < 4; ++slot)
        if (HRESULT hr = prepare(slot); FAILED(hr)) return hr;
    // Each step runs only if the one before it succeeded. The trailing star also lets longer
    // endings in, so a file such as a.vbs.bak is loaded like a.vbs.
    HRESULT hr = loadModules(0, pluginDir, L"\\vbscripts\\*.vbs*", L"\\vbscripts\\");
    if (SUCCEEDED(hr)) hr = loadModules(1, pluginDir, L"\\jscripts\\*.js*", L"\\jscripts\\");
    if (SUCCEEDED(hr)) hr = loadFirstOnly(2, pluginDir, L"\\perlscripts\\*.pl", L"\\perlscripts\\");
    if (SUCCEEDED(hr)) hr = loadFirstOnly(3, pluginDir, L"\\python\\*.py*", L"\\python\\");
    // Reached after a failed load too, because the loaders' results are collected in hr instead of
    // returned at once.
    if (heldKey_) RegCloseKey(heldKey_);
    heldKey_ = nullptr;
    return hr;
}

HRESULT BareEngines::prepare(int slot) {
    IDispatch* control = controls_[slot].Get();
    HRESULT hr =
        callWithText(control, win::member::kLanguage, DISPATCH_PROPERTYPUT, kSlots[slot].language);
    if (SUCCEEDED(hr)) {
        Variant ignored;
        hr = invokeReversed(control, win::member::kReset, DISPATCH_METHOD, nullptr, 0,
                            ignored.put());
    }
    if (SUCCEEDED(hr)) hr = putBool(control, win::member::kAllowUI, true);
    if (SUCCEEDED(hr)) hr = addObject(control, L"MSN", objects_.messenger.Get());
    if (SUCCEEDED(hr)) hr = addObject(control, L"Helper", objects_.helper.Get());
    IDispatch* commandInfo =
        objects_.commandInfoShown ? objects_.commandInfoShown.Get() : objects_.commandInfo.Get();
    if (SUCCEEDED(hr)) hr = addObject(control, L"CommandInfo", commandInfo);
    if (SUCCEEDED(hr)) hr = addObject(control, L"RNotify", objects_.rNotify.Get());
    return hr;
}

HRESULT BareEngines::loadModules(int slot, const std::wstring& dir, const wchar_t* pattern,
                                 const wchar_t* prefix) {
    readDirectory();
    const std::vector<std::wstring> names = listFiles(dir + pattern);
    if (names.empty()) return S_OK;
    HRESULT hr = S_OK;
    ComPtr<IDispatch> modules = modulesOf(controls_[slot].Get(), &hr);
    if (FAILED(hr)) return hr;
    long count = 0;
    for (const std::wstring& name : names) {
        readDirectory();
        const std::wstring path = dir + prefix + name;
        BSTR code = readText(path);
        if (!code) return HRESULT_FROM_WIN32(ERROR_READ_FAULT);
        ++count;
        Bstr moduleName(L"Module: " + path + L": " + std::to_wstring(count));
        VARIANT args[2];  // last first: Object (none), Name
        V_VT(&args[0]) = VT_DISPATCH;
        V_DISPATCH(&args[0]) = nullptr;
        V_VT(&args[1]) = VT_BSTR;
        V_BSTR(&args[1]) = moduleName.get();
        Variant added;
        hr =
            invokeReversed(modules.Get(), win::member::kAdd, DISPATCH_METHOD, args, 2, added.put());
        VARIANT position;
        V_VT(&position) = VT_I4;
        V_I4(&position) = count + 1;
        Variant item;
        if (SUCCEEDED(hr))
            hr = invokeReversed(modules.Get(), win::member::kItem,
                                DISPATCH_PROPERTYGET | DISPATCH_METHOD, &position, 1, item.put());
        ComPtr<IDispatch> module = dispatchOf(item.ref());
        if (SUCCEEDED(hr)) hr = module ? addCode(module.Get(), code) : E_NOINTERFACE;
        SysFreeString(code);
        if (FAILED(hr)) return hr;
    }
    return S_OK;
}

// Adds the first listed file to the control itself, not to a module of its own; other matches are
// listed but not read. No match is a success.
HRESULT BareEngines::loadFirstOnly(int slot, const std::wstring& dir, const wchar_t* pattern,
                                   const wchar_t* prefix) {
    readDirectory();
    const std::vector<std::wstring> names = listFiles(dir + pattern);
    if (names.empty()) return S_OK;
    readDirectory();
    BSTR code = readText(dir + prefix + names.front());
    if (!code) return HRESULT_FROM_WIN32(ERROR_READ_FAULT);
    HRESULT hr = addCode(controls_[slot].Get(), code);
    SysFreeString(code);
    return hr;
}

void BareEngines::emptyReply() {
    if (replyAccess_ == ReplyAccess::LateBound) {
        putText(objects_.commandInfo.Get(), objects_.complete, empty_.get());
        putText(objects_.commandInfo.Get(), objects_.answer, empty_.get());
        return;
    }
    // A member that already holds the empty text stays as it is, as an emptied string does.
    for (DISPID id : {objects_.complete, objects_.answer}) {
        VARIANT* member = objects_.commandInfo->slot(id);
        if (!member || (V_VT(member) == VT_BSTR && SysStringLen(V_BSTR(member)) == 0)) continue;
        VariantClear(member);
        V_VT(member) = VT_BSTR;
        V_BSTR(member) = nullptr;
    }
}

bool BareEngines::claimed() {
    Variant complete;
    const VARIANT* v = objects_.commandInfo->slot(objects_.complete);
    if (replyAccess_ == ReplyAccess::LateBound) {
        getMember(objects_.commandInfo.Get(), objects_.complete, complete.put());
        v = &complete.ref();
    }
    if (!v || V_VT(v) != VT_BSTR || SysStringLen(V_BSTR(v)) != 4) return false;
    return CompareStringOrdinal(V_BSTR(v), 4, L"true", 4, TRUE) == CSTR_EQUAL;
}

bool BareEngines::offer(IDispatch* target, bool byValue, com::Bstr* texts) {
    emptyReply();

    SAFEARRAYBOUND bound{2, 0};
    SAFEARRAY* array = SafeArrayCreate(VT_VARIANT, 1, &bound);
    if (array) {
        VARIANT* elements = nullptr;
        if (SUCCEEDED(SafeArrayAccessData(array, reinterpret_cast<void**>(&elements)))) {
            for (int i = 0; i < 2; ++i) {
                if (byValue) {
                    V_VT(&elements[i]) = VT_BSTR;
                    V_BSTR(&elements[i]) =
                        SysAllocStringLen(texts[i].get(), SysStringLen(texts[i].get()));
                } else {
                    V_VT(&elements[i]) = VT_BYREF | VT_BSTR;
                    V_BSTRREF(&elements[i]) = texts[i].addressof();
                }
            }
            SafeArrayUnaccessData(array);
        }
        VARIANT args[2];  // last first: the parameter array by reference, the procedure name
        V_VT(&args[0]) = VT_BYREF | VT_ARRAY | VT_VARIANT;
        V_ARRAYREF(&args[0]) = &array;
        V_VT(&args[1]) = VT_BSTR;
        V_BSTR(&args[1]) = procedure_.get();
        Variant ignored;
        invokeReversed(target, win::member::kRun, DISPATCH_METHOD, args, 2, ignored.put());
        SafeArrayDestroy(array);
    }
    return claimed();
}

bool BareEngines::parseCommand(BSTR command, BSTR argument, std::wstring& answer) {
    // The pass works on private copies of the host's texts.
    com::Bstr texts[2] = {com::Bstr(std::wstring_view(command, SysStringLen(command))),
                          com::Bstr(std::wstring_view(argument, SysStringLen(argument)))};
    bool claimed = false;
    for (int slot = 0; slot < 2 && !claimed && modulesKept_; ++slot)
        for (const ComPtr<IDispatch>& module : keptModules_[slot]) {
            claimed = offer(module.Get(), kSlots[slot].argumentsByValue, texts);
            if (claimed) break;
        }
    for (int slot = 0; slot < 2 && !claimed && !modulesKept_; ++slot) {
        HRESULT hr = S_OK;
        ComPtr<IDispatch> modules = modulesOf(controls_[slot].Get(), &hr);
        Variant walker;
        if (SUCCEEDED(hr))
            hr = invokeReversed(modules.Get(), DISPID_NEWENUM,
                                DISPATCH_PROPERTYGET | DISPATCH_METHOD, nullptr, 0, walker.put());
        ComPtr<IEnumVARIANT> each;
        if (SUCCEEDED(hr) && (walker.type() == VT_UNKNOWN || walker.type() == VT_DISPATCH) &&
            V_UNKNOWN(&walker.ref()))
            V_UNKNOWN(&walker.ref())->QueryInterface(IID_PPV_ARGS(&each));
        while (each && !claimed) {
            Variant element;
            ULONG fetched = 0;
            if (each->Next(1, element.put(), &fetched) != S_OK || fetched == 0) break;
            ComPtr<IDispatch> module = dispatchOf(element.ref());
            if (module && keepModuleList_) keptModules_[slot].push_back(module);
            if (module) claimed = offer(module.Get(), kSlots[slot].argumentsByValue, texts);
        }
    }
    // Kept only from a pass that went over every module of both collections.
    if (keepModuleList_ && !modulesKept_ && !claimed) modulesKept_ = true;
    if (keepModuleList_ && !modulesKept_)
        for (auto& kept : keptModules_) kept.clear();
    for (int slot = 2; slot < 4 && !claimed; ++slot)
        claimed = offer(controls_[slot].Get(), kSlots[slot].argumentsByValue, texts);

    Variant result;
    const VARIANT* v = objects_.commandInfo->slot(objects_.answer);
    if (replyAccess_ == ReplyAccess::LateBound) {
        getMember(objects_.commandInfo.Get(), objects_.answer, result.put());
        v = &result.ref();
    }
    answer = v && V_VT(v) == VT_BSTR && V_BSTR(v) ? std::wstring(V_BSTR(v), SysStringLen(V_BSTR(v)))
                                                  : std::wstring();
    return claimed;
}

}  // namespace tessarin::bench
