// XML loading: program text, UTF-8 and files with an encoding declaration, and
// XPath questions over what loaded. Input: a switch byte, an XPath, the XML.
#include "platform/Xml.h"
#include "fuzz/FuzzInput.h"

#include <fstream>
#include <string>

using namespace korim;

namespace {

void Walk(const XmlNode& node, int depth) {
    if (depth > 64)
        return;
    node.NodeName();
    node.Attributes();
    for (const XmlNode& child : node.ChildNodes())
        Walk(child, depth + 1);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::FuzzInput input(data, size);
    const int how = input.Int(0, 2);
    const std::string xpath = input.Text();
    const std::string xml = input.Rest();

    XmlDocument doc;
    bool loaded = false;
    if (how == 0) {
        loaded = doc.LoadXml(xml);
    } else if (how == 1) {
        loaded = doc.LoadXmlUtf8(xml);
    } else {
        std::ofstream(fuzz::ScratchFile("input.xml"), std::ios::binary | std::ios::trunc) << xml;
        loaded = doc.LoadFromFile(fuzz::ScratchFile("input.xml"));
    }
    if (!loaded)
        return 0;
    Walk(doc.Node(), 0);
    doc.DocumentElement().Text();
    doc.Xml();
    doc.XmlUtf8();
    std::string error;
    for (const XmlNode& node : doc.SelectNodes(xpath, &error))
        node.Text();
    doc.ElementsByTagName(xpath);
    return 0;
}
