#pragma once

#include <QMessageBox>
#include <QString>

class QWidget;

// The window a prompt opens over: the owner's window while it is shown (the window whose action
// asked); otherwise the modal window in front, or the active one.
QWidget* frontWindow(QWidget* owner = nullptr);

// A message box over parent, wide enough for its caption; returns the button pressed.
int runMessageBox(QMessageBox::Icon icon, const QString& caption, const QString& text,
                  QMessageBox::StandardButtons buttons, QWidget* parent);
