// ReadRegString and GetPluginDir against a small model of the reading rules. The input decides
// the stored value (type, size, bytes), whether key and value exist, and how the registry calls
// misbehave: a forced result code, a reported size that need not match the data, calls that
// throw. Every call must give the model's text and close the key exactly once when it opened.
#include <cstdint>
#include <string>
#include <vector>

#include "fakes/fake_codepage.h"
#include "fakes/fake_registry.h"
#include "fuzz_input.h"
#include "host/registry.h"

namespace tessarin::fuzzing {
namespace {

constexpr std::size_t kBuffer = 2048;

enum class Forced : std::uint8_t { None, Success, MoreData, OtherError };

// One stored value and the registry's behaviour towards it.
struct Scenario {
    bool keyExists = false;
    bool valueExists = false;
    bool openThrows = false;
    bool queryThrows = false;
    bool closeThrows = false;
    Forced forced = Forced::None;
    bool sizeOverridden = false;
    std::uint32_t reportedSize = 0;
    std::uint32_t type = 1;
    std::vector<std::uint8_t> data;
};

std::vector<std::uint8_t> readData(FuzzInput& in) {
    std::vector<std::uint8_t> data;
    const std::uint8_t mode = in.u8();
    if (mode < 0x80) {  // spelled out
        const std::size_t count = mode % 0x40 + (mode & 0x40 ? in.u8() : 0);
        for (std::size_t i = 0; i < count && !in.empty(); ++i) data.push_back(in.u8());
    } else {  // a pattern of any length around the buffer size, then an optional NUL
        std::size_t length = in.u16() % 4200;
        if (mode & 0x40) length = kBuffer - 4 + in.u8() % 8;  // close to the edge
        const std::uint8_t a = in.u8();
        const std::uint8_t b = in.u8();
        for (std::size_t i = 0; i < length; ++i) data.push_back(i % 3 == 2 ? b : a);
        if (mode & 0x20) data.push_back(0);
    }
    return data;
}

Scenario readScenario(FuzzInput& in) {
    Scenario s;
    const std::uint8_t flags = in.u8();
    s.keyExists = (flags & 0x01) == 0;  // most inputs find the key and the value
    s.valueExists = (flags & 0x02) == 0;
    s.forced = static_cast<Forced>((flags >> 2) & 3);
    s.sizeOverridden = flags & 0x10;
    s.openThrows = (flags & 0xE0) == 0x20;
    s.queryThrows = (flags & 0xE0) == 0x40;
    s.closeThrows = (flags & 0xE0) == 0x60;
    const std::uint8_t t = in.u8();
    s.type = t < 0xF0 ? t % 12 : in.u32();
    if (s.sizeOverridden) {
        const std::uint8_t m = in.u8();
        s.reportedSize = m < 0x80 ? m : (m < 0xC0 ? kBuffer - 4 + m % 8 : in.u32());
    }
    s.data = readData(in);
    return s;
}

// The registry calls of one reader run, with misbehaviour on demand and a record of the keys.
class ProbedRegistry : public RegistryApi {
  public:
    ProbedRegistry(fakes::FakeRegistry& registry, const Scenario& scenario)
        : registry_(registry), s_(scenario) {}

    std::int32_t openKey(std::uint32_t root, const std::string& path, RegistryKey& key) override {
        ++opens;
        if (s_.openThrows) throw Failure(5, u"open refused");
        const std::int32_t code = registry_.openKey(root, path, key);
        if (key != 0) opened.push_back(key);
        return code;
    }

    std::int32_t queryValue(RegistryKey key, const std::string& name, std::uint32_t& type,
                            std::vector<std::uint8_t>& data, std::uint32_t& size) override {
        ++queries;
        expect(data.size() == kBuffer && size == kBuffer, "query buffer size");
        for (std::uint8_t byte : data) expect(byte == 0x20, "query buffer not all spaces");
        if (s_.queryThrows) throw Failure(5, u"query refused");
        return misbehave(registry_.queryValue(key, name, type, data, size), size);
    }

