// What the build passes to every file: the project's version reaches only the
// files that read it, so that a version bump recompiles those alone.
#include <gtest/gtest.h>

namespace korim {
namespace {

TEST(BuildSettingsTest, TheVersionReachesOnlyTheFilesThatReadIt) {
#if defined(KORIM_VERSION_MAJOR) || defined(KORIM_VERSION_MINOR) ||                                \
    defined(KORIM_VERSION_PATCH) || defined(KORIM_VERSION_BUILD)
    ADD_FAILURE() << "the version numbers are defined for every file";
#endif
}

} // namespace
} // namespace korim
