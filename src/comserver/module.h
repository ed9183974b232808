// Module-wide state of the server: its HMODULE, the one counter of everything it handed out
// (objects, class factories, server locks) and the type library read from its own resources.
#pragma once

#include <windows.h>
#include <oaidl.h>

#include <string>

namespace tessarin::com {

void setModuleHandle(HMODULE module) noexcept;
HMODULE moduleHandle() noexcept;

// Full path of the DLL file; throws std::bad_alloc, or a Failure when the system cannot say.
std::wstring modulePath();

// Every live object, class factory and LockServer(TRUE) holds one count.
void lockModule() noexcept;
void unlockModule() noexcept;
long moduleLockCount() noexcept;

// The type information of one interface of the library embedded in this DLL, add-ref'd.
// vtableInterface: for a dual interface, the vtable side (what ITypeInfo::Invoke calls through)
// instead of the dispatch side.
HRESULT typeInfoOf(REFIID iid, bool vtableInterface, ITypeInfo** out) noexcept;

// Drops the cached library; called once nothing of the module is alive any more.
void releaseTypeLibrary() noexcept;

// Counts one module lock for as long as it lives.
class ModuleLock {
  public:
    ModuleLock() noexcept { lockModule(); }
    ~ModuleLock() { unlockModule(); }
    ModuleLock(const ModuleLock&) = delete;
    ModuleLock& operator=(const ModuleLock&) = delete;
};

}  // namespace tessarin::com
