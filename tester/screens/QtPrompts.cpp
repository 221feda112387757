/*
 * Carries out the prompts with real message boxes and file dialogs. Each call hands owner(), the
 * window set by the innermost OwnerScope, to frontWindow to get the parent, and the answer goes
 * straight back to the caller.
 */
#include "QtPrompts.h"

#include "PromptWindow.h"

#include <QApplication>
#include <QFileDialog>

// Every prompt opens over the window whose action asked; otherwise over the window in front.

void QtPrompts::showMessage(const QString& text, const QString& caption) {
    runMessageBox(QMessageBox::NoIcon, caption, text, QMessageBox::Ok, frontWindow(owner()));
}

void QtPrompts::showWarning(const QString& text, const QString& caption) {
    runMessageBox(QMessageBox::Warning, caption, text, QMessageBox::Ok, frontWindow(owner()));
}

bool QtPrompts::askOkCancel(const QString& text, const QString& caption) {
    // Only OK gives true; any other result counts as a refusal.
    return runMessageBox(QMessageBox::Question, caption, text,
                         QMessageBox::Ok | QMessageBox::Cancel,
                         frontWindow(owner())) == QMessageBox::Ok;
}

QString QtPrompts::chooseOpenFile(const QString& caption, const QString& filter) {
    return QFileDialog::getOpenFileName(frontWindow(owner()), caption, QString(), filter);
}

QString QtPrompts::chooseSaveFile(const QString& caption, const QString& filter,
                                  const QString& suggestedName) {
    // The suggested name goes in as the starting path, which makes Qt offer it as the file name.
    return QFileDialog::getSaveFileName(frontWindow(owner()), caption, suggestedName, filter);
}

void QtPrompts::beep() {
    QApplication::beep();
}
