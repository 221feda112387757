#pragma once

#include "Errors.h"
#include "Prompts.h"
#include "TextField.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <optional>

class QWidget;

// The user pressed "Prekini" in a long operation that reports its own progress. It ends the action
// quietly: the long-operation helper has already said in the monitor where it stopped.
struct OperationStopped {};

// What the general error path knows of the program: the serial port its messages speak of, as
// the user knows it ("COM1 (/dev/ttyUSB0)"; empty, the messages say just "port"), who takes a lost
// device in hand, and who is told of every link failure. The main window keeps one for its
// lifetime and fills it; screens reach it through their ScreenContext.
class ErrorPath {
public:
    // The main window names the port whenever it opens one.
    void setPortName(const QString& name) { portName_ = name; }
    // Asked after a link failure, before the message: true when the device behind the port has
    // gone and the asker has taken that in hand (port closed, "Povezi" usable again); the message
    // then says so instead of naming the failed call.
    void setLostDeviceCheck(std::function<bool()> check) { lostDeviceCheck_ = std::move(check); }
    // Told the code of every link failure, before the message: the protocol view closes the
    // exchange the engine gave up on.
    void setLinkErrorObserver(std::function<void(int)> observer) {
        linkErrorObserver_ = std::move(observer);
    }

    // Counts what the program has written to the register's line, so a message can say whether
    // the failed action had sent anything. Without it every failed action is taken to have sent.
    void setSentCounter(std::function<std::uint64_t()> counter) {
        sentCounter_ = std::move(counter);
    }
    std::optional<std::uint64_t> sentCount() const {
        return sentCounter_ ? std::optional<std::uint64_t>(sentCounter_()) : std::nullopt;
    }

    // What the general error path does with a link failure before its message: tells the
    // observer and asks the lost-device check. True when the device behind the port has gone.
    // For the one action that words its own link error message.
    bool noteLinkFailure(const dravlin::CommError& error) const;

    // The message for a failed exchange, in words that tell the engineer where to look; the
    // error's detail follows as its cause. sent: the action had written something to the line,
    // which stays sent; otherwise the message says nothing was sent.
    QString describeFailure(const dravlin::CommError& error, bool sent = true) const;
    // The message for a "Povezi" that failed: nothing of a register command was sent, so nothing
    // stays; the cause is on a line of its own.
    QString describeConnectFailure(const dravlin::CommError& error) const;
    // The message for a device that went away under the open port.
    QString describeLostDevice(const dravlin::CommError& error) const;
    // A link failure in one line, for the monitor: what failed, its code and its detail.
    QString describeCause(const dravlin::CommError& error) const;

private:
    QString named(const char* word) const;
    QString whatFailed(int code) const;

    QString portName_;
    std::function<bool()> lostDeviceCheck_;
    std::function<void(int)> linkErrorObserver_;
    std::function<std::uint64_t()> sentCounter_;
};

// The tester's general error path. Every action that talks to the register runs inside
// runGuarded: a link or reply failure, or a text the frame cannot carry, stops the action where
// it happened (what was sent stays sent), the screen stays as it is, and the user reads what went
// wrong in a message over the window whose action failed (owner; none: the window in front). No
// exception may leave a Qt event handler, so anything else thrown is caught here too. Returns true
// when the action ran to its end.
bool runGuarded(Prompts& prompts, const ErrorPath& path, QWidget* owner,
                const std::function<void()>& action);

QString describeFailure(const dravlin::ECRStringError& error);
// The message for a text refused before it was sent: nothing of the command reached the register
// (sent: earlier commands of the same action did).
QString describeFailure(const dravlin::TextFieldError& error, bool sent = false);
