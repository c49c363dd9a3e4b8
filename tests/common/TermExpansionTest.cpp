// The term expansion and the builders that ask the service, against the
// stand-in's thesaurus, keyword expansion and author profiles
// (testservice/ExpansionEndpoints.h lists their data).
#include "common/expr/RptFunction.h"
#include "common/settings/Settings.h"
#include "platform/Clock.h"
#include "platform/StatusSink.h"
#include "platform/Text.h"
#include "tests/support/PlatformOverrides.h"
#include "tests/support/ScopedSettings.h"
#include "tests/support/ServiceFixture.h"
#include "testservice/SearchReplies.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

using namespace korim;

namespace {

constexpr const char* DataPath = "/es/DataFactory.ashx";

class TermExpansion : public korim::test::ServiceFixture {
protected:
    void SetUp() override {
        ServiceFixture::SetUp();
        // The data endpoint as the stand-in program answers it, with the
        // hit counts of its searches (the term expansion goes first).
        service.handle(DataPath, standin::DataFactoryReply);
        ServiceHost.Set(service.hostAndPort());
        AutoKeyExt.store(1);
        AutoEnPersonExtInt.store(1);
        MaxErrCount.store(1);
        ZtSearchFld.Set("");
        StopWordFilter.Set(DefaultStopWordFilter);
    }

    std::vector<ServiceRequest> DataRequests() const { return service.requestsTo(DataPath); }

    // Field names in order, and a field's value as program text.
    static std::vector<std::string> FieldNames(const ServiceRequest& r) {
        std::vector<std::string> names;
        for (const auto& field : r.fields)
            names.push_back(field.first);
        return names;
    }
    static std::string Field(const ServiceRequest& r, const char* name) {
        return Utf8Decode(r.field(name));
    }

private:
    test::ScopedSettings settings_;
};

// Every "(" outside double quotes closed in order, and nothing closed twice.
::testing::AssertionResult Balanced(const std::string& expr) {
    int depth = 0;
    bool quoted = false;
    for (const char c : expr) {
        if (c == '"')
            quoted = !quoted;
        else if (!quoted && c == '(')
            ++depth;
        else if (!quoted && c == ')' && --depth < 0)
            return ::testing::AssertionFailure() << "closes too much: " << expr;
    }
    if (depth != 0 || quoted)
        return ::testing::AssertionFailure() << "left open: " << expr;
    return ::testing::AssertionSuccess();
}

} // namespace

TEST_F(TermExpansion, LookupTermIsOneTwoFieldPostOnTheLiteralPath) {
    TRptFunction f;
    EXPECT_EQ(f.LookupTerm("energy storage"), "储能");
    const std::vector<ServiceRequest> sent = DataRequests();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].method, "POST");
    EXPECT_EQ(sent[0].path, "/es//DataFactory.ashx");
    EXPECT_EQ(sent[0].header("Content-Type"), "application/x-www-form-urlencoded");
    const FieldList expected = {{"type", "3"}, {"qstr", "Energy storage"}};
    EXPECT_EQ(sent[0].fields, expected);

    // Brackets and quotes go; the word travels as UTF-8.
    EXPECT_EQ(f.LookupTerm(R"(("储能"))"), "Energy storage");
    EXPECT_EQ(DataRequests().back().field("qstr"), Utf8Encode("储能"));
    EXPECT_EQ(f.LookupTerm("未知词"), "");

    // The capital goes to the first character as typed, then the word is
    // trimmed: after a leading blank the letter stays as typed.
    EXPECT_EQ(f.LookupTerm(" energy storage "), "储能");
    EXPECT_EQ(Field(DataRequests().back(), "qstr"), "energy storage");
}

// Answers that cannot be a term or an expression: markup, a body far too long,
// several lines, control characters.
std::vector<std::pair<const char*, std::string>> UnreadableAnswers() {
    return {
        {"error page", "<html><body><h1>Server Error</h1></body></html>"},
        {"XML", R"(<?xml version="1.0"?><Termset><TermName>x</TermName></Termset>)"},
        {"overlong", std::string(100000, 'A')},
        {"several lines", "Energy storage\r\nBattery"},
        {"control character", std::string("Energy\0storage", 14)},
    };
}

