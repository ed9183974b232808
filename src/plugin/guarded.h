// Small tools for the failure styles of the plug-in object: turning whatever was thrown into a
// Failure, skipping a failing step, and refusing to go through an empty reference.
#pragma once

#include <memory>
#include <utility>

#include "platform/failure.h"

namespace tessarin::plugin {

// Inside a catch block: the exception being handled, as a Failure.
Failure currentFailure();

// Runs one step; a failure of any kind is dropped and the caller goes on with its next step.
template <typename Step>
void skipOnFailure(Step&& step) noexcept {
    try {
        std::forward<Step>(step)();
    } catch (...) {
    }
}

// The object behind a reference that may be empty; an empty one is the runtime's
// "object variable not set" failure, as a call through Nothing would be.
template <typename T>
T& need(const std::shared_ptr<T>& object) {
    if (!object) throw runtimeFailure(kErrObjectNotSet);
    return *object;
}

}  // namespace tessarin::plugin
