// The host tool's readings of numbers and texts, as tables: error numbers in both the form the
// control gives on Windows (the language's own small number) and under Wine (the HRESULT), a
// file's encoding, and the procedures a script declares.
#include <gtest/gtest.h>

#include "hostdriver/error_numbers.h"
#include "hostdriver/file_encoding.h"
#include "hostdriver/script_text.h"

namespace tessarin::hostdriver {
namespace {

struct NumberCase {
    std::int32_t number;
    const wchar_t* source;
    const wchar_t* language;
    const wchar_t* hex;
    const wchar_t* text;
};

TEST(ToolDecoding, ErrorNumbersInBothFormsAndFromEverySource) {
    const NumberCase cases[] = {
        // Windows: the language's own number; Wine: the HRESULT of facility 0x0A.
        {13, L"Microsoft VBScript runtime error", L"VBScript", L"0x800A000D",
         L"VBScript run-time error 13: Type mismatch"},
        {-2146828275, L"Microsoft VBScript runtime error", L"VBScript", L"0x800A000D",
         L"VBScript run-time error 13: Type mismatch"},
        {1002, L"Microsoft VBScript compilation error", L"VBScript", L"0x800A03EA",
         L"VBScript compilation error 1002: Syntax error"},
        {-2146827282, L"Microsoft JScript compilation error", L"JScript", L"0x800A03EE",
         L"JScript compilation error 1006: Expected ')'"},
        {5007, L"Microsoft JScript runtime error", L"JScript", L"0x800A138F",
         L"JScript run-time error 5007: Object expected"},
        // The source names the language even where the slot is another engine's.
        {-2146823281, L"Microsoft JScript runtime error", L"PerlScript", L"0x800A138F",
         L"JScript run-time error 5007: Object expected"},
        // An empty source: the engine's language decides.
        {-2146828279, L"", L"JScript", L"0x800A0009",
         L"JScript run-time error 9: Subscript out of range"},
        {-2146828279, L"Tessarin", L"VBScript", L"0x800A0009",
         L"Tessarin's own error 9: Subscript out of range"},
        {-2146827288, L"mine", L"VBScript", L"0x800A03E8",
         L"error 1000, raised by the script itself (source \"mine\")"},
        {-2147352558, L"", L"VBScript", L"0x80020012", L"DISP_E_DIVBYZERO: division by zero"},
        {static_cast<std::int32_t>(0x80004005), L"", L"JScript", L"0x80004005",
         L"E_FAIL: unspecified error; the engine gave no error number of its own"},
        {0x7777, L"Microsoft VBScript runtime error", L"VBScript", L"0x800A7777",
         L"VBScript run-time error 30583"},
        {0, L"", L"VBScript", L"", L""},
    };
    for (const auto& c : cases) {
        DecodedNumber decoded = decodeErrorNumber(c.number, c.source, c.language);
        EXPECT_EQ(decoded.hex, c.hex) << c.number;
        EXPECT_EQ(decoded.text, c.text) << c.number;
    }
}

TEST(ToolDecoding, EncodingsAFileCanHave) {
    const std::pair<std::string, FileEncoding> cases[] = {
        {"Sub A()\r\nEnd Sub\r\n", FileEncoding::Ansi},
        {"x = \"caf\xE9\"\n", FileEncoding::Ansi},  // an e with an acute accent in code page 1252
        {"", FileEncoding::Empty},
        {"\xEF\xBB\xBFSub A()\n", FileEncoding::Utf8Bom},
        {std::string("\xFF\xFES\0u\0b\0", 8), FileEncoding::Utf16Bom},
        {std::string("S\0u\0b\0", 6), FileEncoding::Utf16},
        {"x = \"caf\xC3\xA9\"\n", FileEncoding::Utf8},
        // (BadAnsi needs a code page with gaps, such as a double-byte one; code page 1252 of
        // the test prefix maps every byte.)
    };
    for (const auto& [bytes, expected] : cases) {
        EXPECT_EQ(encodingOf(bytes), expected) << bytes;
        EXPECT_EQ(encodingNote(expected).empty(), expected == FileEncoding::Ansi);
    }
}

TEST(ToolDecoding, DeclaredProceduresPerLanguage) {
    std::wstring vbs =
        L"' Sub Commented()\r\nPublic Sub GetPublishInfo()\r\nEnd Sub\r\n  function parseTag(t)\r\n"
        L"End Function\r\nx = 1\r\n";
    EXPECT_EQ(declaredProcedures(vbs, false),
              (std::vector<std::wstring>{L"GetPublishInfo", L"parseTag"}));
    EXPECT_TRUE(definesProcedure(vbs, L"ParseTag", false));
    EXPECT_FALSE(definesProcedure(vbs, L"ParseTag", true));
    std::wstring js = L"function ParseCommand(a, b) {\n}\nvar functional = 1;\ndef ParseTag(t):\n";
    EXPECT_EQ(declaredProcedures(js, true),
              (std::vector<std::wstring>{L"ParseCommand", L"ParseTag"}));
    EXPECT_EQ(lineAt(js, 2), std::optional<std::wstring>(L"}"));
    EXPECT_EQ(lineAt(L"a\r\nb", 2), std::optional<std::wstring>(L"b"));
    EXPECT_EQ(lineAt(L"a\r\n", 2), std::nullopt);
    EXPECT_EQ(lineAt(L"a", 3), std::nullopt);
}

}  // namespace
}  // namespace tessarin::hostdriver
