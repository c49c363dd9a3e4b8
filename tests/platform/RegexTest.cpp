/*
 * Tests for two regular-expression interfaces that work on GBK text byte by byte. PerlRegEx is
 * stateful: SetRegEx, then a subject given to Match or SetSubject, then MatchAgain, Groups and
 * ReplaceAll act on the stored pattern, subject and last match. Regex is a compiled value whose
 * Find, FindAll, ReplaceAll and ReplaceAllWithGroups return their results. The tests cover literal
 * versus $-group replacement, invalid patterns that are reported rather than thrown, how empty
 * matches advance, pattern options, group offsets, QuoteMeta, and sharing one const Regex across
 * threads.
 */
#include "platform/Regex.h"

#include <gtest/gtest.h>
#include <thread>

using namespace korim;

TEST(Regex, MatchesGbkBytes) {
    PerlRegEx re;
    re.SetRegEx("单位：(.*)；");
    ASSERT_TRUE(re.Match("作者：张三；单位：北京乗大学；"));
    EXPECT_EQ(re.Groups(1), "北京乗大学");
    // Offsets count bytes from the start of the subject, so group 1 starts at the byte length of
    // the prefix before it.
    EXPECT_EQ(re.GroupOffset(1), std::string("作者：张三；单位：").size());
    // Byte semantics: one GBK character is two of ".".
    EXPECT_TRUE(Regex::Compile("^..$").Find("知").has_value());
    EXPECT_FALSE(Regex::Compile("^.$").Find("知").has_value());
    // Case folding touches ASCII letters only ("\xC0" and "\xE0" are GBK lead bytes).
    EXPECT_TRUE(Regex::Compile("ab", RegexCaseLess).Find("AB").has_value());
    // The two bytes differ in the same way that an ASCII capital and its small letter do, yet they
    // must not fold into each other.
    EXPECT_FALSE(Regex::Compile("\xC0", RegexCaseLess).Find("\xE0").has_value());
}

// PerlRegEx::ReplaceAll inserts the replacement byte for byte: $1, $0, \0, ${1}, $$, $& and
// backslashes all appear as written.
TEST(Regex, ReplaceAllInsertsTheReplacementLiterally) {
    struct Case {
        const char* pattern;
        std::string subject;
        std::string replacement;
        std::string expected;
    };
    const std::vector<Case> cases = {
        {"(b+)", "abbc", "$1", "a$1c"},
        {"b", "abc", "\\", "a\\c"},
        {"b", "abc", "$0\\0\\1${1}$$", "a$0\\0\\1${1}$$c"},
        {"<w:t>\\{#k1\\}</w:t>", "<w:t>{#k1}</w:t>", "价格\\$5 乗", "价格\\$5 乗"},
        {"<div name=\"k1.1\">[\\s\\S]*</div name=\"k1.1\">",
         "x<div name=\"k1.1\">old\r\n</div name=\"k1.1\">y", "<div name=\"k1.1\">$&\\n</div>",
         "x<div name=\"k1.1\">$&\\n</div>y"},
        {"q", "abc", "$1", "abc"}, // no match: the subject as it was
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pattern);
        PerlRegEx re;
        re.SetRegEx(c.pattern);
        re.SetSubject(c.subject);
        // ReplaceAll reports whether the subject changed. Each case that matches here also alters
        // the text, and the case without a match returns false.
        EXPECT_EQ(re.ReplaceAll(c.replacement), c.expected != c.subject);
        EXPECT_EQ(re.Subject(), c.expected);
        EXPECT_EQ(re.ErrorText(), "");
    }
}

// ReplaceAllWithGroups expands $n and ${n} and turns $$ into "$". A group that took no part ($3)
// or does not exist ($9) gives "", and a backslash stays literal. For "ann@home",
// "$2:${1}0$$[$3]$9\1" becomes "home:ann0$[]\1".
TEST(Regex, ReplaceAllWithGroupsReadsDollarReferences) {
    Regex re = Regex::Compile("(\\w+)@(\\w+)(x)?");
    RegexReplaceResult r = re.ReplaceAllWithGroups("ann@home, bob@work", "$2:${1}0$$[$3]$9\\1");
    ASSERT_TRUE(r.ok());
    // count is the number of matches replaced.
    EXPECT_EQ(r.count, 2u);
    EXPECT_EQ(r.text, "home:ann0$[]\\1, work:bob0$[]\\1");
    // A lone "$" or an unclosed brace is text.
    EXPECT_EQ(re.ReplaceAllWithGroups("a@b", "$ ${1").text, "$ ${1");
}

