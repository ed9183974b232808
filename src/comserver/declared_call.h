// The direct path of an automation object's Invoke: a call whose arguments have exactly the
// types the type library declares goes straight to the vtable method, and comes back in the
// form the type library's own dispatch gives it. Every other call goes through the type library.
#pragma once

#include <windows.h>
#include <oaidl.h>

#include <cstddef>
#include <initializer_list>

#include "wincom/com_ids.h"
#include "wincom/dispatch_exception.h"

namespace tessarin::com {

// One dispatch call as it came, and the shapes the direct path takes.
class DeclaredCall {
  public:
    DeclaredCall(REFIID iid, WORD flags, const DISPPARAMS* params) noexcept
        : usable_(iid == IID_NULL && params && (params->cArgs == 0 || params->rgvarg)),
          flags_(flags),
          params_(params) {}

    // A property get: DISPATCH_PROPERTYGET, with or without DISPATCH_METHOD, and no argument.
    bool isGet() const noexcept;
    // A property put of exactly this type, named as the put's value.
    bool isPut(VARTYPE type) const noexcept;
    // A method call (DISPATCH_METHOD, with or without DISPATCH_PROPERTYGET) with exactly these
    // types in declaration order and no named argument. A by-reference type needs a pointer.
    bool isMethod(std::initializer_list<VARTYPE> types) const noexcept;

    // An argument in declaration order.
    const VARIANT& operator[](UINT i) const noexcept {
        return params_->rgvarg[params_->cArgs - 1 - i];
    }

  private:
    bool usable_;
    WORD flags_;
    const DISPPARAMS* params_;
};

// The [out, retval] of a direct call, put into the result as the type library puts it: whether
// the call worked or not, and only where a result is wanted (else it is freed).
void setResult(VARIANT* result, VARIANT_BOOL value) noexcept;
void setResult(VARIANT* result, LONG value) noexcept;
void setResult(VARIANT* result, BSTR value, HRESULT called) noexcept;

// The lookup of one name the member table holds, spelt in plain ASCII letters, digits and
// underscores in any letter case: the type library would give the same id, as its comparison
// ignores only the letter case for such names. Anything else (other names, several names, other
// characters) is left to the type library: false.
bool knownName(const ids::Member* members, std::size_t count, REFIID iid, LPOLESTR* names,
               UINT nameCount, DISPID* id) noexcept;
template <std::size_t N>
bool knownName(const ids::Member (&members)[N], REFIID iid, LPOLESTR* names, UINT nameCount,
               DISPID* id) noexcept {
    return knownName(members, N, iid, names, nameCount, id);
}

}  // namespace tessarin::com
