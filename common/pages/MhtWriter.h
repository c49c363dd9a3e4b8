#pragma once
// Saving the page a browser shows as one MHTML file (MIME multipart/related):
// the page and every picture, style sheet and frame it references, each part
// under its address (Content-Location), text parts quoted-printable, others
// base64. Browsers that read MHTML open it (Chromium does).
#include <string>
#include <vector>

namespace korim {

struct MhtSaveResult {
    bool saved = false;
    std::string error;                // why nothing was saved
    std::vector<std::string> missing; // resources that could not be fetched and were left out
};

// Saves the page at the browser's current location: an http or https address
// (fetched through the HTTP client with the proxy settings), a file address or
// a local path (read directly). Resources are fetched the same way; one that
// cannot be had is left out and listed in `missing`, as is a file address
// referenced by a served (non-file) page. An empty location (the
// browser shows no document) saves nothing. The file is replaced only by a
// complete archive.
MhtSaveResult SaveBrowserAsMht(const std::string& location, const std::string& fileName);

} // namespace korim
