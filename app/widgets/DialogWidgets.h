#pragma once
// Small makers of the controls of the client's dialogs: the named controls
// every program makes (NamedWidgets.h), and the client's own.
#include "platform/UserPrompts.h"
#include "platform/gui/NamedWidgets.h"

#include <QString>

class QGroupBox;
class QLabel;
class QPlainTextEdit;
class QWidget;
class QDialog;

namespace korim {

QGroupBox* Group(const char* caption, QWidget* parent);
// A blue link; its linkActivated signal is the click.
QLabel* NamedLink(const char* name, const char* caption, QWidget* parent);
// A question box with the question icon; the answer. `defaultButton`:
// nothing for the first button.
PromptAnswer AskQuestion(const char* title, const char* text,
                         PromptButtons buttons = PromptButtons::YesNo,
                         std::optional<PromptAnswer> defaultButton = std::nullopt);

class WebBrowser;
// A browser filling the window, which frees itself when closed and starts at
// the given size.
WebBrowser* FillWithBrowser(QDialog* window, int width, int height);

// Places a top-level window, at its size as it stands, at the centre of the
// screen it opens on (its owner's): the program places it, since a window
// manager may be absent, and a dialog would otherwise open over its owner.
void PlaceAtScreenCentre(QWidget* window);
// Places a top-level window, at its size as it stands, at the centre of its
// owner's window, explicitly: a window holding a web view has its native
// window made again after it shows, and the toolkit's own centring does not
// carry over to the new one. Without an owner, at the screen's centre.
void PlaceAtOwnerCentre(QWidget* window);

// A plain text label (program text).
QLabel* Caption(const char* text, QWidget* parent);

// The memo shows its vertical scroll bar from `lines` lines of text on and
// none below, after every change of its text.
void ScrollBarFromLines(QPlainTextEdit* memo, int lines);

} // namespace korim
