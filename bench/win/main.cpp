// tessarin_bench_wine: the plug-in against bare Script Control loops, in one process, the
// sides interleaved in rounds so that machine noise hits them alike.
//   1. ParseCommand through clsPlugs (late-bound, as the host calls it) against a bare pass
//      that makes the Script Control calls the plug-in's rules prescribe and no more, for 1,
//      10 and 100 VBScript modules and for 1, 10 and 100 JScript modules that define
//      ParseCommand and do not claim. The PerlScript and Python engines hold no script, so
//      their runs fail, as they do for most users.
//   2. Initialize with 100 and with 1000 script files (half VBScript, half JScript) against a
//      bare listing, reading, decoding and AddCode of the same files into fresh controls,
//      reading PluginDir before every listing and every path.
//   3. Run through the Script Control's own interface against Run late-bound, and a script's
//      Helper.AddCommand against the same call on a plain automation object.
// Every comparison also times other bare sides, each labelled for what it does.
// Usage: tessarin_bench_wine [--rounds N] [--batch-ms M] [--profile] [--baseline-dll PATH]
//   --profile also times the single steps of the plug-in and of the bare pass.
//   --baseline-dll also times another build of Tessarin.dll (say, the one before a change) in
//   the same rounds, loaded from its file, and gives the ratio of the two builds.
#include <windows.h>

#include <cstdio>
#include <cwchar>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "hostdriver/box_watcher.h"
#include "hostdriver/host_registry.h"
#include "hostdriver/plugin_driver.h"
#include "hostdriver/stand_in_objects.h"
#include "win/bare_engines.h"
#include "win/late_bound.h"
#include "win/measure.h"
#include "win/plugin_side.h"
#include "win/profile.h"
#include "win/script_calls.h"
#include "win/script_tree.h"

using namespace tessarin::bench;
namespace hd = tessarin::hostdriver;
using Microsoft::WRL::ComPtr;

namespace {

struct Options {
    int rounds = 15;
    double batchMillis = 40.0;
    bool profile = false;
    std::wstring baselineDll;
};

Options parse(int argc, wchar_t** argv) {
    Options options;
    for (int i = 1; i < argc; ++i) {
        const bool hasValue = i + 1 < argc;
        if (std::wcscmp(argv[i], L"--profile") == 0) options.profile = true;
        if (hasValue && std::wcscmp(argv[i], L"--rounds") == 0) options.rounds = _wtoi(argv[++i]);
        if (hasValue && std::wcscmp(argv[i], L"--baseline-dll") == 0)
            options.baselineDll = argv[++i];
        if (hasValue && std::wcscmp(argv[i], L"--batch-ms") == 0)
            options.batchMillis = _wtof(argv[++i]);
    }
    if (options.rounds < 1) options.rounds = 1;
    if (options.batchMillis <= 0) options.batchMillis = 40.0;
    return options;
}

// One bare side of a comparison; the first of a case is the one its ratio is taken against.
struct Bare {
    std::wstring label;
    std::unique_ptr<BareEngines> engines;
    std::vector<double> times;
    long long callsPerOperation = 0;
};

struct Case {
    std::wstring label;
    std::wstring folder;
    TreeShape shape;
    bool dispatch = true;
    std::unique_ptr<PluginSide> plugin;
    std::unique_ptr<PluginSide> baseline;  // another build of the plug-in, if one is given
    std::vector<Bare> bares;
    int reps = 1;
    std::vector<double> pluginTimes;
    std::vector<double> baselineTimes;

