#pragma once
// Saving the page a browser of the window shows as one MHT archive. The
// archive holds the page and every picture, style sheet and frame it
// references, read again from where the page has them, so that it opens
// complete offline.
#include <cstdint>
#include <functional>
#include <string>

namespace korim {

class WebBrowser;

// Saves the page the browser shows into fileName without holding up the
// window: done runs later on the UI thread, done(true) once the archive is
// written, done(false) when the browser shows no page, the page could not be
// read or the file not written, or the save did not end within limitMs of
// clock time. The file is replaced only by a complete archive, and never after
// done(false).
void SaveShownPageAsMht(WebBrowser& browser, const std::string& fileName,
                        std::function<void(bool ok)> done, int64_t limitMs);

} // namespace korim
