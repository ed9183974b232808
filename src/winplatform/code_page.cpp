/*
 * Converts between UTF-16 text and bytes in the system's ANSI code page. Both directions call the
 * Windows converter twice, first to measure and then to fill a buffer of that size; empty input or
 * a failed conversion gives an empty result.
 */
#include <windows.h>

#include <climits>

#include "winplatform/system_services.h"

namespace tessarin::win {

Text SystemCodePage::decode(const std::uint8_t* bytes, std::size_t count) {
    if (count == 0) return Text();
    // The API takes an int length, and a narrowed count could turn negative; -1 would mean
    // NUL-terminated input.
    if (count > INT_MAX) throw outOfMemory();
    const char* in = reinterpret_cast<const char*>(bytes);
    int units = MultiByteToWideChar(CP_ACP, 0, in, static_cast<int>(count), nullptr, 0);
    if (units <= 0) return Text();
    Text out(static_cast<std::size_t>(units), u'\0');
    units = MultiByteToWideChar(CP_ACP, 0, in, static_cast<int>(count),
                                reinterpret_cast<wchar_t*>(out.data()), units);
    out.resize(units > 0 ? static_cast<std::size_t>(units) : 0);
    return out;
}

std::string SystemCodePage::encode(const Text& text) {
    if (text.empty()) return std::string();
    if (text.size() > INT_MAX) throw outOfMemory();
    const wchar_t* in = reinterpret_cast<const wchar_t*>(text.data());
    const int count = static_cast<int>(text.size());
    // Measured because sizes differ: U+00E9 takes one byte in code page 1252 but two in UTF-8.
    int bytes = WideCharToMultiByte(CP_ACP, 0, in, count, nullptr, 0, nullptr, nullptr);
    if (bytes <= 0) return std::string();
    std::string out(static_cast<std::size_t>(bytes), '\0');
    bytes = WideCharToMultiByte(CP_ACP, 0, in, count, out.data(), bytes, nullptr, nullptr);
    out.resize(bytes > 0 ? static_cast<std::size_t>(bytes) : 0);
    return out;
}

}  // namespace tessarin::win
