// The main of every test program: the sandbox first (test_sandbox.hpp), so
// that whatever a test starts runs in it, then GoogleTest.
#include <gtest/gtest.h>

#include "test_sandbox.hpp"

int main(int argc, char** argv) {
    (void)test_support::enter_sandbox();
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
