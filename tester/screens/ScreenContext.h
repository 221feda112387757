#pragma once

#include "EcrSession.h"
#include "Errors.h"
#include "Guard.h"
#include "LongOperation.h"
#include "Prompts.h"
#include "ShellHooks.h"

#include <QDialog>
#include <QObject>
#include <QWidget>

#include <functional>
#include <stdexcept>
#include <type_traits>
#include <utility>

// What a screen is given when it is built: the session source, the prompts, the general error
// path for its actions and the long-operation helper.
class ScreenContext {
public:
    using SessionSource = std::function<dravlin::EcrSession*()>;
    // Shows a screen modally and returns its result; tests put in one that drives the screen.
    using ScreenRunner = std::function<int(QDialog&)>;

    ScreenContext(SessionSource source, Prompts& prompts, LongOperation* longOperation = nullptr,
                  ScreenRunner runner = {}, const ShellHooks* hooks = nullptr,
                  const ErrorPath* errorPath = nullptr)
        : source_(std::move(source)), prompts_(&prompts), longOperation_(longOperation),
          runner_(std::move(runner)), hooks_(hooks), errorPath_(errorPath) {}

    // The session does not exist when screens are built (the main window makes it at "Povezi"
    // and may replace it after a failed attempt), so a screen asks for it when it talks to the
    // register. Screens that talk to the register are reachable only after log-on; should one be
    // used before (or after the device went away), it fails with "not connected" on the general
    // error path.
    dravlin::EcrSession& session() const {
        dravlin::EcrSession* ecr = source_ ? source_() : nullptr;
        if (!ecr) {
            throw dravlin::CommError{dravlin::kErrorNotConnected};
        }
        return *ecr;
    }
    Prompts& prompts() const { return *prompts_; }
    // @throws std::logic_error when the context was built without one
    LongOperation& longOperation() const {
        if (!longOperation_) {
            throw std::logic_error("no long-operation helper in this context");
        }
        return *longOperation_;
    }

    // The session's observers of the main window; none in a context built without them.
    const ShellHooks& hooks() const { return hooks_ ? *hooks_ : kNoHooks; }
    // The main window's general error path; one that knows no port in a context built without.
    const ErrorPath& errorPath() const { return errorPath_ ? *errorPath_ : kPlainErrorPath; }

    // Opens another screen from this one (the article list hands a row to the sale screen).
    int runScreen(QDialog& screen) const { return runner_ ? runner_(screen) : screen.exec(); }

    // Runs an action of the given window on the general error path; its messages open over that
    // window. A long operation's window does not outlive a failed action. True when it ran to its
    // end.
    bool run(QWidget* window, const std::function<void()>& action) const {
        const bool done = runGuarded(*prompts_, errorPath(), window, action);
        if (!done && longOperation_) {
            longOperation_->closeWindow();
        }
        return done;
    }

    // Connects a signal of a control to an action of the screen that runs on the general error
    // path: the one way a screen connects its buttons, lists and fields, so that no exception
    // crosses Qt's event dispatch. The action may take the signal's arguments or none.
    template <typename Sender, typename Signal, typename Action>
    QMetaObject::Connection connect(const Sender* sender, Signal signal, QWidget* screen,
                                    Action action) const {
        return QObject::connect(
            sender, signal, screen,
            [context = *this, screen, action = std::move(action)](auto&&... args) -> void {
                context.run(screen, [&] {
                    if constexpr (std::is_invocable_v<const Action&, decltype(args)...>) {
                        action(args...);
                    } else {
                        action();
                    }
                });
            });
    }

private:
    SessionSource source_;
    Prompts* prompts_;
    LongOperation* longOperation_;
    ScreenRunner runner_;
    const ShellHooks* hooks_;
    const ErrorPath* errorPath_;
    static inline const ShellHooks kNoHooks{};
    static inline const ErrorPath kPlainErrorPath{};
};
