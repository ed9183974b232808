/*
 * Builds a JSON object as text, one field after another. The add calls turn their value into JSON
 * and hand it to field(), which appends it to body_; text() puts the braces around it. The
 * constructor adds the event first, so it leads the line.
 */
#include "hosttool/json_line.h"

#include <cwchar>

namespace tessarin::hostdriver {

std::wstring jsonString(const std::wstring& text) {
    std::wstring out = L"\"";
    for (wchar_t c : text) {
        switch (c) {
            case L'"':
                out += L"\\\"";
                break;
            case L'\\':
                out += L"\\\\";
                break;
            case L'\n':
                out += L"\\n";
                break;
            case L'\r':
                out += L"\\r";
                break;
            case L'\t':
                out += L"\\t";
                break;
            case L'\b':
                out += L"\\b";
                break;
            case L'\f':
                out += L"\\f";
                break;
            default:
                if (c < 0x20 || c > 0x7E) {
                    wchar_t code[8];
                    std::swprintf(code, 8, L"\\u%04x", static_cast<unsigned>(c) & 0xFFFFu);
                    out += code;
                } else {
                    out += c;
                }
        }
    }
    return out + L"\"";
}

// Escapes the key but takes the value as finished JSON. A key added twice appears twice.
JsonLine& JsonLine::field(const std::wstring& key, const std::wstring& json) {
    if (!body_.empty()) body_ += L",";
    body_ += jsonString(key) + L":" + json;
    return *this;
}

JsonLine& JsonLine::add(const std::wstring& key, const std::wstring& text) {
    return field(key, jsonString(text));
}

JsonLine& JsonLine::add(const std::wstring& key, long number) {
    return field(key, std::to_wstring(number));
}

// The overload for const wchar_t* in the header keeps literals away from here: a pointer converts
// to bool more readily than to std::wstring.
JsonLine& JsonLine::add(const std::wstring& key, bool value) {
    return field(key, value ? L"true" : L"false");
}

JsonLine& JsonLine::add(const std::wstring& key, const std::vector<std::wstring>& texts) {
    std::wstring array = L"[";
    // The texts a and b give ["a","b"], and an empty vector gives [].
    for (size_t i = 0; i < texts.size(); ++i) array += (i ? L"," : L"") + jsonString(texts[i]);
    return field(key, array + L"]");
}

JsonLine& JsonLine::addNull(const std::wstring& key) {
    return field(key, L"null");
}

// The value goes in unchecked, so the caller must pass valid JSON without line breaks to keep the
// object on one line.
JsonLine& JsonLine::addRaw(const std::wstring& key, const std::wstring& json) {
    return field(key, json);
}

}  // namespace tessarin::hostdriver
