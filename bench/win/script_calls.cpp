/*
 * Times two kinds of script call in paired batches and prints a median table for each. The first
 * pair runs a VBScript procedure through the control's own interface and then late-bound, on the
 * same control. The second has a script register 100 commands per Run, on the plug-in's Helper and
 * on a plain object that does the same work in memory. Both pairs go through one interleaving
 * routine, whose Comparison keeps the first side under plugin and the second under bare, so the
 * column headings must follow that order. COM must already be initialised on the calling thread.
 */
#include "win/script_calls.h"

#include <oleauto.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "hostdriver/host_registry.h"
#include "win/bench_objects.h"
#include "win/measure.h"
#include "win/plugin_side.h"
#include "wincom/com_ids.h"
#include "wincom/com_owners.h"
#include "wincom/dispatch_exception.h"
#include "winplatform/script_control_ids.h"
#include "winplatform/script_control_interfaces.h"
#include "winplatform/variant_util.h"

namespace tessarin::bench {

using Microsoft::WRL::ComPtr;

namespace {

// A plain automation object with Helper's registration members: AddCommand(name, value, help)
// keeps its three texts (each cut to 128 units, as Helper keeps them), publishing and comCount
// are plain properties. Its dispatch is written by hand, with no type library.
class PlainRegistry final : public IDispatch {
  public:
    // Grows by one entry per argument of each AddCommand, so a Run of 100 three-argument calls
    // leaves 300 texts until the caller clears it.
    std::vector<std::wstring> texts;
    long comCount = 1;
    bool publishing = false;

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
        if (iid == IID_IUnknown || iid == IID_IDispatch) {
            *out = static_cast<IDispatch*>(this);
            AddRef();
            return S_OK;
        }
        *out = nullptr;
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return ++refs_; }
    ULONG STDMETHODCALLTYPE Release() override { return --refs_; }  // lives on the caller's stack
    // Reporting no type information leaves callers with GetIDsOfNames and Invoke as the way in.
    HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) override {
        *count = 0;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR* names, UINT count, LCID,
                                            DISPID* ids) override {
        // Every id is marked unknown first, so a failed lookup never leaves one unset. Just a
        // single name is accepted, which means that named arguments are refused.
        for (UINT i = 0; i < count; ++i) ids[i] = DISPID_UNKNOWN;
        if (count != 1) return DISP_E_UNKNOWNNAME;
        // The comparison ignores case, as VBScript names do: "addcommand" also gives 1. These ids
        // must match the ones Invoke tests and the ones timeRegistration passes as constants.
        if (_wcsicmp(names[0], L"AddCommand") == 0) ids[0] = 1;
        if (_wcsicmp(names[0], L"publishing") == 0) ids[0] = 2;
        if (_wcsicmp(names[0], L"comCount") == 0) ids[0] = 3;
        return ids[0] == DISPID_UNKNOWN ? DISP_E_UNKNOWNNAME : S_OK;
    }
    HRESULT STDMETHODCALLTYPE Invoke(DISPID id, REFIID, LCID, WORD flags, DISPPARAMS* params,
                                     VARIANT* result, EXCEPINFO*, UINT*) override {
        if (result) VariantInit(result);
        if (id == 1) {
            if (params->cArgs < 2 || params->cArgs > 3) return DISP_E_BADPARAMCOUNT;
            // Automation passes arguments last first, so counting down restores the order of the
            // call: with three arguments the indexes run 2, 1, 0 for name, value, help. The test
            // decrements after comparing, which lets an unsigned index stop after 0.
            for (UINT i = params->cArgs; i-- > 0;) {
                VARIANT text;
                VariantInit(&text);
                const HRESULT hr = VariantChangeType(&text, &params->rgvarg[i], 0, VT_BSTR);
                if (FAILED(hr)) return hr;
                const UINT length = SysStringLen(V_BSTR(&text));
                // Copies at most 128 units: a text of 200 is cut to 128, one of 8 is kept whole.
                // The copy is what allows the converted BSTR to be freed on the next line.
                texts.emplace_back(V_BSTR(&text), length < 128 ? length : 128);
                VariantClear(&text);
            }
            ++comCount;
            return S_OK;
        }
        if (id != 2 && id != 3) return DISP_E_MEMBERNOTFOUND;
        // For ids 2 and 3, a call without the put flag is answered as a read. A put carries its
        // new value in rgvarg[0], converted to the type of the property first.
        if (flags & DISPATCH_PROPERTYPUT) {
            VARIANT value;
            VariantInit(&value);
            const HRESULT hr =
                VariantChangeType(&value, &params->rgvarg[0], 0, id == 2 ? VT_BOOL : VT_I4);
            if (FAILED(hr)) return hr;
            if (id == 2) publishing = V_BOOL(&value) != VARIANT_FALSE;
            if (id == 3) comCount = V_I4(&value);
            return S_OK;
        }
        if (result && id == 2) {
            V_VT(result) = VT_BOOL;
            V_BOOL(result) = publishing ? VARIANT_TRUE : VARIANT_FALSE;
        } else if (result) {
            V_VT(result) = VT_I4;
            V_I4(result) = comCount;
        }
        return S_OK;
    }

