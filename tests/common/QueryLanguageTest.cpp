#include "common/expr/QueryLanguage.h"
#include "common/settings/Settings.h"
#include "tests/support/ScopedSettings.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <fstream>
#include <random>

using namespace korim;

namespace {

// The functions read process-wide settings; each test starts from the defaults
// and leaves them as it found them.
class QueryLanguage : public ::testing::Test {
protected:
    void SetUp() override { StopWordFilter.Set(DefaultStopWordFilter); }

private:
    test::ScopedSettings settings_;
};

struct QualifyCase {
    int mode;
    const char* field;
    const char* text;
    const char* expected;
};

} // namespace

TEST_F(QueryLanguage, QualifyTermsPerSearchMode) {
    const std::vector<QualifyCase> cases = {
        // One phrase, or one group per "+"-separated name.
        {1, "AU", "张 三", R"((AU:"张 三"))"},
        {1, "AU", "张+李", R"((AU:"张")  OR  (AU:"李"))"},
        {1, "AU", "(张 三)", R"((AU:" 张 三 "))"},
        {0, "ORG", R"("清华大学")", R"((ORG:"清华大学"))"},
        {-1, "", "张三", R"(("张三"))"},
        {4, "FUND", "", ""},
        // Class codes stay separate terms, written one after the other.
        {5, "CID", "TP3 TP18", R"((CID:"TP3")(CID:"TP18"))"},
        {2, "DID", "A1 B2", R"((DID:"A1")(DID:"B2"))"},
        // Operator words are upper-cased as whole words only.
        {1, "TITLE", "information or notebook", R"((TITLE:"information OR notebook"))"},
        // A group of one term inside an OR list loses its parentheses.
        {1, "AU", "a+(b)+c", R"((AU:"a")  OR  (AU:"b")  OR  (AU:"c"))"},
        // A group opened in one item and closed in another.
        {1, "AU", "(a+b)+c", R"((AU:"a"  OR    AU:"b")  OR  (AU:"c"))"},
        // Topic and novelty searches: terms quoted one by one.
        {3, "KEYWORD", R"("数据 挖掘")", R"( (KEYWORD:"数据") (KEYWORD:"挖掘"))"},
        {3, "KEYWORD", "数据", R"(KEYWORD:"数据")"},
        // Without a field a plain term is its quotes alone.
        {3, "", R"("数据 挖掘")", R"( "数据" "挖掘")"},
        {6, "", "a and b", R"( "a" and "b")"},
        {6, "", "(a OR b) AND c", R"( ("a" OR "b") AND "c")"},
        {3, "KEYWORD", "(a OR b) AND c", R"( ("a" OR "b") AND (KEYWORD:"c"))"},
        // A single operator letter is not a single term.
        {3, "KEYWORD", "T", R"( (KEYWORD:"T"))"},
        // Doubled blanks do not ask for an empty term.
        {3, "KEYWORD", "a  b", R"( (KEYWORD:"a") (KEYWORD:"b"))"},
        {6, "AU", R"("")", R"(AU:"")"},
    };
    for (const QualifyCase& c : cases) {
        EXPECT_EQ(QualifyTerms(c.text, c.field, c.mode), c.expected)
            << "mode " << c.mode << ", field " << c.field << ", text " << c.text;
        // Searches outside a report run take the window's mode.
        SearchMode.store(c.mode);
        EXPECT_EQ(QualifyTerms(c.text, c.field), c.expected) << "window's mode " << c.mode;
    }
}

