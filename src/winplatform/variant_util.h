// Small owners and converters for COM strings and variants, and the plain dispatch call.
#pragma once

#include <windows.h>
#include <oaidl.h>

#include <cstdint>

#include "platform/failure.h"
#include "platform/text.h"

namespace tessarin::win {

// Owns one BSTR.
class Bstr {
  public:
    Bstr() = default;
    explicit Bstr(const Text& text);  // throws std::bad_alloc when the system has no memory
    ~Bstr() { SysFreeString(value_); }
    Bstr(const Bstr&) = delete;
    Bstr& operator=(const Bstr&) = delete;

    BSTR get() const { return value_; }
    BSTR release() {
        BSTR v = value_;
        value_ = nullptr;
        return v;
    }

  private:
    BSTR value_ = nullptr;
};

// Owns one VARIANT.
class Variant {
  public:
    Variant() { VariantInit(&value_); }
    ~Variant() { VariantClear(&value_); }
    Variant(const Variant&) = delete;
    Variant& operator=(const Variant&) = delete;

    VARIANT* get() { return &value_; }
    const VARIANT& ref() const { return value_; }

  private:
    VARIANT value_;
};

Text textOf(BSTR value);
// A text from a variant, converted the way the automation runtime converts (an empty variant
// gives the empty text); a Failure when it has no text form.
Text textOf(const VARIANT& value);
// A 32-bit integer from a variant, converted the way the automation runtime converts.
std::int32_t int32Of(const VARIANT& value);

// The automation error number of an HRESULT, as the automation runtime numbers its errors: the
// low word for the control facility, the runtime's own number for the common dispatch errors
// (division by zero is 11, a type mismatch 13, ...), the HRESULT itself otherwise. Numbers
// that are no HRESULT (positive ones) come through unchanged.
std::int32_t errorNumberOf(HRESULT hr);
// A description for a failure that came with none.
Text automationErrorText(HRESULT hr);

// Invokes a member with the arguments in their natural order (first argument first).
// flags: DISPATCH_METHOD, DISPATCH_PROPERTYGET or DISPATCH_PROPERTYPUT. The EXCEPINFO is filled
// in completely (deferred fill-in done) and must be cleared by the caller.
HRESULT invokeMember(IDispatch* target, DISPID member, WORD flags, VARIANT* args, UINT count,
                     VARIANT* result, EXCEPINFO* info);

// Clears an EXCEPINFO's strings.
void clearExcepInfo(EXCEPINFO& info);

// What a failing call said about itself.
struct ErrorDetails {
    std::int32_t number = 0;
    Text description;
    Text source;
    bool empty() const { return number == 0 && description.empty() && source.empty(); }
};

// The details an EXCEPINFO carries (none unless the call returned DISP_E_EXCEPTION).
ErrorDetails detailsOf(HRESULT hr, const EXCEPINFO& info);
// A failure from the details: the HRESULT's number when they carry none, and a description of
// the program's own where theirs is empty. The source is theirs, empty or not.
Failure failureOf(HRESULT hr, const ErrorDetails& details);

}  // namespace tessarin::win
