#pragma once

#include <QString>

#include <utility>

// The one thing every screen of both programs asks of the user: a message with an OK button. Each
// program's prompts add what its own screens ask; tests answer instead of a person.
class MessagePrompts {
public:
    explicit MessagePrompts(QString appCaption) : appCaption_(std::move(appCaption)) {}
    virtual ~MessagePrompts() = default;

    // A message box with an OK button; returns when it is closed.
    virtual void showMessage(const QString& text, const QString& caption) = 0;
    // The same under the program's name.
    void showMessage(const QString& text) { showMessage(text, appCaption_); }

    const QString& appCaption() const { return appCaption_; }

private:
    QString appCaption_;
};
