#pragma once

#include "MessagePrompts.h"

#include <QString>

class QDialog;

// Everything Pellandor asks of the user goes through here, so that tests answer instead of a
// person: messages, the file-open dialog and the modal screens it opens.
class DemoPrompts : public MessagePrompts {
public:
    static inline const QString kCaption = QStringLiteral("Pellandor");

    DemoPrompts() : MessagePrompts(kCaption) {}

    // The file-open dialog with no file-type filter; the empty text when the user cancelled.
    virtual QString chooseOpenFile() = 0;
    // Runs a screen modally over its parent until it closes.
    virtual void runModal(QDialog& screen) = 0;
};
