// A failure as the automation layer knows it: a code, a description and a source text.
// The portable core throws it; the COM layer turns it into an error result at every boundary.
#pragma once

#include <cstdint>
#include <exception>
#include <string>

#include "platform/error_table.h"
#include "platform/text.h"

namespace tessarin {

// Source text of failures the program raises itself.
inline constexpr char16_t kOwnSource[] = u"Tessarin";

class Failure : public std::exception {
  public:
    // A failure with a script's error number: an automation error number (0 to 65535), or a
    // negative number, which is an HRESULT, as the runtime's Err.Number gives both.
    Failure(std::int32_t number, Text description, Text source = Text(kOwnSource));
    // A failure known by the HRESULT it failed with.
    static Failure ofHresult(std::int32_t hr, Text description, Text source = Text(kOwnSource));

    // Whether the code is an HRESULT rather than an automation error number.
    bool holdsHresult() const noexcept { return holdsHresult_; }
    // The code as a script's Err.Number reads it: the error number, or the HRESULT.
    std::int32_t number() const noexcept { return code_; }
    // The code as the HRESULT a COM caller gets: an error number in the control facility
    // (0x800A0000 | number), an HRESULT as it is. The one conversion between the two.
    std::int32_t hresult() const noexcept;

    const Text& description() const noexcept { return description_; }
    const Text& source() const noexcept { return source_; }
    const char* what() const noexcept override { return what_.c_str(); }

  private:
    Failure(std::int32_t code, bool holdsHresult, Text description, Text source);

    std::int32_t code_;
    bool holdsHresult_;
    Text description_;
    Text source_;
    std::string what_;
};

// A failure the program raises itself with the runtime's text for the number, and after it,
// when given, what it is about ("File not found: C:\x.vbs").
Failure runtimeFailure(std::int32_t number);
Failure runtimeFailure(std::int32_t number, const Text& about);

// Inside a catch block: what is being handled, as the error it stands for. A Failure stays as
// it is; std::bad_alloc is the runtime's "Out of memory"; any other exception is its
// "Internal error", with the exception's own text after it when it is a std::exception. The
// one conversion of a caught exception into an error: every barrier goes through it.
Failure failureOfCaught();
// The same, as the HRESULT a COM caller gets (Failure::hresult); "Out of memory" when not
// even the failure can be made.
std::int32_t hresultOfCaught() noexcept;

// The runtime's standard failures, with its standard descriptions.
Failure subscriptOutOfRange();
Failure overflowFailure();
Failure outOfMemory();

}  // namespace tessarin
