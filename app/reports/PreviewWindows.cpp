/*
 * Routes section previews: a ".doc" path goes to the desktop opener, and any other path goes to a
 * TfrmPreviewHtml that fills itself with a browser and navigates to its document when shown.
 */
#include "app/reports/PreviewWindows.h"

#include "app/widgets/DialogWidgets.h"
#include "platform/Files.h"
#include "platform/Text.h"
#include "platform/UserPrompts.h"
#include "platform/gui/Browser.h"
#include "platform/gui/DesktopOpen.h"
#include "platform/gui/QtText.h"

#include <QShowEvent>
#include <QVBoxLayout>

namespace korim {

namespace {

constexpr int ClientWidth = 963;
constexpr int ClientHeight = 525;

} // namespace

TfrmPreviewHtml::TfrmPreviewHtml(std::string documentPath, QWidget* parent)
    : QDialog(parent), DocumentPath(std::move(documentPath)) {
    setObjectName(QStringLiteral("frmPreviewHtml"));
    setWindowTitle(ToQString("预览"));
    wb1 = FillWithBrowser(this, ClientWidth, ClientHeight);
}

void TfrmPreviewHtml::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Only a show the program asks for re-centres the window; a spontaneous show from the window
    // system keeps its place.
    if (!event->spontaneous())
        PlaceAtOwnerCentre(this);
    // The page loads only while the browser has no location, so showing the window again does not
    // reload it.
    if (!DocumentPath.empty() && wb1->LocationURL().empty())
        wb1->Navigate(DocumentPath);
}

TfrmPreviewHtml* OpenSectionPreview(const std::string& path, QWidget* parent, bool modal) {
    // The extension check ignores case, so ".DOC" also goes to the desktop.
    if (LowerCase(ExtractFileExt(path)) == ".doc") {
        if (!OpenDocument(path))
            ShowInfoBox("当前预览文档已经打开.");
        return nullptr;
    }
    auto* preview = new TfrmPreviewHtml(path, parent);
    if (!modal) {
        preview->show();
        return preview;
    }
    preview->exec();
    return nullptr;
}

} // namespace korim
