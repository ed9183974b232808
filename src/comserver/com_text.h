// Conversions between COM strings and the core's texts (UTF-16 on both sides).
#pragma once

#include <windows.h>
#include <oleauto.h>

#include <new>

#include "platform/text.h"

namespace tessarin::com {

// A null BSTR is the empty text; embedded NULs are kept.
inline Text toText(BSTR value) {
    if (!value) return Text();
    return Text(reinterpret_cast<const char16_t*>(value), SysStringLen(value));
}

// A new BSTR holding the text; std::bad_alloc when the system has no memory for it.
inline BSTR toBstr(const Text& text) {
    BSTR value = SysAllocStringLen(reinterpret_cast<const OLECHAR*>(text.data()),
                                   static_cast<UINT>(text.size()));
    if (!value) throw std::bad_alloc();
    return value;
}

// Replaces an [in, out] string with a new one, freeing the old.
inline void replaceBstr(BSTR* target, const Text& text) {
    BSTR value = toBstr(text);
    SysFreeString(*target);
    *target = value;
}

inline VARIANT_BOOL toVariantBool(bool value) {
    return value ? VARIANT_TRUE : VARIANT_FALSE;
}

}  // namespace tessarin::com