TEST_F(TermExpansion, LookupTermTakesOnlyATermAsAnswer) {
    for (const auto& [label, body] : UnreadableAnswers()) {
        SCOPED_TRACE(label);
        service.setFault(DataPath, ServiceFault::RawReply(body));
        StatusCapture status;
        TRptFunction f;
        EXPECT_EQ(f.LookupTerm("储能"), "");
        EXPECT_TRUE(status.Has(StatusKind::Failure, "储能"));
        // No English form is made from it.
        EXPECT_EQ(f.ThesaurusTermExpr("储能"), "(CN:储能)");
    }
    // A comparison sign is no markup.
    service.setFault(DataPath, ServiceFault::RawReply(" a < b "));
    StatusCapture status;
    TRptFunction f;
    EXPECT_EQ(f.LookupTerm("储能"), " a < b ");
    EXPECT_TRUE(status.Texts(StatusKind::Failure).empty());
}

// A failed look-up is empty after the attempts of every request (here
// MaxErrCount 1: two), kept for the run to count and told as a failure once,
// however often the builders ask again.
TEST_F(TermExpansion, LookupTermFailureIsEmptyAfterItsRetries) {
    test::ScopedAdvancingClock clock(1000); // the pause after a broken connection
    const std::vector<std::pair<const char*, ServiceFault>> faults = {
        {"HTTP error", ServiceFault::HttpStatus(500)},
        {"broken connection", ServiceFault::DropConnection()},
        {"not UTF-8", ServiceFault::RawReply("\xff\xfe")},
        {"no term", ServiceFault::RawReply("<html>busy</html>")},
    };
    for (const auto& [label, fault] : faults) {
        SCOPED_TRACE(label);
        service.clearRequests();
        service.setFault(DataPath, fault);
        StatusCapture status;
        TRptFunction f;
        EXPECT_EQ(f.LookupTerm("储能"), "");
        EXPECT_EQ(DataRequests().size(), 2u);
        EXPECT_EQ(f.LookupTerm("储能"), "");
        EXPECT_EQ(f.FailedLookups.Get(), std::vector<std::string>{"储能"});
        EXPECT_EQ(status.Texts(StatusKind::Failure).size(), 1u);
        EXPECT_TRUE(
            status.Has(StatusKind::Failure, "主题词对照查询失败，检索式缺少其对照词：储能"));
    }
    service.clearFaults();
    service.clearRequests();
    TRptFunction f;
    EXPECT_EQ(f.LookupTerm(R"((""))"), "");
    EXPECT_TRUE(DataRequests().empty());
}

// A 20 s outage of the service while a term is looked up costs the look-up
// nothing: it is asked again after the pauses of every request.
TEST_F(TermExpansion, LookupTermRidesOutAShortOutage) {
    test::ScopedAdvancingClock clock(500);
    MaxErrCount.store(10);
    service.setFault(DataPath, ServiceFault::DropConnection().times(5));
    StatusCapture status;
    TRptFunction f;
    const uint64_t before = GetTickCount();
    EXPECT_EQ(f.LookupTerm("储能"), "Energy storage");
    EXPECT_EQ(DataRequests().size(), 6u);
    // Paused 1 + 2 + 4 + 8 + 8 s between them.
    EXPECT_GE(GetTickCount() - before, 20000u);
    EXPECT_TRUE(f.FailedLookups.Get().empty());
    EXPECT_TRUE(status.Texts(StatusKind::Failure).empty());
}

TEST_F(TermExpansion, ThesaurusTermPairs) {
    const std::vector<std::pair<const char*, const char*>> cases = {
        {" 储能 ", R"((CN:储能) OR (EN:"Energy storage"))"},
        {"未知词", "(CN:未知词)"},
        {"Graphene", R"((CN:"石墨烯") OR (EN:Graphene))"},
        {"Unknownword", "(EN:Unknownword)"},
    };
    for (const auto& [word, expected] : cases) {
        SCOPED_TRACE(word);
        TRptFunction f;
        EXPECT_EQ(f.ThesaurusTermExpr(word), expected);
    }
}

