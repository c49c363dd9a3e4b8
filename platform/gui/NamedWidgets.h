#pragma once
// Makers of named controls, as a form's controls carry their names: the rest
// of a program (and its tests) finds each control by the name it is given.
// Captions and items are program text.
#include <initializer_list>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QToolButton;
class QWidget;

namespace korim {

QLineEdit* NamedEdit(const char* name, QWidget* parent);
QCheckBox* NamedCheckBox(const char* name, const char* caption, QWidget* parent);
// A drop-down list of the items, each a separate argument.
QComboBox* NamedCombo(const char* name, std::initializer_list<const char*> items, QWidget* parent);
QPushButton* NamedButton(const char* name, const char* caption, QWidget* parent);
QToolButton* NamedToolButton(const char* name, const char* caption, QWidget* parent);

} // namespace korim
