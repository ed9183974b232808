// The owners' method names keep one meaning each: put() gives up what the owner held before a
// call fills it in, addressof() hands the address over with the value as it is, and a
// VARIANT's deep copy is asked for and can fail.
#include <gtest/gtest.h>

#include <windows.h>
#include <oleauto.h>

#include "hostdriver/stand_in_objects.h"
#include "wincom/com_owners.h"

namespace tessarin::com {
namespace {

// The object's reference count, read without changing it.
ULONG referencesOf(IUnknown* object) {
    object->AddRef();
    return object->Release();
}

// A VARIANT holding a counted reference to the object.
void holdObject(Variant& variant, IDispatch* object) {
    VARIANT* value = variant.put();
    object->AddRef();
    V_VT(value) = VT_DISPATCH;
    V_DISPATCH(value) = object;
}

TEST(Owners, VariantPutClearsWhatItHeldAndAddressofKeepsIt) {
    ComPtr<IDispatch> object = hostdriver::StandInObject::plain();
    const ULONG alone = referencesOf(object.Get());
    Variant variant;
    holdObject(variant, object.Get());
    ASSERT_EQ(referencesOf(object.Get()), alone + 1);

    VARIANT* kept = variant.addressof();
    EXPECT_EQ(V_VT(kept), VT_DISPATCH);
    EXPECT_EQ(referencesOf(object.Get()), alone + 1) << "addressof() let go of the value";

    VARIANT* fresh = variant.put();
    EXPECT_EQ(V_VT(fresh), VT_EMPTY);
    EXPECT_EQ(referencesOf(object.Get()), alone) << "put() kept the old value";
}

TEST(Owners, VariantCopiesOnlyWhenAskedAndSaysWhenItCannot) {
    ComPtr<IDispatch> object = hostdriver::StandInObject::plain();
    const ULONG alone = referencesOf(object.Get());
    Variant original;
    holdObject(original, object.Get());

    Variant copy;
    ASSERT_EQ(copy.copyFrom(original.ref()), S_OK);
    EXPECT_EQ(copy.type(), VT_DISPATCH);
    EXPECT_EQ(referencesOf(object.Get()), alone + 2);

    // A copy that fails leaves the target empty, and what it held is given up all the same.
    VARIANT broken;
    VariantInit(&broken);
    V_VT(&broken) = 0x7FFF;
    EXPECT_TRUE(FAILED(copy.copyFrom(broken)));
    EXPECT_EQ(copy.type(), VT_EMPTY);
    EXPECT_EQ(referencesOf(object.Get()), alone + 1);
}

TEST(Owners, RegKeyPutClosesWhatItHeld) {
    RegKey key;
    ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, L"Software", 0, KEY_READ, key.put()), ERROR_SUCCESS);
    const HKEY held = key.get();
    DWORD subkeys = 0;
    ASSERT_EQ(RegQueryInfoKeyW(held, nullptr, nullptr, nullptr, &subkeys, nullptr, nullptr, nullptr,
                               nullptr, nullptr, nullptr, nullptr),
              ERROR_SUCCESS);

    EXPECT_EQ(*key.put(), nullptr);
    EXPECT_EQ(RegQueryInfoKeyW(held, nullptr, nullptr, nullptr, &subkeys, nullptr, nullptr, nullptr,
                               nullptr, nullptr, nullptr, nullptr),
              ERROR_INVALID_HANDLE)
        << "put() left the old key open";
}

}  // namespace
}  // namespace tessarin::com
