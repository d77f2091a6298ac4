// The two ways a GoogleTest suite meets a missing prerequisite, for test_prerequisites.py to run with
// and without CI (this program is not itself registered with CTest).
#include "Prerequisites.h"

#include <gtest/gtest.h>

TEST(Prerequisites, AWholeTest) {
    REQUIRE_PREREQUISITE(false, "the thing a whole test needs");
    ADD_FAILURE() << "went on past a missing prerequisite";
}

TEST(Prerequisites, APartOfATest) {
    if (prerequisites::check(false, "the thing a part needs")) ADD_FAILURE() << "ran the part";
    std::printf("the rest of the test ran\n");
}

TEST(Prerequisites, ThereIsNothingToSayWhenItIsThere) {
    REQUIRE_PREREQUISITE(true, "the thing that is there");
    EXPECT_TRUE(prerequisites::check(true, "the thing that is there"));
}
