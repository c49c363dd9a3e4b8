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
    window->setAttribute(Qt::WA_DeleteOnClose);
    auto* browser = new WebBrowser(window);
    browser->setObjectName(QStringLiteral("wb1"));
    auto* layout = new QVBoxLayout(window);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(browser);
    window->resize(width, height);
    return browser;
}

void PlaceAtScreenCentre(QWidget* window) {
    const QWidget* owner = window->parentWidget() ? window->parentWidget() : window;
    const QScreen* screen = owner->screen() ? owner->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect area = screen->geometry();
    const QSize size = window->frameGeometry().size();
    window->move(area.left() + (area.width() - size.width()) / 2,
                 area.top() + (area.height() - size.height()) / 2);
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
        memo->setVerticalScrollBarPolicy(count >= lines ? Qt::ScrollBarAlwaysOn
                                                        : Qt::ScrollBarAlwaysOff);
    };
    QObject::connect(memo, &QPlainTextEdit::textChanged, memo, follow);
    follow();
}

} // namespace korim
