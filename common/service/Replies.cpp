#include "common/service/Replies.h"

#include "common/text/TextHelpers.h"
#include "platform/Text.h"
#include "platform/Xml.h"

#include <algorithm>
#include <functional>
#include <unordered_set>
#include <utility>
#include <vector>

namespace korim {

namespace {

constexpr std::string_view kTotalHitRec = "name=\"TotalHitRec\" content=\"";
constexpr std::string_view kDbnameCount = "<meta name=\"DbnameCount\" content=\"";
constexpr std::string_view kMetaEnd = "\">";

// The CDATA lists look only this far behind a section's first "%".
constexpr size_t kPieceWindow = 1000;

// Appends in place: building a new list for each item made a reply of many
// records quadratic.
void AppendPercentItem(std::string& list, const std::string& text) {
    if (!list.empty())
        list += '%';
    list += text;
}

// The section contents between every open marker and the next close marker
// after it; an open marker without a close marker ends the walk.
void ForEachSection(std::string_view text, std::string_view open, std::string_view close,
                    const std::function<void(std::string_view)>& visit) {
    TextSearcher search(text);
    size_t from = 1;
    while (size_t start = search.Pos(open, from)) {
        const size_t contentStart = start + open.size(); // 1-based
        const size_t end = search.Pos(close, contentStart);
        if (end == 0)
            return;
        visit(text.substr(contentStart - 1, end - contentStart));
        from = end + close.size();
    }
}

// The pieces of a content at "%" as the service's list readers see them:
// everything after the first "%" is read through a window of kPieceWindow
// bytes, and a piece that the window cuts is no piece at all (it would be a
// fragment of a name, maybe half a Chinese character).
struct Pieces {
    std::vector<std::string> items;
    bool lastDropped = false; // the content's real last piece is not among the items
};

Pieces WindowedPieces(std::string_view content) {
    const size_t separator = Pos("%", content);
    if (separator == 0)
        return {{std::string(content)}};
    Pieces pieces{{std::string(content.substr(0, separator - 1))}};
    std::string_view rest = content.substr(separator);
    if (rest.size() > kPieceWindow) {
        pieces.lastDropped = true;
        const bool cutInsidePiece = rest[kPieceWindow] != '%';
        rest = rest.substr(0, kPieceWindow);
        std::vector<std::string> more = Split(rest, "%");
        if (cutInsidePiece)
            more.pop_back();
        pieces.items.insert(pieces.items.end(), more.begin(), more.end());
        return pieces;
    }
    for (std::string& piece : Split(rest, "%"))
        pieces.items.push_back(std::move(piece));
    return pieces;
}

// Lines that IndexOf takes as equal (SameText) hash alike: every ASCII
// letter is folded, which is coarser than SameText and so safe.
struct FoldedHash {
    using is_transparent = void;
    size_t operator()(std::string_view text) const {
        size_t hash = 14695981039346656037ull;
        for (char c : text) {
            hash ^= static_cast<unsigned char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
            hash *= 1099511628211ull;
        }
        return hash;
    }
};
struct FoldedEqual {
    using is_transparent = void;
    bool operator()(std::string_view a, std::string_view b) const { return SameText(a, b); }
};

// Fills a reader's list and keeps an index of the lines it holds: a reply
// with many pieces would make the list's own linear look-up quadratic. Lines
// compare as IndexOf does, ignoring ASCII case.
class ListedOnce {
public:
    explicit ListedOnce(TStringList& list) : list_(list) {}
    bool Has(std::string_view piece) const { return keys_.find(piece) != keys_.end(); }
    void Add(const std::string& piece) {
        keys_.insert(piece);
        list_.Add(piece);
    }
    void AddIfNew(const std::string& piece) {
        if (keys_.insert(piece).second)
            list_.Add(piece);
    }
    // Adds a piece that is not blank and not yet listed, as it stands.
    void AddPiece(const std::string& piece) {
        if (!IsBlank(piece))
            AddIfNew(piece);
    }

private:
    static bool IsBlank(std::string_view text) {
        return std::all_of(text.begin(), text.end(),
                           [](char c) { return static_cast<unsigned char>(c) <= ' '; });
    }

