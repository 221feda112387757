#pragma once

#include "DemoPrompts.h"

#include <QDialog>
#include <QString>
#include <QStringList>

#include <deque>
#include <functional>

// Answers for the user as scripted and remembers every message as "caption: text", in order.
class RecordingDemoPrompts final : public DemoPrompts {
public:
    using DemoPrompts::showMessage;

    void showMessage(const QString& text, const QString& caption) override {
        messages.append(caption + QStringLiteral(": ") + text);
    }
    QString chooseOpenFile() override {
        ++fileDialogs;
        if (fileAnswers.empty()) {
            return {};
        }
        const QString answer = fileAnswers.front();
        fileAnswers.pop_front();
        return answer;
    }
    // The screen is looked at while it "is open" and then closed, as the user would.
    void runModal(QDialog& screen) override {
        modalTitles.append(screen.windowTitle());
        if (whileOpen) {
            whileOpen(screen);
        }
    }

    QStringList messages;
    std::deque<QString> fileAnswers; // cancelled when none is left
    int fileDialogs = 0;
    QStringList modalTitles;
    std::function<void(QDialog&)> whileOpen;
};
