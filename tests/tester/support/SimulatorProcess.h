#pragma once

// dravlin-sim in a process of its own, on its pseudo-terminal, for tests that drive the Qt programs
// over a real serial line.
#include "SimProcess.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QTest>

#include <string>
#include <vector>

// Only a broken or hung simulator comes near this.
inline constexpr int kBoundMs = simtest::kStartMs;

// The tests' one dravlin-sim helper, in the Qt types the QTest classes use; an emulator that exits
// unclean fails the test function that ran it.
class SimulatorProcess {
public:
    explicit SimulatorProcess(const QStringList& arguments) : process_(toStd(arguments)) {
        simtest::uncleanExitReport() = [](const std::string& text) {
            QTest::qFail(text.c_str(), __FILE__, __LINE__);
        };
    }

    QByteArray device() const { return QByteArray::fromStdString(process_.device()); }
    // Waits (bounded) for it to end by itself, as it does after its hang-up; true when it has,
    // cleanly.
    bool waitForExit() { return simtest::exitedCleanly(process_.reap()); }
    // The next line of its output that holds the text, or empty when none comes within the bound.
    QByteArray lineWith(const QByteArray& text) {
        return QByteArray::fromStdString(process_.lineWith(text.toStdString()));
    }
    // What it said before its device, for a failure message.
    QString startText() const { return QString::fromStdString(process_.startText()); }

private:
    static std::vector<std::string> toStd(const QStringList& arguments) {
        std::vector<std::string> args;
        for (const QString& argument : arguments) {
            args.push_back(argument.toStdString());
        }
        return args;
    }

    simtest::SimProcess process_;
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
