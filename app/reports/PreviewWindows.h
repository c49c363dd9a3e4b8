#pragma once
// Previews of one section document from the process grid: a Word section goes
// to the desktop's program for it, an HTML section shows in a window of its own.
#include <QDialog>

#include <string>

namespace korim {

class WebBrowser;

class TfrmPreviewHtml : public QDialog {
public:
    explicit TfrmPreviewHtml(std::string documentPath, QWidget* parent = nullptr);
    const std::string DocumentPath;
    WebBrowser* wb1;

protected:
    void showEvent(QShowEvent* event) override;
};

// Opens the preview of a section document. A Word document (".doc") goes
// through the desktop's open hook; when the desktop does not take it the user
// is told. Any other document shows in an HTML preview that frees itself on
// close: modally, or left open when `modal` is false (returned then).
TfrmPreviewHtml* OpenSectionPreview(const std::string& path, QWidget* parent, bool modal = true);

} // namespace korim
