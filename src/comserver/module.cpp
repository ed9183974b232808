#include "comserver/module.h"

#include <atomic>
#include <mutex>

#include "platform/failure.h"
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
ITypeLib* g_library = nullptr;  // guarded by g_libraryMutex

HRESULT library(ITypeLib** out) {
    std::lock_guard<CriticalSection> guard(g_libraryMutex);
    if (!g_library) {
        std::wstring path = modulePath();
        HRESULT hr = LoadTypeLibEx(path.c_str(), REGKIND_NONE, &g_library);
        if (FAILED(hr)) {
            g_library = nullptr;
            return hr;
        }
    }
    g_library->AddRef();
    *out = g_library;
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
        ITypeLib* lib = nullptr;
        HRESULT hr = library(&lib);
        if (FAILED(hr)) return hr;
        ITypeInfo* info = nullptr;
        hr = lib->GetTypeInfoOfGuid(iid, &info);
        lib->Release();
        if (FAILED(hr)) return hr;
        if (vtableInterface) {
            // A dual interface reads back as a dispinterface; index -1 is its vtable side.
            HREFTYPE ref = 0;
            ITypeInfo* vtable = nullptr;
            if (SUCCEEDED(info->GetRefTypeOfImplType(static_cast<UINT>(-1), &ref)) &&
                SUCCEEDED(info->GetRefTypeInfo(ref, &vtable))) {
                info->Release();
                info = vtable;
            }
        }
        *out = info;
        return S_OK;
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    } catch (const Failure& failure) {
        return static_cast<HRESULT>(failure.hresult());
    } catch (...) {
        return E_UNEXPECTED;
    }
}

void releaseTypeLibrary() noexcept {
    ITypeLib* lib = nullptr;
    {
        std::lock_guard<CriticalSection> guard(g_libraryMutex);
        lib = g_library;
        g_library = nullptr;
    }
    if (lib) lib->Release();
}

}  // namespace tessarin::com
