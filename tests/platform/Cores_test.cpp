#include "platform/Cores.h"

#include <gtest/gtest.h>

#include <optional>

#include "support/OneProcessor.h"

namespace fig {
namespace {

// The count follows the mask the process was given, not the machine.
TEST(Cores, FollowTheProcessAffinity) {
    std::optional<test::OneProcessor> narrowed(std::in_place);
    EXPECT_EQ(usableCores(), 1U);
    const auto before = static_cast<unsigned>(narrowed->before());
    narrowed.reset();
    EXPECT_EQ(usableCores(), before);
}

}  // namespace
}  // namespace fig
