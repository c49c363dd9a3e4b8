/*
 * Finds and reads fixture files. FixturePath picks the folder, and both readers build on it.
 */
#include "tests/support/Fixtures.h"

#include "platform/Text.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace korim::test {

std::string FixturePath(std::string_view relativePath) {
    const char* root = std::getenv("KORIM_TEST_DATA");
    // An empty KORIM_TEST_DATA counts as unset. The fallback takes this source's path,
    // tests/support/Fixtures.cpp, up two levels to tests and adds /fixtures.
    const std::string folder =
        root && *root
            ? std::string(root)
            : std::filesystem::path(__FILE__).parent_path().parent_path().string() + "/fixtures";
    return folder + "/" + std::string(relativePath);
}

std::string ReadFixtureBytes(std::string_view relativePath) {
    std::ifstream in(FixturePath(relativePath), std::ios::binary);
    if (!in) {
        // The failure is not fatal: the test goes on with an empty string.
        ADD_FAILURE() << "missing fixture " << relativePath;
        return std::string();
    }
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::string ReadFixture(std::string_view relativePath) {
    return Utf8Decode(ReadFixtureBytes(relativePath));
}

} // namespace korim::test
