/*
 * A label that draws its text cut to its contents width with a trailing "…", while text() keeps
 * the whole text. setText and every resize recompute the tooltip from the elided text.
 */
#include "app/widgets/StatusPane.h"

#include <QFontMetrics>
#include <QPainter>
#include <QStyle>

namespace korim {

StatusPane::StatusPane(const char* name, QWidget* parent) : QLabel(parent) {
    setObjectName(QLatin1String(name));
    setTextFormat(Qt::PlainText);
}

void StatusPane::setText(const QString& text) {
    QLabel::setText(text);
    FollowWidth();
}

QString StatusPane::ShownText() const {
    // elidedText returns the text unchanged when it fits the width, which FollowWidth relies on.
    return fontMetrics().elidedText(text(), Qt::ElideRight, contentsRect().width());
}

// This replaces QLabel's own painting, so only the elided text is drawn.
void StatusPane::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    style()->drawItemText(&painter, contentsRect(),
                          QStyle::visualAlignment(layoutDirection(), alignment()), palette(),
                          isEnabled(), ShownText(), foregroundRole());
}

void StatusPane::resizeEvent(QResizeEvent* event) {
    QLabel::resizeEvent(event);
    FollowWidth();
}

// The tooltip tells the whole text only when the pane cannot.
void StatusPane::FollowWidth() {
    // The tooltip is cleared whenever the text fits, including an empty text.
    setToolTip(ShownText() == text() ? QString() : text());
}

} // namespace korim