    // The Unicode query of the same value misbehaves the same way.
    std::int32_t queryUnicodeValue(RegistryKey key, const Text& name, std::uint32_t& type,
                                   std::vector<std::uint8_t>& data, std::uint32_t& size) override {
        ++queries;
        expect(data.size() == 2 * kBuffer && size == 2 * kBuffer, "Unicode query buffer size");
        if (s_.queryThrows) throw Failure(5, u"query refused");
        return misbehave(registry_.queryUnicodeValue(key, name, type, data, size), size);
    }

    std::int32_t closeKey(RegistryKey key) override {
        ++closes;
        closed.push_back(key);
        registry_.closeKey(key);
        if (s_.closeThrows) throw Failure(5, u"close refused");
        return kErrorSuccess;
    }

    int opens = 0, queries = 0, closes = 0;
    std::vector<RegistryKey> opened, closed;

  private:
    std::int32_t misbehave(std::int32_t code, std::uint32_t& size) const {
        const bool reached = code == kErrorSuccess || code == fakes::FakeRegistry::kErrorMoreData;
        if (!reached) return code;
        if (s_.forced == Forced::Success) code = kErrorSuccess;
        if (s_.forced == Forced::MoreData) code = fakes::FakeRegistry::kErrorMoreData;
        if (s_.forced == Forced::OtherError) code = 5;
        if (s_.sizeOverridden) size = s_.reportedSize;
        return code;
    }

    fakes::FakeRegistry& registry_;
    const Scenario& s_;
};

bool isStringType(const Scenario& s) {
    return s.type == kRegSz || s.type == kRegExpandSz;
}

// Whether the Unicode query of a string value succeeds: its UTF-16 data (two bytes for each
// byte in the fake's single-byte page) fits 2048 units, or a forced result says otherwise.
bool unicodeQuerySucceeds(const Scenario& s) {
    if (s.forced == Forced::Success) return true;
    if (s.forced == Forced::MoreData || s.forced == Forced::OtherError) return false;
    return 2 * s.data.size() <= 2 * kBuffer;
}

// A string value as its Unicode query gives it, once that query succeeded: the units the call
// left in the buffer, as far as the reported size and the buffer go; not found when they take
// more than the buffer's 2048 bytes in the code page; else without the last unit.
Text modelUnicodeRead(const Scenario& s, fakes::FakeCodePage& codePage) {
    Text buffer(kBuffer, u'\0');
    const Text units = codePage.decode(s.data.data(), s.data.size());
    if (units.size() <= kBuffer) std::copy(units.begin(), units.end(), buffer.begin());
    const std::uint64_t size = s.sizeOverridden ? s.reportedSize : 2 * std::uint64_t{units.size()};
    Text data =
        buffer.substr(0, static_cast<std::size_t>(std::min<std::uint64_t>(size, 2 * kBuffer) / 2));
    if (codePage.encode(data).size() > kBuffer) return Text(kNotFound);
    if (!data.empty()) data.pop_back();
    return data;
}

// What the reader must give for a scenario.
Text modelRead(const Scenario& s, fakes::FakeCodePage& codePage) {
    const Text notFound(kNotFound);
    if (s.openThrows || !s.keyExists || !s.valueExists || s.queryThrows) return notFound;
    if (isStringType(s)) {
        if (unicodeQuerySucceeds(s)) return modelUnicodeRead(s, codePage);
        // The ANSI query that follows fails in the same way (its data is larger still).
        return notFound;
    }
    bool success = s.data.size() <= kBuffer;
    if (s.forced == Forced::Success) success = true;
    if (s.forced == Forced::MoreData || s.forced == Forced::OtherError) success = false;
    if (!success) return notFound;

    // The buffer as the system leaves it: the data when it fits, else untouched spaces.
    std::vector<std::uint8_t> buffer(kBuffer, 0x20);
    if (s.data.size() <= kBuffer) std::copy(s.data.begin(), s.data.end(), buffer.begin());
    const std::uint64_t size = s.sizeOverridden ? s.reportedSize : s.data.size();

    if (s.type == kRegDword) {
        std::uint64_t value = 0;
        for (int i = 3; i >= 0; --i) value = value * 256 + buffer[static_cast<std::size_t>(i)];
        std::string digits = std::to_string(value);
        while (digits.size() < 3) digits.insert(digits.begin(), '0');
        return asciiText(digits);
    }
    if (s.type == kRegBinary) return codePage.decode(buffer.data(), buffer.size());
    if (size == 0) return Text();
    // Never past the buffer, whatever size the call reported.
    const std::size_t count = static_cast<std::size_t>(std::min<std::uint64_t>(size - 1, kBuffer));
    return codePage.decode(buffer.data(), count);
}

void store(fakes::FakeRegistry& registry, const Scenario& s, std::uint32_t root,
           const std::string& path, const std::string& name) {
    registry.keys.clear();
    // A key or value that "does not exist" is stored under a near name, so the lookup must
    // really go by the names asked for.
    const std::string keyPath = s.keyExists ? path : path + "~";
    const std::string valueName = s.valueExists ? name : name + "~";
    registry.setValue(root, keyPath, valueName, {s.type, s.data});
}

void checkKeys(const ProbedRegistry& probe, const fakes::FakeRegistry& registry,
               const Scenario& s) {
    expect(probe.opens == 1, "key opened once");
    // A string value is read by the Unicode query alone; anything else, and a value the
    // Unicode query cannot give, is asked for again in ANSI.
    const bool unicodeAlone =
        s.keyExists && s.valueExists && isStringType(s) && unicodeQuerySucceeds(s);
    const int queries = s.openThrows ? 0 : (s.queryThrows || unicodeAlone ? 1 : 2);
    expect(probe.queries == queries, "value queried once, or once in each form",
           std::to_string(probe.queries));
    expect(probe.closes == 1, "key closed once", std::to_string(probe.closes));
    expect(probe.opened.size() == (s.keyExists && !s.openThrows ? 1u : 0u), "key handles");
    if (!probe.opened.empty()) expect(probe.closed.front() == probe.opened.front(), "close handle");
    expect(registry.keysLeftOpen() == 0, "key left open");
}

class FixedFolder : public FileSystem {
  public:
    explicit FixedFolder(Text folder) : folder_(std::move(folder)) {}
    std::vector<Text> list(const Text&) override { mismatch("registry reader listed a folder"); }
    std::vector<std::uint8_t> readAll(const Text&) override { mismatch("registry reader read"); }
    Text moduleFolder() override { return folder_; }

