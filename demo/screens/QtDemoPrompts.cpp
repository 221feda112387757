/*
 * Puts the prompts on screen, with messages and the file dialog placed over frontWindow().
 */
#include "QtDemoPrompts.h"

#include "PromptWindow.h"

#include <QDialog>
#include <QFileDialog>

void QtDemoPrompts::showMessage(const QString& text, const QString& caption) {
    runMessageBox(QMessageBox::NoIcon, caption, text, QMessageBox::Ok, frontWindow());
}

QString QtDemoPrompts::chooseOpenFile() {
    return QFileDialog::getOpenFileName(frontWindow());
}

void QtDemoPrompts::runModal(QDialog& screen) {
    // Blocks until the screen closes; exec's result is not passed on.
    screen.exec();
}
