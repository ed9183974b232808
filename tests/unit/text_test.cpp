/*
 * Checks two text helpers: decimalText writes a signed 64-bit number as plain digits without
 * padding, and containsIgnoringCase looks for one text inside another.
 */
#include <gtest/gtest.h>

#include <limits>

#include "platform/text.h"

namespace tessarin {
namespace {

TEST(TextTest, DecimalTextIsPlainDecimal) {
    // The last value has no positive counterpart in 64 bits, so negating it before writing the
    // digits would overflow.
    const std::pair<std::int64_t, Text> cases[] = {
        {0, u"0"},
        {13, u"13"},
        {-2147467259, u"-2147467259"},
        {std::numeric_limits<std::int32_t>::max(), u"2147483647"},
        {std::numeric_limits<std::int64_t>::min(), u"-9223372036854775808"},
    };
    for (const auto& [value, expected] : cases) EXPECT_EQ(decimalText(value), expected) << value;
}

TEST(TextTest, ContainsIgnoringCaseFoldsAsciiOnly) {
    EXPECT_TRUE(containsIgnoringCase(u"xx MICROSOFT vbscript Compilation Error yy",
                                     u"Microsoft VBScript compilation error"));
    EXPECT_FALSE(containsIgnoringCase(u"Microsoft VBScript runtime error",
                                      u"Microsoft VBScript compilation error"));
    // Ä and ä differ only in case but are not ASCII, so they do not match.
    EXPECT_FALSE(containsIgnoringCase(u"\u00C4", u"\u00E4"));
}

}  // namespace
}  // namespace tessarin
