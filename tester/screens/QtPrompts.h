/*
 * Declares the Prompts implementation that asks a real user through Qt dialogs.
 */
#pragma once

#include "Prompts.h"

// The real dialogs, each modal over whatever window the user is working in.
class QtPrompts final : public Prompts {
public:
    using Prompts::askOkCancel;
    using Prompts::showMessage;
    using Prompts::showWarning;

    // On their own, these overrides would hide the base overloads with the same names; the using
    // lines keep calls such as showWarning(text) possible on this class.
    void showMessage(const QString& text, const QString& caption) override;
    void showWarning(const QString& text, const QString& caption) override;
    bool askOkCancel(const QString& text, const QString& caption) override;
    QString chooseOpenFile(const QString& caption, const QString& filter) override;
    QString chooseSaveFile(const QString& caption, const QString& filter,
                           const QString& suggestedName) override;
    void beep() override;
};