TEST(Regex, InvalidPatternIsReportedNotThrown) {
    // "(*UTF)" would switch byte semantics off.
    for (const char* pattern : {"(abc", "[a", "a{2,1}", "*a", "\\", "(?<n", "a)", "(*UTF)a"}) {
        SCOPED_TRACE(pattern);
        Regex compiled = Regex::Compile(pattern);
        EXPECT_FALSE(compiled.IsValid());
        EXPECT_NE(compiled.ErrorText().find("invalid regular expression"), std::string::npos);
        std::string error;
        // The third argument receives the error text, and the second is the start offset.
        EXPECT_FALSE(compiled.Find("abc", 0, &error).has_value());
        EXPECT_FALSE(error.empty());
        RegexReplaceResult r = compiled.ReplaceAll("abc", "x");
        EXPECT_FALSE(r.ok());
        EXPECT_EQ(r.text, "abc");

        PerlRegEx re;
        re.SetRegEx(pattern);
        re.SetSubject("abc");
        // PerlRegEx compiles lazily, so Compile, Match and ReplaceAll each return false on the bad
        // pattern.
        EXPECT_FALSE(re.Compile());
        EXPECT_FALSE(re.Match());
        EXPECT_FALSE(re.ErrorText().empty());
        EXPECT_FALSE(re.ReplaceAll("x"));
        EXPECT_EQ(re.Subject(), "abc");
    }
}

// MatchAgain resumes after the previous match. Groups may be empty: 乙 has no digits after it, and
// the last item has nothing between ^a and ^b.
TEST(Regex, MatchAgainWalksEveryMatch) {
    PerlRegEx re;
    re.SetRegEx("\\^a([^\\^]*)\\^b(\\d*)");
    std::vector<std::pair<std::string, std::string>> items;
    for (bool found = re.Match("x^a甲^b3 ^a乙^b, ^a^b7!"); found; found = re.MatchAgain())
        items.emplace_back(re.Groups(1), re.Groups(2));
    using Items = std::vector<std::pair<std::string, std::string>>;
    EXPECT_EQ(items, (Items{{"甲", "3"}, {"乙", ""}, {"", "7"}}));
    EXPECT_EQ(re.GroupCount(), 2);
    // Once matching has ended, MatchAgain keeps returning false and FoundMatch turns false.
    EXPECT_FALSE(re.MatchAgain()); // stays finished
    EXPECT_FALSE(re.FoundMatch());
}

TEST(Regex, EmptyMatchesMoveOn) {
    PerlRegEx re;
    re.SetRegEx("x*");
    std::vector<size_t> offsets;
    // "x*" matches empty at every offset, including the end at 3. The cap of 10 only guards
    // against a loop that fails to advance.
    for (bool found = re.Match("abc"); found && offsets.size() < 10; found = re.MatchAgain())
        offsets.push_back(re.MatchedOffset());
    EXPECT_EQ(offsets, (std::vector<size_t>{0, 1, 2, 3}));

    Regex a = Regex::Compile("a*");
    // In "baaac" the matches are: empty at 0, "aaa" at 1, empty at 4 right after it, and empty at
    // the end. Together with the untouched "b" and "c" that gives "XbXXcX".
    EXPECT_EQ(a.ReplaceAll("baaac", "X").text, "XbXXcX");
    EXPECT_EQ(a.FindAll("baaac").size(), 4u); // "", "aaa", "", ""
    // An empty pattern on an empty subject matches once.
    EXPECT_EQ(Regex::Compile("").ReplaceAll("", "X").text, "X");
}