  private:
    // The starting reference stands for the stack variable itself, so the count does not reach
    // zero while the controls release theirs in balance.
    ULONG refs_ = 1;
};

// A VBScript control with one object and one script; null when any step fails.
ComPtr<win::control::IScriptControl> scriptControl(const wchar_t* name, IDispatch* object,
                                                   const wchar_t* code) {
    ComPtr<IDispatch> control;
    if (FAILED(CoCreateInstance(win::kScriptControl, nullptr, CLSCTX_INPROC_SERVER,
                                IID_PPV_ARGS(&control))))
        return nullptr;
    // QueryInterface hands back a reference already counted, and adopt takes that one over, so no
    // extra AddRef or Release is needed here.
    win::control::IScriptControl* direct = nullptr;
    if (FAILED(control->QueryInterface(win::control::kIScriptControl,
                                       reinterpret_cast<void**>(&direct))))
        return nullptr;
    ComPtr<win::control::IScriptControl> out = com::adopt(direct);
    const com::Bstr language(L"VBScript");
    const com::Bstr objectName(name ? name : L"");
    const com::Bstr text(code);
    // The language is set before anything is added, because the control needs an engine to take
    // objects and code. Each step runs only if the ones before it succeeded.
    bool ok =
        SUCCEEDED(out->put_Language(language.get())) && SUCCEEDED(out->put_AllowUI(VARIANT_FALSE));
    // VARIANT_FALSE keeps the object's members out of the global names, so the script has to write
    // Helper.AddCommand in full.
    if (ok && object) ok = SUCCEEDED(out->AddObject(objectName.get(), object, VARIANT_FALSE));
    ok = ok && SUCCEEDED(out->AddCode(text.get()));
    return ok ? out : nullptr;
}

// Two sides timed in the same rounds, the one that goes first changing every round.
Comparison interleaved(int rounds, double batchMillis, const std::function<void()>& first,
                       const std::function<void()>& second) {
    // A trial of three calls of the first side sets the batch size, and both sides then use that
    // same size.
    const int reps = repsFor(timeBatch(3, first), batchMillis, 5, 20000);
    Comparison out;
    // Even rounds run first then second, odd rounds second then first, so drift or cache warmth
    // does not always favour one side. Each round adds one figure to both lists, so equal indexes
    // belong to the same round.
    for (int round = 0; round < rounds; ++round) {
        if (round % 2) out.bare.push_back(timeBatch(reps, second));
        out.plugin.push_back(timeBatch(reps, first));
        if (!(round % 2)) out.bare.push_back(timeBatch(reps, second));
    }
    return out;
}

// The widths match the heading lines of both tables; the two ratios with their dots fill the 12
// columns of the last heading.
void printPair(const wchar_t* label, const Comparison& t) {
    std::wprintf(L"%-46ls %10.2f %10.2f %8.3f   %5.3f..%5.3f\n", label, t.pluginMedian(),
                 t.bareMedian(), t.ratio(), t.lowestRatio(), t.highestRatio());
}