    TStringList& list_;
    std::unordered_set<std::string, FoldedHash, FoldedEqual> keys_;
};

// The trimmed text of a REC's child; "" when there is no such child.
std::string FieldText(const XmlNode& rec, size_t position) {
    return Trim(rec.Child(position).Text());
}

// A field as the REC readers compare it.
std::string ComparedField(const XmlNode& rec, size_t position) {
    return CollapseDoubleHyphen(FieldText(rec, position));
}

// Loads the reply and calls `collect` for every REC in document order; the
// records it returns text for join the "%"-list.
std::string CollectFromRecs(std::string_view xmlText,
                            const std::function<bool(const XmlNode&, std::string&)>& collect) {
    if (xmlText.empty())
        return {};
    XmlDocument doc;
    if (!doc.LoadXml(xmlText))
        return {};
    std::string result;
    for (const XmlNode& rec : doc.ElementsByTagName("REC")) {
        std::string item;
        if (collect(rec, item))
            AppendPercentItem(result, item);
    }
    return result;
}

} // namespace

// --- meta head ---

int ParseTotalHitRec(std::string_view answer) {
    const size_t p = Pos(kTotalHitRec, answer);
    const size_t q = Pos(kMetaEnd, answer);
    const size_t valueStart = p + kTotalHitRec.size();
    if (p == 0 || q < valueStart)
        return 0;
    return StrToIntDef(answer.substr(valueStart - 1, q - valueStart), 0);
}

std::string DbnameCountContent(std::string_view answer) {
    return TextBetweenNth(kDbnameCount, kMetaEnd, answer, 1, 1);
}

std::string DbnameCountTotal(std::string_view answer) {
    std::string content = DbnameCountContent(answer);
    const size_t firstEquals = Pos("=", content);
    if (firstEquals == 0)
        return content;
    const std::string first = content.substr(0, firstEquals);
    long long sum = 0;
    // Each "name=count," entry; a count that is no number adds 0.
    while (size_t comma = Pos(",", content)) {
        const size_t equals = Pos("=", content);
        if (equals != 0 && equals < comma)
            sum += StrToIntDef(content.substr(equals, comma - equals - 1), 0);
        content.erase(0, comma);
    }
    // The last entry, when the list has no closing comma.
    if (size_t equals = Pos("=", content))
        sum += StrToIntDef(content.substr(equals), 0);
    return first + IntToStr(sum);
}

// --- REC pages ---

std::string RecPageWrapper(std::string_view records) {
    return "<?xml version=\"1.0\" encoding=\"gb2312\"?><Quillorbent><Searchset>" +
           std::string(records) + "</Searchset></Quillorbent>";
}

TStringList GetXmlTagPairs(std::string_view xmlText, std::string_view tagName) {
    constexpr size_t kMaxPairs = 15;
    TStringList lines;
    if (xmlText.empty() || tagName.empty())
        return lines;
    XmlDocument doc;
    if (!doc.LoadXml(xmlText))
        return lines;
    const std::vector<XmlNode> elements = doc.ElementsByTagName(tagName);
    if (elements.empty())
        return lines;
    const std::vector<XmlNode> children = elements.front().ChildNodes();
    for (size_t i = 0; i < children.size() && i < kMaxPairs; ++i) {
        std::string text = Trim(children[i].Text());
        for (const char* mark : {"^a", "^b", "^A", "^B"})
            text = ReplaceAll(text, mark, ",");
        text = ReplaceAll(ReplaceAll(text, "%", ";"), ";,", ",");
        lines.Add(children[i].NodeName() + ":" + text + "<br>");
    }
    return lines;
}

std::string CollectRecFieldByList(std::string_view xmlText, const TStringList& list) {
    return CollectFromRecs(xmlText, [&](const XmlNode& rec, std::string& item) {
        if (list.IndexOf(ComparedField(rec, 4)) < 0)
            return false;
        item = FieldText(rec, 18);
        return true;
    });
}

std::string CollectRecFieldNonEmpty(std::string_view xmlText, const TStringList&) {
    return CollectFromRecs(xmlText, [](const XmlNode& rec, std::string& item) {
        if (ComparedField(rec, 17).empty())
            return false;
        item = FieldText(rec, 5);
        return true;
    });
}

std::string CollectRecFieldUnique(std::string_view xmlText, std::string_view) {
    // The keys met so far, compared as IndexOf compares lines; a list's own
    // look-up made a reply of many distinct records quadratic.
    std::unordered_set<std::string, FoldedHash, FoldedEqual> seen;
    return CollectFromRecs(xmlText, [&](const XmlNode& rec, std::string& item) {
        if (!seen.insert(ComparedField(rec, 3)).second)
            return false;
        if (ComparedField(rec, 18).empty())
            return false;
        item = FieldText(rec, 5);
        return true;
    });
}

std::string FilterRecFieldByList(std::string_view xmlText, const TStringList& list) {
    return CollectFromRecs(xmlText, [&](const XmlNode& rec, std::string& item) {
        item = ComparedField(rec, 17);
        return list.IndexOf(item) >= 0;
    });
}

// --- CDATA lists ---

TStringList CDataValues(std::string_view text) {
    TStringList result;
    ListedOnce list(result);
    ForEachSection(text, "<![CDATA[", "]]>", [&](std::string_view section) {
        for (const std::string& piece : WindowedPieces(Trim(section)).items)
            list.AddPiece(piece);
    });
    return result;
}

TStringList UnitNameValues(std::string_view text) {
    TStringList result;
    ListedOnce list(result);
    ForEachSection(text, "<单位名称><![CDATA[", "]]></单位名称>", [&](std::string_view section) {
        Pieces pieces = WindowedPieces(Trim(section));
        // The section's last piece is a name list, when the window kept it.
        std::string nameList;
        if (!pieces.lastDropped) {
            nameList = std::move(pieces.items.back());
            pieces.items.pop_back();
        }
        for (const std::string& piece : pieces.items)
            list.AddPiece(piece);
        if (Trim(nameList).empty() || list.Has(nameList))
            return;
        const TStringList names = SplitToList(ReplaceAll(nameList, "@@", "@"), "@");
        for (const std::string& name : names.Lines())
            if (!Trim(name).empty())
                list.Add(Trim(name));
    });
    return result;
}

TStringList SplitSections(std::string_view text, std::string_view secondSeparator) {
    TStringList result;
    ListedOnce list(result);
    ForEachSection(text, "CDATA[", "]]", [&](std::string_view section) {
        const std::string content = Trim(section);
        if (secondSeparator.empty()) {
            for (const std::string& piece : Split(content, "%"))
                list.AddPiece(Trim(piece));
        } else {
            for (const std::string& piece : Split(content, secondSeparator))
                list.AddIfNew(piece);
        }
    });
    return result;
}

} // namespace korim
