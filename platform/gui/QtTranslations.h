#pragma once
// Qt's own texts (file dialogs, the buttons of message boxes, context menus)
// and the embedded browser's in Chinese, as the rest of the programs speak.
#include <QString>

namespace korim {

// The locale of Qt's own texts in the programs.
inline constexpr const char* QtTextLocale = "zh_CN";

// Loads Qt's Chinese translations (the "qt" and "qtwebengine" catalogs of
// Qt's translations folder, the Debian package qt6-translations-l10n) into
// the running application and makes Chinese the default locale; once per
// process. False, with a trace line, when a catalog is not installed: its
// texts stay English.
bool InstallQtTranslations();

// The folder the translations are looked for in.
QString QtTranslationsFolder();

} // namespace korim
