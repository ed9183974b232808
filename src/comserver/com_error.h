// The one barrier between the COM boundary and C++ exceptions. Every COM method, the class
// factory and every export runs its body through comCall, so no exception ever leaves them.
#pragma once

#include <windows.h>
#include <oleauto.h>

#include <cstdint>
#include <exception>
#include <new>

#include "platform/failure.h"
#include "platform/text.h"

namespace tessarin::com {

// Sets the thread's error information (description, source, interface) and returns hr.
HRESULT raiseError(REFIID iid, HRESULT hr, const Text& description, const Text& source) noexcept;

// The failure's error information, and its HRESULT (Failure::hresult).
HRESULT raiseFailure(REFIID iid, const Failure& failure) noexcept;

// The failure of an object whose type information could not be loaded (hr says why).
Failure unreadableTypeLibrary(HRESULT hr);

// Runs body (returning HRESULT) and turns every exception into an error result with error
// information: Failure by its code, std::bad_alloc as E_OUTOFMEMORY, anything else E_FAIL
// or E_UNEXPECTED.
template <class Body>
HRESULT comCall(REFIID iid, Body&& body) noexcept {
    try {
        return body();
    } catch (const Failure& failure) {
        return raiseFailure(iid, failure);
    } catch (const std::bad_alloc&) {
        return raiseError(iid, E_OUTOFMEMORY, runtimeErrorText(kErrOutOfMemory), kOwnSource);
    } catch (const std::exception& error) {
        try {
            return raiseError(iid, E_FAIL, asciiText(error.what()), kOwnSource);
        } catch (...) {
            return E_FAIL;
        }
    } catch (...) {
        return raiseError(iid, E_UNEXPECTED, u"Unexpected failure", kOwnSource);
    }
}

}  // namespace tessarin::com
