#include "platform/gui/QtTranslations.h"

#include "platform/StatusSink.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

#include <string>

namespace korim {

QString QtTranslationsFolder() {
    return QLibraryInfo::path(QLibraryInfo::TranslationsPath);
}

bool InstallQtTranslations() {
    // Owned by the application object, which outlives every window.
    static QTranslator* installed = nullptr;
    if (installed)
        return true;
    auto* app = QCoreApplication::instance();
    if (!app)
        return false;
    auto* translator = new QTranslator(app);
    const QLocale chinese(QString::fromLatin1(QtTextLocale));
    if (!translator->load(chinese, QStringLiteral("qt"), QStringLiteral("_"),
                          QtTranslationsFolder()) ||
        !QCoreApplication::installTranslator(translator)) {
        delete translator;
        ReportStatus(StatusKind::Trace,
                     "Qt translations not found in " + QtTranslationsFolder().toStdString() +
                         " (package qt6-translations-l10n): Qt's own texts stay English");
        return false;
    }
    installed = translator;
    return true;
}

} // namespace korim
