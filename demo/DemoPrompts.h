#pragma once

#include <QString>

class QDialog;

// Everything Pellandor asks of the user goes through here, so that tests answer instead of a
// person: messages, the file-open dialog and the modal screens it opens.
class DemoPrompts {
public:
    static inline const QString kCaption = QStringLiteral("Pellandor");

    virtual ~DemoPrompts() = default;

    // A message box with an OK button; returns when it is closed.
    virtual void showMessage(const QString& text, const QString& caption) = 0;
    // The file-open dialog with no file-type filter; the empty text when the user cancelled.
    virtual QString chooseOpenFile() = 0;
    // Runs a screen modally over its parent until it closes.
    virtual void runModal(QDialog& screen) = 0;

    void showMessage(const QString& text) { showMessage(text, kCaption); }
};
