// Late-bound hosts pass arguments in more shapes than the type library's dispatch accepts: a
// script host passes its variables as variants by reference, and a host with no conversation
// window passes an empty or missing argument. HostArguments turns those shapes into the ones the
// methods of _clsPlugs declare before the call, and writes the [in, out] results back into the
// caller's variants after a call that succeeded. Arguments already in the declared shape, and
// every other method, pass through untouched.
#pragma once

#include <oaidl.h>

#include <array>

namespace tessarin::com {

class HostArguments {
  public:
    // params stays owned by the caller and must outlive this object.
    HostArguments(DISPID member, DISPPARAMS* params) noexcept;
    ~HostArguments();
    HostArguments(const HostArguments&) = delete;
    HostArguments& operator=(const HostArguments&) = delete;

    // What to hand to the standard dispatch: the caller's parameters or the adapted copy.
    DISPPARAMS* params() noexcept { return adapted_ ? &local_ : caller_; }
    // After a successful call: the results go into the caller's variants by reference.
    void writeBack() noexcept;

  private:
    static constexpr unsigned kMaxArgs = 6;

    DISPPARAMS* caller_;
    DISPPARAMS local_{};
    bool adapted_ = false;
    std::array<VARIANT, kMaxArgs> args_{};      // the adapted argument list, last first
    std::array<VARIANT, kMaxArgs> slots_{};     // private BSTR / LONG results behind VT_BYREF
    std::array<VARIANT*, kMaxArgs> targets_{};  // the caller's variant for each slot, if any
};

}  // namespace tessarin::com
