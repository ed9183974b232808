// The failure's code: which kind it holds, the one conversion to an HRESULT, and the texts of
// the failures the program raises from the runtime's table.
#include <gtest/gtest.h>

#include <cstdint>

#include "platform/failure.h"

namespace tessarin {
namespace {

TEST(FailureTest, CodeKindAndItsHresult) {
    struct Case {
        Failure failure;
        bool holdsHresult;
        std::uint32_t hresult;
    };
    const Case cases[] = {
        {Failure(13, u"x"), false, 0x800A000Du},
        {Failure(0, u"x"), false, 0x800A0000u},
        {Failure(65535, u"x"), false, 0x800AFFFFu},
        {Failure(65536, u"x"), false, 0x80004005u},  // would read as success: E_FAIL
        {Failure(static_cast<std::int32_t>(0x80070005u), u"x"), true, 0x80070005u},
        {Failure::ofHresult(static_cast<std::int32_t>(0x80004005u), u"x"), true, 0x80004005u},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.failure.holdsHresult(), c.holdsHresult) << c.failure.number();
        EXPECT_EQ(static_cast<std::uint32_t>(c.failure.hresult()), c.hresult) << c.failure.number();
    }
    // The number a script's Err.Number reads is the code as given, of either kind.
    EXPECT_EQ(Failure::ofHresult(static_cast<std::int32_t>(0x80004005u), u"x").number(),
              static_cast<std::int32_t>(0x80004005u));
}

TEST(FailureTest, RuntimeFailuresTakeTheTablesText) {
    EXPECT_EQ(runtimeFailure(kErrObjectRequired).description(), u"Object required");
    EXPECT_EQ(runtimeFailure(kErrFileNotFound, u"C:\\a.vbs").description(),
              u"File not found: C:\\a.vbs");
    EXPECT_EQ(runtimeFailure(kErrFileNotFound).source(), kOwnSource);
    EXPECT_EQ(subscriptOutOfRange().number(), kErrSubscriptOutOfRange);
    EXPECT_EQ(runtimeErrorText(12345), nullptr);
    // One entry per number, in number order.
    std::int32_t last = 0;
    for (const RuntimeError& error : runtimeErrors()) {
        EXPECT_GT(error.number, last);
        last = error.number;
    }
}

}  // namespace
}  // namespace tessarin
