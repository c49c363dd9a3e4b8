/*
 * Shows a one-line notice row that stays hidden until ShowText is called. The row holds a
 * plain-text label and three links: open the file, open its folder, and dismiss. The file path
 * comes from the file_ callable, which is asked again at each click. Dismissing hides the row and
 * tells OnDismissed.
 */
#include "app/widgets/CompletionBar.h"

#include "app/widgets/DialogWidgets.h"
#include "platform/Files.h"
#include "platform/gui/DesktopOpen.h"
#include "platform/gui/ExceptionSafe.h"
#include "platform/gui/QtText.h"

#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>

#include <algorithm>

namespace korim {

CompletionBar::CompletionBar(const char* name, FileOf file, QWidget* parent)
    : QFrame(parent), file_(std::move(file)) {
    setObjectName(QLatin1String(name));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(12, 0, 0, 0);
    Text = new QLabel(this);
    Text->setObjectName(QStringLiteral("CompletionHintText"));
    // Plain text keeps characters in a report's text from being read as markup.
    Text->setTextFormat(Qt::PlainText);
    // The line is read whole: what an incomplete report lacks is never cut.
    Text->setWordWrap(true);
    OpenLink = NamedLink("RzURLLabel3", "打开", this);
    FolderLink = NamedLink("RzURLLabel4", "打开文件夹", this);
    DismissLink = NamedLink("RzURLLabel5", "我知道了", this);
    for (QLabel* label : {Text, OpenLink, FolderLink, DismissLink})
        row->addWidget(label);
    connect(OpenLink, &QLabel::linkActivated, this,
            SafeSlot("RzURLLabel3", [this](const QString&) { OpenClick(); }));
    connect(FolderLink, &QLabel::linkActivated, this,
            SafeSlot("RzURLLabel4", [this](const QString&) { FolderClick(); }));
    connect(DismissLink, &QLabel::linkActivated, this,
            SafeSlot("RzURLLabel5", [this](const QString&) { DismissClick(); }));
    hide();
}

void CompletionBar::ShowText(const std::string& text, int room, bool withFile) {
    fullText_ = text;
    const QString whole = ToQString(text);
    Text->setText(whole);
    // As wide as the text, at most the room; a longer text takes more lines,
    // and the bar grows with them.
    const QFontMetrics metrics(Text->font());
    // The width is the text's advance plus 4, capped at the room, and the room is raised to at
    // least 120. For example, room 500 with text 300 wide gives 304, and room 50 with the same
    // text gives 120.
    const int width = std::min(std::max(room, 120), metrics.horizontalAdvance(whole) + 4);
    // The fixed height comes from heightForWidth, so every wrapped line gets room at that width.
    Text->setFixedSize(width, Text->heightForWidth(width));
    Text->setToolTip(whole);
    setToolTip(whole);
    // Without a file, only the text and the dismiss link show.
    OpenLink->setVisible(withFile);
    FolderLink->setVisible(withFile);
    show();
}

void CompletionBar::OpenClick() {
    // The path is passed on unchecked; handling a missing file is left to OpenDocumentOrTell.
    OpenDocumentOrTell(file_());
}

void CompletionBar::FolderClick() {
    const std::string file = file_();
    // A path that no longer exists makes the folder link do nothing.
    if (FileExists(file))
        ShowFileInFolderOrTell(file);
}

void CompletionBar::DismissClick() {
    hide();
    // OnDismissed is optional; the row hides either way.
    if (OnDismissed)
        OnDismissed();
}

} // namespace korim
