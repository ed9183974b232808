/*
 * Turns driver values into text: VARIANTs and HRESULTs into readable forms, and strings between
 * UTF-8 and UTF-16. describe relies on visible to keep a string result on one line. The two
 * encoding functions each call the Windows converter twice, first for the size and then to fill a
 * string of that size.
 */
#include "hostdriver/variant.h"

#include <cwchar>

namespace tessarin::hostdriver {

std::wstring Variant::describe() const {
    switch (type()) {
        case VT_EMPTY:
            return L"(empty)";
        case VT_BOOL:
            // A VT_BOOL holding another number, such as 1, prints as "VT_BOOL 1", which shows why
            // isTrue refused it.
            return ref().boolVal == VARIANT_TRUE    ? L"True"
                   : ref().boolVal == VARIANT_FALSE ? L"False"
                                                    : L"VT_BOOL " + std::to_wstring(ref().boolVal);
        case VT_BSTR:
            return L"\"" + visible(textOf(ref().bstrVal)) + L"\"";
        case VT_I4:
            return std::to_wstring(ref().lVal);
        case VT_I2:
            return std::to_wstring(ref().iVal);
        default:
            return L"vt=" + std::to_wstring(type());
    }
}

std::wstring toWide(const std::string& utf8) {
    // The converter treats a length of 0 as an error, so empty text is answered here.
    if (utf8.empty()) return {};
    int size =
        MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
    // The length was passed explicitly, so size includes no terminator. The two UTF-8 bytes of "é"
    // give a size of 1.
    std::wstring out(static_cast<size_t>(size), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), out.data(), size);
    return out;
}

std::string toUtf8(const std::wstring& text) {
    if (text.empty()) return {};
    int size = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr,
                                   0, nullptr, nullptr);
    std::string out(static_cast<size_t>(size), '\0');
    // For CP_UTF8 the last two arguments must be null, or the call fails.
    WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), out.data(), size,
                        nullptr, nullptr);
    return out;
}

std::wstring visible(const std::wstring& text) {
    std::wstring out;
    out.reserve(text.size());
    for (wchar_t c : text) {
        if (c == L'\r') {
            out += L"\\r";
        } else if (c == L'\n') {
            out += L"\\n";
        } else if (c == L'\t') {
            out += L"\\t";
        } else if (c < 0x20 || c == 0x7F) {
            wchar_t code[8];
            // Only codes below 0x20 and 0x7F come here, so two digits suffice: 0x1B becomes \x1B,
            // four characters and a terminator in a buffer of eight.
            std::swprintf(code, 8, L"\\x%02X", static_cast<unsigned>(c));
            out += code;
        } else {
            out += c;
        }
    }
    return out;
}

std::wstring hresultText(HRESULT hr) {
    wchar_t code[16];
    // HRESULT is signed, and the cast gives %lX the unsigned value it expects: E_FAIL prints as
    // 0x80004005.
    std::swprintf(code, 16, L"0x%08lX", static_cast<unsigned long>(hr));
    return code;
}

}  // namespace tessarin::hostdriver
