// The tool's reading of a VBScript file's blocks, as a table: where it names the block that is
// not closed, and where it stays silent because the file leaves it unsure.
#include <gtest/gtest.h>

#include "hosttool/vbscript_blocks.h"

namespace tessarin::hostdriver {
namespace {

struct BlockCase {
    const wchar_t* text;
    long errorLine;
    const wchar_t* hint;  // nullptr: none
};

TEST(ToolBlocks, UnclosedBlocksAreNamedOnlyWhereTheReadingIsCertain) {
    const BlockCase cases[] = {
        {L"Sub A()\n  x = 1\n", 3, L"the Sub A that opens at line 1 has no End Sub"},
        {L"Sub A()\n  If x Then\n  End If\n", 4, L"the Sub A that opens at line 1 has no End Sub"},
        // Nested and open at the end: the innermost first.
        {L"Function F()\n  For i = 1 To 3\n", 3,
         L"the For that opens at line 2 has no Next, and the Function F that opens at line 1 "
         L"has no End Function"},
        // Closed by the end of the block around it.
        {L"Sub A()\n  Do While x\nEnd Sub\n", 3,
         L"the Do that opens at line 2 has no Loop before the End Sub at line 3"},
        {L"Private Sub A()\n  Select Case x\n  Case 1\nEnd Sub\n", 4,
         L"the Select Case that opens at line 2 has no End Select before the End Sub at line 4"},
        // One-line Ifs, Ifs with Else and ElseIf, comments, strings and a continued line close
        // nothing and open nothing.
        {L"Sub A()\n  If x Then y = 1 Else y = 2\n  If a Then\n  ElseIf b Then\n  Else\n"
         L"  End If\n  s = \"End Sub\" ' End Sub\n  Rem End Sub\n  If c _\n    Then d = 1\n"
         L"  With o\n  End With\n  While w\n  Wend\n",
         15, L"the Sub A that opens at line 1 has no End Sub"},
        {L"Class C\n  Public Property Get P()\n  End Property\n", 4,
         L"the Class C that opens at line 1 has no End Class"},
        // Statements after a colon count as lines of their own.
        {L"Sub A() : x = 1 : End Sub\nSub B()\n", 3,
         L"the Sub B that opens at line 2 has no End Sub"},
        // Everything closed: nothing to name.
        {L"Sub A()\n  For Each v In list\n  Next\nEnd Sub\n", 5, nullptr},
        // The engine's error lies before the open block's end: another error, no hint.
        {L"Sub A()\n  x = (\n  y = 1\n", 2, nullptr},
        {L"Sub A()\n  If x Then\nEnd Sub\n", 2, nullptr},
        // Lines the reader is unsure of: an unterminated string, a block If followed by more on
        // its line, an End without a known block, a Case outside a Select.
        {L"Sub A()\n  s = \"open\n", 3, nullptr},
        {L"Sub A()\n  If x Then : y = 1\n", 3, nullptr},
        {L"Sub A()\n  End Foo\n", 3, nullptr},
        {L"Sub A()\n  Case 1\n", 3, nullptr},
        {L"", 1, nullptr},
    };
    for (const BlockCase& c : cases) {
        SCOPED_TRACE(std::string(c.text, c.text + wcslen(c.text)));
        std::optional<std::wstring> hint = unclosedBlock(c.text, c.errorLine);
        if (!c.hint) {
            EXPECT_FALSE(hint.has_value());
            continue;
        }
        ASSERT_TRUE(hint.has_value());
        EXPECT_EQ(*hint, c.hint);
    }
}

}  // namespace
}  // namespace tessarin::hostdriver
