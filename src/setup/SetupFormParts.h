/*
 * Creates the setup page's widgets with name, size limits and parent set in one call. Most makers
 * pass a new widget through Named, which hands back the same pointer. Widgets given a parent are
 * owned and deleted by it, so callers keep plain pointers.
 */
#pragma once
// The small makers the setup page and its tabs build their controls with:
// each names the control (tests and scripts find controls by these names).
#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QString>
#include <QStringList>

#include "setup/TSpinEdit.h"

namespace SetupFormParts {

// Returns the widget's own type rather than QWidget, so a maker can go on to call its specific
// methods without a cast.
template <typename T>
inline T* Named(T* widget, const char* name) {
  widget->setObjectName(QString::fromLatin1(name));
  return widget;
}

inline QGroupBox* Group(const char* name, const QString& title, QWidget* parent) {
  return Named(new QGroupBox(title, parent), name);
}

// Captions get no object name, so unlike the other controls they cannot be found by one.
inline QLabel* Label(const QString& text, QWidget* parent) { return new QLabel(text, parent); }

inline QLineEdit* Edit(const char* name, QWidget* parent, int width = 80) {
  auto* edit = Named(new QLineEdit(parent), name);
  // Only an upper bound: a layout may still make the field narrower.
  edit->setMaximumWidth(width);
  return edit;
}

inline TSpinEdit* Spin(const char* name, int minimum, int maximum, QWidget* parent, const QString& hint = QString()) {
  auto* edit = Named(new TSpinEdit(minimum, maximum, parent), name);
  edit->setMaximumWidth(80);
  if (!hint.isEmpty()) edit->setToolTip(hint);
  return edit;
}

inline QComboBox* Combo(const char* name, QWidget* parent, const QStringList& items = {}) {
  auto* box = Named(new QComboBox(parent), name);
  // Filling an empty box selects its first item, so index 0 is current unless the list is empty.
  box->addItems(items);
  return box;
}

inline QPushButton* Button(const char* name, const QString& caption, QWidget* parent) {
  return Named(new QPushButton(caption, parent), name);
}

inline QRadioButton* Radio(const char* name, const QString& caption, QWidget* parent) {
  return Named(new QRadioButton(caption, parent), name);
}

// A row "caption  control  unit" in a grid.
inline void Row(QGridLayout* grid, int row, const QString& caption, QWidget* control, const QString& unit = {}) {
  // The grid should already be installed on a widget; before that parentWidget() is null and the
  // labels start without a parent.
  QWidget* parent = grid->parentWidget();
  grid->addWidget(Label(caption, parent), row, 0);
  grid->addWidget(control, row, 1);
  if (!unit.isEmpty()) grid->addWidget(Label(unit, parent), row, 2);
}

inline QLabel* Picture(const char* name, QWidget* parent) {
  auto* picture = Named(new QLabel(parent), name);
  // Fixed, so the surrounding layout does not shift when a picture is set or cleared.
  picture->setFixedSize(64, 48);
  picture->setFrameShape(QFrame::StyledPanel);
  return picture;
}

}  // namespace SetupFormParts
