// One JSON object on one line, built field by field. Texts are escaped so the line is plain
// ASCII: quotes and backslashes, control characters as \n, \r, \t, \b, \f or \u00XX, and every
// character above U+007E as \uXXXX (UTF-16 code units, so surrogate pairs stay pairs).
#pragma once

#include <string>
#include <vector>

namespace tessarin::hostdriver {

std::wstring jsonString(const std::wstring& text);

class JsonLine {
  public:
    explicit JsonLine(const std::wstring& event) { add(L"event", event); }

    JsonLine& add(const std::wstring& key, const std::wstring& text);
    JsonLine& add(const std::wstring& key, const wchar_t* text) {
        return add(key, std::wstring(text));
    }
    JsonLine& add(const std::wstring& key, long number);
    JsonLine& add(const std::wstring& key, int number) {
        return add(key, static_cast<long>(number));
    }
    JsonLine& add(const std::wstring& key, bool value);
    JsonLine& add(const std::wstring& key, const std::vector<std::wstring>& texts);
    JsonLine& addNull(const std::wstring& key);
    // A value that is already JSON (an object or array built elsewhere).
    JsonLine& addRaw(const std::wstring& key, const std::wstring& json);

    std::wstring text() const { return L"{" + body_ + L"}"; }

  private:
    JsonLine& field(const std::wstring& key, const std::wstring& json);
    std::wstring body_;
};

}  // namespace tessarin::hostdriver