TEST_F(TermExpansion, TopicTrendWithEnglishEquivalents) {
    struct Case {
        const char* topic;
        const char* expected;
        size_t lookups;
    };
    const std::vector<Case> cases = {
        {"储能", R"((CN:储能) OR (EN:"Energy storage"))", 1},
        {"graphene", "(CN:石墨烯) OR (EN:graphene)", 1},
        {"(储能)", R"((CN:储能) OR (EN:"Energy storage"))", 1},
        // Terms outside groups stay as they are.
        {"储能 or 电池", R"("储能"  OR  "电池")", 0},
        {"(储能 OR 电池) AND 安全",
         R"((("储能") OR (EN:"Energy storage")  OR    ("电池") OR (EN:"Battery"))  AND  "安全")",
         2},
        // A topic ending with ")" gives the same terms, never the typed text.
        {"安全 AND (储能 OR 电池)",
         R"("安全"  AND  (("储能") OR (EN:"Energy storage")  OR    ("电池") OR (EN:"Battery")))",
         2},
        {"安全 AND (电池)", R"("安全"  AND  (("电池") OR (EN:"Battery")))", 1},
        {"安全 NOT (未知词)", R"("安全"  NOT  (("未知词")))", 1},
        {"安全 AND 电池)", R"("安全"  AND    ("电池") OR (EN:"Battery"))", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.topic);
        service.clearRequests();
        TRptFunction f;
        f.TopicInput.Set(c.topic);
        const std::string trend = f.TopicTrendExpr(c.topic);
        EXPECT_EQ(trend, c.expected);
        EXPECT_TRUE(Balanced(trend));
        EXPECT_EQ(DataRequests().size(), c.lookups);
    }
}

TEST_F(TermExpansion, KeywordExpansionRequestAndCache) {
    TRptFunction f;
    EXPECT_EQ(f.ExpandExpr("储能 电池"), "(储能+蓄能) AND (电池+蓄电池)");
    const std::vector<ServiceRequest> sent = DataRequests();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].path, DataPath);
    const std::vector<std::string> names = {"type",   "dbType",  "qstr",   "pagerecno",
                                            "pageno", "fmtType", "showup", "uid"};
    EXPECT_EQ(FieldNames(sent[0]), names);
    EXPECT_EQ(Field(sent[0], "type"), "3");
    EXPECT_EQ(Field(sent[0], "dbType"), "");
    EXPECT_EQ(Field(sent[0], "qstr"), "储能 电池");
    EXPECT_EQ(Field(sent[0], "pagerecno"), "1");
    EXPECT_EQ(Field(sent[0], "pageno"), "0");
    EXPECT_EQ(Field(sent[0], "fmtType"), "");
    EXPECT_EQ(Field(sent[0], "showup"), "false");

    // The run's first expansion answers every later topic.
    EXPECT_EQ(f.ExpandExpr("石墨烯"), "(储能+蓄能) AND (电池+蓄电池)");
    EXPECT_EQ(f.KeywordExpansion.Get(), "(储能+蓄能) AND (电池+蓄电池)");
    EXPECT_EQ(DataRequests().size(), 1u);
}

TEST_F(TermExpansion, NoKeywordExpansionKeepsTheTopicAsTyped) {
    const std::vector<std::pair<const char*, ServiceFault>> faults = {
        {"empty answer", ServiceFault::EmptyReply()},
        {"blank answer", ServiceFault::RawReply("   ")},
        {"HTTP error", ServiceFault::HttpStatus(500)},
        {"broken connection", ServiceFault::DropConnection()},
    };
    for (const auto& [label, fault] : faults) {
        SCOPED_TRACE(label);
        service.setFault(DataPath, fault);
        TRptFunction f;
        EXPECT_EQ(f.ExpandExpr("储能 AND 电池"), "储能 AND 电池");
        EXPECT_EQ(f.KeywordExpansion.Get(), "储能 AND 电池");
    }
    service.clearFaults();
    service.clearRequests();
    AutoKeyExt.store(0);
    TRptFunction f;
    EXPECT_EQ(f.ExpandExpr("储能"), "储能");
    EXPECT_TRUE(DataRequests().empty());
}

