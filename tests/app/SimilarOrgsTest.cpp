/*
 * Tests how typed organisation names become search expressions for the organisation database, how
 * its replies are split into candidate names, and how those candidates either fill the input
 * directly or go through the similar-names chooser. Pure functions are checked with scripted
 * search lambdas that build replies through OrgReply and Candidates. The make-organisation cases
 * drive ExpandMakeOrganisation with a scripted chooser that records the mode and input it was
 * asked with. The dialog tests call TselectSimilarForm's handlers directly: ExpandOrgNames fills
 * the candidates, then FormShow, then RzButtonClick or BtnAddOrgClick.
 */
#include "client/SimilarOrgs.h"
#include "app/reports/SimilarOrgDialog.h"
#include "common/mainwindow/ReportInputs.h"
#include "common/settings/Settings.h"
#include "platform/Text.h"
#include "platform/UserPrompts.h"
#include "platform/gui/QtText.h"
#include "tests/app/AppFixture.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QListWidget>

#include <gtest/gtest.h>

namespace korim::test {
namespace {

// Brackets, quotes and padding are stripped and each name gets its own NAME group; several names,
// split on "+", are joined with OR and begin with a space, while a single name does not, and input
// with no names at all gives "".
TEST(OrgSearchExpressionTest, EveryNameBecomesItsOwnBalancedGroup) {
    const struct {
        const char* input;
        const char* expression;
    } cases[] = {
        {"北京大学", "(NAME:\"北京大学\")"},
        {"(\"北京大学\")", "(NAME:\"北京大学\")"},
        {"  北京大学  ", "(NAME:\"北京大学\")"},
        {"北京大学+清华大学", " (NAME:\"北京大学\") OR (NAME:\"清华大学\")"},
        // The make handler's wrapping round several names.
        {"(\"北京大学+清华大学\")", " (NAME:\"北京大学\") OR (NAME:\"清华大学\")"},
        {"A + B+ +C", " (NAME:\"A\") OR (NAME:\"B\") OR (NAME:\"C\")"},
        {"say \"x\"", "(NAME:\"say x\")"},
        {"", ""},
        {"+", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(OrgSearchExpression(c.input), c.expression) << c.input;
}

// A reply as the organisation database gives it: the hit count in CDATA in
// its head, then one "@"-joined name list per record.
std::string OrgReply(const std::vector<std::string>& values) {
    // The hit count in the head equals the number of records, so a parser that kept it would add a
    // stray name.
    std::string reply = "<meta name=\"TotalHitRec\" content=\"<![CDATA[" +
                        std::to_string(values.size()) + "]]>\">\n";
    for (const std::string& value : values)
        reply += "<REC><F><![CDATA[" + value + "]]></F></REC>";
    return reply;
}

TEST(OrgCandidatesTest, DropsTheHitCountButNeverAName) {
    // Three records, one holding an empty name between "@@".
    const std::vector<std::string> got = OrgCandidates(
        OrgReply({"清华大学@清华大学物理系", "北京大学@@医学部@北京医科大学", "北京大学"}));
    // Values sorted, each value's names sorted; the first real value stays.
    std::vector<std::string> sorted = {"北京大学", "北京大学@@医学部@北京医科大学",
                                       "清华大学@清华大学物理系"};
    // The expectation is built the way the result is: records sorted, "@@" collapsed to "@", split
    // on "@", and the names of each record sorted and appended; the record with "@@" thus gives
    // three names.
    std::sort(sorted.begin(), sorted.end());
    std::vector<std::string> expected;
    for (const std::string& value : sorted) {
        std::vector<std::string> names = Split(ReplaceAll(value, "@@", "@"), "@");
        std::sort(names.begin(), names.end());
        expected.insert(expected.end(), names.begin(), names.end());
    }
    EXPECT_EQ(got, expected);
    // A name found in two records appears twice: duplicates are kept.
    EXPECT_EQ(std::count(got.begin(), got.end(), "北京大学"), 2);
    EXPECT_TRUE(OrgCandidates("").empty());
}

TEST(ExpandOrgNamesTest, ResultAndWhetherTheDialogShows) {
    std::string asked;
    // Records the expression it was asked with and always returns three records.
    const SimilarSearch three = [&](const std::string& e) {
        asked = e;
        return OrgReply({"甲大学", "乙大学", "丙大学"});
    };
    const SimilarSearch one = [](const std::string&) { return OrgReply({"甲大学"}); };
    const SimilarSearch none = [](const std::string&) { return std::string(); };

    SimilarExpansion e = ExpandOrgNames(SimilarModeOrg, "(\"甲+乙\")", three);
    // The wrapped "甲+乙" input becomes two OR-joined NAME groups.
    EXPECT_EQ(asked, " (NAME:\"甲\") OR (NAME:\"乙\")");
    EXPECT_EQ(e.CandidateCount(), 3);
    // All three candidates end up in Result, joined with "+".
    EXPECT_EQ(Split(e.Result, "+").size(), 3u);
    // With 0, marked automatic, the dialog is skipped; with 1 it shows for three candidates.
    EXPECT_FALSE(ShowSimilarDialog(SimilarModeOrg, 0, e.CandidateCount())); // automatic
    EXPECT_TRUE(ShowSimilarDialog(SimilarModeOrg, 1, e.CandidateCount()));

    // A single candidate replaces the input and needs no dialog.
    e = ExpandOrgNames(SimilarModeOrg, "(\"甲\")", one);
    EXPECT_EQ(e.Result, "甲大学");
    EXPECT_FALSE(ShowSimilarDialog(SimilarModeOrg, 1, e.CandidateCount()));

    // An empty reply leaves the input as it was.
    e = ExpandOrgNames(SimilarModeOrg, "(\"甲\")", none);
    EXPECT_EQ(e.Result, "(\"甲\")");
    EXPECT_EQ(e.CandidateCount(), 0);

    // Person mode also splits on "~" and trims each name.
    EXPECT_EQ(SimilarDialogEntries(SimilarModePerson, {"甲@@乙~丙", " 丁 "}),
              (std::vector<std::string>{"甲", "乙", "丙", "丁"}));
    EXPECT_TRUE(ShowSimilarDialog(SimilarModePerson, 2, 1));
    EXPECT_FALSE(ShowSimilarDialog(SimilarModePerson, 1, 0));
}

TEST(ExpandMakeOrganisationTest, EachKindExpandsOrProposesItsOrganisation) {
    // The chooser gives the case's answer: "-" stands for a cancelled
    // dialog, "=" for the input given back unchanged (nothing found).
    const struct {
        const char* name;
        int tab;
        const char* organisation;
        const char* person;
        int autoOrgExt;
        int autoRwOrgExt;
        const char* answer;
        const char* asked; // mode ":" input; "" when nothing was asked
        std::optional<std::string> expected;
    } cases[] = {
        {"organisation, automatic", KindTabOrganisation, "甲大", "", 0, 1, "甲大学+乙(分部)",
         "1:(\"甲大\")", "甲大学+乙（分部）"},
        {"organisation, nothing found", KindTabOrganisation, "甲大+丙", "", 1, 1, "=",
         "1:(\"甲大+丙\")", "甲大+丙"},
        {"organisation, cancelled", KindTabOrganisation, "甲大", "", 1, 1, "-", "1:(\"甲大\")",
         std::nullopt},
        {"organisation, no expansion", KindTabOrganisation, "甲&大", "", 2, 1, "甲大学", "",
         "甲&大"},
        {"person, merged with the typed name", KindTabPerson, "\"甲大\"", "\"张明\"", 0, 1,
         "甲大学+甲大", "1:\"甲大\"", "\"甲大\"+甲大+甲大学"},
        {"person, organisations of the author", KindTabPerson, "", "\"张明\"", 2, 1, "甲大学@乙所",
         "3:\"张明\"", "甲大学 乙所"},
        {"person, author not known", KindTabPerson, "", "\"张明\"", 0, 1, "=", "3:\"张明\"", ""},
        {"person, author dialog closed", KindTabPerson, "", "\"张明\"", 0, 1, "-", "3:\"张明\"",
         std::nullopt},
        {"person, no proposal wanted", KindTabPerson, "", "\"张明\"", 0, 0, "甲大学", "", ""},
        {"combined, replaced", KindTabCombined, "(\"甲大\")", "", 0, 1, "甲大学", "1:(\"甲大\")",
         "甲大学"},
        {"combined, from the person", KindTabCombined, "", "(\"张明\")", 2, 1, "甲大学",
         "3:(\"张明\")", "甲大学"},
        {"topic has no organisation input", KindTabTopic, "", "", 0, 1, "甲大学", "", ""},
        {"fund neither", KindTabFund, "", "", 0, 1, "甲大学", "", ""},
    };
    for (const auto& c : cases) {
        std::string asked;
        // Records mode and input as "mode:input", returns nullopt for "-" and the input unchanged
        // for "=".
        const SimilarChooser choose = [&](int mode, const std::string& input) {
            asked = std::to_string(mode) + ":" + input;
            const std::string answer = c.answer;
            if (answer == "-")
                return std::optional<std::string>();
            return std::optional<std::string>(answer == "=" ? input : answer);
        };
        // nullopt marks a cancelled chooser; for example, "organisation, automatic" returns its
        // answer with ASCII brackets turned into full-width ones, and "person, organisations of
        // the author" asks mode 3 with the author and joins the "@" names with a space.
        EXPECT_EQ(ExpandMakeOrganisation(c.tab, c.organisation, c.person, c.autoOrgExt,
                                         c.autoRwOrgExt, choose),
                  c.expected)
            << c.name;
        EXPECT_EQ(asked, c.asked) << c.name;
    }
}

class SimilarOrgDialogTest : public AppFixture {};

// Each call returns n records named with a letter suffix, A for the first, B for the second and so
// on.
SimilarSearch Candidates(int n) {
    return [n](const std::string&) {
        std::vector<std::string> names;
        for (int i = 0; i < n; ++i)
            names.push_back("机构" + std::string(1, static_cast<char>('A' + i)));
        return OrgReply(names);
    };
}

TEST_F(SimilarOrgDialogTest, TicksAllUpToTenAndPicksTheTickedOnes) {
    // With ten candidates every one is ticked along with the tick-all box; with eleven none are
    // ticked.
    for (const int n : {10, 11}) {
        TselectSimilarForm form;
        form.SimilarMode = SimilarModeOrg;
        form.SimilarInput = "(\"机构\")";
        form.ExpandOrgNames(Candidates(n));
        form.FormShow();
        ASSERT_EQ(form.similarChkLstBx->count(), n);
        EXPECT_EQ(form.chkList->isChecked(), n == 10);
        EXPECT_EQ(form.similarChkLstBx->item(n - 1)->checkState(),
                  n == 10 ? Qt::Checked : Qt::Unchecked);
    }
    // SimilarMode is left at its default here.
    TselectSimilarForm form;
    form.SimilarInput = "(\"机构\")";
    form.ExpandOrgNames(Candidates(11));
    form.FormShow();
    // The prompt script is set up after loading, so it records only the messages of the clicks
    // below.
    PromptScript prompts;
    // With nothing ticked the click fails and asks the user to choose.
    EXPECT_FALSE(form.RzButtonClick()); // nothing ticked: must choose
    ASSERT_EQ(prompts.Messages().size(), 1u);
    EXPECT_EQ(prompts.Messages()[0].Text, "请选择机构名称！");
    form.similarChkLstBx->item(1)->setCheckState(Qt::Checked);
    form.similarChkLstBx->item(3)->setCheckState(Qt::Checked);
    EXPECT_TRUE(form.RzButtonClick());
    // The ticked names are joined with "+" in list order: items 1 and 3 are B and D.
    EXPECT_EQ(form.SimilarResult, "机构B+机构D");
}

TEST_F(SimilarOrgDialogTest, AddedNamesAndTheirRefusals) {
    TselectSimilarForm form;
    form.SimilarInput = "(\"机构\")";
    form.ExpandOrgNames(Candidates(3));
    form.FormShow();
    PromptScript prompts;
    // A name already in the list and a blank name are each refused with their own message; a new
    // name is added at the end, ticked.
    form.EdtName->setText(ToQString("机构A"));
    form.BtnAddOrgClick();
    form.EdtName->setText(ToQString("  "));
    form.BtnAddOrgClick();
    ASSERT_EQ(prompts.Messages().size(), 2u);
    EXPECT_EQ(prompts.Messages()[0].Text, "机构已存在，\r\n无需再追加！");
    EXPECT_EQ(prompts.Messages()[1].Text, "机构名称不能为空，\r\n请正确输入！");
    EXPECT_EQ(form.similarChkLstBx->count(), 3);
    form.EdtName->setText(ToQString("新机构"));
    form.BtnAddOrgClick();
    ASSERT_EQ(form.similarChkLstBx->count(), 4);
    EXPECT_EQ(form.similarChkLstBx->item(3)->checkState(), Qt::Checked);
}

TEST_F(SimilarOrgDialogTest, PersonModeAcceptsAnEmptyChoice) {
    TselectSimilarForm form;
    form.SimilarMode = SimilarModePerson;
    form.SimilarInput = "张明";
    std::string asked;
    // The reply holds the names inside a different tag from the organisation reply.
    form.ExpandOrgNames([&](const std::string& e) {
        asked = e;
        return std::string("<单位名称><![CDATA[甲大学@乙研究所]]></单位名称>");
    });
    EXPECT_NE(asked.find("NAME"), std::string::npos);
    // The result keeps the input until a choice is made.
    EXPECT_EQ(form.SimilarResult, "张明");
    ASSERT_GT(form.CandidateCount, 0);
    form.FormShow();
    // The automatic-expansion checkbox is hidden in person mode.
    EXPECT_TRUE(form.AutoOrgExtChkBx->isHidden());
    form.chkList->setChecked(false);
    form.chkListClick();
    // Unlike organisation mode, accepting with nothing ticked succeeds and gives an empty result.
    EXPECT_TRUE(form.RzButtonClick());
    EXPECT_EQ(form.SimilarResult, "");
}

TEST_F(SimilarOrgDialogTest, NoDialogWhenTheChoiceIsClear) {
    // At 0 every candidate is joined without a dialog, which is why no parent is needed.
    AutoOrgExt = 0;
    EXPECT_EQ(ChooseSimilarNames(nullptr, SimilarModeOrg, "(\"机构\")", Candidates(3)),
              std::optional<std::string>("机构A+机构B+机构C"));
    AutoOrgExt = 1;
    EXPECT_EQ(ChooseSimilarNames(nullptr, SimilarModeOrg, "(\"机构\")", Candidates(1)),
              std::optional<std::string>("机构A"));
    // The global is set back to 2 so later tests see that value.
    AutoOrgExt = 2;
}

} // namespace
} // namespace korim::test
