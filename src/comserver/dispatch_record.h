// The check every Invoke of the server's objects makes before anything else reads the caller's
// DISPPARAMS record. The standard dispatch through the type library, and the variant copies
// the objects make, read through the record's pointers as its counts and types say: a null
// argument array with a count, a null array of named argument ids with a count, or a variant
// by reference whose pointer is null would fault inside the host's process.
#pragma once

#include <oaidl.h>

namespace tessarin::com {

// S_OK for a record whose pointers agree with its counts and types. E_INVALIDARG, with
// nothing written, for a null record, a null argument array with a count, more named
// arguments than arguments, a null array of named ids with a count, or an argument by
// reference with a null pointer (also one reached through a variant by reference).
HRESULT checkDispatchRecord(const DISPPARAMS* params) noexcept;

}  // namespace tessarin::com
