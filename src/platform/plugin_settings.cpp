#include "platform/plugin_settings.h"

#include <vector>

namespace tessarin {

namespace {

// Large enough for any DWORD; a longer value answers "more data", which still tells that the
// value is there.
constexpr std::uint32_t kValueBuffer = 16;

bool readValue(RegistryApi& registry, std::uint32_t root, const char* path,
               EngineStartSetting& setting) {
    RegistryKey key = 0;
    if (registry.openKeyToRead(root, path, key) != kErrorSuccess || key == 0) return false;
    std::vector<std::uint8_t> data(kValueBuffer, 0);
    std::uint32_t size = kValueBuffer;
    std::uint32_t type = 0;
    const std::int32_t rc = registry.queryValue(key, kStartWithInstalledEngines, type, data, size);
    registry.closeKey(key);
    if (rc != kErrorSuccess && rc != kErrorMoreData) return false;
    setting.type = type;
    setting.isDword = rc == kErrorSuccess && type == kRegDword && size == 4;
    if (setting.isDword)
        setting.dword = std::uint32_t{data[0]} | std::uint32_t{data[1]} << 8 |
                        std::uint32_t{data[2]} << 16 | std::uint32_t{data[3]} << 24;
    return true;
}

}  // namespace

EngineStartSetting readEngineStartSetting(RegistryApi& registry) noexcept {
    EngineStartSetting setting;
    try {
        if (readValue(registry, kHkeyCurrentUser, kSettingsKeyCurrentUser, setting))
            setting.place = SettingPlace::CurrentUser;
        else if (readValue(registry, kHkeyLocalMachine, kSettingsKeyLocalMachine, setting))
            setting.place = SettingPlace::LocalMachine;
    } catch (...) {
        // Not readable: not set.
        setting = EngineStartSetting{};
    }
    setting.startWithInstalledEngines = setting.isDword && setting.dword == 1;
    return setting;
}

Text describeEngineStartSetting(const EngineStartSetting& setting) {
    const Text name = asciiText(kStartWithInstalledEngines);
    const Text state = setting.startWithInstalledEngines
                           ? u"on: the languages whose engines are installed start"
                           : u"off: every language's engine must start";
    if (setting.place == SettingPlace::Nowhere) return name + u" is not set (" + state + u")";
    const Text where = setting.place == SettingPlace::CurrentUser
                           ? u"HKEY_CURRENT_USER\\" + asciiText(kSettingsKeyCurrentUser)
                           : u"HKEY_LOCAL_MACHINE\\" + asciiText(kSettingsKeyLocalMachine);
    const Text value =
        setting.isDword
            ? decimalText(static_cast<std::int64_t>(setting.dword)) + u" (DWORD)"
            : u"a value of registry type " + decimalText(static_cast<std::int64_t>(setting.type));
    return name + u" = " + value + u" in " + where + u" (" + state + u")";
}

}  // namespace tessarin
