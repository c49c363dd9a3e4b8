#pragma once
// A test that talks to the stand-in service: each test gets a fresh service on
// a free loopback port with every registered endpoint installed.
#include "testservice/TestService.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace korim::test {

class ServiceFixture : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // The service's address followed by the path ("/es/DataFactory.ashx").
    std::string url(std::string_view path) const;

    TestService service;
};

} // namespace korim::test
