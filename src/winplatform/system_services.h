// The system's own implementations of the platform interfaces. WinPlatform holds one of each;
// they can also be made on their own.
#pragma once

#include "platform/file_system.h"
#include "platform/message_box.h"
#include "platform/registry_api.h"
#include "platform/script_engine.h"
#include "platform/window_messages.h"

namespace tessarin::win {

// Script Control instances, created in process.
class ControlEngineFactory final : public ScriptEngineFactory {
  public:
    ScriptEnginePtr create() override;
};

// MessageBoxW with no owner window.
class SystemMessageBoxes final : public MessageBoxes {
  public:
    int show(const Text& text, const Text& title, std::uint32_t style) override;
};

// advapi32's ANSI calls, and its Unicode query.
class SystemRegistry final : public RegistryApi {
  public:
    std::int32_t openKey(std::uint32_t root, const std::string& path, RegistryKey& key) override;
    std::int32_t queryValue(RegistryKey key, const std::string& name, std::uint32_t& type,
                            std::vector<std::uint8_t>& data, std::uint32_t& size) override;
    std::int32_t queryUnicodeValue(RegistryKey key, const Text& name, std::uint32_t& type,
                                   std::vector<std::uint8_t>& data, std::uint32_t& size) override;
    std::int32_t closeKey(RegistryKey key) override;
    std::int32_t openKeyToRead(std::uint32_t root, const std::string& path,
                               RegistryKey& key) override;
};

// user32's ANSI window messages, sent with a time limit for each window.
class SystemWindowMessages final : public WindowMessages {
  public:
    std::uint32_t registerMessage(const std::string& name) override;
    std::intptr_t sendMessage(std::uintptr_t window, std::uint32_t message, std::uintptr_t wParam,
                              std::intptr_t lParam) override;
};

// The full path of a module's file (null: the process's program file); empty when the system
// cannot give it.
Text moduleFilePath(void* moduleHandle);

// kernel32's files. moduleHandle is the HMODULE whose folder moduleFolder() gives (null: the
// process's program file).
class SystemFileSystem final : public FileSystem {
  public:
    explicit SystemFileSystem(void* moduleHandle) : module_(moduleHandle) {}
    std::vector<Text> list(const Text& pattern) override;
    std::vector<std::uint8_t> readAll(const Text& path) override;
    Text moduleFolder() override;

  private:
    void* module_;
};

// The system ANSI code page.
class SystemCodePage final : public CodePage {
  public:
    Text decode(const std::uint8_t* bytes, std::size_t count) override;
    std::string encode(const Text& text) override;
};

}  // namespace tessarin::win
