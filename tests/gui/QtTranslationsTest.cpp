// Qt's own texts speak Chinese in the programs: the buttons of message boxes
// and the labels of file dialogs. The tests' application object is the
// programs' own (GuiApplication), so what they see is what a program shows.
#include "platform/gui/QtTranslations.h"
#include "platform/gui/QtText.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QLocale>
#include <QMessageBox>

#include <gtest/gtest.h>

#include <string>

namespace korim {
namespace {

// Qt's English text translated: some character outside ASCII.
bool Chinese(const QString& text) {
    for (const QChar c : text)
        if (c.unicode() >= 0x4E00 && c.unicode() <= 0x9FFF)
            return true;
    return false;
}

TEST(QtTranslations, BoxButtonsAndFileDialogsAreChinese) {
    if (!QFile::exists(QtTranslationsFolder() + QStringLiteral("/qtbase_zh_CN.qm")) ||
        !QFile::exists(QtTranslationsFolder() + QStringLiteral("/qtwebengine_zh_CN.qm")))
        GTEST_SKIP() << "Qt's Chinese translations are not installed in "
                     << QtTranslationsFolder().toStdString()
                     << " (Debian package qt6-translations-l10n, scripts/install-deps)";
    QMessageBox box(QMessageBox::Question, QStringLiteral("t"), QStringLiteral("x"),
                    QMessageBox::Ok | QMessageBox::Cancel | QMessageBox::Yes | QMessageBox::No);
    for (const auto button :
         {QMessageBox::Ok, QMessageBox::Cancel, QMessageBox::Yes, QMessageBox::No}) {
        const QString text = box.button(button)->text();
        EXPECT_TRUE(Chinese(text)) << text.toStdString();
    }
    EXPECT_EQ(FromQString(box.button(QMessageBox::Cancel)->text()), "取消");

    QFileDialog dialog(nullptr, QStringLiteral("t"));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    for (const char* name : {"lookInLabel", "fileNameLabel", "fileTypeLabel"}) {
        const auto* label = dialog.findChild<QLabel*>(QString::fromLatin1(name));
        ASSERT_NE(label, nullptr) << name;
        EXPECT_TRUE(Chinese(label->text())) << name << ": " << label->text().toStdString();
    }
    // The embedded browser's own texts, and the locale Qt words by.
    EXPECT_TRUE(Chinese(QCoreApplication::translate("RenderViewContextMenuQt", "Back")));
    EXPECT_EQ(QLocale().name(), QStringLiteral("zh_CN"));
    // Loading again changes nothing.
    EXPECT_TRUE(InstallQtTranslations());
}

} // namespace
} // namespace korim
