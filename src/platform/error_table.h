// The automation runtime's error numbers the program raises or recognises, and the runtime's
// text for each: the one table of them. A failure the program raises itself takes its number
// from the constants here and its text from runtimeErrorText().
#pragma once

#include <cstdint>
#include <span>

namespace tessarin {

inline constexpr std::int32_t kErrInvalidProcedureCall = 5;
inline constexpr std::int32_t kErrOverflow = 6;
inline constexpr std::int32_t kErrOutOfMemory = 7;
inline constexpr std::int32_t kErrSubscriptOutOfRange = 9;
inline constexpr std::int32_t kErrArrayLocked = 10;
inline constexpr std::int32_t kErrDivisionByZero = 11;
inline constexpr std::int32_t kErrTypeMismatch = 13;
inline constexpr std::int32_t kErrInternal = 51;
inline constexpr std::int32_t kErrFileNotFound = 53;
inline constexpr std::int32_t kErrPathFileAccess = 75;
inline constexpr std::int32_t kErrObjectNotSet = 91;
inline constexpr std::int32_t kErrInvalidPropertyValue = 380;
inline constexpr std::int32_t kErrObjectRequired = 424;
inline constexpr std::int32_t kErrCannotCreateObject = 429;
inline constexpr std::int32_t kErrNoAutomation = 430;
inline constexpr std::int32_t kErrNoSuchMember = 438;
inline constexpr std::int32_t kErrNoNamedArguments = 446;
inline constexpr std::int32_t kErrNamedArgumentNotFound = 448;
inline constexpr std::int32_t kErrArgumentNotOptional = 449;
inline constexpr std::int32_t kErrWrongArgumentCount = 450;

struct RuntimeError {
    std::int32_t number;
    const char16_t* text;
};

// Every entry, in number order: the numbers above and the other run-time errors the script
// languages share, which the host tool names when it explains a report.
std::span<const RuntimeError> runtimeErrors() noexcept;

// The runtime's text for a number, or nullptr for a number the table lacks.
const char16_t* runtimeErrorText(std::int32_t number) noexcept;

}  // namespace tessarin
