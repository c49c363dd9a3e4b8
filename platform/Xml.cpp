/*
 * Wraps a pugixml tree behind XmlNode and XmlDocument, converting names, values and XPath between
 * program text and UTF-8 each time they cross into or out of pugi. Every XmlNode carries a shared
 * pointer to the XmlTree it came from, so a node stays usable after its document loads another
 * tree; it then still refers to the old tree. All loading ends in Parse, which reads in fragment
 * mode and then applies the document-level checks itself. Fail replaces the tree with an empty one
 * and records the error, so a failed load never leaves earlier content behind.
 */
#include "platform/Xml.h"

#include "platform/Files.h"
#include "platform/Text.h"

#include <exception>
#include <optional>
#include <pugixml.hpp>

namespace korim {

// Owned jointly by the document's State and by every XmlNode handed out from it.
struct XmlTree {
    pugi::xml_document doc;
};

// The tree starts as an empty document, so Node() on a fresh XmlDocument is a document node with
// no children.
struct XmlDocument::State {
    std::shared_ptr<XmlTree> tree = std::make_shared<XmlTree>();
    std::string error;
};

// Make turns a null pugi node into the default XmlNode, so every lookup that finds nothing yields
// a null XmlNode; Get of a null XmlNode gives a null pugi node, whose accessors return empty
// values.
struct XmlNodeAccess {
    static XmlNode Make(const std::shared_ptr<XmlTree>& tree, pugi::xml_node node) {
        return node ? XmlNode(tree, node.internal_object()) : XmlNode();
    }
    static pugi::xml_node Get(const XmlNode& node) {
        return pugi::xml_node(static_cast<pugi::xml_node_struct*>(node.node_));
    }
    static const std::shared_ptr<XmlTree>& Tree(const XmlNode& node) { return node.tree_; }
};

namespace {

// Comments and processing instructions are nodes of their own, so they count in
// child positions; fragment mode lets the document-level checks below see text
// that stands outside the document element.
constexpr unsigned kParseOptions = pugi::parse_default | pugi::parse_comments | pugi::parse_pi |
                                   pugi::parse_declaration | pugi::parse_fragment;
// Output has no indentation and no declaration; XmlUtf8 writes its own declaration in front.
constexpr unsigned kWriteOptions = pugi::format_raw | pugi::format_no_declaration;
constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";

// Collects pugi's serialised output in memory.
struct StringWriter : pugi::xml_writer {
    std::string out;
    void write(const void* data, size_t size) override {
        out.append(static_cast<const char*>(data), size);
    }
};

// Visits every descendant in document order without recursion, so a deeply
// nested reply cannot exhaust the stack.
template <class Visit> void WalkDescendants(pugi::xml_node root, Visit visit) {
    // For a root with children a (holding b) and c, the order is a, b, then climb from b to a and
    // step to c; c has no sibling, so the climb reaches root and the walk stops. A null root
    // visits nothing.
    pugi::xml_node n = root.first_child();
    while (n) {
        visit(n);
        if (n.first_child()) {
            n = n.first_child();
            continue;
        }
        // Climbs until some ancestor below root has a next sibling; reaching root ends the walk,
        // so root itself is never visited.
        while (n != root && !n.next_sibling())
            n = n.parent();
        if (n == root)
            break;
        n = n.next_sibling();
    }
}

bool IsTextNode(pugi::xml_node n) {
    return n.type() == pugi::node_pcdata || n.type() == pugi::node_cdata;
}

// Declarations and doctypes are left out of child lists; comments and processing instructions stay
// in.
bool IsChildNode(pugi::xml_node n) {
    return n.type() != pugi::node_declaration && n.type() != pugi::node_doctype;
}

bool IsBlank(std::string_view s) {
    return s.find_first_not_of(" \t\r\n") == std::string_view::npos;
}

// A name that serialises to well-formed markup (no blanks, markup characters or
// leading digit); the full XML name rules are not needed for our own documents.
bool IsUsableName(std::string_view name) {
    if (name.empty())
        return false;
    unsigned char first = static_cast<unsigned char>(name[0]);
    // Bytes above 127 pass the checks below, so names in multibyte text are accepted.
    if ((first >= '0' && first <= '9') || first == '-' || first == '.')
        return false;
    for (unsigned char c : name)
        if (c <= ' ' || std::string_view("<>&\"'/=!?;,()[]{}").find(static_cast<char>(c)) !=
                            std::string_view::npos)
            return false;
    return true;
}

// The encoding named by a leading XML declaration, in lower case; "" without one.
std::string DeclaredEncoding(std::string_view text) {
    // Only a declaration at the very first byte counts; a file starting with a BOM gets "" here,
    // which is why LoadFromFile tests for the BOM first.
    if (text.substr(0, 5) != "<?xml")
        return {};
    // Without "?>" the find gives npos and the whole text is searched.
    std::string_view decl = text.substr(0, text.find("?>"));
    size_t p = decl.find("encoding");
    if (p == std::string_view::npos)
        return {};
    // Adding 8 skips the word "encoding" itself.
    p = decl.find_first_not_of(" \t\r\n", p + 8);
    if (p == std::string_view::npos || decl[p] != '=')
        return {};
    p = decl.find_first_not_of(" \t\r\n", p + 1);
    if (p == std::string_view::npos || (decl[p] != '"' && decl[p] != '\''))
        return {};
    // The value ends at the same quote that opened it: encoding='GBK' gives "gbk".
    size_t end = decl.find(decl[p], p + 1);
    if (end == std::string_view::npos)
        return {};
    return LowerCase(decl.substr(p + 1, end - p - 1));
}

// Text in these encodings is handed to Utf8Encode as program text before parsing.
bool IsGbkFamily(std::string_view encoding) {
    for (std::string_view name : {"gb2312", "gbk", "cp936", "ms936", "x-gbk", "gb18030", "euc-cn"})
        if (encoding == name)
            return true;
    return false;
}

// Compiles the query on each call. With firstOnly the result holds exactly one entry, possibly
// null, except for a null node, which gives an empty vector. The error string is written only on
// failure and left untouched on success.
std::vector<XmlNode> Select(const std::shared_ptr<XmlTree>& tree, pugi::xml_node node,
                            std::string_view xpath, bool firstOnly, std::string* error) {
    std::vector<XmlNode> result;
    if (!node)
        return result;
    try {
        // pugi evaluates queries over UTF-8, so the expression is converted first.
        pugi::xpath_query query(Utf8Encode(xpath).c_str());
        if (!query) {
            if (error)
                *error = query.result().description();
            return result;
        }
        if (firstOnly) {
            result.push_back(XmlNodeAccess::Make(tree, query.evaluate_node(node).node()));
            return result;
        }
        // Attribute results have no node of their own here; Attribute() reads them.
        for (const pugi::xpath_node& found : query.evaluate_node_set(node))
            if (found.node())
                result.push_back(XmlNodeAccess::Make(tree, found.node()));
    } catch (const std::exception& e) {
        if (error)
            *error = e.what();
        result.clear();
        // Keeps the one-entry shape of firstOnly results, so the caller still gets a null node.
        if (firstOnly)
            result.emplace_back();
    }
    return result;
}

} // namespace

// --- XmlNode ---

XmlNodeType XmlNode::Type() const {
    // Declarations, doctypes and the null node all map to Null.
    switch (XmlNodeAccess::Get(*this).type()) {
    case pugi::node_document:
        return XmlNodeType::Document;
    case pugi::node_element:
        return XmlNodeType::Element;
    case pugi::node_pcdata:
        return XmlNodeType::Text;
    case pugi::node_cdata:
        return XmlNodeType::CData;
    case pugi::node_comment:
        return XmlNodeType::Comment;
    case pugi::node_pi:
        return XmlNodeType::ProcessingInstruction;
    default:
        return XmlNodeType::Null;
    }
}

std::string XmlNode::NodeName() const {
    switch (Type()) {
    case XmlNodeType::Document:
        return "#document";
    case XmlNodeType::Text:
        return "#text";
    case XmlNodeType::CData:
        return "#cdata-section";
    case XmlNodeType::Comment:
        return "#comment";
    case XmlNodeType::Null:
        return {};
    default:
        // Elements and processing instructions give their own name.
        return Utf8Decode(XmlNodeAccess::Get(*this).name());
    }
}

// A non-container node gives its own value ("" for a null node). An element or document gives the
// text and CDATA of all descendants concatenated in document order; comments and processing
// instructions add nothing.
std::string XmlNode::TextUtf8() const {
    pugi::xml_node n = XmlNodeAccess::Get(*this);
    if (n.type() != pugi::node_element && n.type() != pugi::node_document)
        return n.value();
    std::string text;
    WalkDescendants(n, [&](pugi::xml_node d) {
        if (IsTextNode(d))
            text += d.value();
    });
    return text;
}

std::string XmlNode::Text() const {
    return Utf8Decode(TextUtf8());
}

// On an element, every child, element children included, is replaced by one text node, and empty
// text leaves no child at all. Text, CDATA and comment nodes get a new value; any other node is
// left unchanged.
void XmlNode::SetText(std::string_view programText) {
    pugi::xml_node n = XmlNodeAccess::Get(*this);
    std::string utf8 = Utf8Encode(programText);
    if (n.type() != pugi::node_element) {
        if (IsTextNode(n) || n.type() == pugi::node_comment)
            n.set_value(utf8.c_str());
        return;
    }
    while (n.first_child())
        n.remove_child(n.first_child());
    if (!utf8.empty())
        n.append_child(pugi::node_pcdata).set_value(utf8.c_str());
}

// A missing attribute reads as "".
std::string XmlNode::Attribute(std::string_view name) const {
    return Utf8Decode(XmlNodeAccess::Get(*this).attribute(Utf8Encode(name).c_str()).value());
}

bool XmlNode::HasAttribute(std::string_view name) const {
    return !XmlNodeAccess::Get(*this).attribute(Utf8Encode(name).c_str()).empty();
}

// A non-element node or an unusable name is ignored without error. An existing attribute is
// overwritten where it stands; a new one is appended last.
void XmlNode::SetAttribute(std::string_view name, std::string_view value) {
    pugi::xml_node n = XmlNodeAccess::Get(*this);
    if (n.type() != pugi::node_element || !IsUsableName(name))
        return;
    std::string utf8Name = Utf8Encode(name);
    pugi::xml_attribute a = n.attribute(utf8Name.c_str());
    if (!a)
        a = n.append_attribute(utf8Name.c_str());
    a.set_value(Utf8Encode(value).c_str());
}

std::vector<std::pair<std::string, std::string>> XmlNode::Attributes() const {
    std::vector<std::pair<std::string, std::string>> result;
    for (pugi::xml_attribute a : XmlNodeAccess::Get(*this).attributes())
        result.emplace_back(Utf8Decode(a.name()), Utf8Decode(a.value()));
    return result;
}

std::vector<XmlNode> XmlNode::ChildNodes() const {
    std::vector<XmlNode> result;
    for (pugi::xml_node c : XmlNodeAccess::Get(*this).children())
        if (IsChildNode(c))
            result.push_back(XmlNodeAccess::Make(tree_, c));
    return result;
}

size_t XmlNode::ChildCount() const {
    size_t count = 0;
    for (pugi::xml_node c : XmlNodeAccess::Get(*this).children())
        count += IsChildNode(c) ? 1 : 0;
    return count;
}

// Linear scan in which the index counts only the nodes ChildNodes lists: for a document holding a
// doctype and then root, Child(0) is root. An index past the end gives a null node.
XmlNode XmlNode::Child(size_t index) const {
    for (pugi::xml_node c : XmlNodeAccess::Get(*this).children()) {
        if (!IsChildNode(c))
            continue;
        if (index == 0)
            return XmlNodeAccess::Make(tree_, c);
        --index;
    }
    return {};
}

XmlNode XmlNode::FirstChild() const {
    return Child(0);
}

XmlNode XmlNode::LastChild() const {
    // Steps back past declarations and doctypes so the answer agrees with ChildNodes.
    pugi::xml_node c = XmlNodeAccess::Get(*this).last_child();
    while (c && !IsChildNode(c))
        c = c.previous_sibling();
    return XmlNodeAccess::Make(tree_, c);
}

XmlNode XmlNode::Parent() const {
    return XmlNodeAccess::Make(tree_, XmlNodeAccess::Get(*this).parent());
}

std::vector<XmlNode> XmlNode::SelectNodes(std::string_view xpath, std::string* error) const {
    return Select(tree_, XmlNodeAccess::Get(*this), xpath, false, error);
}

XmlNode XmlNode::SelectSingleNode(std::string_view xpath, std::string* error) const {
    std::vector<XmlNode> found = Select(tree_, XmlNodeAccess::Get(*this), xpath, true, error);
    return found.empty() ? XmlNode() : found.front();
}

// "*" matches every element; names are compared byte for byte in UTF-8, and the node itself is
// never included because the walk starts at its children.
std::vector<XmlNode> XmlNode::ElementsByTagName(std::string_view name) const {
    std::vector<XmlNode> result;
    std::string utf8 = Utf8Encode(name);
    bool all = name == "*";
    WalkDescendants(XmlNodeAccess::Get(*this), [&](pugi::xml_node d) {
        if (d.type() == pugi::node_element && (all || utf8 == d.name()))
            result.push_back(XmlNodeAccess::Make(tree_, d));
    });
    return result;
}

XmlNode XmlNode::AppendElement(std::string_view name) {
    pugi::xml_node n = XmlNodeAccess::Get(*this);
    if (!IsUsableName(name))
        return {};
    // A document takes one element only; a second append returns a null node, as does any append
    // to a non-element node.
    if (n.type() == pugi::node_document) {
        if (n.find_child([](pugi::xml_node c) { return c.type() == pugi::node_element; }))
            return {};
    } else if (n.type() != pugi::node_element) {
        return {};
    }
    return XmlNodeAccess::Make(tree_, n.append_child(Utf8Encode(name).c_str()));
}

std::string XmlNode::Xml() const {
    pugi::xml_node n = XmlNodeAccess::Get(*this);
    if (!n)
        return {};
    StringWriter writer;
    // A document is saved through the document itself and an element prints its subtree;
    // kWriteOptions keeps the declaration out of both.
    if (n.type() == pugi::node_document)
        tree_->doc.save(writer, "", kWriteOptions, pugi::encoding_utf8);
    else
        n.print(writer, "", kWriteOptions, pugi::encoding_utf8);
    return Utf8Decode(writer.out);
}

// --- XmlDocument ---

XmlDocument::XmlDocument() : state_(std::make_shared<State>()) {}

const std::string& XmlDocument::ErrorText() const {
    return state_->error;
}

// Returns false so loaders can end with return Fail(...).
bool XmlDocument::Fail(std::string error) {
    state_->tree = std::make_shared<XmlTree>();
    state_->error = std::move(error);
    return false;
}

bool XmlDocument::Parse(std::string_view utf8) {
    try {
        // Parses into a fresh tree; the current one is replaced only when every check passes, or
        // by an empty one through Fail.
        auto tree = std::make_shared<XmlTree>();
        pugi::xml_parse_result parsed =
            tree->doc.load_buffer(utf8.data(), utf8.size(), kParseOptions, pugi::encoding_utf8);
        if (!parsed)
            return Fail("XML parse error at byte " + IntToStr(parsed.offset) + ": " +
                        parsed.description());
        // Fragment mode accepts what a document may not hold at its top level.
        size_t elements = 0;
        // Blank text, comments, processing instructions and doctypes may stand beside the single
        // element.
        for (pugi::xml_node c : tree->doc.children()) {
            if (c.type() == pugi::node_element)
                ++elements;
            else if (IsTextNode(c) && !IsBlank(c.value()))
                return Fail("XML parse error: text outside the document element");
        }
        if (elements == 0)
            return Fail("XML parse error: no document element");
        if (elements > 1)
            return Fail("XML parse error: more than one document element");
        // The declaration named the encoding of the source, which is gone now.
        for (pugi::xml_node c = tree->doc.first_child(); c;) {
            pugi::xml_node next = c.next_sibling();
            if (c.type() == pugi::node_declaration)
                tree->doc.remove_child(c);
            c = next;
        }
        state_->tree = std::move(tree);
        state_->error.clear();
        return true;
    } catch (const std::exception& e) {
        return Fail(std::string("XML parse error: ") + e.what());
    }
}

bool XmlDocument::LoadXml(std::string_view programText) {
    // Drops any text before the first "<?", such as blank lines ahead of the declaration; without
    // "<?" the text is parsed whole.
    size_t start = programText.find("<?");
    if (start != std::string_view::npos)
        programText.remove_prefix(start);
    return Parse(Utf8Encode(programText));
}

bool XmlDocument::LoadXmlUtf8(std::string_view utf8) {
    // The BOM is stripped and validity checked here because Parse assumes its input is UTF-8.
    if (utf8.substr(0, kUtf8Bom.size()) == kUtf8Bom)
        utf8.remove_prefix(kUtf8Bom.size());
    if (!IsValidUtf8(utf8))
        return Fail("XML parse error: the text is not valid UTF-8");
    return Parse(utf8);
}

// With a BOM, no declared encoding, or UTF-8 declared, the bytes are read as UTF-8. For
// encoding="GB2312", DeclaredEncoding gives "gb2312" and the bytes are converted through
// Utf8Encode. Any other encoding fails.
bool XmlDocument::LoadFromFile(const std::string& fileName) {
    const std::optional<std::string> bytes = ReadFileBytes(fileName);
    if (!bytes)
        return Fail("cannot open " + fileName);
    std::string_view text = *bytes;
    if (text.substr(0, kUtf8Bom.size()) == kUtf8Bom)
        return LoadXmlUtf8(text);
    std::string encoding = DeclaredEncoding(text);
    if (encoding.empty() || encoding == "utf-8" || encoding == "utf8")
        return LoadXmlUtf8(text);
    if (IsGbkFamily(encoding))
        return Parse(Utf8Encode(text));
    return Fail("XML parse error: unsupported encoding " + encoding);
}

bool XmlDocument::SaveToFile(const std::string& fileName) const {
    // Sets or clears the error on each save; the method is const but changes state through the
    // shared pointer.
    state_->error =
        WriteFileBytes(fileName, XmlUtf8()) ? std::string() : "cannot write " + fileName;
    return state_->error.empty();
}

XmlNode XmlDocument::Node() const {
    return XmlNodeAccess::Make(state_->tree, state_->tree->doc);
}

XmlNode XmlDocument::DocumentElement() const {
    // A null node while the tree is empty, as after a failed load.
    return XmlNodeAccess::Make(state_->tree, state_->tree->doc.document_element());
}

std::vector<XmlNode> XmlDocument::SelectNodes(std::string_view xpath, std::string* error) const {
    return Node().SelectNodes(xpath, error);
}

XmlNode XmlDocument::SelectSingleNode(std::string_view xpath, std::string* error) const {
    return Node().SelectSingleNode(xpath, error);
}

std::vector<XmlNode> XmlDocument::ElementsByTagName(std::string_view name) const {
    return Node().ElementsByTagName(name);
}

XmlNode XmlDocument::AppendElement(std::string_view name) {
    return Node().AppendElement(name);
}

std::string XmlDocument::Xml() const {
    return Node().Xml();
}

std::string XmlDocument::XmlUtf8() const {
    StringWriter writer;
    // Unlike Xml(), the result stays in UTF-8 and starts with this declaration and a CRLF, so the
    // file says its own encoding.
    writer.out = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n";
    state_->tree->doc.save(writer, "", kWriteOptions, pugi::encoding_utf8);
    return writer.out;
}

} // namespace korim
