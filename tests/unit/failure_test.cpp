// The failure's code: which kind it holds, the one conversion to an HRESULT, and the texts of
// the failures the program raises from the runtime's table.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <new>
#include <stdexcept>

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

// Whatever a barrier catches becomes one error, the same at every barrier: the core's failure
// styles and the COM server's error results both go through failureOfCaught.
TEST(FailureTest, WhatIsCaughtBecomesOneError) {
    struct Case {
        const char* thrown;
        std::function<void()> raise;
        std::int32_t number;
        Text description;
        std::uint32_t hresult;
    };
    const Case cases[] = {
        {"a Failure", [] { throw Failure(13, u"Type mismatch", u"Script"); }, 13, u"Type mismatch",
         0x800A000Du},
        {"std::bad_alloc", [] { throw std::bad_alloc(); }, kErrOutOfMemory, u"Out of memory",
         0x800A0007u},
        {"std::exception", [] { throw std::runtime_error("no helper"); }, kErrInternal,
         u"Internal error: no helper", 0x800A0033u},
        {"anything else", [] { throw 42; }, kErrInternal, u"Internal error", 0x800A0033u},
    };
    for (const Case& c : cases) {
        try {
            c.raise();
        } catch (...) {
            const Failure failure = failureOfCaught();
            EXPECT_EQ(failure.number(), c.number) << c.thrown;
            EXPECT_EQ(failure.description(), c.description) << c.thrown;
            EXPECT_EQ(static_cast<std::uint32_t>(hresultOfCaught()), c.hresult) << c.thrown;
        }
    }
}

}  // namespace
}  // namespace tessarin
