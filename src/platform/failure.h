// A failure as the automation layer knows it: a number, a description and a source text.
// The portable core throws it; the COM layer turns it into an error result at every boundary.
#pragma once

#include <cstdint>
#include <exception>
#include <string>

#include "platform/text.h"

namespace tessarin {

// Error numbers of the automation runtime that the program raises itself.
inline constexpr std::int32_t kErrOutOfMemory = 7;
inline constexpr std::int32_t kErrOverflow = 6;
inline constexpr std::int32_t kErrSubscriptOutOfRange = 9;
inline constexpr std::int32_t kErrObjectRequired = 424;
inline constexpr std::int32_t kErrFileNotFound = 53;

// Source text of failures the program raises itself.
inline constexpr char16_t kOwnSource[] = u"Tessarin";

class Failure : public std::exception {
  public:
    Failure(std::int32_t number, Text description, Text source = Text(kOwnSource));

    std::int32_t number() const noexcept { return number_; }
    const Text& description() const noexcept { return description_; }
    const Text& source() const noexcept { return source_; }
    const char* what() const noexcept override { return what_.c_str(); }

  private:
    std::int32_t number_;
    Text description_;
    Text source_;
    std::string what_;
};

// The runtime's standard failures, with its standard descriptions.
Failure subscriptOutOfRange();
Failure overflowFailure();
Failure outOfMemory();

}  // namespace tessarin
