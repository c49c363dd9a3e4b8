#pragma once
// Small makers of the named controls of the client's dialogs: each control
// gets the name the rest of the client (and the tests) find it by.
#include "platform/UserPrompts.h"

#include <QString>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QWidget;
class QDialog;

namespace korim {

QLineEdit* NamedEdit(const char* name, QWidget* parent);
QCheckBox* NamedCheckBox(const char* name, const char* caption, QWidget* parent);
// A drop-down list of the items (program text), each a separate argument.
QComboBox* NamedCombo(const char* name, std::initializer_list<const char*> items, QWidget* parent);
QPushButton* NamedButton(const char* name, const char* caption, QWidget* parent);
QGroupBox* Group(const char* caption, QWidget* parent);
// A blue link; its linkActivated signal is the click.
QLabel* NamedLink(const char* name, const char* caption, QWidget* parent);
// A question box with the question icon; the answer.
PromptAnswer AskQuestion(const char* title, const char* text,
                         PromptButtons buttons = PromptButtons::YesNo);

class WebBrowser;
// A browser filling the window, which frees itself when closed and starts at
// the given size.
WebBrowser* FillWithBrowser(QDialog* window, int width, int height);

// A plain text label (program text).
QLabel* Caption(const char* text, QWidget* parent);

} // namespace korim
