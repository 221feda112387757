#pragma once

#include "DemoPrompts.h"

// The real dialogs, each modal over the window in front.
class QtDemoPrompts final : public DemoPrompts {
public:
    using DemoPrompts::showMessage;

    void showMessage(const QString& text, const QString& caption) override;
    QString chooseOpenFile() override;
    void runModal(QDialog& screen) override;
};
