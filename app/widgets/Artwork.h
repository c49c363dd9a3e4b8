#pragma once
// The window's pictures, drawn at run time: logo, page-button and
// window-button icons, the status glyph's pictures and the grid's pictures.
#include <QIcon>
#include <QPixmap>

namespace korim {

QPixmap LogoPicture(int size);
// White line drawings on the banner's blue; one per main page.
QIcon PageButtonIcon(int page);

enum class WindowButton { Menu, Minimise, Maximise, Restore, Close, Panel };
QIcon WindowButtonIcon(WindowButton button);

// Status glyph: 0 idle, 1 report running, 2 the same under the mouse,
// 3 extension hint under the mouse, 4 extension hint; the report-type glyph's
// 9 web page with Flash charts, 10 with picture charts, 11 Word.
// 3 extension hint under the mouse, 4 extension hint, 5 the service cannot be
// reached.
inline constexpr int ServiceTroubleGlyph = 5;
QPixmap StatusGlyph(int picture);
// Process grid: GridWaitingPicture (12), GridReadyPicture (14).
QIcon GridPicture(int picture);

} // namespace korim
