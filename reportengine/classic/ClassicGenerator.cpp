/*
 * Implements the work both classic generators share. Begin resets the run's section, overview and
 * detail counters, opens the page and derives the label texts; after that, introductions are
 * searched and written. Each RunPass records a pass, runs the database workers, lets the subclass
 * merge the results and writes the output overview. Only a pass run with append set then flushes
 * the detailed list and adds the closing sections, numbered through the subclass's
 * NextClosingNumber. Every write goes through the page, and a search of the generator's own counts
 * as data when none of its requests failed.
 */
#include "reportengine/classic/ClassicGenerator.h"

#include "common/expr/QueryLanguage.h"
#include "common/mainwindow/MainWindow.h"
#include "common/service/Replies.h"
#include "common/service/RequestFailures.h"
#include "common/settings/ReportCodes.h"
#include "common/settings/Settings.h"
#include "common/text/TextHelpers.h"
#include "platform/Text.h"
#include "reportmodel/FiveYearData.h"
#include "reportmodel/MyFunFlash.h"
#include "reportmodel/ReportRun.h"
#include "reportmodel/SectionDocuments.h"
#include "reportmodel/TopOutputTables.h"

#include <algorithm>
#include <vector>

namespace korim {

namespace {

// Fixed introduction text, written under the first subheading of the discipline introduction and
// before the service's reply.
constexpr const char* ClassificationText =
    "图书分类表，又称图书分类法。它既是图书馆类分图书和组织藏书的一种工具，也是指导读者按知识门"
    "类检索书刊资料的导向。本馆类分图书的图书分类法是《中国图书馆分类法》（简称中图法）。\n "
    "中图法首先将知识门类分为五个基本部类，然后在五个基本部类基础上进一步展开为二十二大类。";

// The window's query text of an element when it stands for the given input;
// the window keeps an earlier report's text for an input left empty.
std::string LabelText(const std::string& windowText, const std::string& input) {
    // An input that is not given has no label, even when the window still holds text for it;
    // ElementGiven treats a blank text or an empty pair of brackets as not given.
    if (!ElementGiven(input))
        return {};
    // Example: input "X" with empty window text gives "(X)"; with window text "ORG:X" the window
    // text is used unchanged.
    return ElementGiven(windowText) ? windowText : "(" + input + ")";
}

// The person profile's term items read as a list.
std::string CleanPersonIntro(std::string reply) {
    // Each subfield mark becomes a comma and each percent sign a semicolon; the last line then
    // drops the comma a mark leaves right after a separator.
    for (const char* mark : {"^a", "^b", "^A", "^B"})
        reply = ReplaceAll(reply, mark, ",");
    reply = ReplaceAll(reply, "%", ";");
    // Example: "k:^ax%^by" becomes "k:,x;,y" and then "k:x;y".
    return ReplaceAll(ReplaceAll(reply, ";,", ";"), ":,", ":");
}

// The first record of a reply alone, so that the meta head before it does not
// keep it from being read as XML.
std::string FirstRecord(const std::string& reply) {
    // The end tag is searched from the start tag on, so a stray end tag earlier in the meta head
    // is not taken.
    const size_t start = reply.find("<REC>");
    const size_t end = reply.find("</REC>", start);
    // If either tag is missing, the result is an empty string; the caller then finds no fields in
    // it.
    if (start == std::string::npos || end == std::string::npos)
        return {};
    // The 6 is the length of "</REC>", so the closing tag stays in the result.
    return reply.substr(start, end + 6 - start);
}

bool AllZero(const std::array<std::int32_t, ClassicDatabaseCount>& totals) {
    return std::all_of(totals.begin(), totals.end(), [](std::int32_t t) { return t == 0; });
}

} // namespace

// Starts from an empty element and copies only the flagged inputs, so an unflagged input is empty
// in the pass even when it was given.
TFiveElement PassElements(const TFiveElement& inputs, bool organisation, bool person, bool topic,
                          bool fund, bool discipline) {
    TFiveElement e;
    if (organisation)
        e.OrgText = inputs.OrgText;
    if (person)
        e.PersonText = inputs.PersonText;
    if (topic)
        e.TopicText = inputs.TopicText;
    if (fund)
        e.FundText = inputs.FundText;
    if (discipline)
        e.DisciplineText = inputs.DisciplineText;
    return e;
}

// format_ and inputs_ are references into run's request and are bound before run is moved into
// run_, because they are declared earlier; run_ then keeps that request alive for the generator's
// lifetime.
ClassicGeneratorBase::ClassicGeneratorBase(std::shared_ptr<ReportRun> run,
                                           ClassicGenerator generator)
    : format_(run->Request.Format), inputs_(run->Request.Inputs), run_(std::move(run)),
      generator_(generator), results_(std::make_shared<TRptFunctionRec>()) {}

ClassicGeneratorBase::~ClassicGeneratorBase() = default;

// Must come before any Write, because page_ is empty until this point. The counters start at 0 so
// that the first pre-incremented section, overview and detail number of each report is 1.
void ClassicGeneratorBase::Begin(TStringList& pageList, const std::string& reportFile) {
    run_->ClassicSectionNo = 0;
    run_->ClassicOverviewNo = 0;
    run_->ClassicDetailNo = 0;
    page_.emplace(run_, &pageList, reportFile, run_->Request.TabTag);
    const TFiveElement& inputs = inputs_;
    const ReportQueries& queries = run_->Request.Queries;
    labels_.OrgText = LabelText(queries.Org, inputs.OrgText);
    labels_.PersonText = LabelText(queries.Person, inputs.PersonText);
    labels_.TopicText = LabelText(queries.Topic, inputs.TopicText);
    labels_.FundText = LabelText(queries.Fund, inputs.FundText);
    labels_.DisciplineText = LabelText(queries.Discipline, inputs.DisciplineText);
}

bool ClassicGeneratorBase::Stopped() const {
    return run_->StopRequested();
}

void ClassicGeneratorBase::Write(const std::string& format, const std::string& title,
                                 const std::string& content, const std::string& kind,
                                 const std::string& note) const {
    page_->Write(format, title, content, kind, note);
}

// Builds the query for the row's expression kind from the inputs and searches the row's databases
// once. It counts the search as data when none of its requests failed, and rewrites a person reply
// into a list.
std::string ClassicGeneratorBase::IntroductionReply(const IntroRow& row) {
    const TFiveElement& in = inputs_;
    std::string expression;
    switch (row.expression) {
    case IntroExpression::OrganisationAcname:
        expression = run_->Function().QualifyTerms(in.OrgText, "ACNAME");
        break;
    case IntroExpression::OrganisationTitle:
        expression = run_->Function().QualifyTerms(in.OrgText, "TITLE");
        break;
    case IntroExpression::FundQuoted:
        expression = QualifyGroups(in.FundText, "(NAME:\"" + in.FundText + "\") OR (INFO:\"" +
                                                    in.FundText + "\")");
        break;
    case IntroExpression::FundPlain:
        expression =
            QualifyGroups(in.FundText, "(NAME:" + in.FundText + ") OR (INFO:" + in.FundText + ")");
        break;
    case IntroExpression::DisciplineZcid:
        expression = QualifyGroups(in.DisciplineText, "ZCID:" + in.DisciplineText + "*");
        break;
    case IntroExpression::DisciplineCid:
        expression = run_->Function().QualifyTerms(in.DisciplineText, "CID");
        break;
    case IntroExpression::Person:
        expression = run_->Function().QualifyTerms(in.PersonText, "NAME");
        // A given organisation narrows the person search to that organisation's ORG field.
        if (ElementGiven(in.OrgText))
            expression = "(" + expression + ") AND (" +
                         run_->Function().QualifyTerms(in.OrgText, "ORG") + ")";
        break;
    }
    // The tally is created before the search and handed to NoteOwnSearch after it.
    const RequestFailureTally failures;
    const std::string reply = ClassicSearch(*run_, format_, row.databases, expression, row.pageSize,
                                            row.formatMarker, row.showUp, 1);
    NoteOwnSearch(failures);
    return row.expression == IntroExpression::Person ? CleanPersonIntro(reply) : reply;
}

void ClassicGeneratorBase::WriteIntroSection(const std::string& name, const std::string* content,
                                             bool lineByLine) {
    // The heading is written even when content is null, so an introduction without a reply still
    // takes its section number.
    Write(format_, IntToStr(++run_->ClassicSectionNo) + "." + name, "", "h2");
    if (!content)
        return;
    // Content without a record tag is written whole, even when lineByLine is asked.
    if (!lineByLine || content->find("<REC>") == std::string::npos) {
        Write(format_, "", *content, "contentshow");
        return;
    }
    // Each field of the first record becomes its own block. LastSectionFlag on the run is true
    // only while the last field is written.
    const TStringList lines = GetXmlTagPairs(FirstRecord(*content), "REC");
    for (int i = 0; i < lines.Count(); ++i) {
        run_->LastSectionFlag = i == lines.Count() - 1;
        Write(format_, "", Trim(lines[i]), "contentshow");
    }
}

void ClassicGeneratorBase::WriteDisciplineIntro(const std::string& reply) {
    // Uses label_ as the section name; the two subheadings are numbered 1.1 and 1.2 whatever the
    // section number is.
    Write(format_, IntToStr(++run_->ClassicSectionNo) + "." + label_, "", "h2");
    Write(format_, "1.1【中图分类简介】", "", "h3");
    Write(format_, "", ClassificationText, "contentshow");
    Write(format_, "1.2 【分类说明】", "", "h3");
    Write(format_, "", reply, "contentshow");
}

void ClassicGeneratorBase::WriteDetailedTitle(const std::string& title, const std::string& kind) {
    // Without a detailed list the title is dropped; with one, it goes into that list rather than
    // the page until AppendDetailedList.
    if (detailed_)
        page_->WriteToList(title, "", kind, *detailed_, true);
}

void ClassicGeneratorBase::AppendDetailedList() {
    if (!detailed_)
        return;
    // The list is copied only when the page has a list and the run is not stopped, but it is
    // dropped in every case, so a second call does nothing.
    if (page_->PageList() && !Stopped())
        page_->PageList()->AddStrings(*detailed_);
    detailed_.reset();
}

void ClassicGeneratorBase::InitResultLists() {
    results_->InitFunctionRec();
}

void ClassicGeneratorBase::AskRecommended(const std::string& format, const std::string& code,
                                          const TFiveElement& elements) {
    // Wraps the subclass's section so its search counts toward GotNoData the same way an
    // introduction does.
    const RequestFailureTally failures;
    WriteRecommended(format, code, elements);
    NoteOwnSearch(failures);
}

void ClassicGeneratorBase::NoteOwnSearch(const RequestFailureTally& failures) {
    // A search that found no records still counts as answered; a single answered search keeps
    // GotNoData false.
    if (failures.Count() == 0 && !Stopped())
        ownSearchAnswered_ = true;
}

std::vector<std::string> ClassicGeneratorBase::AskedParts() const {
    // Empty until the first pass is recorded; after that there is one caption per database number
    // from 1 to ClassicDatabaseCount, the same for any number of passes.
    std::vector<std::string> parts;
    if (!passes_.empty())
        for (int database = 1; database <= ClassicDatabaseCount; ++database)
            parts.emplace_back(ClassicDatabaseCaption(database));
    return parts;
}

bool ClassicGeneratorBase::GotNoData() const {
    // A database had in one pass was had, whatever a later pass found.
    return !passes_.empty() && !ownSearchAnswered_ && !Stopped() &&
           std::all_of(passes_.begin(), passes_.end(), [](const auto& pass) {
               return std::all_of(pass->TotalMissing.begin(), pass->TotalMissing.end(),
                                  [](bool missing) { return missing; });
           });
}

bool ClassicGeneratorBase::RunPass(const TFiveElement& elements, const std::string& subject,
                                   bool append, const std::string& format) {
    // Returns before recording anything when stopped, so Passes and AskedParts stay as they were.
    if (Stopped())
        return false;
    auto pass = std::make_shared<ClassicPass>();
    pass->Generator = generator_;
    pass->Variant = format == FormatSimple ? ClassicVariant::Simple : ClassicVariant::Detailed;
    pass->Format = format;
    pass->Elements = elements;
    pass->Subject = subject;
    pass->Label = label_;
    pass->LabelBase = PassLabelBase();
    passes_.push_back(pass);
    // The five-year counts and the unfetched set are cleared before the workers run, so the
    // overview's five-year table and chart reflect this pass only.
    ClearFiveYearData(run_->FiveYears.LastFiveYearCounts);
    run_->FiveYears.Unfetched.Set({});
    // When the workers report false, the pass ends before merging but stays recorded in passes_.
    if (!RunClassicWorkers(*page_, pass, results_))
        return false;
    TStringList noList;
    // Without a detailed list, the merge writes into a local list that is discarded on return.
    MergePass(*pass, detailed_ ? *detailed_ : noList);
    WriteOutputOverview(*pass, format);
    // A pass that is not the last ends after its overview; the closing sections follow only the
    // appended pass.
    if (!append)
        return !Stopped();

    AppendDetailedList();
    const bool detailed = pass->Variant == ClassicVariant::Detailed;
    // Example: topic "T" with every other element blank or "()" asks for code 13, the product and
    // service section; any other given element leaves it out.
    const bool topicOnly = ElementGiven(elements.TopicText) && !ElementGiven(elements.OrgText) &&
                           !ElementGiven(elements.PersonText) && !ElementGiven(elements.FundText) &&
                           !ElementGiven(elements.DisciplineText);
    // Page order: the product section, the recommended tables when a subject is named, the media
    // section, then the people network.
    if (detailed && topicOnly)
        AskRecommended(format, "13", elements);
    if (!subject.empty())
        WriteRecommendedTables(subject, elements, format);
    if (detailed)
        AskRecommended(format, "10", elements);
    WritePeopleNetwork(elements, format);
    return !Stopped();
}

void ClassicGeneratorBase::WriteOutputOverview(const ClassicPass& pass, const std::string& format) {
    // Example: with the counter at 0, the total heading is prefix.1 and the five-year heading
    // prefix.2; the counter is advanced here even for a pass whose totals are all zero.
    int number = ++run_->ClassicOverviewNo;
    // The databases whose total or five-year counts the service could not
    // give are named under the counts they lack.
    std::vector<std::string> failed;
    for (int database = 1; database <= ClassicDatabaseCount; ++database)
        if (pass.Failed[static_cast<size_t>(database - 1)])
            failed.emplace_back(ClassicDatabaseCaption(database));
    // Example: failed databases A and B give a single paragraph of NoDataText, a colon and "A，B".
    const std::string failedNote =
        failed.empty()
            ? std::string()
            : std::string("<p class=\"empty\">") + NoDataText + "：" + Join(failed, "，") + "</p>";
    // When every total is zero, only the failure note is written, if there is one: no headings,
    // charts or tables.
    if (AllZero(pass.Totals)) {
        if (!failedNote.empty())
            Write(format, "", failedNote, "contentshow");
        return;
    }
    const std::string prefix = OverviewPrefix();
    const std::string label = OverviewLabel(pass.Label);
    Write(format, prefix + "." + IntToStr(number) + "【" + label + "】综合科研产出", "", "h3");
    Write(format, "", TotalBarChartHtml(pass.Queries, pass.Totals, pass.TotalMissing),
          "contentshow");
    number = ++run_->ClassicOverviewNo;
    const std::string caption = prefix + "." + IntToStr(number);
    Write(format, caption + "【" + label + "】近5年科研产出", "", "h3");
    // The table and chart read run_->FiveYears, which RunPass cleared before this pass's workers
    // ran.
    Write(format, "", FiveYearTableHtml(run_->FiveYears, "表" + caption + " 近5年科研产出统计表"),
          "contentshow");
    Write(format, "",
          FiveYearBarChartHtml(run_->FiveYears, "图" + caption + " 近5年科研产出统计图"),
          "contentshow");
    if (!failedNote.empty())
        Write(format, "", failedNote, "contentshow");
}

void ClassicGeneratorBase::WriteRecommendedTables(const std::string& subject,
                                                  const TFiveElement& elements,
                                                  const std::string& format) {
    // Shown in the simple format only when BestTop is 2, in the detailed format for any positive
    // BestTop, and never in another format. The check reads the request's format_, not the format
    // argument.
    const int bestTop = BestTop;
    const bool shown =
        (format_ == FormatSimple && bestTop == 2) || (format_ == FormatDetailed && bestTop > 0);
    if (!shown || Stopped())
        return;
    // The closing number is taken only once the section is known to be shown.
    const std::string number = IntToStr(NextClosingNumber());
    Write(format, number + "." + subject + "推荐", "", "h2");
    // A table without a database's ranking is a part without data, named by
    // its title.
    using Table = std::string (*)(const TopOutputLists&, const TFiveElement&);
    const auto writeTable = [&](const std::string& title, const TopOutputLists& lists,
                                Table table) {
        Write(format, title, "", "h3");
        Write(format, title, "", "search");
        Write(format, "", table(lists, elements), "contentshow");
        if (HasMissingColumn(lists))
            run_->MarkSectionFailed(title);
    };
    // The organisation table is numbered .1 and the person table .2 under the section number; each
    // uses its own table builder.
    writeTable(number + ".1研究领域推荐机构", results_->Organisations(), TopOutputTableHtml);
    writeTable(number + ".2研究领域推荐人物", results_->Persons(), TopOutputTableHtmlAnd);
}

namespace {

// The network page reads its parameters as record links carry them: UTF-8,
// form-encoded, then with the query characters escaped ("A-B.C" travels as
// "A%2DB%2EC").
std::string PeopleNetworkFrame(std::string_view org, std::string_view person) {
    const auto value = [](std::string_view text) {
        return EscapeQueryChars(FormEncode(Utf8Encode(text)));
    };
    return "<iframe src=\" http://" + NetworkHost.Get() +
           "/zz/FlashIndexNew.aspx?peopleName=" + value(person) + "&peopleOrg=" + value(org) +
           "\" width=600 height=460></iframe>";
}

} // namespace

void ClassicGeneratorBase::WritePeopleNetwork(const TFiveElement& elements,
                                              const std::string& format) {
    // Only a given person gets the network section; the organisation is passed along even when it
    // is empty.
    if (!ElementGiven(elements.PersonText) || Stopped())
        return;
    Write(format, IntToStr(NextClosingNumber()) + ".人物合作关系", "", "h2", "");
    Write(format, "", PeopleNetworkFrame(elements.OrgText, elements.PersonText), "contentshow");
}

} // namespace korim
