/*
 * Sorts a script file's raw bytes into an encoding and words the advice for it. The tests run from
 * the surest sign to the weakest: byte-order marks, then null bytes, then well-formed UTF-8, and
 * last whether the system's code page can decode the bytes at all. The first match decides, so the
 * order matters.
 */
#include "hostdriver/file_encoding.h"

#include <windows.h>

namespace tessarin::hostdriver {

namespace {

// Whether bytes above 0x7F form well-made UTF-8 sequences, with at least one of them.
bool looksLikeUtf8(const std::string& bytes) {
    bool any = false;
    for (size_t i = 0; i < bytes.size(); ++i) {
        unsigned char c = static_cast<unsigned char>(bytes[i]);
        if (c < 0x80) continue;
        int more = c >= 0xF0 && c < 0xF5   ? 3
                   : c >= 0xE0 && c < 0xF0 ? 2
                   : c >= 0xC2 && c < 0xE0 ? 1
                                           : -1;
        // The negative case must be tested first, before it takes part in unsigned arithmetic. The
        // second test rejects a sequence cut off by the end of the file.
        if (more < 0 || i + more >= bytes.size()) return false;
        for (int k = 1; k <= more; ++k) {
            // Continuation bytes have the form 10xxxxxx. C3 A9 passes, while E9 20, an accented
            // letter and a space in a Western code page, fails because 20 is not one.
            if ((static_cast<unsigned char>(bytes[i + k]) & 0xC0) != 0x80) return false;
        }
        i += more;
        any = true;
    }
    // Pure ASCII reads the same either way, so it returns false here and ends up as Ansi with no
    // note.
    return any;
}

}  // namespace

FileEncoding encodingOf(const std::string& bytes) {
    if (bytes.empty()) return FileEncoding::Empty;
    if (bytes.compare(0, 3, "\xEF\xBB\xBF") == 0) return FileEncoding::Utf8Bom;
    if (bytes.compare(0, 2, "\xFF\xFE") == 0 || bytes.compare(0, 2, "\xFE\xFF") == 0)
        return FileEncoding::Utf16Bom;
    // Plain text has no null bytes, but UTF-16 stores each ASCII character with one, which reveals
    // it without a mark.
    if (bytes.find('\0') != std::string::npos) return FileEncoding::Utf16;
    if (looksLikeUtf8(bytes)) return FileEncoding::Utf8;
    int size = static_cast<int>(bytes.size());
    // The flag makes the call fail on bytes the code page cannot map, instead of replacing them;
    // with no output buffer it only measures.
    if (MultiByteToWideChar(CP_ACP, MB_ERR_INVALID_CHARS, bytes.data(), size, nullptr, 0) == 0)
        return FileEncoding::BadAnsi;
    return FileEncoding::Ansi;
}

std::wstring encodingNote(FileEncoding encoding) {
    std::wstring codePage = L"the ANSI code page (" + std::to_wstring(GetACP()) + L")";
    switch (encoding) {
        case FileEncoding::Ansi:
            return {};
        case FileEncoding::Empty:
            return L"the file is empty: it is loaded, and nothing in it runs";
        case FileEncoding::Utf8Bom:
            return L"the file begins with a UTF-8 byte-order mark, which the plug-in does not "
                   L"recognise: the engine sees three stray characters before line 1; save it "
                   L"in " +
                   codePage + L", without a byte-order mark";
        case FileEncoding::Utf16Bom:
        case FileEncoding::Utf16:
            return L"the file is saved as UTF-16 (Unicode); the plug-in reads it byte by byte "
                   L"in " +
                   codePage + L": save it in that code page";
        case FileEncoding::Utf8:
            return L"the file looks like UTF-8: the plug-in reads it in " + codePage +
                   L", so its non-ASCII characters arrive as two or three other characters "
                   L"each; save it in that code page";
        case FileEncoding::BadAnsi:
            return L"the file holds bytes that " + codePage +
                   L" has no character for: it was saved in another code page";
    }
    return {};
}

}  // namespace tessarin::hostdriver