// CaseLess folds case. MultiLine lets ^ and $ match at line breaks. SingleLine lets "." match a
// newline. UnGreedy flips greediness, so ".*?" turns greedy again. Extended ignores blanks and "#"
// comments in the pattern.
TEST(Regex, OptionsChangeWhatMatches) {
    struct Case {
        const char* pattern;
        unsigned options;
        std::string subject;
        const char* expected; // whole match, nullptr for none
    };
    const std::vector<Case> cases = {
        {"abc", 0, "xABC", nullptr},
        {"abc", RegexCaseLess, "xABC", "ABC"},
        {"^b$", 0, "a\nb\nc", nullptr},
        {"^b$", RegexMultiLine, "a\nb\nc", "b"},
        {"a.c", 0, "a\nc", nullptr},
        {"a.c", RegexSingleLine, "a\nc", "a\nc"},
        {"<t>.*</t>", 0, "<t>1</t><t>2</t>", "<t>1</t><t>2</t>"},
        {"<t>.*</t>", RegexUnGreedy, "<t>1</t><t>2</t>", "<t>1</t>"},
        {"<t>.*?</t>", RegexUnGreedy, "<t>1</t><t>2</t>", "<t>1</t><t>2</t>"},
        {"a b # note", 0, "ab", nullptr},
        {"a b # note", RegexExtended, "ab", "ab"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.pattern) + " / " + std::to_string(c.options));
        // Find returns the first match, and Group(0) is the whole of it.
        std::optional<RegexMatch> m = Regex::Compile(c.pattern, c.options).Find(c.subject);
        ASSERT_EQ(m.has_value(), c.expected != nullptr);
        if (m) {
            EXPECT_EQ(m->Group(0), c.expected);
        }
    }
}

TEST(Regex, GroupsReportTextsAndOffsets) {
    PerlRegEx re;
    re.SetRegEx("(a)(x)?(c)");
    ASSERT_TRUE(re.Match("zzac"));
    EXPECT_EQ(re.GroupCount(), 3);
    EXPECT_EQ(re.MatchedText(), "ac");
    // MatchedOffset is the 0-based byte offset of the match, here 2 after "zz".
    EXPECT_EQ(re.MatchedOffset(), 2u);
    EXPECT_EQ(re.GroupOffset(3), 3u);
    EXPECT_EQ(re.GroupLength(3), 1u);
    EXPECT_EQ(re.Groups(2), ""); // took no part
    // A group that took no part reads "" and has offset npos. A group number beyond GroupCount
    // also reads "".
    EXPECT_EQ(re.GroupOffset(2), std::string::npos);
    EXPECT_EQ(re.Groups(7), "");
    // SetRegEx clears the previous match state.
    re.SetRegEx("q");
    EXPECT_FALSE(re.FoundMatch()); // a new pattern forgets the old match
}

TEST(Regex, QuoteMetaMakesOutsideTextMatchItself) {
    const std::vector<std::string> texts = {
        "a.b*c", "$1\\0", "(x)[y]{z}^|?+", "乗乚亅乛", "a b#c", std::string("x\0y", 3), "",
    };
    for (const std::string& text : texts) {
        SCOPED_TRACE(text);
        for (unsigned options : {0u, RegexExtended | RegexCaseLess}) {
            // The quoted text, anchored at both ends, must match itself and nothing longer, even
            // under Extended, where blanks and "#" would otherwise change the meaning. The cases
            // include an embedded NUL byte and an empty text.
            Regex re = Regex::Compile("^" + QuoteMeta(text) + "$", options);
            ASSERT_TRUE(re.IsValid()) << re.ErrorText();
            EXPECT_TRUE(re.Find(text).has_value());
            EXPECT_FALSE(re.Find(text + "x").has_value());
        }
    }
    // A quoted "." no longer matches an arbitrary byte.
    EXPECT_FALSE(Regex::Compile(QuoteMeta("a.c")).Find("abc").has_value());
}

TEST(Regex, OneCompiledPatternServesManyThreads) {
    // Eight threads share one const Regex, and each writes only its own slot in results.
    const Regex re = Regex::Compile("\\^a([^\\^]*)\\^b(\\d*)");
    std::vector<std::string> results(8);
    std::vector<std::thread> threads;
    for (size_t t = 0; t < results.size(); ++t)
        threads.emplace_back([&, t] {
            std::string subject;
            for (int i = 0; i < 50; ++i)
                subject += "^a词" + std::to_string(t) + "^b" + std::to_string(i) + " ";
            // Twenty rounds give the threads repeated chances to overlap.
            for (int round = 0; round < 20; ++round) {
                size_t sum = 0;
                for (const RegexMatch& m : re.FindAll(subject))
                    sum += std::stoul(m.Group(2));
                results[t] = std::to_string(sum) + "/" + re.ReplaceAll(subject, "").text;
            }
        });
    for (std::thread& th : threads)
        th.join();
    for (const std::string& r : results)
        EXPECT_EQ(r, "1225/" + std::string(50, ' '));
}
