#pragma once

#include <QString>

// Everything a screen asks of the user goes through here, so that tests answer instead of a
// person. Captions default to the program's name.
class Prompts {
public:
    static inline const QString kAppCaption = QStringLiteral("Trelvanda");

    virtual ~Prompts() = default;

    // A message box with an OK button; returns when it is closed.
    virtual void showMessage(const QString& text, const QString& caption) = 0;
    // A question with OK and Cancel; true for OK.
    virtual bool askOkCancel(const QString& text, const QString& caption) = 0;
    // The standard file dialogs; the empty text when the user cancelled.
    virtual QString chooseOpenFile(const QString& caption, const QString& filter) = 0;
    virtual QString chooseSaveFile(const QString& caption, const QString& filter,
                                   const QString& suggestedName) = 0;
    virtual void beep() = 0;

    void showMessage(const QString& text) { showMessage(text, kAppCaption); }
    bool askOkCancel(const QString& text) { return askOkCancel(text, kAppCaption); }
};
