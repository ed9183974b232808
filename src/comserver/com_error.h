// The one barrier between the COM boundary and C++ exceptions. Every COM method, the class
// factory and every export runs its body through comCall, so no exception ever leaves them.
#pragma once

#include <windows.h>
#include <oleauto.h>

#include "platform/failure.h"
#include "platform/text.h"

namespace tessarin::com {

// Sets the thread's error information (description, source, interface) and returns hr.
HRESULT raiseError(REFIID iid, HRESULT hr, const Text& description, const Text& source) noexcept;

// The failure's error information, and its HRESULT (Failure::hresult).
HRESULT raiseFailure(REFIID iid, const Failure& failure) noexcept;

// The failure of an object whose type information could not be loaded (hr says why).
Failure unreadableTypeLibrary(HRESULT hr);

// Inside a catch block: what is being handled as an error result with error information
// (failureOfCaught, then raiseFailure).
HRESULT raiseCaught(REFIID iid) noexcept;

// Runs body (returning HRESULT) and turns every exception into an error result with error
// information (raiseCaught).
template <class Body>
HRESULT comCall(REFIID iid, Body&& body) noexcept {
    try {
        return body();
    } catch (...) {
        return raiseCaught(iid);
    }
}

}  // namespace tessarin::com
