#pragma once
// What a web page needs besides its own text to be shown: its pictures, style
// sheets and frames, found in its HTML and CSS, with addresses resolved as a
// browser resolves them.
#include <string>
#include <string_view>
#include <vector>

namespace korim {

enum class PageResourceKind { Picture, StyleSheet, Frame };

struct PageReference {
    PageResourceKind kind = PageResourceKind::Picture;
    std::string url; // absolute, without fragment
    bool operator==(const PageReference&) const = default;
};

// The references of an HTML page at pageUrl (a <base href> in the page takes
// its place), each address once, in the order of the page: <img src>, <input
// type=image src>, "background" attributes, <link rel=stylesheet href>, <frame
// src>, <iframe src>, and the url(...) and @import of <style> elements and
// "style" attributes. Scripts, objects and same-page links are not followed.
std::vector<PageReference> FindHtmlReferences(std::string_view html, const std::string& pageUrl);

// The references of a style sheet at sheetUrl: @import gives style sheets,
// every other url(...) a picture.
std::vector<PageReference> FindCssReferences(std::string_view css, const std::string& sheetUrl);

// The character set an HTML page declares in a <meta> element, lower-cased;
// "" when it declares none.
std::string HtmlDeclaredCharset(std::string_view html);

// The absolute address of a reference made from a page at base: scheme, host
// and path as a browser resolves them ("." and ".." steps removed), without
// the fragment, with blanks, control bytes, '"', '<', '>' and bytes of 0x7F and
// above percent-encoded. "" when the reference is empty or only a fragment.
std::string ResolveUrl(std::string_view base, std::string_view reference);

} // namespace korim