TEST_F(TermExpansion, UnreadableKeywordExpansionIsNeitherUsedNorKept) {
    for (const auto& [label, body] : UnreadableAnswers()) {
        SCOPED_TRACE(label);
        service.setFault(DataPath, ServiceFault::RawReply(body));
        StatusCapture status;
        TRptFunction f;
        EXPECT_EQ(f.ExpandExpr("储能 电池"), "储能 电池");
        EXPECT_EQ(f.KeywordExpansion.Get(), "");
        EXPECT_TRUE(status.Has(StatusKind::Failure, "储能 电池"));
    }
    // The next builder asks again and keeps a sound answer.
    service.setFault(DataPath, ServiceFault::RawReply("<html></html>").times(1));
    TRptFunction f;
    EXPECT_EQ(f.ExpandExpr("储能 电池"), "储能 电池");
    EXPECT_EQ(f.ExpandExpr("储能 电池"), "(储能+蓄能) AND (电池+蓄电池)");
    EXPECT_EQ(f.KeywordExpansion.Get(), "(储能+蓄能) AND (电池+蓄电池)");
}

TEST_F(TermExpansion, BuildersThatExpandTheTopic) {
    TRptFunction f;
    f.SearchMode.store(1);
    EXPECT_EQ(f.EnterpriseProductExpr("储能"), R"((" 储能")  OR  ("蓄能 "))");
    EXPECT_EQ(f.LawExpr("清华大学", "", "储能", "", ""),
              R"((((ORG:"清华大学"))) AND (" 储能")  OR  ("蓄能 "))");
    EXPECT_EQ(DataRequests().size(), 1u);
}

TEST_F(TermExpansion, AuthorProfilesGiveEnglishSpellings) {
    struct Case {
        const char* person;
        const char* expected;
        size_t searches;
    };
    const std::vector<Case> cases = {
        {"张三", R"(("San Zhang"+"Zhang S"+"Zhang San"+"张三"))", 1},
        {"李四", R"("李四")", 1},
        {"张三+李四", R"(("San Zhang"+"Zhang S"+"Zhang San"+"张三")+"李四")", 2},
        // At most five spellings, sorted, each once whatever its case.
        {"王五", R"(("wang a"+"Wang B"+"Wang C"+"Wang D"+"Wang E"+"王五"))", 1},
        // A name that is its own spelling stays one OR item.
        {"Zhang San", R"("Zhang San")", 1},
        {"李四+Zhang San", R"("李四"+"Zhang San")", 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.person);
        service.clearRequests();
        TRptFunction f;
        EXPECT_EQ(f.ExpandEnglishAuthor(c.person), c.expected);
        EXPECT_EQ(DataRequests().size(), c.searches);
    }
}

TEST_F(TermExpansion, AuthorProfileRequest) {
    TRptFunction f;
    f.ExpandEnglishAuthor("张三");
    const std::vector<ServiceRequest> sent = DataRequests();
    ASSERT_EQ(sent.size(), 1u);
    const std::vector<std::string> names = {"type",   "dbType",  "qstr",   "pagerecno",
                                            "pageno", "fmtType", "showup", "uid"};
    EXPECT_EQ(FieldNames(sent[0]), names);
    EXPECT_EQ(Field(sent[0], "type"), "2");
    EXPECT_EQ(Field(sent[0], "dbType"), "19");
    EXPECT_EQ(Field(sent[0], "qstr"), R"((AU:"张三"))");
    EXPECT_EQ(Field(sent[0], "pagerecno"), "100");
    EXPECT_EQ(Field(sent[0], "pageno"), "0");
    EXPECT_EQ(Field(sent[0], "fmtType"), "0");
    EXPECT_EQ(Field(sent[0], "showup"), "true");

    // Kept for the run; without the profile setting nothing is asked.
    EXPECT_EQ(f.ExpandEnglishAuthor("李四"), R"(("San Zhang"+"Zhang S"+"Zhang San"+"张三"))");
    AutoEnPersonExtInt.store(0);
    TRptFunction g;
    EXPECT_EQ(g.ExpandEnglishAuthor("张三"), R"("张三")");
    EXPECT_EQ(DataRequests().size(), 1u);
}

