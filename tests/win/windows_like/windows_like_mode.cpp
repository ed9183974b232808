// The second mode of the end-to-end suite: with TESSARIN_CONTROL=windows-like in the
// environment, the Windows-like control takes the Script Control's place for the whole run.
#include <gtest/gtest.h>

#include <objbase.h>

#include "win/e2e/e2e_fixture.h"
#include "windows_like_control.h"

namespace tessarin::e2e {
namespace {

class WindowsLikeEnvironment : public ::testing::Environment {
  public:
    void SetUp() override {
        // Held for the whole run, so the class object stays registered between the tests'
        // own apartments.
        apartment_ = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
        const HRESULT hr = windowslike::install();
        ASSERT_EQ(hr, S_OK) << "the Windows-like control cannot be installed: 0x" << std::hex << hr;
    }
    void TearDown() override {
        windowslike::uninstall();
        if (SUCCEEDED(apartment_)) CoUninitialize();
    }

  private:
    HRESULT apartment_ = E_FAIL;
};

const bool kModeChosen = [] {
    if (environmentValue(L"TESSARIN_CONTROL") == L"windows-like")
        ::testing::AddGlobalTestEnvironment(new WindowsLikeEnvironment);
    return true;
}();

}  // namespace
}  // namespace tessarin::e2e
