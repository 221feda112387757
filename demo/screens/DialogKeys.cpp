/*
 * Turns Enter, from the main block or the keypad, into a button click or an accept of the screen.
 */
#include "DialogKeys.h"

#include <QDialog>
#include <QKeyEvent>
#include <QPushButton>

bool handleEnter(QDialog& screen, const QKeyEvent& event) {
    if (event.key() != Qt::Key_Return && event.key() != Qt::Key_Enter) {
        return false;
    }
    if (auto* button = qobject_cast<QPushButton*>(screen.focusWidget())) {
        button->click();
    } else {
        screen.accept();
    }
    return true;
}
