#pragma once
// Saving the page a browser shows as one MHTML file (MIME multipart/related):
// the page and every picture, style sheet and frame it references, each part
// under its address (Content-Location), text parts quoted-printable, others
// base64. Browsers that read MHTML open it (Chromium does).
#include <functional>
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
// cannot be had is left out and listed in `missing`, as is a local file
// referenced by a served page. A local page and its local files are labelled
// with http addresses of the host "localfile.invalid" and their path, as
// browsers use no archive part labelled with a file address; file addresses
// in the local page's text are rewritten to match. Non-ASCII characters of
// addresses are sent and labelled as browsers send them (a path in UTF-8). An
// empty location (the browser shows no document) saves nothing. The file is
// replaced only by a complete archive, and only when mayWrite (asked once,
// just before the file is written) agrees: a caller that stopped waiting says
// no, and the file stays as it was.
MhtSaveResult SaveBrowserAsMht(const std::string& location, const std::string& fileName,
                               const std::function<bool()>& mayWrite = {});

} // namespace korim
