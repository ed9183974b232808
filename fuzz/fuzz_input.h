// Reading a fuzzer's bytes as values, and stopping hard when the code under test disagrees with
// a target's reference model. Reading past the end gives zeros, so every input is usable.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/text.h"

namespace tessarin::fuzzing {

class FuzzInput {
  public:
    FuzzInput(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}

    bool empty() const { return pos_ >= size_; }
    std::size_t remaining() const { return empty() ? 0 : size_ - pos_; }

    std::uint8_t u8() { return empty() ? 0 : data_[pos_++]; }
    std::uint16_t u16() { return static_cast<std::uint16_t>(u8() | u8() << 8); }
    std::uint32_t u32() {
        const std::uint32_t low = u16();
        return low | std::uint32_t{u16()} << 16;
    }
    std::int32_t i32() { return static_cast<std::int32_t>(u32()); }
    bool flag() { return (u8() & 1) != 0; }

    // Any code units, up to maxUnits (a few hundred). Either spelled out unit by unit (one or two
    // bytes a unit), or made from a pattern (spaces, a run of one unit, spaces) so long texts cost
    // few input bytes.
    Text text(std::size_t maxUnits = 400) {
        const std::uint8_t head = u8();
        Text out;
        if (head < 0x60) {  // up to 95 units, one byte each
            for (std::size_t i = 0; i < head && i < maxUnits && !empty(); ++i)
                out.push_back(static_cast<char16_t>(u8()));
        } else if (head < 0xC0) {  // up to 383 units, two bytes each
            const std::size_t count = std::size_t{head - 0x60u} * 4 + u8() % 4;
            for (std::size_t i = 0; i < count && i < maxUnits && !empty(); ++i)
                out.push_back(static_cast<char16_t>(u16()));
        } else {
            const std::size_t lead = u8() % 4;
            const char16_t fill = static_cast<char16_t>(u16());
            const std::size_t run = (head & 0x3F) * 8 + u8() % 8;
            const std::size_t trail = u8() % 4;
            out.append(lead, u' ');
            out.append(run, fill);
            out.append(trail, u' ');
            if (out.size() > maxUnits) out.resize(maxUnits);
        }
        return out;
    }

  private:
    const std::uint8_t* data_;
    std::size_t size_;
    std::size_t pos_ = 0;
};

// A disagreement between the code under test and the model: print it and stop.
[[noreturn]] inline void mismatch(const char* what, const std::string& detail = {}) {
    std::fprintf(stderr, "MISMATCH: %s %s\n", what, detail.c_str());
    std::abort();
}

inline void expect(bool condition, const char* what, const std::string& detail = {}) {
    if (!condition) mismatch(what, detail);
}

inline std::string show(const Text& text) {
    std::string out = "\"";
    for (char16_t c : text) {
        if (c >= 0x20 && c < 0x7F) {
            out.push_back(static_cast<char>(c));
        } else {
            char buffer[12];
            std::snprintf(buffer, sizeof buffer, "\\u%04X", static_cast<unsigned>(c));
            out += buffer;
        }
    }
    return out + "\" (" + std::to_string(text.size()) + " units)";
}

inline void expectText(const Text& actual, const Text& expected, const char* what) {
    if (actual != expected) mismatch(what, "got " + show(actual) + " expected " + show(expected));
}

}  // namespace tessarin::fuzzing
