#include "hosttool/source_place.h"

#include <optional>

#include "hostdriver/script_text.h"

namespace tessarin::hostdriver {

long editorColumn(long line, long engineColumn) {
    return line > 0 ? engineColumn + 1 : engineColumn;
}

std::wstring placeText(const std::wstring& file, long line, long engineColumn) {
    return file + L"(" + std::to_wstring(line) + L", " +
           std::to_wstring(editorColumn(line, engineColumn)) + L")";
}

std::wstring namedLine(const std::wstring& text, long line) {
    if (line <= 0) return {};
    std::optional<std::wstring> named = lineAt(text, static_cast<int>(line));
    if (named && !trimmedLine(*named).empty()) return *named;
    for (int n = static_cast<int>(line) + 1;; ++n) {
        std::optional<std::wstring> later = lineAt(text, n);
        if (!later) return L"(the end of the file)";
        if (!trimmedLine(*later).empty()) return L"(a blank line)";
    }
}

}  // namespace tessarin::hostdriver
