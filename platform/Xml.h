#pragma once
// A small XML DOM: load, XPath selection, child positions, texts and attributes,
// building and saving small documents.
//
// Texts going in and coming out are program text (CP936); the tree itself holds
// UTF-8. Characters CP936 lacks come out as "?". Loading never throws: a document
// that does not load answers false and tells why in ErrorText(), and is left empty.
//
// Whitespace-only text between elements is dropped while loading, so child
// positions count only elements, non-blank text, CDATA, comments and processing
// instructions. A null node (missing child, no match) answers every question
// with an empty result, so readers can chain calls without checks.
//
// Node handles keep their document's tree alive; copies of an XmlDocument share
// one document. Neither is safe to change from two threads at once.
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace korim {

struct XmlTree;

enum class XmlNodeType { Null, Document, Element, Text, CData, Comment, ProcessingInstruction };

class XmlNode {
public:
    XmlNode() = default;

    bool IsNull() const { return node_ == nullptr; }
    explicit operator bool() const { return node_ != nullptr; }
    bool operator==(const XmlNode& other) const { return node_ == other.node_; }
    XmlNodeType Type() const;

    // Element name; "#text", "#cdata-section", "#comment", "#document" for the others.
    std::string NodeName() const;
    // An element's (or the document's) text: every descendant text and CDATA,
    // in document order. Other nodes: their own value.
    std::string Text() const;
    std::string TextUtf8() const;
    // Replaces an element's children by one text node (a text node: its value).
    void SetText(std::string_view programText);

    // "" when the attribute is missing.
    std::string Attribute(std::string_view name) const;
    bool HasAttribute(std::string_view name) const;
    void SetAttribute(std::string_view name, std::string_view value);
    // Name and value of every attribute, in document order.
    std::vector<std::pair<std::string, std::string>> Attributes() const;

    std::vector<XmlNode> ChildNodes() const;
    size_t ChildCount() const;
    // The child at a 0-based position; a null node when there is none.
    XmlNode Child(size_t index) const;
    XmlNode FirstChild() const;
    XmlNode LastChild() const;
    XmlNode Parent() const;

    // XPath relative to this node. An invalid expression selects nothing and,
    // when `error` is given, says why there.
    std::vector<XmlNode> SelectNodes(std::string_view xpath, std::string* error = nullptr) const;
    XmlNode SelectSingleNode(std::string_view xpath, std::string* error = nullptr) const;
    // Descendant elements with that name ("*": all), in document order.
    std::vector<XmlNode> ElementsByTagName(std::string_view name) const;

    // Creates an element and appends it as the last child. A null node when the
    // name is not a usable element name, when this node cannot hold elements,
    // or when a document would get a second document element.
    XmlNode AppendElement(std::string_view name);

    // The node's markup as program text.
    std::string Xml() const;

private:
    friend class XmlDocument;
    friend struct XmlNodeAccess;
    XmlNode(std::shared_ptr<XmlTree> tree, void* node) : tree_(std::move(tree)), node_(node) {}

    std::shared_ptr<XmlTree> tree_;
    void* node_ = nullptr;
};

class XmlDocument {
public:
    XmlDocument(); // empty

    // Program text (CP936), taken from its first "<?" on (the whole text when it
    // has none). Whatever encoding the declaration names, the text is read as
    // CP936, because program text is what it is.
    bool LoadXml(std::string_view programText);
    // Text that is already UTF-8; text that is not valid UTF-8 does not load.
    bool LoadXmlUtf8(std::string_view utf8);
    // A file in the encoding its declaration names: UTF-8 (also without a
    // declaration) or the GBK family (read as CP936); other encodings do not
    // load. The file name is program text.
    bool LoadFromFile(const std::string& fileName);
    // Writes XmlUtf8() to the file, replacing it.
    bool SaveToFile(const std::string& fileName) const;
    // Why the last load or save failed; "" after a success.
    const std::string& ErrorText() const;

    XmlNode Node() const; // the document node itself
    XmlNode DocumentElement() const;
    std::vector<XmlNode> SelectNodes(std::string_view xpath, std::string* error = nullptr) const;
    XmlNode SelectSingleNode(std::string_view xpath, std::string* error = nullptr) const;
    std::vector<XmlNode> ElementsByTagName(std::string_view name) const;
    // Creates the document element (a null node when there is one already).
    XmlNode AppendElement(std::string_view name);

    // The markup as program text, without declaration.
    std::string Xml() const;
    // The markup as UTF-8 behind an XML declaration naming UTF-8.
    std::string XmlUtf8() const;

private:
    struct State;
    bool Parse(std::string_view utf8);
    bool Fail(std::string error);
    std::shared_ptr<State> state_;
};

} // namespace korim
