#pragma once

#include "screens/Prompts.h"

#include <QString>

#include <deque>
#include <functional>
#include <vector>

// Answers for the user as scripted and remembers every prompt, in order.
class RecordingPrompts final : public Prompts {
public:
    enum class Kind { Message, Warning, OkCancel, OpenFile, SaveFile };
    struct Prompt {
        Kind kind;
        QString caption;
        QString text;
        const QWidget* owner = nullptr; // the window it opened over, as the action said
    };

    using Prompts::askOkCancel;
    using Prompts::showMessage;
    using Prompts::showWarning;

    void showMessage(const QString& text, const QString& caption) override {
        record({Kind::Message, caption, text});
    }
    void showWarning(const QString& text, const QString& caption) override {
        record({Kind::Warning, caption, text});
    }
    bool askOkCancel(const QString& text, const QString& caption) override {
        record({Kind::OkCancel, caption, text});
        return takeFront(okCancelAnswers, true);
    }
    QString chooseOpenFile(const QString& caption, const QString& filter) override {
        record({Kind::OpenFile, caption, filter});
        return takeFront(fileAnswers, QString());
    }
    QString chooseSaveFile(const QString& caption, const QString& filter, const QString&) override {
        record({Kind::SaveFile, caption, filter});
        return takeFront(fileAnswers, QString());
    }
    void beep() override { ++beeps; }

    std::vector<Prompt> prompts;
    std::deque<bool> okCancelAnswers; // OK when none is left
    std::deque<QString> fileAnswers;  // cancelled when none is left
    int beeps = 0;
    // Runs while the prompt "is open", so a test can look at what happened before it closed.
    std::function<void(const Prompt&)> whileOpen;

private:
    void record(Prompt prompt) {
        prompt.owner = owner();
        prompts.push_back(prompt);
        if (whileOpen) {
            whileOpen(prompt);
        }
    }
    template <typename T> static T takeFront(std::deque<T>& answers, T otherwise) {
        if (answers.empty()) {
            return otherwise;
        }
        T answer = answers.front();
        answers.pop_front();
        return answer;
    }
};
