// Texts are UTF-16 code units, as COM strings are; lengths count code units.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace tessarin {

using Text = std::u16string;
using TextView = std::u16string_view;

// Plain decimal: a minus sign when negative, no leading zeros, no separators.
Text decimalText(std::int64_t value);

// ASCII-only widening, for the program's own fixed texts and for tests.
Text asciiText(std::string_view ascii);

// Narrowing for diagnostics only: code units above 0x7F become '?'.
std::string asciiOnly(TextView text);

// Case-insensitive search of an ASCII phrase in a text (ASCII letters fold, others compare
// exactly).
bool containsIgnoringCase(TextView haystack, TextView needle);

}  // namespace tessarin
