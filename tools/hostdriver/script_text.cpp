#include "hostdriver/script_text.h"

#include <cwctype>

namespace tessarin::hostdriver {

namespace {

bool identifierChar(wchar_t c) {
    return std::iswalnum(c) || c == L'_' || c == L'$';
}

// The word after a keyword that starts a declaration: "Sub X", "Function X", "function X"
// (with an optional Public or Private before the VBScript keywords).
std::optional<std::wstring> declaredName(const std::wstring& line, bool jscript) {
    std::wstring bare = trimmedLine(line);
    std::wstring folded = jscript ? bare : lower(bare);
    size_t at = 0;
    // Moves at past the keyword and the blanks behind it only on a match, so after a miss the next
    // keyword is tried at the same place. The character after the keyword must not continue an
    // identifier: "subtotal = 1" does not match "sub".
    auto word = [&](const std::wstring& keyword) {
        if (folded.compare(at, keyword.size(), keyword) != 0) return false;
        size_t end = at + keyword.size();
        if (end >= folded.size() || identifierChar(folded[end])) return false;
        at = end;
        while (at < folded.size() && (folded[at] == L' ' || folded[at] == L'\t')) ++at;
        return true;
    };
    if (jscript) {
        // JScript, and the PerlScript and Python engines, whose names are case-sensitive too.
        if (!word(L"function") && !word(L"def") && !word(L"sub")) return std::nullopt;
    } else {
        // The modifier is optional, so a miss on both is fine. For "Private Sub Foo", at goes from
        // 0 to 8 to 12, where the name starts.
        if (!word(L"public")) word(L"private");
        if (!word(L"sub") && !word(L"function")) return std::nullopt;
    }
    size_t end = at;
    while (end < bare.size() && identifierChar(bare[end])) ++end;
    if (end == at) return std::nullopt;
    // Cut from bare, not folded, so the name keeps its letter case; lower changes characters one
    // for one, so the offsets fit both.
    return bare.substr(at, end - at);
}

}  // namespace

std::wstring lower(std::wstring text) {
    for (auto& c : text) c = static_cast<wchar_t>(std::towlower(c));
    return text;
}

std::optional<std::wstring> lineAt(const std::wstring& text, int n) {
    size_t start = 0;
    for (int i = 1; i < n; ++i) {
        size_t end = text.find(L'\n', start);
        if (end == std::wstring::npos) return std::nullopt;
        start = end + 1;
    }
    if (start > text.size() || (start == text.size() && n > 1)) return std::nullopt;
    size_t end = text.find(L'\n', start);
    std::wstring line = text.substr(start, end == std::wstring::npos ? end : end - start);
    if (!line.empty() && line.back() == L'\r') line.pop_back();
    return line;
}

std::wstring trimmedLine(const std::wstring& line) {
    size_t start = line.find_first_not_of(L" \t\r");
    if (start == std::wstring::npos) return {};
    size_t end = line.find_last_not_of(L" \t\r");
    return line.substr(start, end - start + 1);
}

std::vector<std::wstring> declaredProcedures(const std::wstring& text, bool jscript) {
    std::vector<std::wstring> names;
    size_t start = 0;
    while (start <= text.size()) {
        size_t end = text.find(L'\n', start);
        std::wstring line = text.substr(start, end == std::wstring::npos ? end : end - start);
        if (std::optional<std::wstring> name = declaredName(line, jscript)) names.push_back(*name);
        if (end == std::wstring::npos) break;
        start = end + 1;
    }
    return names;
}

bool definesProcedure(const std::wstring& text, const std::wstring& name, bool caseSensitive) {
    // One flag picks both the keywords and the comparison.
    for (const std::wstring& declared : declaredProcedures(text, caseSensitive)) {
        if (caseSensitive ? declared == name : lower(declared) == lower(name)) return true;
    }
    return false;
}

}  // namespace tessarin::hostdriver
