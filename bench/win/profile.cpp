/*
 * Times the single steps that a command pass or a script load is made of and prints one median per
 * step, so that a difference between whole operations can be traced to its parts. Single steps go
 * through medianTime, while pairs that are to be compared go through interleaved, whose plug-in
 * and bare slots here often hold two variants of the same side. The helpers build Script Control
 * objects directly, without the plug-in. printProfile runs the groups in turn and points PluginDir
 * at the right folder before each group that loads scripts through the plug-in, since that
 * registry value is shared by the whole process.
 */
#include "win/profile.h"

#include <oleauto.h>

#include <cstdio>
#include <string>
#include <vector>

#include "hostdriver/host_registry.h"
#include "wincom/com_owners.h"
#include "hostdriver/stand_in_objects.h"
#include "win/late_bound.h"
#include "winplatform/script_control_ids.h"
#include "win/measure.h"
#include "win/plugin_side.h"

namespace tessarin::bench {

using Microsoft::WRL::ComPtr;

namespace {

// A failure as the plug-in's core carries one: a number and two texts.
struct StepFailure {
    int number;
    std::u16string description;
    std::u16string source;
};

// Kept out of line so that the exception leaves a real call frame. Building the two strings is
// part of each throw and so part of the measured cost.
[[noreturn]] __attribute__((noinline)) void throwFailure(int number) {
    throw StepFailure{number, u"Object doesn't support this property or method", u"Tessarin"};
}

__attribute__((noinline)) void catchFailure(int number) noexcept {
    try {
        throwFailure(number);
    } catch (...) {
    }
}

// A throw caught by a handler that does its cleaning up and throws the failure on.
__attribute__((noinline)) void rethrowFailure(int number) {
    try {
        throwFailure(number);
    } catch (...) {
        // A bare throw passes on the exception already in flight instead of making a new one, so
        // this adds a second unwinding but no second set of strings.
        throw;
    }
}

__attribute__((noinline)) void catchRethrown(int number) noexcept {
    try {
        rethrowFailure(number);
    } catch (...) {
    }
}

// A throw that passes five frames, each with a local to destroy on the way, as a failure of a
// control call unwinds through the plug-in's layers.
struct Local {
    // The text is too long for the buffer usual string implementations keep inside the object, so
    // destroying a Local also frees memory, as unwinding through real code would.
    std::u16string text = u"a local with a destructor";
    ~Local() { text.clear(); }
};

// Recurses until depth reaches 0 and throws there, so the exception unwinds through each level
// above. A negative depth returns without throwing.
__attribute__((noinline)) void throughFrames(int depth) {
    if (depth < 0) return;
    Local local;
    if (depth > 0)
        throughFrames(depth - 1);
    else
        throwFailure(438);
    // Not reached once the throw happens; using the local after the call keeps it alive across the
    // recursion.
    local.text.push_back(u'.');
}

__attribute__((noinline)) void catchThroughFrames() noexcept {
    try {
        throughFrames(5);
    } catch (...) {
    }
}

// Volatile, so the pointer has to be stored and read back and the compiler cannot drop the
// allocation it is timing.
void* volatile g_sink = nullptr;

// A VBScript control whose global module has no ParseCommand.
ComPtr<IDispatch> emptyControl(ComPtr<IDispatch>* globalModule) {
    // Hands back the control and, through globalModule, its first module. If the control cannot be
    // created, globalModule is left as it was, so callers start with a null pointer and test both.
    ComPtr<IDispatch> control;
    if (FAILED(CoCreateInstance(win::kScriptControl, nullptr, CLSCTX_INPROC_SERVER,
                                IID_PPV_ARGS(&control))))
        return nullptr;
    const com::Bstr language(L"vbscript");
    VARIANT arg;
    V_VT(&arg) = VT_BSTR;
    V_BSTR(&arg) = language.get();
    // The language is set before the modules are asked for, because a Script Control has no engine
    // to hold them until it has one.
    invokeReversed(control.Get(), win::member::kLanguage, DISPATCH_PROPERTYPUT, &arg, 1, nullptr);
    VARIANT modules, item, position;
    VariantInit(&modules);
    VariantInit(&item);
    getMember(control.Get(), win::member::kModules, &modules);
    ComPtr<IDispatch> collection = dispatchOf(modules);
    V_VT(&position) = VT_I4;
    // The Modules collection counts from 1, and its first item is the global module.
    V_I4(&position) = 1;
    if (collection)
        invokeReversed(collection.Get(), win::member::kItem, DISPATCH_PROPERTYGET | DISPATCH_METHOD,
                       &position, 1, &item);
    *globalModule = dispatchOf(item);
    VariantClear(&modules);
    VariantClear(&item);
    return control;
}

// Calls Run the way a host passes changeable texts: a variant array whose elements point at the
// caller's BSTRs. The outcome is ignored, because a failing run is one of the steps timed.
// Creating and destroying the array is included in each call's time.
void runWithTexts(IDispatch* module, BSTR procedure, com::Bstr* texts) {
    SAFEARRAYBOUND bound{2, 0};
    SAFEARRAY* array = SafeArrayCreate(VT_VARIANT, 1, &bound);
    VARIANT* elements = nullptr;
    SafeArrayAccessData(array, reinterpret_cast<void**>(&elements));
    for (int i = 0; i < 2; ++i) {
        // By-reference elements own nothing, so SafeArrayDestroy below frees the array and leaves
        // the caller's texts intact for the next repetition.
        V_VT(&elements[i]) = VT_BYREF | VT_BSTR;
        V_BSTRREF(&elements[i]) = texts[i].addressof();
    }
    SafeArrayUnaccessData(array);
    // Last first: the parameter array, then the procedure name. The array itself goes by
    // reference, so the local pointer has to outlive the call.
    VARIANT args[2];
    V_VT(&args[0]) = VT_BYREF | VT_ARRAY | VT_VARIANT;
    V_ARRAYREF(&args[0]) = &array;
    V_VT(&args[1]) = VT_BSTR;
    V_BSTR(&args[1]) = procedure;
    VARIANT result;
    VariantInit(&result);
    invokeReversed(module, win::member::kRun, DISPATCH_METHOD, args, 2, &result);
    VariantClear(&result);
    SafeArrayDestroy(array);
}

// The plug-in's reading of the control's error object after a failed call.
void readError(IDispatch* control) {
    VARIANT error;
    VariantInit(&error);
    getMember(control, win::member::kError, &error);
    // The object is used after the variant is cleared, so it needs a reference of its own.
    ComPtr<IDispatch> object = dispatchOf(error);
    VariantClear(&error);
    if (!object) return;
    // Each value is fetched and cleared at once; what is timed is four late-bound reads with the
    // freeing of their texts, not any use of them.
    for (DISPID id : {win::member::kNumber, win::member::kDescription, win::member::kSource}) {
        VARIANT value;
        VariantInit(&value);
        getMember(object.Get(), id, &value);
        VariantClear(&value);
    }
}

template <class Operation>
double medianTime(int rounds, double batchMillis, Operation&& operation) {
    // Three untimed-for-output runs give the estimate from which the batch size follows: at 2 us
    // per operation and a 40 ms target, 40 x 1000 / 2 = 20000 repetitions. The result is held
    // between 5 and 200000, so a slow step still runs five times per batch.
    const double warm = timeBatch(3, operation);
    const int reps = repsFor(warm, batchMillis, 5, 200000);
    std::vector<double> times;
    for (int i = 0; i < rounds; ++i) times.push_back(timeBatch(reps, operation));
    return median(times);
}

void line(const wchar_t* step, double micros) {
    std::wprintf(L"  %-62ls %9.2f us\n", step, micros);
}

// A VBScript control with the given number of modules, each defining a ParseCommand that
// claims nothing; the modules are handed out in collection order, the global one first.
ComPtr<IDispatch> controlWithModules(int count, std::vector<ComPtr<IDispatch>>* modules) {
    ComPtr<IDispatch> global;
    ComPtr<IDispatch> control = emptyControl(&global);
    if (!control || !global) return nullptr;
    VARIANT collection;
    VariantInit(&collection);
    getMember(control.Get(), win::member::kModules, &collection);
    ComPtr<IDispatch> all = dispatchOf(collection);
    VariantClear(&collection);
    if (!all) return nullptr;
    // The command used for timing is "/bench", which differs from "/mine", so the assignment is
    // skipped and a run costs the call, one LCase and one comparison. CommandInfo therefore need
    // not exist in this control.
    const com::Bstr code(
        L"Sub ParseCommand(sCommand, sCommandArg)\r\n"
        L"    If LCase(sCommand) = \"/mine\" Then CommandInfo = 1\r\n"
        L"End Sub\r\n");
    // With the global module at index 0, Module 1 sits at index 1, and a complete list holds count
    // + 1 entries.
    modules->push_back(global);
    for (int i = 1; i <= count; ++i) {
        const com::Bstr name(L"Module " + std::to_wstring(i));
        VARIANT args[2];  // last first: Object (none), Name
        V_VT(&args[0]) = VT_DISPATCH;
        V_DISPATCH(&args[0]) = nullptr;
        V_VT(&args[1]) = VT_BSTR;
        V_BSTR(&args[1]) = name.get();
        VARIANT added;
        VariantInit(&added);
        invokeReversed(all.Get(), win::member::kAdd, DISPATCH_METHOD, args, 2, &added);
        ComPtr<IDispatch> module = dispatchOf(added);
        VariantClear(&added);
        // A module that could not be added is left out and not replaced by a null entry, so the
        // caller can detect it from the size of the list.
        if (!module) continue;
        VARIANT arg;
        V_VT(&arg) = VT_BSTR;
        V_BSTR(&arg) = code.get();
        VARIANT ignored;
        VariantInit(&ignored);
        invokeReversed(module.Get(), win::member::kAddCode, DISPATCH_METHOD, &arg, 1, &ignored);
        VariantClear(&ignored);
        modules->push_back(module);
    }
    return control;
}

// _NewEnum and Next over the whole collection, as a pass that enumerates does.
void enumerate(IDispatch* control) {
    VARIANT collection, walker;
    VariantInit(&collection);
    VariantInit(&walker);
    getMember(control, win::member::kModules, &collection);
    ComPtr<IDispatch> all = dispatchOf(collection);
    ComPtr<IEnumVARIANT> each;
    if (all)
        invokeReversed(all.Get(), DISPID_NEWENUM, DISPATCH_PROPERTYGET | DISPATCH_METHOD, nullptr,
                       0, &walker);
    // The enumerator may arrive as either type. IDispatch derives from IUnknown and both pointers
    // share the variant's storage, so V_UNKNOWN reads either one.
    if ((V_VT(&walker) == VT_UNKNOWN || V_VT(&walker) == VT_DISPATCH) && V_UNKNOWN(&walker))
        V_UNKNOWN(&walker)->QueryInterface(IID_PPV_ARGS(&each));
    while (each) {
        VARIANT element;
        VariantInit(&element);
        ULONG fetched = 0;
        const HRESULT hr = each->Next(1, &element, &fetched);
        // The element is taken over and cleared before the end test, so the last round, which
        // brings no module, goes through the same clean-up. An absent enumerator skips the loop
        // altogether.
        ComPtr<IDispatch> module = dispatchOf(element);
        VariantClear(&element);
        if (hr != S_OK || fetched == 0) break;
    }
    VariantClear(&walker);
    VariantClear(&collection);
}

// The steps of a dispatch pass over 100 modules, each on its own: what every pass must make
// (the runs, their arrays) and what only some make (the enumeration, the extra references,
// the type library's dispatch of the host's call).
void printDispatchSteps(IDispatch* window, double batchMillis, int rounds) {
    std::vector<ComPtr<IDispatch>> modules;
    ComPtr<IDispatch> control = controlWithModules(100, &modules);
    // 101 is the global module plus the 100 added ones. A shorter list would make the per-module
    // figure below wrong, so nothing is timed then.
    if (!control || modules.size() != 101) {
        std::wprintf(L"  (the 100-module control could not be made)\n");
        return;
    }
    const com::Bstr procedure(L"ParseCommand");
    com::Bstr texts[2] = {com::Bstr(L"/bench"), com::Bstr(L"some text")};
    // The first added module; index 0 is the global one, which has no ParseCommand.
    IDispatch* module = modules[1].Get();
    line(L"Run of a ParseCommand that claims nothing (by-reference texts)",
         medianTime(rounds, batchMillis, [&] { runWithTexts(module, procedure.get(), texts); }));
    // The time of the whole walk divided by 100, so fetching the collection and its enumerator is
    // spread over the modules: 250 us for a walk prints as 2.50.
    line(L"enumerating 100 modules (_NewEnum, 101 Next), per module",
         medianTime(rounds, batchMillis, [&] { enumerate(control.Get()); }) / 100.0);
    line(L"SafeArrayCreate, AccessData, UnaccessData, Destroy (2 variants)",
         medianTime(rounds, batchMillis, [] {
             SAFEARRAYBOUND bound{2, 0};
             SAFEARRAY* array = SafeArrayCreate(VT_VARIANT, 1, &bound);
             void* data = nullptr;
             SafeArrayAccessData(array, &data);
             SafeArrayUnaccessData(array);
             SafeArrayDestroy(array);
         }));
    // The same two-variant array made by a single call that needs no bounds structure, to set
    // against the line above.
    line(L"SafeArrayCreateVector and Destroy (2 variants)", medianTime(rounds, batchMillis, [] {
             SafeArrayDestroy(SafeArrayCreateVector(VT_VARIANT, 0, 2));
         }));
    line(L"AddRef and Release of a module", medianTime(rounds, batchMillis, [&] {
             module->AddRef();
             module->Release();
         }));
    // The host's call with no engine behind it: the frame of every pass.
    PluginSide plugin;
    // Initialize is deliberately not called, so no script is loaded and the two lines below show
    // the cost of the call itself.
    if (SUCCEEDED(plugin.create())) {
        line(L"host call of ParseCommand with no engine, declared types",
             medianTime(rounds, batchMillis, [&] {
                 plugin.parseCommand(texts[0].get(), texts[1].get(), window, nullptr);
             }));
        // Same object, same texts; the difference from the line above is the price of the other
        // way of passing the answer.
        line(L"the same, the answer as a variant by reference (type library)",
             medianTime(rounds, batchMillis, [&] {
                 plugin.parseCommandThroughTypeLibrary(texts[0].get(), texts[1].get(), window);
             }));
    }
}

// The bare loading of the 100 files, once with the bench's own objects as Helper, CommandInfo
// and RNotify and once with the plug-in's: what the engines do with richer named objects.
void printWithPluginObjects(const EngineObjects& objects, const std::wstring& emptyFolder,
                            const std::wstring& fullFolder, double batchMillis, int rounds) {
    PluginSide plugin;
    // The script folder is a sibling of the empty one, so the empty folder stays without scripts
    // for the other measurements.
    const std::vector<ComPtr<IDispatch>> grabbed =
        startWithObjects(plugin, emptyFolder + L"-grab", {L"Helper", L"CommandInfo", L"RNotify"});
    if (grabbed.size() != 3 || !grabbed[0] || !grabbed[1] || !grabbed[2]) {
        std::wprintf(L"  (the plug-in's own objects could not be obtained)\n");
        return;
    }
    // The copy keeps the messenger, the reply object and its DISPIDs from the bench; just the
    // three objects assigned below are exchanged.
    EngineObjects theirs = objects;
    theirs.helper = grabbed[0];
    theirs.commandInfoShown = grabbed[1];
    theirs.rNotify = grabbed[2];
    BareEngines own(objects);
    BareEngines withPlugin(theirs);
    // Both sides are bare loads. The first operation, with the plug-in's objects, fills the
    // plug-in slot of the comparison, and the second fills the bare slot.
    const Comparison loads = interleaved(
        rounds, batchMillis, [&] { withPlugin.initialize(fullFolder); },
        [&] { own.initialize(fullFolder); });
    line(L"bare initialize of the 100 files, the bench's own named objects", loads.bareMedian());
    line(L"the same with the plug-in's Helper, CommandInfo and RNotify", loads.pluginMedian());
    // startWithObjects left PluginDir naming its scratch folder, which has been removed by now, so
    // the value is pointed at a folder that exists.
    hostdriver::setPluginDir(fullFolder);
}

}  // namespace

// Both folders must already be in place: emptyFolder without scripts and fullFolder with the 100
// files. PluginDir is changed on the way and not restored here.
void printProfile(const EngineObjects& objects, IDispatch* messenger, IDispatch* window,
                  const std::wstring& emptyFolder, const std::wstring& fullFolder,
                  double batchMillis, int rounds) {
    std::wprintf(L"Cost of single steps (median of %d batches):\n", rounds);
    printDispatchSteps(window, batchMillis, rounds);
    ComPtr<IDispatch> global;
    ComPtr<IDispatch> control = emptyControl(&global);
    const com::Bstr procedure(L"ParseCommand");
    com::Bstr texts[2] = {com::Bstr(L"/bench"), com::Bstr(L"some text")};
    // Without a control these three lines are left out, and the rest of the profile still runs.
    if (control && global) {
        line(L"Run of a procedure the module lacks (fails)", medianTime(rounds, batchMillis, [&] {
                 runWithTexts(global.Get(), procedure.get(), texts);
             }));
        // Comes after the failing runs on the same control, so the Error object has a failure to
        // report when it is read.
        line(L"reading the control's Error object (Error, Number, Description, Source)",
             medianTime(rounds, batchMillis, [&] { readError(control.Get()); }));
        line(L"one late-bound put of a text on the bench's reply object",
             medianTime(rounds, batchMillis, [&] {
                 putText(objects.commandInfo.Get(), objects.complete, texts[0].get());
             }));
    }
    line(L"a C++ throw and catch of a failure (number and two texts)",
         medianTime(rounds, batchMillis, [] { catchFailure(438); }));
    line(L"the same throw caught, rethrown by a catch-all and caught again",
         medianTime(rounds, batchMillis, [] { catchRethrown(438); }));
    line(L"a throw through five frames that each destroy a local, caught",
         medianTime(rounds, batchMillis, [] { catchThroughFrames(); }));
    line(L"operator new and delete of 32 bytes", medianTime(rounds, batchMillis, [] {
             // Passing the pointer through g_sink keeps the pair from being optimized away.
             g_sink = ::operator new(32);
             ::operator delete(g_sink);
         }));
    line(L"reading PluginDir from the registry (RegOpenKeyA, RegQueryValueExA, RegCloseKey)",
         medianTime(rounds, batchMillis, [] { readPluginDirValue(); }));
    line(L"CLSIDFromProgID of \"Perlscript\"", medianTime(rounds, batchMillis, [] {
             CLSID clsid;
             CLSIDFromProgID(L"Perlscript", &clsid);
         }));
    line(L"SysAllocStringLen and SysFreeString of a 9-character text",
         medianTime(rounds, batchMillis,
                    [&] { SysFreeString(SysAllocStringLen(texts[1].get(), 9)); }));

    // Both sides over the folders with no script: only failing runs and the pass's frame.
    if (hostdriver::setPluginDir(emptyFolder) == ERROR_SUCCESS) {
        // PluginDir is set before this object is initialized, because Initialize takes its scripts
        // from there. The first load of each side happens in the condition, outside the timing.
        PluginSide plugin;
        BareEngines bare(objects);
        if (SUCCEEDED(plugin.create()) && plugin.initialize(messenger) &&
            SUCCEEDED(bare.initialize(emptyFolder))) {
            std::wstring answer;
            const Comparison loading = interleaved(
                rounds, batchMillis, [&] { plugin.initialize(messenger); },
                [&] { bare.initialize(emptyFolder); });
            line(L"plug-in Initialize with no script file", loading.pluginMedian());
            line(L"bare initialize with no script file", loading.bareMedian());
            // Has to run before the Uninitialize below, while both sides still hold their engines.
            const Comparison passes = interleaved(
                rounds, batchMillis,
                [&] { plugin.parseCommand(texts[0].get(), texts[1].get(), window, nullptr); },
                [&] { bare.parseCommand(texts[0].get(), texts[1].get(), answer); });
            line(L"plug-in ParseCommand with no script (4 failing runs)", passes.pluginMedian());
            line(L"bare pass with no script (4 failing runs)", passes.bareMedian());
            // This first call lets go of what the plug-in holds, outside the timing, so that the
            // repeated calls after it find nothing to release.
            plugin.uninitialize();
            line(L"plug-in Uninitialize with nothing held (a host call doing no work)",
                 medianTime(rounds, batchMillis, [&] { plugin.uninitialize(); }));
            line(L"plug-in ParseCommand after Uninitialize (no engine, no run)",
                 medianTime(rounds, batchMillis, [&] {
                     // Set against the pass with no script above, this separates the failing runs
                     // from the frame of the call.
                     plugin.parseCommand(texts[0].get(), texts[1].get(), window, nullptr);
                 }));
        }
    }
    // The bare loading of the 100 files with and without the plug-in's registry reads.
    if (hostdriver::setPluginDir(fullFolder) == ERROR_SUCCESS) {
        BareEngines once(objects);
        once.setDirectoryReads(DirectoryReads::None);
        BareEngines each(objects);
        each.setDirectoryReads(DirectoryReads::OpenEachTime);
        // The side that reads the registry comes first and so lands in the plug-in slot, although
        // both sides are bare. The difference between the two printed lines is what the repeated
        // opening, querying and closing adds to one load.
        const Comparison reads = interleaved(
            rounds, batchMillis, [&] { each.initialize(fullFolder); },
            [&] { once.initialize(fullFolder); });
        line(L"bare initialize of the 100 files, folder taken once", reads.bareMedian());
        line(L"the same, reading PluginDir before every listing and path", reads.pluginMedian());
    }
    // Placed last because it moves PluginDir to a scratch folder of its own.
    printWithPluginObjects(objects, emptyFolder, fullFolder, batchMillis, rounds);
}

}  // namespace tessarin::bench
