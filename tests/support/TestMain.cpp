// The main of every test program.
#include <gtest/gtest.h>

// CTest runs one suite per process and takes this exit code as "skipped", so a
// suite whose every test was skipped (a tool it needs is missing) does not show
// as passed.
static constexpr int kAllSkipped = 77;

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    const int result = RUN_ALL_TESTS();
    const ::testing::UnitTest& unit = *::testing::UnitTest::GetInstance();
    if (result == 0 && unit.test_to_run_count() > 0 &&
        unit.skipped_test_count() == unit.test_to_run_count())
        return kAllSkipped;
    return result;
}
