// The owned VARIANT and BSTR values of the driver, and the small conversions the driver and its
// tests need.
#pragma once

#include <windows.h>
#include <oleauto.h>

#include <string>
#include <utility>

#include "wincom/com_owners.h"

namespace tessarin::hostdriver {

// A VARIANT that clears itself, with the checks the driver and its tests make of results.
class Variant : public com::Variant {
  public:
    bool isEmpty() const { return type() == VT_EMPTY; }
    // Exactly VT_BOOL holding -1 (or 0); no other type or value counts.
    bool isTrue() const { return type() == VT_BOOL && ref().boolVal == VARIANT_TRUE; }
    bool isFalse() const { return type() == VT_BOOL && ref().boolVal == VARIANT_FALSE; }
    // A readable form: True, False, (empty), "text", 12, or vt=N.
    std::wstring describe() const;
};

using com::Bstr;

inline std::wstring textOf(BSTR value) {
    return value ? std::wstring(value, SysStringLen(value)) : std::wstring();
}

std::wstring toWide(const std::string& utf8);
std::string toUtf8(const std::wstring& text);
// Control characters as \r, \n, \t or \xNN, so a text prints on one readable line.
std::wstring visible(const std::wstring& text);
std::wstring hresultText(HRESULT hr);

}  // namespace tessarin::hostdriver
