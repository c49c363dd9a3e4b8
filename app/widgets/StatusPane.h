#pragma once
// The status bar's text pane: a line of fixed width. A text wider than the
// pane is drawn cut with "…" and its whole text becomes the pane's tooltip,
// so a long reason (a service that stopped answering, say) can still be read.
#include <QLabel>

namespace korim {

class StatusPane : public QLabel {
public:
    StatusPane(const char* name, QWidget* parent);

    // Shows the text; text() keeps it whole. (Reached through a StatusPane,
    // not a QLabel, so that the tooltip follows the text.)
    void setText(const QString& text);
    // The text as the pane draws it now.
    QString ShownText() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void FollowWidth();
};

} // namespace korim
