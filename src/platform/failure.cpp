#include "platform/failure.h"

#include <exception>
#include <new>
#include <utility>

namespace tessarin {

namespace {

// The HRESULT of an automation error number: facility control, severity error.
constexpr std::uint32_t kControlFacilityError = 0x800A0000u;
// E_FAIL, for a positive code beyond the error numbers.
constexpr std::int32_t kUnspecifiedFailure = static_cast<std::int32_t>(0x80004005u);

constexpr std::int32_t controlHresult(std::int32_t number) noexcept {
    return static_cast<std::int32_t>(kControlFacilityError | static_cast<std::uint32_t>(number));
}

}  // namespace

Failure::Failure(std::int32_t number, Text description, Text source)
    : Failure(number, number < 0, std::move(description), std::move(source)) {}

// The flag is forced to true, so hresult() returns even a non-negative code unchanged.
Failure Failure::ofHresult(std::int32_t hr, Text description, Text source) {
    return Failure(hr, true, std::move(description), std::move(source));
}

Failure::Failure(std::int32_t code, bool holdsHresult, Text description, Text source)
    : code_(code),
      holdsHresult_(holdsHresult),
      description_(std::move(description)),
      source_(std::move(source)) {
    // Composed now because what() is noexcept and returns a pointer into this string.
    what_ = asciiOnly(source_) + ": " + asciiOnly(description_);
}

std::int32_t Failure::hresult() const noexcept {
    if (holdsHresult_) return code_;
    if (code_ >= 0 && code_ < 65536) return controlHresult(code_);
    return kUnspecifiedFailure;
}

Failure runtimeFailure(std::int32_t number) {
    const char16_t* text = runtimeErrorText(number);
    return Failure(number, text ? Text(text) : Text());
}

Failure runtimeFailure(std::int32_t number, const Text& about) {
    const char16_t* text = runtimeErrorText(number);
    return Failure(number, (text ? Text(text) : Text()) + u": " + about);
}

Failure failureOfCaught() {
    try {
        throw;
    } catch (const Failure& failure) {
        return failure;
    } catch (const std::bad_alloc&) {
        return outOfMemory();
    } catch (const std::exception& error) {
        return runtimeFailure(kErrInternal, asciiText(error.what()));
    } catch (...) {
        return runtimeFailure(kErrInternal);
    }
}

std::int32_t hresultOfCaught() noexcept {
    try {
        return failureOfCaught().hresult();
    } catch (...) {
        return controlHresult(kErrOutOfMemory);
    }
}

Failure subscriptOutOfRange() {
    return runtimeFailure(kErrSubscriptOutOfRange);
}
Failure overflowFailure() {
    return runtimeFailure(kErrOverflow);
}
Failure outOfMemory() {
    return runtimeFailure(kErrOutOfMemory);
}

}  // namespace tessarin
