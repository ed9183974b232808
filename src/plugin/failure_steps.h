// The steps of the plug-in's own failure handling: skipping a failing step, the two failure
// styles of the host methods, and refusing to go through an empty reference as the script
// runtime refuses to call through Nothing. What was thrown becomes a Failure through
// failureOfCaught (platform/failure.h).
#pragma once

#include <memory>
#include <utility>

#include "platform/failure.h"

namespace tessarin::plugin {

// Runs one step; a failure of any kind is dropped and the caller goes on with its next step.
template <typename Step>
void skipOnFailure(Step&& step) noexcept {
    try {
        std::forward<Step>(step)();
    } catch (...) {
    }
}

// The failure style of a host method that always answers: whatever the body throws, the
// answer is onFailure and the host sees no error.
template <typename Body>
bool answering(bool onFailure, Body&& body) noexcept {
    try {
        return std::forward<Body>(body)();
    } catch (...) {
        return onFailure;
    }
}

// The failure style of a host method that lets its failure out for the host to see: whatever
// the body throws goes on as a Failure.
template <typename Body>
void failureOut(Body&& body) {
    try {
        std::forward<Body>(body)();
    } catch (...) {
        throw failureOfCaught();
    }
}

// The object behind a reference that may be empty (Nothing); an empty one is the runtime's
// "object variable not set" failure, as a call through Nothing would be.
template <typename T>
T& notNothing(const std::shared_ptr<T>& object) {
    if (!object) throw runtimeFailure(kErrObjectNotSet);
    return *object;
}

}  // namespace tessarin::plugin
