// The Windows side's owners of system resources, one of each kind for the server, the engine
// layer, the host tool and the tests: a COM reference (ComPtr), a BSTR, a VARIANT, a registry
// key and a handle. Each frees what it holds when it goes out of scope.
//
// Arrays of VARIANTs handed to IDispatch::Invoke as DISPPARAMS stay plain VARIANT arrays, cleared
// by whoever fills them.
#pragma once

#include <windows.h>
#include <oleauto.h>
#include <wrl/client.h>

#include <new>
#include <string>
#include <string_view>
#include <utility>

namespace tessarin::com {

// One counted COM reference.
using Microsoft::WRL::ComPtr;

// Takes over the one reference a fresh object starts with (mingw-w64's ComPtr::Attach would add
// a second, and the object would never go).
template <class T>
ComPtr<T> adopt(T* fresh) noexcept {
    ComPtr<T> owner;
    *owner.GetAddressOf() = fresh;
    return owner;
}

// One BSTR; null stays null.
class Bstr {
  public:
    Bstr() = default;
    // A copy of the text (embedded NULs kept); std::bad_alloc when the system has no memory.
    explicit Bstr(std::u16string_view text) : Bstr(text.data(), text.size()) {}
    explicit Bstr(std::wstring_view text) : Bstr(text.data(), text.size()) {}
    ~Bstr() { SysFreeString(value_); }
    Bstr(const Bstr&) = delete;
    Bstr& operator=(const Bstr&) = delete;
    Bstr(Bstr&& other) noexcept : value_(other.release()) {}
    Bstr& operator=(Bstr&& other) noexcept {
        if (this != &other) {
            SysFreeString(value_);
            value_ = other.release();
        }
        return *this;
    }

    BSTR get() const noexcept { return value_; }
    // For a call that fills it in: what it held is freed first.
    BSTR* put() noexcept {
        SysFreeString(std::exchange(value_, nullptr));
        return &value_;
    }
    // For a call that replaces it as an [in, out] string: nothing is freed here, the callee
    // frees what it replaces.
    BSTR* addressof() noexcept { return &value_; }
    // Hands the string to the caller, who frees it from then on.
    BSTR release() noexcept { return std::exchange(value_, nullptr); }
    std::wstring text() const {
        return value_ ? std::wstring(value_, SysStringLen(value_)) : std::wstring();
    }

  private:
    template <class Char>
    Bstr(const Char* data, std::size_t size)
        : value_(
              SysAllocStringLen(reinterpret_cast<const OLECHAR*>(data), static_cast<UINT>(size))) {
        if (!value_) throw std::bad_alloc();
    }

    BSTR value_ = nullptr;
};

// One VARIANT, cleared when it goes. It is not copied implicitly: a deep copy can fail
// (VariantCopy), so it is asked for with copyFrom, which says how it went.
class Variant {
  public:
    Variant() noexcept { VariantInit(&value_); }
    ~Variant() { VariantClear(&value_); }
    Variant(const Variant&) = delete;
    Variant& operator=(const Variant&) = delete;
    Variant(Variant&& other) noexcept : value_(other.value_) { VariantInit(&other.value_); }
    Variant& operator=(Variant&& other) noexcept {
        if (this != &other) {
            VariantClear(&value_);
            value_ = other.value_;
            VariantInit(&other.value_);
        }
        return *this;
    }

    // Clears it and makes it a deep copy of source; on failure it stays empty.
    [[nodiscard]] HRESULT copyFrom(const VARIANT& source) noexcept {
        VariantClear(&value_);
        return VariantCopy(&value_, const_cast<VARIANT*>(&source));
    }

    // For a call that fills it in: what it held is cleared first.
    VARIANT* put() noexcept {
        VariantClear(&value_);
        return &value_;
    }
    // For a call that reads it, or changes it in place: nothing is cleared.
    VARIANT* addressof() noexcept { return &value_; }
    const VARIANT& ref() const noexcept { return value_; }
    VARTYPE type() const noexcept { return V_VT(&value_); }

  private:
    VARIANT value_;
};

// Frees an EXCEPINFO's strings and empties it.
inline void clearExcepInfo(EXCEPINFO& info) noexcept {
    SysFreeString(info.bstrSource);
    SysFreeString(info.bstrDescription);
    SysFreeString(info.bstrHelpFile);
    info = EXCEPINFO{};
}

// A handle closed by Close, unless it is null or INVALID_HANDLE_VALUE.
template <auto Close>
class ScopedHandle {
  public:
    ScopedHandle() = default;
    explicit ScopedHandle(HANDLE handle) noexcept : handle_(handle) {}
    ~ScopedHandle() { reset(); }
    ScopedHandle(const ScopedHandle&) = delete;
    ScopedHandle& operator=(const ScopedHandle&) = delete;

    HANDLE get() const noexcept { return handle_; }
    bool valid() const noexcept { return handle_ && handle_ != INVALID_HANDLE_VALUE; }
    void reset(HANDLE handle = nullptr) noexcept {
        if (valid()) Close(handle_);
        handle_ = handle;
    }

  private:
    HANDLE handle_ = nullptr;
};

// A kernel object's handle.
using Handle = ScopedHandle<CloseHandle>;

// An open registry key.
class RegKey {
  public:
    RegKey() = default;
    ~RegKey() { reset(); }
    RegKey(const RegKey&) = delete;
    RegKey& operator=(const RegKey&) = delete;
    RegKey(RegKey&& other) noexcept : key_(std::exchange(other.key_, nullptr)) {}
    RegKey& operator=(RegKey&& other) noexcept {
        if (this != &other) {
            reset();
            key_ = std::exchange(other.key_, nullptr);
        }
        return *this;
    }

    HKEY get() const noexcept { return key_; }
    // For a call that opens or creates it: what it held is closed first.
    HKEY* put() noexcept {
        reset();
        return &key_;
    }
    void reset() noexcept {
        if (key_) RegCloseKey(key_);
        key_ = nullptr;
    }

  private:
    HKEY key_ = nullptr;
};

}  // namespace tessarin::com
