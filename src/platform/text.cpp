/*
 * Converts numbers and ASCII to UTF-16 text, narrows text for diagnostics, and searches text with
 * ASCII-only case folding.
 */
#include "platform/text.h"

#include <algorithm>

namespace tessarin {

Text decimalText(std::int64_t value) {
    // Work on the magnitude as unsigned so the smallest value has no overflow.
    const bool negative = value < 0;
    // Unsigned subtraction wraps, so the smallest value yields 2^63 exactly.
    std::uint64_t magnitude = negative ? std::uint64_t{0} - static_cast<std::uint64_t>(value)
                                       : static_cast<std::uint64_t>(value);
    Text digits;
    // The body runs at least once, so 0 gives "0" rather than an empty text.
    do {
        digits.push_back(static_cast<char16_t>(u'0' + magnitude % 10));
        magnitude /= 10;
    } while (magnitude != 0);
    if (negative) digits.push_back(u'-');
    // Digits were collected lowest first with the sign last: -120 is "021-" until reversed.
    std::reverse(digits.begin(), digits.end());
    return digits;
}

Text asciiText(std::string_view ascii) {
    Text out;
    out.reserve(ascii.size());
    // Reading as unsigned char keeps bytes above 0x7F from being sign-extended.
    for (unsigned char c : ascii) out.push_back(static_cast<char16_t>(c));
    return out;
}

std::string asciiOnly(TextView text) {
    std::string out;
    out.reserve(text.size());
    for (char16_t c : text) out.push_back(c < 0x80 ? static_cast<char>(c) : '?');
    return out;
}

namespace {
char16_t foldAscii(char16_t c) {
    return (c >= u'A' && c <= u'Z') ? static_cast<char16_t>(c + 32) : c;
}
}  // namespace

bool containsIgnoringCase(TextView haystack, TextView needle) {
    if (needle.empty()) return true;
    auto it = std::search(haystack.begin(), haystack.end(), needle.begin(), needle.end(),
                          [](char16_t a, char16_t b) { return foldAscii(a) == foldAscii(b); });
    return it != haystack.end();
}

}  // namespace tessarin
