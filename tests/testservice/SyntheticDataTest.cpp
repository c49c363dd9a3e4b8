/*
 * Checks the synthetic vocabularies, hash and per-query counts that the test service draws from.
 * Each word list holds at least five valid UTF-8 entries that survive a round trip through program
 * text. The hash gives fixed values, and counts stay within their bounds yet differ by query.
 * Picks are repeatable, and the indices below a list's size cover every word of it exactly once.
 */
#include "testservice/SyntheticData.h"
#include "platform/Text.h"

#include <gtest/gtest.h>

#include <set>

namespace korim::synthetic {
namespace {

TEST(SyntheticDataTest, VocabulariesAreUtf8OfTextTheProgramCanHold) {
    // The literal is program text (GBK); the vocabulary must hold its UTF-8 form.
    EXPECT_EQ(Organisations()[0], Utf8Encode("清华大学"));
    EXPECT_EQ(Organisations()[0], "\xE6\xB8\x85\xE5\x8D\x8E\xE5\xA4\xA7\xE5\xAD\xA6");
    for (const auto* words : {&Titles(), &Authors(), &Organisations(), &Keywords(), &Journals()}) {
        ASSERT_GE(words->size(), 5u);
        for (const std::string& word : *words) {
            SCOPED_TRACE(word);
            EXPECT_TRUE(IsValidUtf8(word));
            const std::string programText = Utf8Decode(word);
            EXPECT_EQ(programText.find('?'), std::string::npos); // every character exists in GBK
            // Re-encoding must give back the very same bytes, not just an equivalent text.
            EXPECT_EQ(Utf8Encode(programText), word);
        }
    }
}

TEST(SyntheticDataTest, HashAndCountsAreStable) {
    // Published FNV-1a 64-bit values: the hash cannot drift between runs or machines.
    EXPECT_EQ(StableHash(""), 0xcbf29ce484222325ull);
    EXPECT_EQ(StableHash("a"), 0xaf63dc4c8601ec8cull);
    EXPECT_EQ(StableHash("foobar"), 0x85944171f73967e8ull);

    std::set<int> seen;
    for (const char* query : {"KEYWORD:(机器学习)", "ORG:(清华大学)", "AU:(王建国)", "x"}) {
        const int count = CountFor(query, 10, 500);
        EXPECT_GE(count, 10);
        EXPECT_LE(count, 500);
        EXPECT_EQ(count, CountFor(query, 10, 500));
        seen.insert(count);
    }
    EXPECT_GT(seen.size(), 1u); // the query matters
    // Equal bounds leave only that value, and when the lower bound exceeds the upper, the lower
    // one (9 here) wins.
    EXPECT_EQ(CountFor("x", 7, 7), 7);
    EXPECT_EQ(CountFor("x", 9, 3), 9);
}

TEST(SyntheticDataTest, PicksAreDistinctAndRepeatable) {
    const auto& words = Keywords();
    std::set<std::string> picked;
    // Distinct picks for indices 0 to size-1 mean those indices cover the whole list.
    for (int i = 0; i < static_cast<int>(words.size()); ++i) {
        EXPECT_EQ(Pick(words, "topic", i), Pick(words, "topic", i));
        picked.insert(Pick(words, "topic", i));
    }
    EXPECT_EQ(picked.size(), words.size());

    std::set<std::string> firstWords; // the query matters
    for (const char* query : {"topic", "other topic", "ORG:(清华大学)", "AU:(王建国)", "x"})
        firstWords.insert(Pick(words, query, 0));
    EXPECT_GT(firstWords.size(), 1u);
}

} // namespace
} // namespace korim::synthetic
