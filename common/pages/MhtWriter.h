#pragma once
// Saving the page a browser shows as one MHTML file (MIME multipart/related):
// the page and the pictures, style sheets and frames the browser loads for it,
// each part
// under its address (Content-Location), text parts quoted-printable, others
// base64. Browsers that read MHTML open it (Chromium does).
#include <functional>
#include <string>
#include <vector>

namespace korim {

// Why an archive was not saved, for the message its caller shows.
enum class MhtFailure {
    None,
    NoDocument,     // the browser shows no document
    PageUnreadable, // the page itself could not be read or fetched
    TimedOut,       // the save did not end in time (or its caller stopped waiting)
    Unwritable,     // the file could not be written
};

struct MhtSaveResult {
    bool saved = false;
    MhtFailure failure = MhtFailure::None;
    std::string error;                // why nothing was saved
    std::vector<std::string> missing; // references left out: not fetched, no picture, not allowed
    // How many of `missing` were asked of a host that refused the connection
    // (or broke it off unanswered) to the end of their fetch.
    size_t refused = 0;
    // How many ran out of time while their host kept them.
    size_t overTime = 0;
    // How many were not asked at all: the fetches' time was spent before them.
    size_t notAsked = 0;
};

// The clock time the fetches of one save may take (0: no bound of its own
// beyond the retries of every request): each remote resource at most
// `eachMs`, all of them together `allMs` from the start of the save. A
// resource not had in time is left out and listed, as one that failed; the
// page itself, not had in time, is no archive.
struct MhtFetchLimits {
    int64_t eachMs = 0;
    int64_t allMs = 0;
};

// Saves the page at the browser's current location: an http or https address
// (fetched through the HTTP client with the proxy settings and the retries of
// every request), a file address or a local path (read directly). Resources
// are fetched the same way, only those the browser loads for the page: for a
// local page, nothing of the web but pictures (its frames, style sheets and
// scripts from there are neither asked for nor listed); one that cannot be had is left out and
// listed in `missing`, and so is a picture that does not decode whole or is above the picture
// limits of platform/Picture.h (a download stops reading at the limit; an archive part is always
// the type it names, and a picture naming the address of a page or style sheet of the archive is no
// picture). A local page takes only the regular files inside its own folder (symbolic links
// resolved, no way out of the folder); every other local file it references
// is left out and listed, as is any local file a served page references. A
// local page and its files are labelled with http addresses of the host
// "localfile.invalid" and their paths below the page's folder, so the archive
// names no folder of the machine and browsers use its parts (they take none
// labelled with a file address); the local page's references to its files are
// rewritten to match. Non-ASCII characters of addresses are sent and labelled
// as browsers send them (a path in UTF-8). An empty location (the browser
// shows no document) saves nothing. The file is replaced only by a complete
// archive, and only when mayWrite (asked once, just before the file is
// written) agrees: a caller that stopped waiting says no, and the file stays
// as it was.
MhtSaveResult SaveBrowserAsMht(const std::string& location, const std::string& fileName,
                               const std::function<bool()>& mayWrite = {},
                               const MhtFetchLimits& limits = {});

} // namespace korim
