/*
 * Finds the window a prompt belongs over and runs message boxes widened to their caption.
 * frontWindow gives null when no window of the program is visible or active.
 */
#include "PromptWindow.h"

#include "MessageBoxWidth.h"

#include <QApplication>
#include <QWidget>

QWidget* frontWindow(QWidget* owner) {
    if (owner && owner->isVisible()) {
        return owner->window();
    }
    if (QWidget* modal = QApplication::activeModalWidget()) {
        return modal;
    }
    return QApplication::activeWindow();
}

int runMessageBox(QMessageBox::Icon icon, const QString& caption, const QString& text,
                  QMessageBox::StandardButtons buttons, QWidget* parent) {
    QMessageBox box(icon, caption, text, buttons, parent);
    fitCaption(box);
    return box.exec();
}
