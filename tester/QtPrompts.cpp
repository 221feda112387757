#include "QtPrompts.h"

#include <QApplication>
#include <QFileDialog>
#include <QMessageBox>

namespace {

// The monitor and the progress window have no owner, so "the window in front" is the one to
// block, not always the main window.
QWidget* frontWindow() {
    if (QWidget* modal = QApplication::activeModalWidget()) {
        return modal;
    }
    return QApplication::activeWindow();
}

} // namespace

void QtPrompts::showMessage(const QString& text, const QString& caption) {
    QMessageBox box(QMessageBox::NoIcon, caption, text, QMessageBox::Ok, frontWindow());
    box.exec();
}

bool QtPrompts::askOkCancel(const QString& text, const QString& caption) {
    QMessageBox box(QMessageBox::Question, caption, text, QMessageBox::Ok | QMessageBox::Cancel,
                    frontWindow());
    return box.exec() == QMessageBox::Ok;
}

QString QtPrompts::chooseOpenFile(const QString& caption, const QString& filter) {
    return QFileDialog::getOpenFileName(frontWindow(), caption, QString(), filter);
}

QString QtPrompts::chooseSaveFile(const QString& caption, const QString& filter,
                                  const QString& suggestedName) {
    return QFileDialog::getSaveFileName(frontWindow(), caption, suggestedName, filter);
}

void QtPrompts::beep() {
    QApplication::beep();
}
