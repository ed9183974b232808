#include "comserver/module.h"

#include <atomic>
#include <mutex>
#include <utility>

#include "platform/failure.h"
#include "wincom/com_owners.h"
#include "winplatform/system_services.h"

namespace tessarin::com {
namespace {

HMODULE g_module = nullptr;
std::atomic<long> g_locks{0};

// A critical section rather than std::mutex: the DLL's toolchain (win32 thread model, for
// Windows XP) has no std::mutex. Made when the DLL loads, before any call can arrive.
class CriticalSection {
  public:
    CriticalSection() { InitializeCriticalSection(&section_); }
    ~CriticalSection() { DeleteCriticalSection(&section_); }
    CriticalSection(const CriticalSection&) = delete;
    CriticalSection& operator=(const CriticalSection&) = delete;
    void lock() { EnterCriticalSection(&section_); }
    void unlock() { LeaveCriticalSection(&section_); }

  private:
    CRITICAL_SECTION section_;
};

CriticalSection g_libraryMutex;
// Guarded by g_libraryMutex. Given back by releaseTypeLibrary when the DLL may unload; a
// library still held when the process ends is left to it (no COM call from the loader lock).
ComPtr<ITypeLib>* g_library = new ComPtr<ITypeLib>();

HRESULT library(ComPtr<ITypeLib>& out) {
    std::lock_guard<CriticalSection> guard(g_libraryMutex);
    if (!*g_library) {
        std::wstring path = modulePath();
        ComPtr<ITypeLib> loaded;
        HRESULT hr = LoadTypeLibEx(path.c_str(), REGKIND_NONE, &loaded);
        if (FAILED(hr)) return hr;
        *g_library = std::move(loaded);
    }
    out = *g_library;
    return S_OK;
}

}  // namespace

void setModuleHandle(HMODULE module) noexcept {
    g_module = module;
}
HMODULE moduleHandle() noexcept {
    return g_module;
}

std::wstring modulePath() {
    const Text path = win::moduleFilePath(g_module);
    if (path.empty())
        throw Failure::ofHresult(E_FAIL, u"The path of the plug-in's module file cannot be read");
    return std::wstring(path.begin(), path.end());
}

void lockModule() noexcept {
    ++g_locks;
}
void unlockModule() noexcept {
    --g_locks;
}
long moduleLockCount() noexcept {
    return g_locks.load();
}

HRESULT typeInfoOf(REFIID iid, bool vtableInterface, ITypeInfo** out) noexcept {
    if (!out) return E_POINTER;
    *out = nullptr;
    try {
        ComPtr<ITypeLib> lib;
        HRESULT hr = library(lib);
        if (FAILED(hr)) return hr;
        ComPtr<ITypeInfo> info;
        hr = lib->GetTypeInfoOfGuid(iid, &info);
        if (FAILED(hr)) return hr;
        if (vtableInterface) {
            // A dual interface reads back as a dispinterface; index -1 is its vtable side.
            HREFTYPE ref = 0;
            ComPtr<ITypeInfo> vtable;
            if (SUCCEEDED(info->GetRefTypeOfImplType(static_cast<UINT>(-1), &ref)) &&
                SUCCEEDED(info->GetRefTypeInfo(ref, &vtable))) {
                info = std::move(vtable);
            }
        }
        *out = info.Detach();
        return S_OK;
    } catch (...) {
        return static_cast<HRESULT>(hresultOfCaught());
    }
}

void releaseTypeLibrary() noexcept {
    ComPtr<ITypeLib> lib;  // given back outside the lock
    {
        std::lock_guard<CriticalSection> guard(g_libraryMutex);
        lib = std::move(*g_library);
    }
}

}  // namespace tessarin::com
