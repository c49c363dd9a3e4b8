#pragma once
// Saving the page a browser of the window shows as one MHT archive. The
// archive holds the page and every picture, style sheet and frame it
// references, read again from where the page has them, so that it opens
// complete offline.
#include "common/pages/MhtWriter.h"

#include <cstdint>
#include <functional>
#include <string>

namespace korim {

class WebBrowser;

// Saves the page the browser shows into fileName without holding up the
// window: done runs later on the UI thread with `saved` once the archive is
// written (`missing` lists what it had to leave out), not saved when the
// browser shows no page, the page could not be read or the file not written,
// or the save did not end within limitMs of clock time. The fetches of the
// page's resources take at most two thirds of limitMs in all and a third
// each; one not had by then is left out and listed in `missing`, and
// counted by what became of it (`refused`, `overTime`, `notAsked`). The file
// is replaced only by a complete archive, and never after a save that is not
// saved.
void SaveShownPageAsMht(WebBrowser& browser, const std::string& fileName,
                        std::function<void(const MhtSaveResult& result)> done, int64_t limitMs);

// The user's words for why an archive was not saved ("" for a saved one).
std::string MhtFailureText(const MhtSaveResult& result);

// The user's words for what an archive left out: "" when nothing.
std::string MissingResourcesText(const MhtSaveResult& result);

} // namespace korim
