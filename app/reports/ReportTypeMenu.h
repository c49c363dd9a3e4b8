#pragma once
// The report-type glyph of the status bar (BtnRptType, kept hidden) and its
// menu PpRptType: the format "分析报告" makes, [IsShow] ReportType. The two
// web page entries are hidden; "Word格式" is the one offered.
#include <QLabel>

class QAction;
class QMenu;

namespace korim {

class ReportTypeGlyph : public QLabel {
public:
    explicit ReportTypeGlyph(QWidget* parent = nullptr);

    // Checks the entry whose tag is ReportType; the left button opens the
    // menu at the mouse.
    void BtnRptTypeMouseDown(Qt::MouseButton button, const QPoint& globalPosition);
    // An entry was clicked and is now `checked`: a checked entry is the only
    // one and its tag the type; unchecking leaves "Word格式" (2) when neither
    // web page entry stays checked. The type is written to system.ini and the
    // glyph shows it.
    void NRpt1Click(int tag, bool checked);
    // The glyph shows picture ReportType + 9.
    void ShowReportType();
    int Picture() const { return picture_; }

    QMenu* PpRptType;
    // The entry of a tag (0 web page with Flash charts, 1 with picture charts,
    // 2 Word).
    QAction* Entry(int tag) const;

protected:
    void mousePressEvent(QMouseEvent* event) override;

private:
    int picture_ = -1;
};

} // namespace korim
