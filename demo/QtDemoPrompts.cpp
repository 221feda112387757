/*
 * Shows the prompts as Qt modal dialogs, each call returning once its dialog is closed.
 */
#include "QtDemoPrompts.h"

#include "MessageBoxWidth.h"

#include <QApplication>
#include <QDialog>
#include <QFileDialog>
#include <QMessageBox>

namespace {

// The modal window goes first, so a message raised from an open screen appears over that screen;
// with no active window the parent is null.
QWidget* frontWindow() {
    if (QWidget* modal = QApplication::activeModalWidget()) {
        return modal;
    }
    return QApplication::activeWindow();
}

} // namespace

void QtDemoPrompts::showMessage(const QString& text, const QString& caption) {
    QMessageBox box(QMessageBox::NoIcon, caption, text, QMessageBox::Ok, frontWindow());
    fitCaption(box);
    box.exec();
}

QString QtDemoPrompts::chooseOpenFile() {
    return QFileDialog::getOpenFileName(frontWindow());
}

void QtDemoPrompts::runModal(QDialog& screen) {
    screen.exec();
}
