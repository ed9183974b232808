// A single-byte ANSI code page: Windows-1252 for 0x80-0x9F, Latin-1 elsewhere. Characters the
// page lacks encode as '?', as the system's conversion does by default.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "platform/file_system.h"

namespace tessarin::fakes {

class FakeCodePage : public CodePage {
  public:
    // One byte gives exactly one code unit, so the result has count units.
    Text decode(const std::uint8_t* bytes, std::size_t count) override {
        Text out;
        out.reserve(count);
        for (std::size_t i = 0; i < count; ++i) out.push_back(unit(bytes[i]));
        return out;
    }

    // The reverse of decode, by trying all 256 bytes: U+20AC is found at 0x80, while U+4E2D is not
    // found and stays '?'. A character stored as a surrogate pair gives two '?', one for each
    // unit.
    std::string encode(const Text& text) override {
        std::string out;
        out.reserve(text.size());
        for (char16_t c : text) {
            char byte = '?';
            for (int b = 0; b < 256; ++b)
                if (unit(static_cast<std::uint8_t>(b)) == c) {
                    byte = static_cast<char>(b);
                    break;
                }
            out.push_back(byte);
        }
        return out;
    }

  private:
    static char16_t unit(std::uint8_t byte) {
        // Indexed from 0x80, so byte 0x85 takes entry 5, 0x2026. No value occurs twice in the
        // page, so each byte survives decode and encode unchanged.
        static constexpr std::array<char16_t, 32> k80 = {
            0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
            0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
            0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};
        return (byte >= 0x80 && byte < 0xA0) ? k80[byte - 0x80] : static_cast<char16_t>(byte);
    }
};

}  // namespace tessarin::fakes
