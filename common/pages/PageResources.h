#pragma once
// What a web page needs besides its own text to be shown: its pictures, style
// sheets and frames, found in its HTML and CSS, with addresses resolved as a
// browser resolves them; and the same references rewritten to other addresses.
#include <functional>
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

// The character set a page's or style sheet's text is written in; it decides
// how the non-ASCII characters of its addresses are sent.
enum class PageCharset { Gbk, Utf8 };

// A page's character set: the one its <meta> declares when that is UTF-8 or
// of the GBK family; otherwise UTF-8 when the bytes are valid UTF-8, else GBK.
PageCharset HtmlPageCharset(std::string_view html);
// A style sheet's: its @charset rule's (UTF-8 or the GBK family), otherwise
// that of the page that uses it.
PageCharset CssSheetCharset(std::string_view css, PageCharset referrer);

// The references of an HTML page at pageUrl (a <base href> in the page takes
// its place), each address once, in the order of the page: <img src>, <input
// type=image src>, "background" attributes, <link rel=stylesheet href>, <frame
// src>, <iframe src>, and the url(...) and @import of <style> elements and
// "style" attributes. Scripts, objects and same-page links are not followed.
// Addresses are read in the page's character set (HtmlPageCharset).
std::vector<PageReference> FindHtmlReferences(std::string_view html, const std::string& pageUrl);

// The references of a style sheet at sheetUrl written in the given character
// set: @import gives style sheets, every other url(...) a picture.
std::vector<PageReference> FindCssReferences(std::string_view css, const std::string& sheetUrl,
                                             PageCharset charset);

// Gives the address a reference is to have instead of its resolved address
// url; "" keeps the reference as written.
using ReferenceRewrite = std::function<std::string(const std::string& url)>;

// The page with its references (those FindHtmlReferences finds, and the
// <base href>) replaced by the addresses `rewrite` gives, written so that a
// browser resolves them to exactly those addresses. A reference inside a
// "style" attribute that holds character references stays as written.
std::string RewriteHtmlReferences(std::string_view html, const std::string& pageUrl,
                                  const ReferenceRewrite& rewrite);
// The same for a style sheet.
std::string RewriteCssReferences(std::string_view css, const std::string& sheetUrl,
                                 PageCharset charset, const ReferenceRewrite& rewrite);

// The character set of an HTML page as its <meta> element declares it,
// lower-cased; "" when it declares none.
std::string HtmlDeclaredCharset(std::string_view html);

// The absolute address of a reference made from a page at base: scheme, host
// and path as a browser resolves them ("." and ".." steps removed), without
// the fragment. Non-ASCII characters are percent-encoded as a browser sends
// them: in scheme, host and path as their UTF-8 bytes (the reference is read
// in `charset`), in the query as the bytes of the page's own character set.
// Blanks, control bytes, '"', '<' and '>' are percent-encoded too. "" when the
// reference is empty or only a fragment.
std::string ResolveUrl(std::string_view base, std::string_view reference,
                       PageCharset charset = PageCharset::Gbk);

} // namespace korim