// Run through the vtable against Run late-bound, on one control, with two by-reference texts.
bool printRunPaths(double batchMillis, int rounds) {
    ComPtr<win::control::IScriptControl> control =
        scriptControl(nullptr, nullptr, L"Sub ParseCommand(a, b)\nEnd Sub\n");
    if (!control) return false;
    com::Bstr texts[2] = {com::Bstr(L"/bench"), com::Bstr(L"some text")};
    SAFEARRAY* array = SafeArrayCreateVector(VT_VARIANT, 0, 2);
    VARIANT* elements = static_cast<VARIANT*>(array->pvData);
    for (int i = 0; i < 2; ++i) {
        // The elements point at the BSTRs in texts and do not own them. Destroying the array
        // therefore leaves the strings to their Bstr owners, and texts must outlive every Run.
        V_VT(&elements[i]) = VT_BYREF | VT_BSTR;
        V_BSTRREF(&elements[i]) = texts[i].addressof();
    }
    std::wprintf(
        L"\nRun of a procedure, the control's own interface against late-bound (median "
        L"us of %d rounds):\n",
        rounds);
    std::wprintf(L"%-46ls %10ls %10ls %8ls   %12ls\n", L"procedure", L"vtable", L"late-bound",
                 L"ratio", L"round ratios");
    for (const wchar_t* procedure : {L"ParseCommand", L"Missing"}) {
        const com::Bstr name(procedure);
        // Turning the result into an EXCEPINFO is part of the timed work, so this side also fills
        // and clears error details as the late-bound call does.
        const auto vtable = [&] {
            VARIANT result;
            VariantInit(&result);
            EXCEPINFO info{};
            com::asDispatchException(control->Run(name.get(), &array, &result), &info);
            win::clearExcepInfo(info);
            VariantClear(&result);
        };
        const auto lateBound = [&] {
            // These arguments only borrow the name and the array, so they are not cleared after
            // the call. Clearing args[0] would free the BSTR that name still owns.
            VARIANT args[2];
            V_VT(&args[0]) = VT_BSTR;
            V_BSTR(&args[0]) = name.get();
            V_VT(&args[1]) = VT_BYREF | VT_ARRAY | VT_VARIANT;
            V_ARRAYREF(&args[1]) = &array;
            VARIANT result;
            VariantInit(&result);
            EXCEPINFO info{};
            win::invokeMember(control.Get(), win::member::kRun, DISPATCH_METHOD, args, 2, &result,
                              &info);
            win::clearExcepInfo(info);
            VariantClear(&result);
        };
        printPair(procedure == std::wstring(L"Missing") ? L"a procedure the module lacks"
                                                        : L"ParseCommand, claiming nothing",
                  interleaved(rounds, batchMillis, vtable, lateBound));
    }
    SafeArrayDestroy(array);
    return true;
}

// The plug-in's own Helper, handed out by a script of the plug-in to the messenger stand-in.
ComPtr<IDispatch> pluginHelper(const std::wstring& folder, PluginSide& plugin,
                               ComPtr<PropertyBag>& messenger, const std::wstring& dll) {
    CreateDirectoryW(folder.c_str(), nullptr);
    CreateDirectoryW((folder + L"\\vbscripts").c_str(), nullptr);
    // The stream is a temporary, so the file is closed at the end of this statement, before the
    // plug-in loads it. The script stores Helper in the messenger's held property, from which it
    // is read back below.
    std::ofstream(std::filesystem::path(folder + L"\\vbscripts\\take.vbs"), std::ios::binary)
        << "Set MSN.held = Helper\r\n";
    // The plug-in directory has to be set before initialize, since that is when the script in it
    // must be found and run.
    if (hostdriver::setPluginDir(folder) != ERROR_SUCCESS) return nullptr;
    messenger = PropertyBag::create({L"held"}, &ids::kMessengerInterface);
    if (FAILED(plugin.create(dll)) || !plugin.initialize(messenger.Get())) return nullptr;
    return messenger->object(messenger->idOf(L"held"));
}

// The loop count of 100 is also the divisor of the per-AddCommand line in printRegistration;
// change both together.
constexpr wchar_t kRegistering[] =
    L"Sub Register()\n"
    L"  Dim i\n"
    L"  For i = 1 To 100\n"
    L"    Helper.AddCommand \"/command\", \"the value of the command\", \"its help\"\n"
    L"  Next\n"
    L"End Sub\n";

// The registrations of one Run (100 AddCommand calls), the counter set back first.
void registerOnce(win::control::IScriptControl* control, IDispatch* helper, DISPID comCount,
                  DISPID publishing, BSTR name, SAFEARRAY** array) {
    VARIANT value;
    V_VT(&value) = VT_I4;
    V_I4(&value) = 1;
    // Automation requires a property put to name its value DISPID_PROPERTYPUT. The same put serves
    // both properties because it points at value, which is refilled in between; neither type owns
    // memory, so nothing is cleared.
    DISPID named = DISPID_PROPERTYPUT;
    DISPPARAMS put{&value, &named, 1, 1};
    helper->Invoke(comCount, IID_NULL, 0, DISPATCH_PROPERTYPUT, &put, nullptr, nullptr, nullptr);
    V_VT(&value) = VT_BOOL;
    V_BOOL(&value) = VARIANT_TRUE;
    helper->Invoke(publishing, IID_NULL, 0, DISPATCH_PROPERTYPUT, &put, nullptr, nullptr, nullptr);
    VARIANT result;
    VariantInit(&result);
    control->Run(name, array, &result);
    VariantClear(&result);
}

