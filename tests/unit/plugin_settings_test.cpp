// The setting StartWithInstalledEngines: where it is read, which of two places wins, and which
// values turn it on.
#include <gtest/gtest.h>

#include "fakes/fake_registry.h"
#include "platform/plugin_settings.h"

namespace tessarin::testing {
namespace {

// Each test fills an in-memory registry, has readEngineStartSetting read it, and checks the
// outcome: whether the setting is on, which place supplied it, or how it is described in words.
// The steps inside one test share a registry, so a later expectation depends on the writes before
// it and their order matters. The open and close counters of the fake show which way the keys were
// opened and that none stays open.
constexpr char kUserKey[] = "Software\\Tessarin";
constexpr char kMachineKey[] = "SOFTWARE\\Tessarin";
constexpr char kName[] = "StartWithInstalledEngines";

using fakes::dword;

TEST(EngineStartSetting, OnlyADwordOneTurnsItOn) {
    struct Case {
        const char* what;
        fakes::FakeValue value;
        bool on;
    };
    // Several rows hold a 1 in their lowest or first byte yet must stay off: 0x101 has the low
    // byte 1, and the two-byte and eight-byte rows start with 1. Type, size and the whole number
    // therefore all count.
    const Case cases[] = {
        {"DWORD 1", dword(1), true},
        {"DWORD 0", dword(0), false},
        {"DWORD 2", dword(2), false},
        {"DWORD 0x101", dword(0x101), false},
        {"string 1", {1, {'1', 0}}, false},
        {"binary 1 as four bytes", {kRegBinary, {1, 0, 0, 0}}, false},
        {"DWORD type, two bytes", {kRegDword, {1, 0}}, false},
        {"DWORD type, eight bytes", {kRegDword, {1, 0, 0, 0, 0, 0, 0, 0}}, false},
        {"a long string", {1, std::vector<std::uint8_t>(300, 'x')}, false},
    };
    for (const Case& c : cases) {
        // A new registry for each case keeps the counters below from adding up over the table.
        fakes::FakeRegistry registry;
        registry.setValue(kHkeyLocalMachine, kMachineKey, kName, c.value);
        const EngineStartSetting setting = readEngineStartSetting(registry);
        EXPECT_EQ(setting.startWithInstalledEngines, c.on) << c.what;
        // A value that does not turn the setting on still counts as found, so the place is the
        // machine's key and not Nowhere.
        EXPECT_EQ(setting.place, SettingPlace::LocalMachine) << c.what;
        EXPECT_EQ(registry.keysLeftOpen(), 0u) << c.what;
        // Only the settings' own reads: the host's key is not opened.
        EXPECT_EQ(registry.opens, 0) << c.what;
    }
}

TEST(EngineStartSetting, TheUsersValueWinsWhenPresentWhateverItHolds) {
    fakes::FakeRegistry registry;
    registry.setValue(kHkeyLocalMachine, kMachineKey, kName, dword(1));
    registry.setValue(kHkeyCurrentUser, kUserKey, kName, dword(0));
    EngineStartSetting setting = readEngineStartSetting(registry);
    EXPECT_FALSE(setting.startWithInstalledEngines);
    EXPECT_EQ(setting.place, SettingPlace::CurrentUser);

    // The string replaces the user's DWORD 0. Being of the wrong type, it reads as off, but it
    // still hides the machine's 1.
    registry.setValue(kHkeyCurrentUser, kUserKey, kName, {1, {'x', 0}});
    setting = readEngineStartSetting(registry);
    EXPECT_FALSE(setting.startWithInstalledEngines);
    EXPECT_EQ(setting.place, SettingPlace::CurrentUser);

    // The user's key without the value: the machine's value counts.
    registry.keys[{kHkeyCurrentUser, kUserKey}].clear();
    setting = readEngineStartSetting(registry);
    EXPECT_TRUE(setting.startWithInstalledEngines);
    EXPECT_EQ(setting.place, SettingPlace::LocalMachine);
    EXPECT_EQ(registry.keysLeftOpen(), 0u);

    // The opposite pair, user 1 over machine 0, rules out a reader that needs both values to be
    // on.
    registry.setValue(kHkeyCurrentUser, kUserKey, kName, dword(1));
    registry.setValue(kHkeyLocalMachine, kMachineKey, kName, dword(0));
    EXPECT_TRUE(readEngineStartSetting(registry).startWithInstalledEngines);
}

TEST(EngineStartSetting, AbsentOrUnreadableIsOff) {
    fakes::FakeRegistry registry;
    EngineStartSetting setting = readEngineStartSetting(registry);
    EXPECT_FALSE(setting.startWithInstalledEngines);
    EXPECT_EQ(setting.place, SettingPlace::Nowhere);
    // Two attempts, one for each place, although neither key exists.
    EXPECT_EQ(registry.readOpens, 2);

    // A platform that does not offer the settings' reads finds nothing, and does not fall back
    // on the host's way of opening keys.
    class NoSettings : public fakes::FakeRegistry {
        std::int32_t openKeyToRead(std::uint32_t root, const std::string& path,
                                   RegistryKey& key) override {
            // Naming RegistryApi skips the fake's own version, so the interface's default answers
            // even though the fake holds a value.
            return RegistryApi::openKeyToRead(root, path, key);
        }
    } bare;
    // With a stored 1, a fallback to the host's way of opening would show up as on.
    bare.setValue(kHkeyLocalMachine, kMachineKey, kName, dword(1));
    setting = readEngineStartSetting(bare);
    EXPECT_FALSE(setting.startWithInstalledEngines);
    EXPECT_EQ(bare.opens, 0);
}

TEST(EngineStartSetting, DescriptionSaysValueAndPlace) {
    fakes::FakeRegistry registry;
    EXPECT_EQ(describeEngineStartSetting(readEngineStartSetting(registry)),
              u"StartWithInstalledEngines is not set (off: every language's engine must start)");
    registry.setValue(kHkeyCurrentUser, kUserKey, kName, dword(1));
    EXPECT_EQ(describeEngineStartSetting(readEngineStartSetting(registry)),
              u"StartWithInstalledEngines = 1 (DWORD) in HKEY_CURRENT_USER\\Software\\Tessarin "
              u"(on: the languages whose engines are installed start)");
    // Text that looks like 1 is reported by its type number, not its content.
    registry.setValue(kHkeyCurrentUser, kUserKey, kName, {1, {'1', 0}});
    EXPECT_EQ(describeEngineStartSetting(readEngineStartSetting(registry)),
              u"StartWithInstalledEngines = a value of registry type 1 in "
              u"HKEY_CURRENT_USER\\Software\\Tessarin (off: every language's engine must start)");
}

}  // namespace
}  // namespace tessarin::testing
