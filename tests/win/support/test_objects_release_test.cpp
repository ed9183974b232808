// The objects the tests, the host tool and the benchmark make for the plug-in to hold (the
// tool's stand-ins, the tests' collector, the benchmark's property bags) start with the one
// reference their maker hands over, so each goes when its last owner lets go.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "hostdriver/stand_in_objects.h"
#include "win/support/object_collector.h"
#include "win/bench_objects.h"

namespace tessarin::e2e {
namespace {

using hostdriver::StandInObject;

// Takes the object from its one owner, then lets that owner go with a reference of the
// probe's own still on it: the probe's release must then be the last (0 left, object gone).
template <class T>
ULONG referencesLeftAfterTheOwner(ComPtr<T> owner) {
    T* object = owner.Get();
    object->AddRef();
    owner.Reset();
    return object->Release();
}

TEST(TestObjects, EachGoesWhenItsLastOwnerLetsGo) {
    const IID messenger = ids::kMessengerInterface;
    const std::vector<std::pair<const char*, std::function<ULONG()>>> makers = {
        {"tool messenger",
         [] { return referencesLeftAfterTheOwner(StandInObject::messenger(L"a@b", L"A")); }},
        {"tool plain", [] { return referencesLeftAfterTheOwner(StandInObject::plain()); }},
        {"tool window",
         [] { return referencesLeftAfterTheOwner(StandInObject::conversationWindow()); }},
        {"tool accepting", [] { return referencesLeftAfterTheOwner(StandInObject::accepting()); }},
        {"test collector", [] { return referencesLeftAfterTheOwner(Collector::make()); }},
        {"benchmark bag",
         [] { return referencesLeftAfterTheOwner(bench::PropertyBag::create({L"x"})); }},
        {"benchmark messenger bag",
         [&] {
             return referencesLeftAfterTheOwner(bench::PropertyBag::create({L"x"}, &messenger));
         }},
    };
    for (const auto& [name, leftAfterTheOwner] : makers) {
        EXPECT_EQ(leftAfterTheOwner(), 0u) << name << " outlives its last owner";
    }
}

}  // namespace
}  // namespace tessarin::e2e
