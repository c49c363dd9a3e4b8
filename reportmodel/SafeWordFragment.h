#pragma once
// Service fragments on their way into a WordML document. The service answers
// the Word sections with WordML markup, which goes into the document as
// markup; what it holds is the service's, not ours: a name with "<" or "&",
// a "<script>" element or a tag left open would make the whole document
// unreadable. A fragment is taken apart and put together again:
//
// - elements and attributes of the document's own namespaces (w, v, o, w10,
//   wx) stay as they are, with their values escaped where they need it;
// - any other tag, a stray "<", ">" or "&" becomes text, escaped; characters
//   XML does not allow are dropped; comments and CDATA sections stay;
// - text outside the elements that hold text is put into a run (and a
//   paragraph) of its own where one can stand;
// - what still cannot be read as well-formed markup of those namespaces
//   (tags crossed or left open) becomes its text alone, one paragraph per
//   paragraph of the fragment.
//
// A fragment that is well-formed WordML already comes out as it went in.
#include <string>
#include <string_view>

namespace korim {

// The fragment (program text) made safe to stand in place of a paragraph of
// a WordML document; "" when nothing is left of it.
std::string SafeWordFragment(std::string_view fragment);

} // namespace korim
