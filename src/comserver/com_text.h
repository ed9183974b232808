// Conversions between COM strings and the core's texts (UTF-16 on both sides).
#pragma once

#include <windows.h>
#include <oleauto.h>

#include <initializer_list>
#include <new>
#include <utility>
#include <vector>

#include "comserver/com_error.h"
#include "platform/text.h"
#include "wincom/com_owners.h"

namespace tessarin::com {

// A null BSTR is the empty text; embedded NULs are kept.
inline Text toText(BSTR value) {
    if (!value) return Text();
    return Text(reinterpret_cast<const char16_t*>(value), SysStringLen(value));
}

// The host's strings as the arguments of a run, each converted once, straight into its place.
inline std::vector<Text> argumentsOf(std::initializer_list<BSTR> values) {
    std::vector<Text> arguments;
    arguments.reserve(values.size());
    for (BSTR value : values) arguments.push_back(toText(value));
    return arguments;
}

// A new BSTR holding the text, for the caller to free; std::bad_alloc when the system has no
// memory for it.
inline BSTR toBstr(const Text& text) {
    return Bstr(text).release();
}

// Replaces an [in, out] string with a new one, freeing the old.
inline void replaceBstr(BSTR* target, const Text& text) {
    BSTR value = toBstr(text);
    SysFreeString(*target);
    *target = value;
}

// Replaces several [in, out] strings, but only once every new one exists: when memory runs out,
// all of them keep what they held.
inline void replaceBstrs(std::initializer_list<std::pair<BSTR*, const Text*>> targets) {
    std::vector<Bstr> fresh;
    fresh.reserve(targets.size());
    for (const auto& target : targets) fresh.emplace_back(*target.second);
    std::size_t i = 0;
    for (const auto& target : targets) {
        SysFreeString(*target.first);
        *target.first = fresh[i++].release();
    }
}

inline VARIANT_BOOL toVariantBool(bool value) {
    return value ? VARIANT_TRUE : VARIANT_FALSE;
}

// The get and put of a text property of the interface iid, behind the exception barrier.
inline HRESULT getTextProperty(REFIID iid, const Text& field, BSTR* value) noexcept {
    if (!value) return E_POINTER;
    *value = nullptr;
    return comCall(iid, [&] {
        *value = toBstr(field);
        return S_OK;
    });
}

inline HRESULT putTextProperty(REFIID iid, Text& field, BSTR value) noexcept {
    return comCall(iid, [&] {
        field = toText(value);
        return S_OK;
    });
}

}  // namespace tessarin::com
