/*
 * Adapts the argument list of a late-bound call to the types the method declares. The constructor
 * finds the member's shape, copies the arguments and redirects the copies that need it to a null
 * object or a private slot. After a successful call writeBack moves the slots into the caller's
 * variants, and the destructor clears whatever was not moved. The argument, slot and target arrays
 * share one index, the position in the caller's reversed list.
 */
#include "comserver/host_arguments.h"

#include <oleauto.h>

#include "wincom/com_ids.h"

namespace tessarin::com {

namespace {

using namespace ids;

enum class Kind { Plain, Object, InOutText, InOutLong };

// A row can describe at most six parameters, the same limit as kMaxArgs, which sizes the arrays
// that the constructor indexes with count.
struct Shape {
    DISPID member;
    unsigned count;
    Kind kinds[6];
};

// The methods' parameters in declaration order.
constexpr Shape kShapes[] = {
    {clsPlugs::kInitialize, 3, {Kind::Plain, Kind::Plain, Kind::Object}},
    {clsPlugs::kGetPublishInfo, 3, {Kind::InOutText, Kind::InOutLong, Kind::InOutLong}},
    {clsPlugs::kGetPublishCommandInfo,
     4,
     {Kind::Plain, Kind::InOutText, Kind::InOutText, Kind::InOutText}},
    {clsPlugs::kGetPublishTagInfo, 3, {Kind::Plain, Kind::InOutText, Kind::InOutText}},
    {clsPlugs::kParseCommand, 4, {Kind::Plain, Kind::Plain, Kind::Object, Kind::InOutText}},
    {clsPlugs::kParseTag, 3, {Kind::Plain, Kind::Object, Kind::InOutText}},
    {clsPlugs::kReceiveNotify,
     5,
     {Kind::Plain, Kind::Plain, Kind::Plain, Kind::Object, Kind::InOutText}},
};

const Shape* shapeOf(DISPID member) {
    for (const Shape& shape : kShapes)
        if (shape.member == member) return &shape;
    return nullptr;
}

// VT_ERROR is included because automation passes an omitted optional argument that way.
bool isAbsentObject(const VARIANT& arg) {
    const VARTYPE vt = V_VT(&arg);
    return vt == VT_EMPTY || vt == VT_NULL || vt == VT_ERROR;
}

bool isVariantByReference(const VARIANT& arg) {
    return V_VT(&arg) == (VT_BYREF | VT_VARIANT) && V_VARIANTREF(&arg) != nullptr;
}

}  // namespace

HostArguments::HostArguments(DISPID member, DISPPARAMS* params) noexcept : caller_(params) {
    const Shape* shape = shapeOf(member);
    // Any mismatch leaves adapted_ false, so params() returns the caller's record and the standard
    // dispatch judges it.
    if (!shape || !params || !params->rgvarg || params->cNamedArgs != 0 ||
        params->cArgs != shape->count)
        return;
    for (unsigned i = 0; i < shape->count; ++i) {
        // The dispatch arguments come last first.
        const unsigned at = shape->count - 1 - i;
        // With the four arguments of kParseCommand, the first parameter (i = 0) is at index 3 and
        // the in-out text (i = 3) at index 0.
        VARIANT& given = params->rgvarg[at];
        VARIANT& arg = args_[at];
        arg = given;  // a shallow copy: the caller keeps what it owns
        switch (shape->kinds[i]) {
            case Kind::Object:
                if (isAbsentObject(given)) {
                    V_VT(&arg) = VT_DISPATCH;
                    V_DISPATCH(&arg) = nullptr;
                    adapted_ = true;
                }
                break;
            case Kind::InOutText:
            case Kind::InOutLong:
                if (isVariantByReference(given)) {
                    // The incoming value is never read by the method; the slot starts empty.
                    VARIANT& slot = slots_[at];
                    VariantInit(&slot);
                    if (shape->kinds[i] == Kind::InOutText) {
                        V_VT(&slot) = VT_BSTR;
                        V_BSTR(&slot) = nullptr;
                        V_VT(&arg) = VT_BYREF | VT_BSTR;
                        V_BSTRREF(&arg) = &V_BSTR(&slot);
                    } else {
                        V_VT(&slot) = VT_I4;
                        V_I4(&slot) = 0;
                        V_VT(&arg) = VT_BYREF | VT_I4;
                        V_I4REF(&arg) = &V_I4(&slot);
                    }
                    // A non-null target also marks the slot as in use, for writeBack and the
                    // destructor.
                    targets_[at] = V_VARIANTREF(&given);
                    adapted_ = true;
                }
                break;
            case Kind::Plain:
                break;
        }
    }
    if (adapted_) {
        local_ = *params;
        local_.rgvarg = args_.data();
    }
}

HostArguments::~HostArguments() {
    // After writeBack these slots are empty and clearing them does nothing; without it, this frees
    // a BSTR the method left behind.
    for (unsigned i = 0; i < kMaxArgs; ++i)
        if (targets_[i]) VariantClear(&slots_[i]);
}

// Call it at most once: a second run would clear the results just delivered and put empty variants
// in their place.
void HostArguments::writeBack() noexcept {
    for (unsigned i = 0; i < kMaxArgs; ++i) {
        VARIANT* target = targets_[i];
        if (!target) continue;
        // Moves the slot's value into the caller's variant; the slot is left empty.
        VariantClear(target);
        *target = slots_[i];
        // Without this, the destructor would free a BSTR that the caller's variant now owns.
        VariantInit(&slots_[i]);
    }
}

}  // namespace tessarin::com
