#include "platform/Text.h"

#include <gtest/gtest.h>

using namespace korim;

TEST(Utf8, RoundTripsGbkText) {
    const std::string gbk = "提示 abc";
    EXPECT_EQ(Utf8Encode(gbk), "\xE6\x8F\x90\xE7\xA4\xBA abc");
    EXPECT_EQ(Utf8Decode(Utf8Encode(gbk)), gbk);
}

TEST(Utf8, DecodeIsStrictAndReplacesMissingCharacters) {
    EXPECT_EQ(Utf8Decode("\xC3\x28"), "");            // broken sequence
    EXPECT_EQ(Utf8Decode("abc\xE6\x8F"), "");         // truncated
    EXPECT_EQ(Utf8Decode("\xF0\x9F\x98\x80x"), "?x"); // emoji lacks a GBK form
}
