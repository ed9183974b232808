/*
 * Creates the system services together and hands them out by reference. They live in Parts, so a
 * reference from an accessor is valid only as long as its WinPlatform.
 */
#include "winplatform/win_platform.h"

#include "winplatform/system_services.h"

namespace tessarin::win {

struct WinPlatform::Parts {
    explicit Parts(void* moduleHandle) : files(moduleHandle) {}
    ControlEngineFactory engines;
    SystemMessageBoxes boxes;
    SystemRegistry registry;
    SystemWindowMessages windows;
    SystemFileSystem files;
    SystemCodePage codePage;
};

WinPlatform::WinPlatform(void* moduleHandle) : parts_(std::make_unique<Parts>(moduleHandle)) {}
// Defaulted here because unique_ptr needs the complete Parts to delete it, and the header only
// declares that type.
WinPlatform::~WinPlatform() = default;

ScriptEngineFactory& WinPlatform::engines() {
    return parts_->engines;
}
MessageBoxes& WinPlatform::boxes() {
    return parts_->boxes;
}
RegistryApi& WinPlatform::registry() {
    return parts_->registry;
}
WindowMessages& WinPlatform::windows() {
    return parts_->windows;
}
FileSystem& WinPlatform::files() {
    return parts_->files;
}
CodePage& WinPlatform::codePage() {
    return parts_->codePage;
}

}  // namespace tessarin::win
