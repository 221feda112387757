#pragma once

// dravlin-sim in a process of its own, on its pseudo-terminal, for tests that drive the tester
// over a real serial line.
#include <QByteArray>
#include <QDeadlineTimer>
#include <QProcess>
#include <QString>
#include <QStringList>

// Only a broken or hung simulator comes near this.
inline constexpr int kBoundMs = 10000;

// dravlin-sim as a child process, ended when the test ends, however it ends.
class SimulatorProcess {
public:
    explicit SimulatorProcess(const QStringList& arguments) {
        process_.setProgram(QStringLiteral(DRAVLIN_SIM_PATH));
        process_.setArguments(arguments);
        process_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process_.start();
        if (!process_.waitForStarted(kBoundMs)) {
            return;
        }
        const QDeadlineTimer deadline(kBoundMs);
        const QByteArray prefix("DRAVLIN_COM1=");
        while (device_.isEmpty()) {
            while (device_.isEmpty() && process_.canReadLine()) {
                const QByteArray line = process_.readLine().trimmed();
                output_ += line + '\n';
                if (line.startsWith(prefix)) {
                    device_ = line.mid(prefix.size());
                }
            }
            const int left = static_cast<int>(deadline.remainingTime());
            if (device_.isEmpty() && (left <= 0 || !process_.waitForReadyRead(left))) {
                break;
            }
        }
    }
    ~SimulatorProcess() {
        if (process_.state() == QProcess::NotRunning) {
            return;
        }
        process_.terminate();
        if (!process_.waitForFinished(kBoundMs)) {
            process_.kill();
            process_.waitForFinished(kBoundMs);
        }
    }
    SimulatorProcess(const SimulatorProcess&) = delete;
    SimulatorProcess& operator=(const SimulatorProcess&) = delete;

    const QByteArray& device() const { return device_; }

    // Waits (bounded) for it to end by itself, as it does after its hang-up; true when it has.
    bool waitForExit() {
        return process_.state() == QProcess::NotRunning || process_.waitForFinished(kBoundMs);
    }

    // The next line of its output that holds the text (the register prints its logo file's path
    // this way), or empty when none comes within the bound.
    QByteArray lineWith(const QByteArray& text) {
        const QDeadlineTimer deadline(kBoundMs);
        for (;;) {
            while (process_.canReadLine()) {
                const QByteArray line = process_.readLine().trimmed();
                if (line.contains(text)) {
                    return line;
                }
            }
            const int left = static_cast<int>(deadline.remainingTime());
            if (left <= 0 || !process_.waitForReadyRead(left)) {
                return {};
            }
        }
    }
    // What it said before its device, for a failure message.
    QString startText() const {
        return process_.errorString() + QStringLiteral("; output: ") +
               QString::fromLocal8Bit(output_);
    }

private:
    QProcess process_;
    QByteArray device_;
    QByteArray output_;
};

// An environment variable for the test's time, as it was afterwards.
class ScopedVariable {
public:
    ScopedVariable(const char* name, const QByteArray& value)
        : name_(name), had_(qEnvironmentVariableIsSet(name)), before_(qgetenv(name)) {
        qputenv(name, value);
    }
    ~ScopedVariable() {
        if (had_) {
            qputenv(name_, before_);
        } else {
            qunsetenv(name_);
        }
    }
    ScopedVariable(const ScopedVariable&) = delete;
    ScopedVariable& operator=(const ScopedVariable&) = delete;

private:
    const char* name_;
    bool had_;
    QByteArray before_;
};