// 100 registrations in one Run on a Helper, against the same on the plain object.
Comparison timeRegistration(IDispatch* helper, double batchMillis, int rounds) {
    // Declared before the controls so that it is destroyed after them: they hold references to it,
    // and its Release frees nothing.
    PlainRegistry plain;
    ComPtr<win::control::IScriptControl> withHelper =
        scriptControl(L"Helper", helper, kRegistering);
    ComPtr<win::control::IScriptControl> withPlain = scriptControl(L"Helper", &plain, kRegistering);
    // An empty Comparison tells printRegistration that a control could not be set up.
    if (!withHelper || !withPlain) return Comparison{};
    const auto idOf = [](IDispatch* object, const wchar_t* name) {
        DISPID id = DISPID_UNKNOWN;
        LPOLESTR n = const_cast<LPOLESTR>(name);
        object->GetIDsOfNames(IID_NULL, &n, 1, 0, &id);
        return id;
    };
    const DISPID helperCount = idOf(helper, L"comCount");
    const DISPID helperPublishing = idOf(helper, L"publishing");
    const com::Bstr name(L"Register");
    SAFEARRAY* array = SafeArrayCreateVector(VT_VARIANT, 0, 0);
    const Comparison t = interleaved(
        rounds, batchMillis,
        [&] {
            registerOnce(withHelper.Get(), helper, helperCount, helperPublishing, name.get(),
                         &array);
        },
        [&] {
            // Clearing inside the timed call keeps the list at one Run's texts instead of growing
            // over the whole batch. The 3 and 2 below are the plain object's own ids for comCount
            // and publishing.
            plain.texts.clear();
            registerOnce(withPlain.Get(), &plain, 3, 2, name.get(), &array);
        });
    SafeArrayDestroy(array);
    return t;
}

bool printRegistration(const std::wstring& folder, double batchMillis, int rounds,
                       const std::wstring& baselineDll) {
    std::wprintf(
        L"\nA script's registrations, 100 Helper.AddCommand per Run (median us per Run):\n");
    std::wprintf(L"%-46ls %10ls %10ls %8ls   %12ls\n", L"", L"Helper", L"plain obj.", L"ratio",
                 L"round ratios");
    // This build (the registered server), then the baseline build from its file.
    std::vector<std::wstring> builds{std::wstring()};
    if (!baselineDll.empty()) builds.push_back(baselineDll);
    for (const std::wstring& dll : builds) {
        // Declared first, so it is destroyed last, after the messenger and the Helper reference
        // that came from it.
        PluginSide plugin;
        ComPtr<PropertyBag> messenger;
        ComPtr<IDispatch> helper = pluginHelper(folder, plugin, messenger, dll);
        if (!helper) return false;
        const Comparison t = timeRegistration(helper.Get(), batchMillis, rounds);
        if (t.plugin.empty()) return false;
        printPair(dll.empty() ? L"VBScript, 100 AddCommand" : L"VBScript, 100 AddCommand, baseline",
                  t);
        // A median of 250 us per Run prints as 2.50 us per call. The share includes the two
        // property puts and the Run itself.
        std::wprintf(L"  per AddCommand: %.2f us against %.2f us\n", t.pluginMedian() / 100.0,
                     t.bareMedian() / 100.0);
        // This reference is dropped while the plug-in is still initialised, not after it has shut
        // down.
        helper.Reset();
        plugin.uninitialize();
    }
    // The order matters: RemoveDirectoryW removes only empty folders, so the script goes first,
    // then its folder, then the parent.
    DeleteFileW((folder + L"\\vbscripts\\take.vbs").c_str());
    RemoveDirectoryW((folder + L"\\vbscripts").c_str());
    RemoveDirectoryW(folder.c_str());
    return true;
}

}  // namespace

// The registration table is started only if the first one succeeded.
bool printScriptCalls(const std::wstring& folder, double batchMillis, int rounds,
                      const std::wstring& baselineDll) {
    return printRunPaths(batchMillis, rounds) &&
           printRegistration(folder, batchMillis, rounds, baselineDll);
}

}  // namespace tessarin::bench
