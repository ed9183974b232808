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

// The HRESULT that carries an automation error number: numbers 0 to 65535 are the runtime's own
// errors (facility control, 0x800A0000 | number); a negative number already is an HRESULT.
// A positive number above that range would read as success, so it becomes E_FAIL.
HRESULT hresultOfErrorNumber(std::int32_t number) noexcept;

// Sets the thread's error information (description, source, interface) and returns hr.
HRESULT raiseError(REFIID iid, HRESULT hr, const Text& description, const Text& source) noexcept;

HRESULT raiseFailure(REFIID iid, const Failure& failure) noexcept;

// Runs body (returning HRESULT) and turns every exception into an error result with error
// information: Failure by its number, std::bad_alloc as E_OUTOFMEMORY, anything else E_FAIL
// or E_UNEXPECTED.
template <class Body>
HRESULT comCall(REFIID iid, Body&& body) noexcept {
    try {
        return body();
    } catch (const Failure& failure) {
        return raiseFailure(iid, failure);
    } catch (const std::bad_alloc&) {
        return raiseError(iid, E_OUTOFMEMORY, u"Out of memory", kOwnSource);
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