  private:
    Text folder_;
};

}  // namespace
}  // namespace tessarin::fuzzing

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace tessarin;
    using namespace tessarin::fuzzing;
    FuzzInput in(data, size);
    fakes::FakeCodePage codePage;

    // Any root, key path and value name.
    const Scenario first = readScenario(in);
    const std::uint32_t root = in.flag() ? kHkeyLocalMachine : in.u32();
    const Text keyPath = in.text(300);
    const Text valueName = in.text(300);
    {
        fakes::FakeRegistry registry;
        store(registry, first, root, codePage.encode(keyPath), codePage.encode(valueName));
        ProbedRegistry probe(registry, first);
        const Text read = ReadRegString(probe, codePage, root, keyPath, valueName);
        expectText(read, modelRead(first, codePage), "ReadRegString");
        checkKeys(probe, registry, first);
    }

    // The host's value, read twice with a change in between: nothing is kept between calls.
    const Scenario second = readScenario(in);
    FixedFolder folder(in.text(100));
    fakes::FakeRegistry registry;
    const std::string hostPath = codePage.encode(kHostKeyPath);
    const std::string hostValue = codePage.encode(kPluginDirValue);
    for (const Scenario* s : {&first, &second}) {
        store(registry, *s, kHkeyLocalMachine, hostPath, hostValue);
        ProbedRegistry probe(registry, *s);
        const Text dir = GetPluginDir(probe, codePage, folder);
        Text expected = modelRead(*s, codePage);
        if (expected.empty() || expected == kNotFound) expected = folder.moduleFolder();
        expectText(dir, expected, "GetPluginDir");
        checkKeys(probe, registry, *s);
    }
    return 0;
}