TEST_F(TermExpansion, ForeignDatabasesSearchTheTypedNamesInPinyin) {
    struct Case {
        const char* label;
        int mode;
        const char* foreignPerson;
        const char* org;
        const char* person;
        const char* topic;
        const char* fund;
        const char* expected;
    };
    const std::vector<Case> cases = {
        {"person and organisation", 2, "张小明+李四", "清华大学", "张小明+李四", "", "",
         R"((((AU:"zhang xiaoming")  OR  (AU:"lisi"))) AND ((ORG:"Tsinghua University")))"},
        {"person argument when the field is empty", 2, "", "", "张小明", "", "",
         R"(((AU:"zhang xiaoming")))"},
        {"no person given", 2, "张小明", "", "", "", "", ""},
        {"Latin organisation names only", 1, "", "A+中文+B", "", "", "",
         R"(((ORG:"A")  OR  (ORG:"B")))"},
        {"unknown Chinese organisation as typed", 1, "", "某大学", "", "", "",
         R"(((ORG:"某大学")))"},
        {"no organisation left: the AND goes", 2, "", "中文+大学", "张小明", "", "",
         R"((((AU:"zhang xiaoming"))) )"},
        {"topic", 1, "", "清华大学", "", "储能", "",
         R"((((ORG:"Tsinghua University"))) AND ("Energy storage"))"},
        {"unknown topic: the AND goes", 1, "", "清华大学", "", "安全", "",
         R"((((ORG:"Tsinghua University"))))"},
        {"fund", 4, "", "", "", "", "国家自然科学基金",
         R"(((FUND:"National Natural Science Foundation of China")))"},
        {"unknown fund", 4, "", "清华大学", "", "", "某基金", R"((((ORG:"Tsinghua University"))))"},
        {"topic report: English pieces", 3, "", "", "", "储能 AND 电池", "",
         R"(("Energy storage" AND "Battery"))"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        TRptFunction f;
        f.SearchMode.store(c.mode);
        // The expanded author expression is not what the foreign databases search.
        f.AuthorExpr.Set(R"(("Xiaoming Zhang"+"张小明"))");
        f.ForeignPerson.Set(c.foreignPerson);
        f.TopicInput.Set(c.topic);
        f.TopicExpr.Set(c.topic);
        EXPECT_EQ(f.ForeignJournalExpr(c.org, c.person, c.topic, c.fund, ""), c.expected);
    }
}

TEST_F(TermExpansion, ForeignConferenceLooksUpTheExpandedTopic) {
    TRptFunction f;
    f.SearchMode.store(1);
    f.TopicInput.Set("储能");
    f.TopicExpr.Set("石墨烯");
    EXPECT_EQ(f.ForeignConferenceExpr("", "", "x", "国家自然科学基金", "TP3"),
              R"~((("Graphene")) AND ( (ZCID:TP3*)))~");
    EXPECT_EQ(f.ForeignJournalExpr("", "", "x", "", ""), R"(("Energy storage"))");
}

// Only an answer of "no translation" drops a restriction of the foreign
// expressions; a look-up whose request failed keeps the term as typed, says so
// and is kept for the run to count.
TEST_F(TermExpansion, AFailedLookupNeverDropsAForeignRestriction) {
    struct Case {
        const char* name;
        ServiceFault fault;
        std::string expected;
        std::vector<std::string> failed;
    };
    const std::vector<Case> cases = {
        {"no translation", ServiceFault::EmptyReply(), "", {}},
        {"HTTP error",
         ServiceFault::HttpStatus(500),
         R"~((("储能")) AND ((FUND:"国家自然科学基金")))~",
         {"储能", "国家自然科学基金"}},
        {"broken connection",
         ServiceFault::DropConnection(),
         R"~((("储能")) AND ((FUND:"国家自然科学基金")))~",
         {"储能", "国家自然科学基金"}},
        {"no term in the answer",
         ServiceFault::RawReply("<html>busy</html>"),
         R"~((("储能")) AND ((FUND:"国家自然科学基金")))~",
         {"储能", "国家自然科学基金"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        service.setFault(DataPath, c.fault);
        TRptFunction f;
        f.SearchMode.store(1);
        f.TopicInput.Set("储能");
        f.TopicExpr.Set("储能");
        StatusCapture status;
        EXPECT_EQ(f.ForeignJournalExpr("", "", "储能", "国家自然科学基金", ""), c.expected);
        EXPECT_EQ(f.FailedLookups.Get(), c.failed);
        EXPECT_EQ(status.Texts(StatusKind::Failure).size(), c.failed.size());
        EXPECT_EQ(status.Has(StatusKind::Trace, "外文检索式保留原词"), !c.failed.empty());
    }
    service.clearFaults();
}

// Whatever needed a term misses its English form when the look-up fails: the
// topic's alternative, an organisation's name, a fund. Each such term is
// kept for the run and told, like a restriction's.
TEST_F(TermExpansion, EveryKindOfFailedLookupIsKeptAndTold) {
    service.setFault(DataPath, ServiceFault::HttpStatus(500));
    struct Case {
        const char* name;
        int mode;
        std::function<std::string(TRptFunction&)> build;
        std::vector<std::string> failed;
    };
    const std::vector<Case> cases = {
        {"topic alternatives",
         2,
         [](TRptFunction& f) { return f.AddEnglishTerms("(储能 OR 电池)"); },
         {"储能", "电池"}},
        {"organisation",
         2,
         [](TRptFunction& f) { return f.ForeignJournalExpr("清华大学", "", "", "", ""); },
         {"清华大学"}},
        {"fund",
         4,
         [](TRptFunction& f) { return f.ForeignJournalExpr("", "", "", "国家自然科学基金", ""); },
         {"国家自然科学基金"}},
        {"thesaurus pair",
         2,
         [](TRptFunction& f) { return f.ThesaurusTermExpr("储能"); },
         {"储能"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StatusCapture status;
        TRptFunction f;
        f.SearchMode.store(c.mode);
        c.build(f);
        EXPECT_EQ(f.FailedLookups.Get(), c.failed);
        for (const std::string& term : c.failed)
            EXPECT_TRUE(status.Has(StatusKind::Failure, "检索式缺少其对照词：" + term)) << term;
    }
    service.clearFaults();
}

TEST_F(TermExpansion, StandardsAndPatentsOfTopicReportsAddTheEnglishForm) {
    TRptFunction f;
    f.SearchMode.store(3);
    f.TopicExpr.Set("储能");
    EXPECT_EQ(f.StandardExpr("", "", "储能", "", ""), R"(("储能") OR ("Energy storage"))");
    EXPECT_EQ(f.PatentExpr("", "", "储能", "", ""), R"(("储能") OR ("Energy storage"))");
    // The brackets of the topic's groups stay outside the quoted terms.
    const char* const grouped = "储能 AND (电池 OR mining)";
    f.TopicExpr.Set(grouped);
    const char* const withEnglish = R"(("储能" AND ("电池" OR "MINING")) OR )"
                                    R"(("Energy storage" AND ("Battery" OR "MINING")))";
    EXPECT_EQ(f.StandardExpr("", "", grouped, "", ""), withEnglish);
    EXPECT_EQ(f.PatentExpr("", "", grouped, "", ""), withEnglish);
    f.TopicExpr.Set("储能 mining");
    EXPECT_EQ(f.PatentExpr("", "", "储能 mining", "", ""),
              R"(("储能" "MINING") OR ("Energy storage" "MINING"))");
    // Nothing new in English: nothing ORed.
    f.TopicExpr.Set("graphene");
    EXPECT_EQ(f.PatentExpr("", "", "graphene", "", ""), R"(("GRAPHENE"))");
    service.clearRequests();
    f.SearchMode.store(1);
    f.TopicExpr.Set("储能");
    EXPECT_EQ(f.PatentExpr("", "", "储能", "", ""), R"(("储能"))");
    EXPECT_TRUE(DataRequests().empty());
}
