#include "platform/gui/QtTranslations.h"

#include "platform/StatusSink.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

#include <optional>
#include <string>

namespace korim {

namespace {

// Qt's own texts, and the embedded browser's menus and messages.
constexpr const char* Catalogs[] = {"qt", "qtwebengine"};

} // namespace

QString QtTranslationsFolder() {
    return QLibraryInfo::path(QLibraryInfo::TranslationsPath);
}

bool InstallQtTranslations() {
    // Loaded once; the translators are owned by the application object,
    // which outlives every window.
    static std::optional<bool> installed;
    if (installed)
        return *installed;
    auto* app = QCoreApplication::instance();
    if (!app)
        return false;
    const QLocale chinese(QString::fromLatin1(QtTextLocale));
    // What Qt words by the locale (the type of a file in a file dialog, the
    // embedded browser's own pages) speaks Chinese too; the browser takes
    // its language when it starts, so this comes before any page.
    QLocale::setDefault(chinese);
    bool all = true;
    for (const char* catalog : Catalogs) {
        auto* translator = new QTranslator(app);
        if (translator->load(chinese, QString::fromLatin1(catalog), QStringLiteral("_"),
                             QtTranslationsFolder()) &&
            QCoreApplication::installTranslator(translator))
            continue;
        delete translator;
        all = false;
        ReportStatus(StatusKind::Trace,
                     std::string("Qt translations \"") + catalog + "\" not found in " +
                         QtTranslationsFolder().toStdString() +
                         " (package qt6-translations-l10n): those texts stay English");
    }
    installed = all;
    return all;
}

} // namespace korim
