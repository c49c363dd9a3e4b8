#pragma once
// Files of tests/fixtures. CTest names the folder in KORIM_TEST_DATA; a test
// program run by hand finds the folder beside the test sources.
#include <string>
#include <string_view>

namespace korim::test {

// The fixture's path: the fixture folder followed by "/" and relativePath.
std::string FixturePath(std::string_view relativePath);

// The fixture's bytes. A fixture that cannot be read fails the calling test
// and gives "".
std::string ReadFixtureBytes(std::string_view relativePath);

// A UTF-8 fixture as program text, as the service client hands replies on.
std::string ReadFixture(std::string_view relativePath);

} // namespace korim::test
