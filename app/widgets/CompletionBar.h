#pragma once
// The line that tells a report's end: its whole text (wrapped to the room it
// has, and as its tooltip) and the links "打开" and "打开文件夹" on the
// report's file and "我知道了", which hides the line.
#include <QFrame>

#include <functional>
#include <string>

class QLabel;

namespace korim {

class CompletionBar : public QFrame {
public:
    // The file the links open, asked for when a link is clicked.
    using FileOf = std::function<std::string()>;

    CompletionBar(const char* name, FileOf file, QWidget* parent);

    // Shows the line with the whole text, wrapped to `room` pixels; the file
    // links only `withFile` (a report that was not written has none).
    void ShowText(const std::string& text, int room, bool withFile = true);
    // The whole text of the line shown last.
    std::string FullText() const { return fullText_; }

    // "打开": the file with the desktop's program, or a box when it has none.
    void OpenClick();
    // "打开文件夹": the file's folder with the file chosen.
    void FolderClick();
    // "我知道了".
    void DismissClick();
    // Runs after the line was hidden by "我知道了".
    std::function<void()> OnDismissed;

    QLabel* Text;
    QLabel* OpenLink;
    QLabel* FolderLink;
    QLabel* DismissLink;

private:
    FileOf file_;
    std::string fullText_;
};

} // namespace korim
