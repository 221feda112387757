#include "QtPrompts.h"

#include "MessageBoxWidth.h"

#include <QApplication>
#include <QFileDialog>
#include <QMessageBox>

namespace {

// Over the window whose action asked; otherwise the window in front.
QWidget* frontWindow(const Prompts& prompts) {
    if (QWidget* owner = prompts.owner(); owner && owner->isVisible()) {
        return owner->window();
    }
    if (QWidget* modal = QApplication::activeModalWidget()) {
        return modal;
    }
    return QApplication::activeWindow();
}

} // namespace

void QtPrompts::showMessage(const QString& text, const QString& caption) {
    QMessageBox box(QMessageBox::NoIcon, caption, text, QMessageBox::Ok, frontWindow(*this));
    fitCaption(box);
    box.exec();
}

void QtPrompts::showWarning(const QString& text, const QString& caption) {
    QMessageBox box(QMessageBox::Warning, caption, text, QMessageBox::Ok, frontWindow(*this));
    fitCaption(box);
    box.exec();
}

bool QtPrompts::askOkCancel(const QString& text, const QString& caption) {
    QMessageBox box(QMessageBox::Question, caption, text, QMessageBox::Ok | QMessageBox::Cancel,
                    frontWindow(*this));
    fitCaption(box);
    return box.exec() == QMessageBox::Ok;
}

QString QtPrompts::chooseOpenFile(const QString& caption, const QString& filter) {
    return QFileDialog::getOpenFileName(frontWindow(*this), caption, QString(), filter);
}

QString QtPrompts::chooseSaveFile(const QString& caption, const QString& filter,
                                  const QString& suggestedName) {
    return QFileDialog::getSaveFileName(frontWindow(*this), caption, suggestedName, filter);
}

void QtPrompts::beep() {
    QApplication::beep();
}
