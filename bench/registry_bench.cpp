// Registering many commands into one Helper: time per registration and heap bytes per entry.
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <atomic>
#include <cstdlib>
#include <memory>
#include <new>
#include <vector>

#include "scriptobjects/helper.h"

// Live heap bytes of this program, as the allocator hands them out (rounding included).
static std::atomic<long long> g_liveBytes{0};

void* operator new(std::size_t size) {
    void* block = std::malloc(size ? size : 1);
    if (!block) throw std::bad_alloc();
    g_liveBytes += static_cast<long long>(malloc_usable_size(block));
    return block;
}
// GCC cannot see that the replaced operator new above got this block from malloc.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void operator delete(void* block) noexcept {
    if (!block) return;
    g_liveBytes -= static_cast<long long>(malloc_usable_size(block));
    std::free(block);
}
#pragma GCC diagnostic pop
void operator delete(void* block, std::size_t) noexcept {
    operator delete(block);
}

namespace {

using namespace tessarin;

class SilentBoxes : public MessageBoxes {
  public:
    int show(const Text&, const Text&, std::uint32_t) override {
        ++shown;
        return 1;
    }
    int shown = 0;
};

class SilentWindows : public WindowMessages {
  public:
    std::uint32_t registerMessage(const std::string&) override { return 0xC000; }
    std::intptr_t sendMessage(std::uintptr_t, std::uint32_t, std::uintptr_t,
                              std::intptr_t) override {
        return 1;
    }
};

// Arguments: the number of commands, and the texts: 0 for usual ones (a name, a value and a help
// text of a usual length), 1 for short ones (a short name and value, no help).
void BM_AddCommand(benchmark::State& state) {
    const auto count = static_cast<std::int32_t>(state.range(0));
    const bool shortTexts = state.range(1) == 1;
    std::vector<Text> names, values;
    names.reserve(count);
    values.reserve(count);
    long long textUnits = 0;
    for (std::int32_t i = 1; i <= count; ++i) {
        names.push_back((shortTexts ? u"/c" : u"/command") + decimalText(i));
        values.push_back(shortTexts ? Text(u"value") : u"value of command " + decimalText(i));
        textUnits += static_cast<long long>(names.back().size() + values.back().size());
    }
    const Text help =
        shortTexts ? Text() : Text(u"A help text of a usual length for a chat command.");
    textUnits += static_cast<long long>(help.size()) * count;

    SilentBoxes boxes;
    SilentWindows windows;
    long long bytesPerEntry = 0;
    long long addedBytesPerEntry = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const long long before = g_liveBytes.load();
        auto helper = std::make_unique<Helper>(HelperServices{boxes, windows});
        helper->publishing = true;
        const long long empty = g_liveBytes.load();
        state.ResumeTiming();

        for (std::int32_t i = 0; i < count; ++i) helper->AddCommand(names[i], values[i], help);

        state.PauseTiming();
        bytesPerEntry = (g_liveBytes.load() - before) / count;
        addedBytesPerEntry = (g_liveBytes.load() - empty) / count;
        if (helper->comCount != count + 1 || boxes.shown != 0) state.SkipWithError("lost entries");
        helper.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * count);
    state.counters["per_registration"] = benchmark::Counter(
        count, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    // With the Helper itself (its empty tag table's first chunk included), and what the entries
    // added to an empty Helper.
    state.counters["bytes_per_entry"] = static_cast<double>(bytesPerEntry);
    state.counters["added_bytes_per_entry"] = static_cast<double>(addedBytesPerEntry);
    // The bytes of the texts themselves.
    state.counters["text_bytes_per_entry"] = 2.0 * static_cast<double>(textUnits) / count;
}

BENCHMARK(BM_AddCommand)
    ->ArgsProduct({{1'000, 10'000, 100'000}, {0, 1}})
    ->ArgNames({"commands", "short"})
    ->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    // Freed memory stays with the process, so every size runs on pages it has touched before.
    // Otherwise the allocator hands the largest tables back to the system after each run and
    // that size alone pays the kernel's first-touch page faults on every iteration, which is
    // the system's cost of fresh memory, not the table's.
    mallopt(M_TRIM_THRESHOLD, 1 << 30);
    mallopt(M_MMAP_THRESHOLD, 1 << 30);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