TEST_F(QueryLanguage, FieldQuoteTermsWithAndWithoutField) {
    struct Case {
        const char* text;
        const char* withField; // field AU
        const char* withoutField;
    };
    const std::vector<Case> cases = {
        // Operator words as written, whatever the field.
        {"OR", " OR", " OR"},
        // A single term: no leading blank, no group.
        {"张三", R"(AU:"张三")", R"("张三")"},
        // A piece of an operator word is no single term.
        {"AN", R"( (AU:"AN"))", R"( "AN")"},
        {"数据 挖掘", R"( (AU:"数据") (AU:"挖掘"))", R"( "数据" "挖掘")"},
        {"a  b", R"( (AU:"a") (AU:"b"))", R"( "a" "b")"},
        // A group of one term keeps its brackets; pieces that open or close a
        // group never take the field.
        {"a NOT (b)", R"( (AU:"a") NOT (AU:"b"))", R"( "a" NOT ("b"))"},
        {"(a or b) and c", R"( ("a" or "b") and (AU:"c"))", R"( ("a" or "b") and "c")"},
        {"(a b)", R"( ("a" "b"))", R"( ("a" "b"))"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(FieldQuoteTerms("AU", c.text), c.withField);
        EXPECT_EQ(FieldQuoteTerms("", c.text), c.withoutField);
    }
}

TEST_F(QueryLanguage, FieldQuoteTermsOrWithoutField) {
    EXPECT_EQ(FieldQuoteTermsOr("", "a+b"), R"(("a")  OR  ("b"))");
    EXPECT_EQ(FieldQuoteTermsOr("", "a b"), R"(("a")("b"))");
    EXPECT_EQ(FieldQuoteTermsOr("AU", ""), "");
}

TEST_F(QueryLanguage, QualifyGroupsInsertsBeforeEachRun) {
    const std::vector<std::tuple<const char*, const char*, const char*>> cases = {
        {"x*y", "S", "S"}, // no groups: the insert alone
        {"(x*y)", "S", "(xS*yS)"}, {"(a+b)*(c)", "S", "(aS+bS)*(cS)"},
        {"((a))", "S", "((aS))"},  {"", "S", ""},
        {"(a)", "", "(a)"},
    };
    for (const auto& [expr, insert, expected] : cases)
        EXPECT_EQ(QualifyGroups(expr, insert), expected) << expr;
}

TEST_F(QueryLanguage, KeywordCombinations) {
    const std::vector<std::string> abc = {"a", "b", "c"};
    const std::vector<std::string> eight = {"a", "b", "c", "d", "e", "f", "g", "h"};
    EXPECT_EQ(KeywordCombinations(abc, 2), "(a*b)+(a*c)+(b*c)");
    EXPECT_EQ(KeywordCombinations({"a"}, 1), "(a)");
    EXPECT_EQ(KeywordCombinations({"a", "b", "c", "d"}, 3), "(a*b*c)+(a*b*d)+(a*c*d)+(b*c*d)");
    EXPECT_EQ(KeywordCombinations(eight, 8), "(a*b*c*d*e*f*g*h)");
    EXPECT_EQ(KeywordCombinations(eight, 7), "");
    EXPECT_EQ(KeywordCombinations(eight, 9), "");
    EXPECT_EQ(KeywordCombinations(abc, 0), "");
    EXPECT_EQ(KeywordCombinations(abc, 4), "");
    EXPECT_EQ(KeywordCombinations({}, 1), "");
}

TEST_F(QueryLanguage, RewriteFieldTermMakesPrefixMatches) {
    EXPECT_EQ(RewriteFieldTerm(R"(DID:"X")"), "DID:X*");
    EXPECT_EQ(RewriteFieldTerm(R"(CID:"A1")"), "ZCID:A1*");
    EXPECT_EQ(RewriteFieldTerm(R"( AU : "张" )"), "AU:张*");
    EXPECT_EQ(RewriteFieldTerm("CID:中"), "ZCID:"); // a double-byte first character goes whole
    EXPECT_EQ(RewriteFieldTerm(""), "");
}

TEST_F(QueryLanguage, RemoveStopWords) {
    EXPECT_EQ(RemoveStopWords("清华大学（计算机系）"), "清华大学 计算机系");
    EXPECT_EQ(RemoveStopWords("a/b"), "a b");
    // "\" is a stop item and the trail byte of 誠: the character stays.
    EXPECT_EQ(RemoveStopWords("誠\\信"), "誠 信");
    StopWordFilter.Set("abc++de");
    EXPECT_EQ(RemoveStopWords("xABCyDEz"), "x y z");
    EXPECT_EQ(RemoveStopWords(""), "");
}

TEST_F(QueryLanguage, ApplyNameFilterReadsKorimIniEachCall) {
    test::TempDir dir;
    AppPath.Set(dir.path());
    EXPECT_EQ(ApplyNameFilter("华为技术有限公司"), "华为技术有限公司"); // no korim.ini
    {
        std::ofstream ini(dir.path() + "korim.ini", std::ios::binary);
        ini << "[DisplayPara]\r\nfilter= 有限公司+Ltd++股份 \r\n";
    }
    EXPECT_EQ(ApplyNameFilter("华为技术有限公司"), "华为技术 ");
    EXPECT_EQ(ApplyNameFilter("某某股份有限公司"), "某某  ");
    EXPECT_EQ(ApplyNameFilter("ABC LTD"), "ABC LTD"); // case-sensitive
}

TEST_F(QueryLanguage, RandomTextsNeverBreakTheQualifiers) {
    // Texts built from the characters that steer the functions, a few letters
    // and random bytes (double-byte characters and damaged ones).
    static const char* const pieces[] = {" ",   "\"", "(",  ")",  "+",  "*",  "@",
                                         "@*@", ":",  "a",  "OR", "or", "N",  "AND",
                                         "not", "中", "誠", "\\", "（", "）", "\r\n"};
    std::mt19937 random(77);
    std::uniform_int_distribution<size_t> pieceOf(0, std::size(pieces));
    std::uniform_int_distribution<int> byte(0x80, 0xFF);
    std::uniform_int_distribution<int> count(0, 24);
    const auto randomText = [&] {
        std::string text;
        for (int i = count(random); i > 0; --i) {
            const size_t p = pieceOf(random);
            if (p == std::size(pieces))
                text += static_cast<char>(byte(random));
            else
                text += pieces[p];
        }
        return text;
    };
    StopWordFilter.Set(R"(,+.+/+(+)+"+（+）+?+？+：+\+~+>+<+’+‘+“+”+@)");
    for (int round = 0; round < 600; ++round) {
        const std::string text = randomText();
        for (int mode = -1; mode <= 6; ++mode) {
            SearchMode.store(mode);
            for (const char* field : {"", "AU", "CID"})
                QualifyTerms(text, field);
        }
        FieldQuoteTerms("KEYWORD", text);
        FieldQuoteTermsOr("KEYWORD", text);
        const std::string grouped = QualifyGroups(text, "S");
        if (!text.empty() && text.back() == ')') {
            ASSERT_EQ(grouped.back(), ')') << text;
        } else if (!text.empty()) {
            ASSERT_EQ(grouped, "S") << text;
        }
        RemoveStopWords(text);
        RewriteFieldTerm(text);
        KeywordCombinations({text, randomText(), randomText(), randomText()}, round % 9);
    }
}
