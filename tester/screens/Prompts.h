#pragma once

#include "MessagePrompts.h"

#include <QPointer>
#include <QString>
#include <QWidget>

// Everything a screen asks of the user goes through here, so that tests answer instead of a
// person. Captions default to the program's name.
class Prompts : public MessagePrompts {
public:
    static inline const QString kAppCaption = QStringLiteral("Trelvanda");

    Prompts() : MessagePrompts(kAppCaption) {}

    // While one lives, prompts open over this window: a message belongs over the window whose
    // action it answers, which is not always the one Qt thinks is in front (the monitor has no
    // owner and is never the active modal window).
    class OwnerScope {
    public:
        OwnerScope(Prompts& prompts, QWidget* owner)
            : prompts_(prompts), previous_(prompts.owner_) {
            prompts_.owner_ = owner;
        }
        ~OwnerScope() { prompts_.owner_ = previous_; }
        OwnerScope(const OwnerScope&) = delete;
        OwnerScope& operator=(const OwnerScope&) = delete;

    private:
        Prompts& prompts_;
        QPointer<QWidget> previous_;
    };

    // A message with an exclamation icon, for a failure the action reports itself.
    virtual void showWarning(const QString& text, const QString& caption) {
        showMessage(text, caption);
    }
    // A question with OK and Cancel; true for OK.
    virtual bool askOkCancel(const QString& text, const QString& caption) = 0;
    // The standard file dialogs; the empty text when the user cancelled.
    virtual QString chooseOpenFile(const QString& caption, const QString& filter) = 0;
    virtual QString chooseSaveFile(const QString& caption, const QString& filter,
                                   const QString& suggestedName) = 0;
    virtual void beep() = 0;

    void showWarning(const QString& text) { showWarning(text, kAppCaption); }
    bool askOkCancel(const QString& text) { return askOkCancel(text, kAppCaption); }

    // The window the next prompt belongs over; none outside an action.
    QWidget* owner() const { return owner_; }

private:
    QPointer<QWidget> owner_;
};
