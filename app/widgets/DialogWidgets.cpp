/*
 * Makers of the client's small dialog controls and helpers for placing top-level windows.
 * NamedLink builds a rich-text label whose only anchor points at "#", so a click shows up only as
 * linkActivated. AskQuestion fills a MessagePrompt and hands it to ShowMessage.
 * PlaceAtScreenCentre and PlaceAtOwnerCentre both go through PlaceAtCentreOf, which clamps the
 * window's top left corner to the owner's screen. ScrollBarFromLines re-checks the memo's line
 * count after every text change.
 */
#include "app/widgets/DialogWidgets.h"

#include "platform/gui/Browser.h"
#include "platform/gui/QtText.h"

#include <QDialog>
#include <QGroupBox>
#include <QGuiApplication>
#include <QLabel>
#include <QPlainTextEdit>
#include <QScreen>
#include <QTextDocument>
#include <QVBoxLayout>

#include <algorithm>
#include <string>

namespace korim {

QGroupBox* Group(const char* caption, QWidget* parent) {
    return new QGroupBox(ToQString(caption), parent);
}

QLabel* NamedLink(const char* name, const char* caption, QWidget* parent) {
    // The caption goes into the anchor's HTML as it is; the "#" target is never followed, only
    // reported through linkActivated.
    auto* link = new QLabel(ToQString(std::string("<a href=\"#\">") + caption + "</a>"), parent);
    link->setObjectName(QString::fromLatin1(name));
    link->setTextFormat(Qt::RichText);
    link->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
    link->setCursor(Qt::PointingHandCursor);
    return link;
}

PromptAnswer AskQuestion(const char* title, const char* text, PromptButtons buttons,
                         std::optional<PromptAnswer> defaultButton) {
    MessagePrompt question;
    question.Icon = PromptIcon::Question;
    question.Buttons = buttons;
    question.Title = title;
    question.Text = text;
    question.DefaultButton = defaultButton;
    return ShowMessage(question);
}

WebBrowser* FillWithBrowser(QDialog* window, int width, int height) {
    // The browser is a child of the dialog, so both are deleted when the dialog closes; the
    // returned pointer must not be used after that.
    window->setAttribute(Qt::WA_DeleteOnClose);
    auto* browser = new WebBrowser(window);
    browser->setObjectName(QStringLiteral("wb1"));
    auto* layout = new QVBoxLayout(window);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(browser);
    window->resize(width, height);
    return browser;
}

namespace {

const QScreen* OwnersScreen(const QWidget* window) {
    // A window without a parent uses its own screen. When that screen is unknown the primary
    // screen is used, which can still be null, so callers test the result.
    const QWidget* owner = window->parentWidget() ? window->parentWidget() : window;
    return owner->screen() ? owner->screen() : QGuiApplication::primaryScreen();
}

// An explicit position: it stays through a new native window. Its top left
// corner stays on the screen, so that a window larger than what it is
// centred on keeps its title bar within reach.
void PlaceAtCentreOf(QWidget* window, const QRect& area) {
    // frameGeometry includes the native frame, so the outer size is centred. Example: an area at
    // left 0 and 1920 wide with a 600-wide window gives x = 660; a 2200-wide window gives x =
    // -140.
    const QSize size = window->frameGeometry().size();
    QPoint at(area.left() + (area.width() - size.width()) / 2,
              area.top() + (area.height() - size.height()) / 2);
    if (const QScreen* screen = OwnersScreen(window)) {
        // In the 2200-wide case, x = -140 is raised to the screen's left edge. Only the top and
        // left are clamped, so the right or bottom may still run off the screen.
        at.setX(std::max(at.x(), screen->geometry().left()));
        at.setY(std::max(at.y(), screen->geometry().top()));
    }
    window->move(at);
}

} // namespace

void PlaceAtScreenCentre(QWidget* window) {
    if (const QScreen* screen = OwnersScreen(window))
        PlaceAtCentreOf(window, screen->geometry());
}

void PlaceAtOwnerCentre(QWidget* window) {
    // The owner is the top-level window that holds the parent, not the parent widget itself.
    const QWidget* owner = window->parentWidget() ? window->parentWidget()->window() : nullptr;
    if (owner)
        PlaceAtCentreOf(window, owner->frameGeometry());
    else
        PlaceAtScreenCentre(window);
}

QLabel* Caption(const char* text, QWidget* parent) {
    auto* label = new QLabel(ToQString(text), parent);
    label->setWordWrap(true);
    return label;
}

void ScrollBarFromLines(QPlainTextEdit* memo, int lines) {
    const auto follow = [memo, lines] {
        // Lines as shown: a long paragraph wrapped counts each of its lines.
        const int count = std::max(memo->blockCount(), memo->document()->lineCount());
        // With lines = 5, three paragraphs where one wraps onto three lines count as 5, so the bar
        // turns on; the check is >=, so exactly `lines` lines already shows it.
        memo->setVerticalScrollBarPolicy(count >= lines ? Qt::ScrollBarAlwaysOn
                                                        : Qt::ScrollBarAlwaysOff);
    };
    // The memo is the connection's context, so the connection ends when the memo is destroyed; the
    // direct call then sets the bar for the text already present.
    QObject::connect(memo, &QPlainTextEdit::textChanged, memo, follow);
    follow();
}

} // namespace korim
