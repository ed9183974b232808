// The real platform: the Script Control through COM, user32, advapi32 and kernel32.
#pragma once

#include <memory>

#include "platform/file_system.h"
#include "platform/message_box.h"
#include "platform/registry_api.h"
#include "platform/script_engine.h"
#include "platform/window_messages.h"

namespace tessarin::win {

class WinPlatform {
  public:
    // moduleHandle: the HMODULE of the plug-in's own DLL, for its folder.
    explicit WinPlatform(void* moduleHandle);
    ~WinPlatform();
    WinPlatform(const WinPlatform&) = delete;
    WinPlatform& operator=(const WinPlatform&) = delete;

    ScriptEngineFactory& engines();
    MessageBoxes& boxes();
    RegistryApi& registry();
    WindowMessages& windows();
    FileSystem& files();
    CodePage& codePage();

  private:
    struct Parts;
    std::unique_ptr<Parts> parts_;
};

}  // namespace tessarin::win
