// Owned VARIANT and BSTR values, and the small conversions the driver and its tests need.
#pragma once

#include <windows.h>
#include <oleauto.h>

#include <string>
#include <utility>

namespace tessarin::hostdriver {

// A VARIANT that clears itself.
class Variant {
  public:
    Variant() { VariantInit(&value_); }
    ~Variant() { VariantClear(&value_); }
    Variant(const Variant& other) {
        VariantInit(&value_);
        VariantCopy(&value_, const_cast<VARIANT*>(&other.value_));
    }
    Variant& operator=(const Variant& other) {
        if (this != &other) VariantCopy(&value_, const_cast<VARIANT*>(&other.value_));
        return *this;
    }
    Variant(Variant&& other) noexcept : value_(other.value_) { VariantInit(&other.value_); }
    Variant& operator=(Variant&& other) noexcept {
        if (this != &other) {
            VariantClear(&value_);
            value_ = other.value_;
            VariantInit(&other.value_);
        }
        return *this;
    }

    VARIANT* get() { return &value_; }
    const VARIANT& raw() const { return value_; }
    VARTYPE type() const { return value_.vt; }
    bool isEmpty() const { return value_.vt == VT_EMPTY; }
    // Exactly VT_BOOL holding -1 (or 0); no other type or value counts.
    bool isTrue() const { return value_.vt == VT_BOOL && value_.boolVal == VARIANT_TRUE; }
    bool isFalse() const { return value_.vt == VT_BOOL && value_.boolVal == VARIANT_FALSE; }
    // A readable form: True, False, (empty), "text", 12, or vt=N.
    std::wstring describe() const;

  private:
    VARIANT value_;
};

// A BSTR that frees itself; null stays null.
class Bstr {
  public:
    Bstr() = default;
    explicit Bstr(const std::wstring& text)
        : value_(SysAllocStringLen(text.data(), static_cast<UINT>(text.size()))) {}
    ~Bstr() { SysFreeString(value_); }
    Bstr(const Bstr&) = delete;
    Bstr& operator=(const Bstr&) = delete;

    BSTR get() const { return value_; }
    BSTR* address() { return &value_; }
    std::wstring text() const { return value_ ? std::wstring(value_, SysStringLen(value_)) : L""; }

  private:
    BSTR value_ = nullptr;
};

inline std::wstring textOf(BSTR value) {
    return value ? std::wstring(value, SysStringLen(value)) : std::wstring();
}

std::wstring toWide(const std::string& utf8);
std::string toUtf8(const std::wstring& text);
// Control characters as \r, \n, \t or \xNN, so a text prints on one readable line.
std::wstring visible(const std::wstring& text);
std::wstring hresultText(HRESULT hr);

}  // namespace tessarin::hostdriver
