/*
 * Each maker creates a Qt control with `new` under the given parent and sets its object name,
 * which findChild can then look up. Captions and items go through ToQString, while names go
 * through fromLatin1. A non-null parent owns and deletes the control; with a null parent the
 * caller owns it.
 */
#include "platform/gui/NamedWidgets.h"

#include "platform/gui/QtText.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>

namespace korim {

QLineEdit* NamedEdit(const char* name, QWidget* parent) {
    auto* edit = new QLineEdit(parent);
    // fromLatin1 maps each byte to one character, so names are kept as plain ASCII.
    edit->setObjectName(QString::fromLatin1(name));
    return edit;
}

QCheckBox* NamedCheckBox(const char* name, const char* caption, QWidget* parent) {
    auto* box = new QCheckBox(ToQString(caption), parent);
    box->setObjectName(QString::fromLatin1(name));
    return box;
}

QComboBox* NamedCombo(const char* name, std::initializer_list<const char*> items, QWidget* parent) {
    auto* combo = new QComboBox(parent);
    combo->setObjectName(QString::fromLatin1(name));
    // Items are added in argument order, so index 0 is the first argument.
    for (const char* item : items)
        combo->addItem(ToQString(item));
    return combo;
}

QPushButton* NamedButton(const char* name, const char* caption, QWidget* parent) {
    auto* button = new QPushButton(ToQString(caption), parent);
    button->setObjectName(QString::fromLatin1(name));
    return button;
}

QToolButton* NamedToolButton(const char* name, const char* caption, QWidget* parent) {
    // The caption is set after construction because QToolButton has no constructor that takes
    // text.
    auto* button = new QToolButton(parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setText(ToQString(caption));
    return button;
}

} // namespace korim