    Comparison against(std::size_t bare) const {
        return Comparison{pluginTimes, bares[bare].times};
    }
};

std::unique_ptr<BareEngines> bareEngines(const EngineObjects& objects, ReplyAccess reply,
                                         DirectoryReads reads) {
    auto engines = std::make_unique<BareEngines>(objects);
    engines->setReplyAccess(reply);
    engines->setDirectoryReads(reads);
    return engines;
}

// The prescribed bare side first, then the others kept for comparison.
void addBares(Case& c, const EngineObjects& objects) {
    const auto add = [&](const wchar_t* label, ReplyAccess reply, DirectoryReads reads) {
        Bare bare;
        bare.label = label;
        bare.engines = bareEngines(objects, reply, reads);
        c.bares.push_back(std::move(bare));
    };
    if (c.dispatch) {
        add(L"bare: reply in plain memory (prescribed)", ReplyAccess::PlainMemory,
            DirectoryReads::HeldKey);
        add(L"bare: 3 late-bound reply calls per run", ReplyAccess::LateBound,
            DirectoryReads::HeldKey);
        add(L"floor: module list kept, no enumeration per pass", ReplyAccess::PlainMemory,
            DirectoryReads::HeldKey);
        c.bares.back().engines->setKeepModuleList(true);
    } else {
        add(L"bare: key held, 1 query per listing and path (prescribed)", ReplyAccess::PlainMemory,
            DirectoryReads::HeldKey);
        add(L"bare: open, query, close per listing and path", ReplyAccess::PlainMemory,
            DirectoryReads::OpenEachTime);
        add(L"bare: no registry, folder taken once", ReplyAccess::PlainMemory,
            DirectoryReads::None);
    }
}

int fail(const wchar_t* what, const std::wstring& detail = L"") {
    std::fwprintf(stderr, L"tessarin_bench_wine: %ls%ls\n", what, detail.c_str());
    return 1;
}

// The plug-in and the bare side built over one folder, then checked to give the same answers.
bool setUp(Case& c, const EngineObjects& objects, IDispatch* messenger, IDispatch* window,
           const tessarin::com::Bstr& command, const tessarin::com::Bstr& argument,
           const std::wstring& baselineDll) {
    if (!writeTree(c.folder, c.shape)) return fail(L"cannot write ", c.folder), false;
    if (hd::setPluginDir(c.folder) != ERROR_SUCCESS) return fail(L"cannot set PluginDir"), false;
    c.plugin = std::make_unique<PluginSide>();
    if (FAILED(c.plugin->create())) return fail(L"cannot create ", hd::kPluginProgId), false;
    if (!c.plugin->initialize(messenger)) return fail(L"Initialize failed for ", c.label), false;
    if (!baselineDll.empty()) {
        c.baseline = std::make_unique<PluginSide>();
        if (FAILED(c.baseline->create(baselineDll)))
            return fail(L"cannot load the baseline ", baselineDll), false;
        if (!c.baseline->initialize(messenger))
            return fail(L"the baseline's Initialize failed for ", c.label), false;
    }
    addBares(c, objects);
    for (Bare& bare : c.bares)
        if (FAILED(bare.engines->initialize(c.folder)))
            return fail(L"the bare loading failed for ", c.label), false;
    if (!c.dispatch) return true;

    // The last module of the language claims its own command on both sides, and the ordinary
    // command passes every module unclaimed.
    const wchar_t* language = c.shape.vbscripts ? L"vbs" : L"js";
    const int last = c.shape.vbscripts ? c.shape.vbscripts : c.shape.jscripts;
    const tessarin::com::Bstr claim(claimCommand(language, last));
    const std::wstring expected = claimAnswer(language, last, L"some text");
    std::wstring pluginAnswer, bareAnswer;
    if (!c.plugin->parseCommand(claim.get(), argument.get(), window, &pluginAnswer) ||
        pluginAnswer != expected)
        return fail(L"the plug-in missed the claim: ", pluginAnswer), false;
    if (c.plugin->parseCommand(command.get(), argument.get(), window, &pluginAnswer) ||
        !pluginAnswer.empty())
        return fail(L"the plug-in claimed an ordinary command"), false;
    for (Bare& bare : c.bares) {
        if (!bare.engines->parseCommand(claim.get(), argument.get(), bareAnswer) ||
            bareAnswer != expected)
            return fail(L"the bare pass missed the claim: ", bareAnswer), false;
        if (bare.engines->parseCommand(command.get(), argument.get(), bareAnswer) ||
            !bareAnswer.empty())
            return fail(L"the bare pass claimed an ordinary command"), false;
    }
    return true;
}

void printRow(const Case& c) {
    const Comparison t = c.against(0);
    std::wprintf(L"%-34ls %12.1f %12.1f %8.3f   %5.3f..%5.3f %10lld\n", c.label.c_str(),
                 t.pluginMedian(), t.bareMedian(), t.ratio(), t.lowestRatio(), t.highestRatio(),
                 c.bares[0].callsPerOperation);
}

// The per-module and the fixed part of a pass for the 10- and 100-module cases of a language:
// per module (T100 - T10) / 90, fixed T10 - 10 x per module.
void printSlopes(const Case& ten, const Case& hundred, const wchar_t* language) {
    const auto show = [&](const wchar_t* side, double t10, double t100) {
        const double perModule = (t100 - t10) / 90.0;
        std::wprintf(L"  %-10ls %-48ls %8.2f us per module %8.2f us fixed\n", language, side,
                     perModule, t10 - 10.0 * perModule);
    };
    show(L"plug-in", median(ten.pluginTimes), median(hundred.pluginTimes));
    for (std::size_t i = 0; i < ten.bares.size() && i < hundred.bares.size(); ++i)
        show(ten.bares[i].label.c_str(), median(ten.bares[i].times),
             median(hundred.bares[i].times));
}

void printOtherBares(const Case& c) {
    std::wprintf(L"%ls\n", c.label.c_str());
    for (std::size_t i = 0; i < c.bares.size(); ++i) {
        const Comparison t = c.against(i);
        std::wprintf(L"  %-58ls %10.1f us %8.3f %10lld calls\n", c.bares[i].label.c_str(),
                     t.bareMedian(), t.ratio(), c.bares[i].callsPerOperation);
    }
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    const Options options = parse(argc, argv);
    hd::ComApartment apartment;
    if (FAILED(apartment.result())) return fail(L"no COM apartment");
    // The prefix may be the tests' one: what this program changes in its registry is put back.
    const bool hadPerl = hd::standInEngineRegistered(hd::StandInEngine::PerlScript);
    const bool hadPython = hd::standInEngineRegistered(hd::StandInEngine::Python);
    const std::optional<std::wstring> oldDir = hd::readPluginDir();
    if (hd::addStandInEngines() != ERROR_SUCCESS) return fail(L"cannot register the stand-ins");
    // Nothing here should show a box; one that does is closed and counted, not waited on.
    hd::BoxWatcher boxes;

    ComPtr<hd::StandInObject> messenger = hd::StandInObject::messenger();
    ComPtr<hd::StandInObject> window = hd::StandInObject::conversationWindow();
    EngineObjects objects;
    objects.messenger = messenger;
    objects.helper = PropertyBag::create({L"publishing", L"comCount", L"tagCount"});
    objects.commandInfo = PropertyBag::create({L"complete", L"sResult"});
    objects.rNotify = PropertyBag::create({L"complete", L"sTextToSend"});
    objects.complete = objects.commandInfo->idOf(L"complete");
    objects.answer = objects.commandInfo->idOf(L"sResult");

    const std::wstring root = makeScratchFolder(L"tessarin-bench");
    std::vector<Case> cases;
    for (bool vbs : {true, false})
        for (int n : {1, 10, 100}) {
            Case c;
            c.label = std::wstring(L"ParseCommand, ") + std::to_wstring(n) +
                      (vbs ? L" VBScript" : L" JScript") + (n == 1 ? L" module" : L" modules");
            c.folder = root + L"\\" + (vbs ? L"vbs-" : L"js-") + std::to_wstring(n);
            c.shape = vbs ? TreeShape{n, 0, false, false} : TreeShape{0, n, false, false};
            cases.push_back(std::move(c));
        }
    for (int files : {100, 1000}) {
        Case c;
        c.label = L"Initialize, " + std::to_wstring(files) + L" files";
        c.folder = root + L"\\init-" + std::to_wstring(files);
        c.shape = TreeShape{files / 2, files / 2, false, false};
        c.dispatch = false;
        cases.push_back(std::move(c));
    }
    const std::wstring hundredFilesFolder = cases[cases.size() - 2].folder;

    const tessarin::com::Bstr command(L"/bench");
    const tessarin::com::Bstr argument(L"some text");
    for (Case& c : cases)
        if (!setUp(c, objects, messenger.Get(), window.Get(), command, argument,
                   options.baselineDll))
            return 1;

    // The plug-in's Initialize loads from PluginDir: each start-up case sets its own folder
    // there before its batches, outside the timing.
    auto useFolder = [](const Case& c) {
        if (!c.dispatch) hd::setPluginDir(c.folder);
    };
    // One operation of each side.
    auto pluginOp = [&](Case& c, PluginSide& side) {
        if (c.dispatch)
            side.parseCommand(command.get(), argument.get(), window.Get(), nullptr);
        else
            side.initialize(messenger.Get());
    };
    std::wstring ignored;
    auto bareOp = [&](Case& c, Bare& bare) {
        if (c.dispatch)
            bare.engines->parseCommand(command.get(), argument.get(), ignored);
        else
            bare.engines->initialize(c.folder);
    };

    for (Case& c : cases) {
        useFolder(c);
        for (Bare& bare : c.bares) {
            const long long before = lateBoundCalls();
            bareOp(c, bare);
            bare.callsPerOperation = lateBoundCalls() - before;
        }
        const double warm = timeBatch(3, [&] { pluginOp(c, *c.plugin); });
        c.reps = repsFor(warm, options.batchMillis, c.dispatch ? 5 : 2, 5000);
    }

    for (int round = 0; round < options.rounds; ++round)
        for (Case& c : cases) {
            useFolder(c);
            // Side 0 is the plug-in, then the bare sides, then the baseline build; the side
            // that goes first moves on by one every round.
            const std::size_t sides = c.bares.size() + (c.baseline ? 2 : 1);
            for (std::size_t k = 0; k < sides; ++k) {
                const std::size_t side = (k + static_cast<std::size_t>(round)) % sides;
                if (side == 0) {
                    c.pluginTimes.push_back(timeBatch(c.reps, [&] { pluginOp(c, *c.plugin); }));
                } else if (side <= c.bares.size()) {
                    Bare& bare = c.bares[side - 1];
                    bare.times.push_back(timeBatch(c.reps, [&] { bareOp(c, bare); }));
                } else {
                    c.baselineTimes.push_back(timeBatch(c.reps, [&] { pluginOp(c, *c.baseline); }));
                }
            }
        }

    std::wprintf(
        L"Tessarin under Wine: plug-in against bare Script Control calls, median of %d "
        L"interleaved rounds\n",
        options.rounds);
    std::wprintf(L"%-34ls %12ls %12ls %8ls   %12ls %10ls\n", L"operation", L"plug-in us",
                 L"bare us", L"ratio", L"round ratios", L"bare calls");
    for (const Case& c : cases) printRow(c);
    std::wprintf(L"\nEvery bare side (median us, plug-in / that side, late-bound calls):\n");
    for (const Case& c : cases) printOtherBares(c);
    std::wprintf(L"\nPer module and fixed part of a pass, from the medians above:\n");
    printSlopes(cases[1], cases[2], L"VBScript");
    printSlopes(cases[4], cases[5], L"JScript");
    if (!options.baselineDll.empty()) {
        std::wprintf(L"\nThis build against the baseline %ls (median us):\n",
                     options.baselineDll.c_str());
        std::wprintf(L"%-34ls %12ls %12ls %8ls   %12ls\n", L"operation", L"this build", L"baseline",
                     L"ratio", L"round ratios");
        for (const Case& c : cases) {
            const Comparison t{c.pluginTimes, c.baselineTimes};
            std::wprintf(L"%-34ls %12.1f %12.1f %8.3f   %5.3f..%5.3f\n", c.label.c_str(),
                         t.pluginMedian(), t.bareMedian(), t.ratio(), t.lowestRatio(),
                         t.highestRatio());
        }
    }
    if (!printScriptCalls(root + L"\\script-calls", options.batchMillis, options.rounds,
                          options.baselineDll))
        return fail(L"the script calls could not be set up");
    if (options.profile) {
        const std::wstring empty = root + L"\\empty";
        writeTree(empty, TreeShape{0, 0, false, false});
        printProfile(objects, messenger.Get(), window.Get(), empty, hundredFilesFolder,
                     options.batchMillis, options.rounds);
        removeTree(empty);
    }
    std::wprintf(L"message boxes shown: %zu\n", boxes.boxes().size());

    for (Case& c : cases) {
        c.plugin->uninitialize();
        c.plugin.reset();
        if (c.baseline) c.baseline->uninitialize();
        c.baseline.reset();
        c.bares.clear();
        removeTree(c.folder);
    }
    RemoveDirectoryW(root.c_str());
    if (oldDir)
        hd::setPluginDir(*oldDir);
    else
        hd::deletePluginDir();
    if (!hadPerl) hd::removeStandInEngine(hd::StandInEngine::PerlScript);
    if (!hadPython) hd::removeStandInEngine(hd::StandInEngine::Python);
    return boxes.boxes().empty() ? 0 : 1;
}
