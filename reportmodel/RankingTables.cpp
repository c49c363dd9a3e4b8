/*
 * Turns a cluster reply into a table of names and counts for one database, in Word or HTML.
 * RankingTable drives the path: ReadRanking parses the chosen Termset block into name/count pairs,
 * and a store callback puts them either into caller lists or, under the run's lock, into the run's
 * ranking lists. DatabaseResultRow then makes one HTML row with a search link for each shown
 * entry. The Word table is rebuilt by parsing those HTML rows back, so the row markup and
 * NameCountTableWord's cuts must change together. The public Top* functions only choose the block,
 * the progress subject and the store.
 */
#include "reportmodel/RankingTables.h"

#include "common/expr/QueryLanguage.h"
#include "common/mainwindow/MainWindow.h"
#include "common/service/DbCodes.h"
#include "common/service/RequestFailures.h"
#include "common/settings/Settings.h"
#include "common/text/TextHelpers.h"
#include "platform/Text.h"
#include "platform/Xml.h"
#include "reportmodel/FiveYearData.h"
#include "reportmodel/ReportFragments.h"
#include "reportmodel/ReportRun.h"
#include "reportmodel/RptAnalyseGVar.h"

#include <algorithm>
#include <functional>
#include <utility>
#include <vector>

namespace korim {

namespace {

// Kinds are compared exactly. Any kind other than "Org" is treated as a person in subjects, name
// titles and link terms, yet TermsBlockOf gives it block 0.
constexpr const char* kOrgKind = "Org";
constexpr const char* kPersonKind = "person";

// One row per database key: the caption for progress lines, the field a person's name is searched
// in, and whether the name term gets its own parentheses.
struct DbKeyRow {
    const char* key;
    const char* caption;
    const char* personField;  // field of a person's name
    bool personInParentheses; // the person term stands in its own "(" ")"
    bool orgInParentheses;    // the organisation term stands in its own "(" ")"
};

constexpr DbKeyRow kDbKeys[] = {
    {"vorel", "科技成果", "AUTHOR", false, false}, {"bz", "中外标准", "AUTHOR", false, false},
    {"zl", "中外专利", "AUTHOR", false, false},    {"tulk", "学位论文", "TEA", false, false},
    {"literInfo", "中文期刊", "AU", true, true},   {"hylwk", "会议论文", "AU", true, false},
    {"CltQkEn", "外文期刊", "AU", true, false},    {"CltHyEn", "外文会议", "AU", true, false},
};

// Cluster-ranking databases, looked up by FindClusterRankingDb.
constexpr ClusterRankingDb RankingDbs[] = {
    {"301", "literInfo", "mds_qikan"},
    {"302", "tulk", "mds_xuewei"},
    {"303", "hylwk", "mds_huiyi"},
    {"304", "vorel", "mds_vorel"},
    {"305", "zl", "mds_zhuanli"},
    {"306", "bz", "mds_biaozhun"},
    {"310", "CltQkEn", "MDS_enps,MDS_enpsQk"},
    {"311", "CltHyEn", "MDS_enps,MDS_enpsHY"},
};

const DbKeyRow* FindDbKey(std::string_view key) {
    // Linear search; an unknown key gives nullptr, which the callers turn into an empty caption or
    // an empty row.
    for (const DbKeyRow& row : kDbKeys)
        if (key == row.key)
            return &row;
    return nullptr;
}

struct RankingEntry {
    std::string name;
    std::string count;
};

// What a cluster reply holds for one ranking.
struct RankingRead {
    // Unreadable is the default, so every early return below, except the no-data case, reports
    // Unreadable.
    enum State { NoData, Unreadable, Read } state = Unreadable;
    std::vector<RankingEntry> entries;
};

// The n-th Termset block of the reply (n >= 1) read as name and count pairs.
// A pair needs both elements, so a shorter TP list pairs only what it has;
// a term without a name is no entry.
RankingRead ReadRanking(std::string_view reply, int block) {
    RankingRead read;
    // A Pos of 0 means the reply holds no "CDATA[" at all, which counts as no data.
    if (Pos("CDATA[", reply) == 0) {
        read.state = RankingRead::NoData;
        return read;
    }
    // A block below 1 (from an unknown kind) counts as unreadable but notes nothing.
    if (block < 1)
        return read;
    // Only the block's inner text is taken, then wrapped again so it parses as a document with a
    // single root.
    const std::string xml =
        "<Termset>" + TextBetweenNth("<Termset>", "</Termset>", reply, block, 1) + "</Termset>";
    XmlDocument doc;
    if (!doc.LoadXml(xml)) {
        // A ranking that cannot be read is no answer of "no names".
        NoteUnreadableAnswer("排名聚类结果不是格式正确的XML");
        return read;
    }
    // Names and counts are paired by position in document order. Example: three TermName and two
    // TP elements give two pairs. A pair with an empty trimmed name is dropped without shifting
    // the pairs after it.
    const std::vector<XmlNode> names = doc.ElementsByTagName("TermName");
    const std::vector<XmlNode> counts = doc.ElementsByTagName("TP");
    const size_t pairs = std::min(names.size(), counts.size());
    for (size_t i = 0; i < pairs; ++i) {
        RankingEntry entry{Trim(names[i].FirstChild().Text()), Trim(counts[i].FirstChild().Text())};
        if (!entry.name.empty())
            read.entries.push_back(std::move(entry));
    }
    // The state is Read even when no entry survived, so the lists are cleared and an empty table
    // is built.
    read.state = RankingRead::Read;
    return read;
}

// The lists take what the reply held: a rerun of a section replaces its
// database's entries instead of adding them a second time.
void StoreRanking(const RankingRead& read, TStringList& names, TStringList& counts) {
    // An unreadable reply leaves the lists as they were; NoData and Read both replace them, NoData
    // with nothing.
    if (read.state == RankingRead::Unreadable)
        return;
    names.Clear();
    counts.Clear();
    for (const RankingEntry& entry : read.entries) {
        names.Add(entry.name);
        counts.Add(entry.count);
    }
}

using StoreFn = std::function<void(const RankingRead&)>;

std::string RankingTable(std::string_view format, std::string_view reply, int block,
                         const char* subject, std::string_view dbKey, std::string_view kind,
                         std::string_view searchName, std::string_view baseQuery,
                         const StoreFn& store) {
    // The result is "" unless the ranking was read. The store still runs for every state, so it
    // can clear or keep its lists.
    const RankingRead read = ReadRanking(reply, block);
    // The progress line is skipped only for a reply without data or an invalid block; an
    // unparsable block still shows it.
    if (read.state != RankingRead::NoData && block >= 1) {
        const std::shared_ptr<MainWindow> window = CurrentMainWindow();
        window->AddInfoLine(window->InfoMemo, "正在进行" + DbKeyCaption(dbKey) + subject);
    }
    store(read);
    if (read.state != RankingRead::Read)
        return {};

    // DisplayNum caps the rows, and a negative value counts as 0. Example: DisplayNum 10 and 25
    // entries give rows numbered 1 to 10, while the store above still received all 25.
    const size_t shown =
        std::min(read.entries.size(), static_cast<size_t>(std::max(DisplayNum.load(), 0)));
    TStringList rows;
    for (size_t i = 0; i < shown; ++i)
        rows.Add(DatabaseResultRow(dbKey, read.entries[i].name, read.entries[i].count, kind,
                                   static_cast<int>(i) + 1, searchName, baseQuery));
    // Any format other than FormatWord gets the HTML table.
    if (format == FormatWord)
        return NameCountTableWord(kind, rows);
    return NameCountTableHtml(kind, rows);
}

StoreFn StoreInLists(TStringList& names, TStringList& counts) {
    // The lambda keeps references, so the lists must outlive it; RankingTable calls it before it
    // returns.
    return [&names, &counts](const RankingRead& read) { StoreRanking(read, names, counts); };
}

StoreFn StoreInRun(TRptAnalyseGVar& run, RankingPair pair, int database) {
    return [&run, pair, database](const RankingRead& read) {
        // A database index outside RankingDatabases stores nothing.
        if (database < 0 || database >= static_cast<int>(RankingDatabases.size()))
            return;
        const auto i = static_cast<size_t>(database);
        // Writes go through the run's lock; the pair picks the organisation lists or the person
        // lists at the same index.
        run.WithLock([&](TRptAnalyseGVar::Lists& lists) {
            if (pair == RankingPair::Organisations)
                StoreRanking(read, lists.OrgRankNames[i], lists.OrgRankCounts[i]);
            else
                StoreRanking(read, lists.PersonRankNames[i], lists.PersonRankCounts[i]);
        });
    };
}

// Organisations read the first Termset block and persons the second; 0 makes ReadRanking give up.
int TermsBlockOf(std::string_view kind) {
    if (kind == kOrgKind)
        return 1;
    if (kind == kPersonKind)
        return 2;
    return 0;
}

const char* TermsSubject(std::string_view kind) {
    return kind == kOrgKind ? "发文较多机构数据整理..." : "发文较多人物数据整理...";
}

// TopPersonsTable uses this subject and block 1 for every kind.
constexpr const char* kPersonsSubject = "发文较多人物数据整理...";

std::string NameTitle(std::string_view kind) {
    return kind == kOrgKind ? "机构名称" : "人物名称";
}

using Lines = std::vector<std::string>;

// Word "pct" widths count fiftieths of a percent, so three cells of 1667 come to about 5000, the
// full width.
constexpr int kCellPct = 1667; // a third of the table
const std::string kCellWidth = "<w:tcW w:w=\"" + IntToStr(kCellPct) + "\" w:type=\"pct\"/>";

// A bordered table with zero left and right cell margins and three equal columns. Its header row
// has three shaded, centred cells: number, the kind's name title, count.
void AddWordTableHead(Lines& out, std::string_view kind) {
    out.push_back(WordTableBorderedStart("\r\n"));
    out.insert(out.end(), {"<w:tblCellMar>", "<w:left w:w=\"0\" w:type=\"dxa\"/>",
                           "<w:right w:w=\"0\" w:type=\"dxa\"/>", "</w:tblCellMar>",
                           "<w:tblLook w:val=\"04A0\"/>", "</w:tblPr>",
                           WordTableGrid({kCellPct, kCellPct, kCellPct}, "\r\n"), "<w:tr>"});
    for (const std::string& title : {std::string("序号"), NameTitle(kind), std::string("数量")})
        out.insert(out.end(),
                   {"<w:tc>", "<w:tcPr>", kCellWidth,
                    "<w:shd w:val=\"clear\" w:color=\"auto\" w:fill=\"D3DFEE\"/>",
                    "<w:vAlign w:val=\"center\"/>", "</w:tcPr>", "<w:p>", "<w:pPr>",
                    "<w:ind w:first-line-chars=\"1\"/>", "<w:jc w:val=\"center\"/>", "</w:pPr>",
                    "<w:r>", "<w:t>" + title + "</w:t>", "</w:r>", "</w:p>", "</w:tc>"});
    out.push_back("</w:tr>");
}

// A row may not split across pages. The number is centred, the name is left-aligned inside the
// link, and the count is right-aligned. Texts are wrapped in CDATA, so callers pass them decoded;
// the link goes into the attribute as given.
void AddWordDataRow(Lines& out, int number, const std::string& link, const std::string& name,
                    const std::string& count) {
    out.insert(out.end(),
               {"<w:tr>", "<w:trPr>", "<w:cantSplit/>", "<w:jc w:val=\"center\"/>", "</w:trPr>"});
    // Number cell.
    out.insert(out.end(),
               {"<w:tc>", "<w:tcPr>", kCellWidth, "<w:vAlign w:val=\"center\"/>", "</w:tcPr>",
                "<w:p>", "<w:pPr>", "<w:ind w:first-line-chars=\"1\"/>", "<w:jc w:val=\"center\"/>",
                "</w:pPr>", "<w:r>", "<w:t>" + CDataSection(IntToStr(number)) + "</w:t>", "</w:r>",
                "</w:p>", "</w:tc>"});
    // Name cell, linked.
    out.insert(out.end(),
               {"<w:tc>", "<w:tcPr>", kCellWidth, "<w:vAlign w:val=\"center\"/>", "</w:tcPr>",
                "<w:p>", "<w:pPr>", "<w:ind w:first-line-chars=\"1\"/>", "<w:jc w:val=\"left\"/>",
                "</w:pPr>", "<w:hlink w:dest=\"" + link + "\">", "<w:r>",
                "<w:rPr><w:rStyle w:val=\"HyperlinkNew\"/></w:rPr>",
                "<w:t>" + CDataSection(name) + "</w:t>", "</w:r>", "</w:hlink>", "</w:p>",
                "</w:tc>"});
    // Count cell.
    out.insert(out.end(),
               {"<w:tc>", "<w:tcPr>", kCellWidth, "<w:vAlign w:val=\"center\"/>", "</w:tcPr>",
                "<w:p>", "<w:pPr>", "<w:ind w:first-line=\"420\"/>", "<w:jc w:val=\"right\"/>",
                "</w:pPr>", "<w:r>", "<w:t>" + CDataSection(count) + "</w:t>", "</w:r>", "</w:p>",
                "</w:tc>"});
    out.push_back("</w:tr>");
}

} // namespace

const ClusterRankingDb* FindClusterRankingDb(std::string_view rmsName) {
    for (const ClusterRankingDb& db : RankingDbs)
        if (rmsName == db.rmsName)
            return &db;
    return nullptr;
}

std::string DbKeyCaption(std::string_view dbKey) {
    const DbKeyRow* row = FindDbKey(dbKey);
    return row ? row->caption : "";
}

std::string TopTermsTable(std::string_view format, std::string_view reply, std::string_view dbKey,
                          std::string_view kind, TStringList& names, TStringList& counts,
                          std::string_view searchName, std::string_view baseQuery) {
    // This overload stores into caller-owned lists and takes the format as an argument.
    return RankingTable(format, reply, TermsBlockOf(kind), TermsSubject(kind), dbKey, kind,
                        searchName, baseQuery, StoreInLists(names, counts));
}

std::string TopTermsTable(std::string_view reply, std::string_view dbKey, std::string_view kind,
                          ReportRun& run, RankingPair pair, int database,
                          std::string_view searchName, std::string_view baseQuery) {
    // This overload takes the format from the run's request and stores into the run's state.
    return RankingTable(run.Request.Format, reply, TermsBlockOf(kind), TermsSubject(kind), dbKey,
                        kind, searchName, baseQuery, StoreInRun(run.State(), pair, database));
}

std::string TopPersonsTable(std::string_view format, std::string_view reply, std::string_view dbKey,
                            std::string_view kind, TStringList& names, TStringList& counts,
                            std::string_view searchName, std::string_view baseQuery) {
    // Block 1 and the person subject are used whatever the kind; the kind still decides the link
    // term and the name title.
    return RankingTable(format, reply, 1, kPersonsSubject, dbKey, kind, searchName, baseQuery,
                        StoreInLists(names, counts));
}

std::string TopPersonsTable(std::string_view reply, std::string_view dbKey, std::string_view kind,
                            ReportRun& run, RankingPair pair, int database,
                            std::string_view searchName, std::string_view baseQuery) {
    return RankingTable(run.Request.Format, reply, 1, kPersonsSubject, dbKey, kind, searchName,
                        baseQuery, StoreInRun(run.State(), pair, database));
}

std::string DatabaseResultRow(std::string_view dbKey, std::string_view name, std::string_view count,
                              std::string_view kind, int rowNumber, std::string_view searchName,
                              std::string_view baseQuery) {
    const DbKeyRow* key = FindDbKey(dbKey);
    // An unknown key gives an empty row, which both table makers skip, so it takes no number.
    if (!key)
        return {};
    std::string term;
    bool inParentheses = false;
    // Example: person "X" in "literInfo" gives (AU:"X") and the query base AND ((AU:"X")). An
    // organisation in "hylwk" gives ORG:"..." from the filtered name, with no extra parentheses.
    if (kind == kOrgKind) {
        term = "ORG:\"" + ApplyNameFilter(name) + "\"";
        inParentheses = key->orgInParentheses;
    } else {
        term = std::string(key->personField) + ":\"" + std::string(name) + "\"";
        inParentheses = key->personInParentheses;
    }
    if (inParentheses)
        term = "(" + term + ")";
    const std::string query = std::string(baseQuery) + " AND (" + term + ")";
    const std::string link = SearchPageLink(DbNameToLinkCode(searchName), query);
    // The name and count are markup-escaped, the link is not. NameCountTableWord depends on the
    // "href=\"", "_blank>" and "<td>" markers written here.
    return "<tr><td>" + IntToStr(rowNumber) + "</td><td><a href=\"" + link + "\"  target=_blank>" +
           EscapeMarkup(name) + "</a></td><td>" + EscapeMarkup(count) + "</td></tr>";
}

std::string NameCountTableWord(std::string_view kind, const TStringList& rows) {
    Lines out;
    AddWordTableHead(out, kind);
    int number = 0;
    for (const std::string& row : rows.Lines()) {
        // Rows are trimmed and blank ones skipped; numbers are reassigned from 1 over the kept
        // rows, not read from the row.
        std::string rest = Trim(row);
        if (rest.empty())
            continue;
        std::string link, name, count;
        // Each cut starts where the previous one ended; the first skips the
        // row-number cell, so the count is the third cell.
        CutBetween("href=\"", "\"", rest, link, 1);
        CutBetween("_blank>", "<", rest, name, 1);
        CutBetween("<td>", "</td>", rest, count, 1);
        // The HTML escaping is undone because the Word cells wrap their text in CDATA; the link's
        // entities are normalised for the XML attribute.
        link = NormalizeXmlEntities(Trim(link));
        name = DecodeCharacterReferences(Trim(name));
        count = DecodeCharacterReferences(Trim(count));
        // A row whose count cell is empty shows 0.
        if (count.empty())
            count = "0";
        AddWordDataRow(out, ++number, link, name, count);
    }
    out.push_back("</w:tbl>");
    return Join(out, "\r\n");
}

std::string NameCountTableHtml(std::string_view kind, const TStringList& rows) {
    std::string s =
        "<table width=\"50%\" cellspacing=\"1\" cellpadding=\"5\"><tr><th>序号</th><th>" +
        NameTitle(kind) + "</th><th>数量</th></tr>";
    // Unlike the Word table, only rows that are exactly empty are skipped; the others go in as
    // built.
    for (const std::string& row : rows.Lines())
        if (!row.empty())
            s += row;
    return s + "</table>";
}

} // namespace korim
