#pragma once

#include <QString>
#include <QStringList>

#include <chrono>

// What the user may say when starting Pellandor.
struct CommandLine {
    std::chrono::milliseconds readyTimeout;
    bool showHelp = false;
    QString error; // empty when every argument was understood
};

// arguments as QCoreApplication::arguments() gives them, the program first. Understands
// --ready-timeout-ms N (a whole number of milliseconds, 0 or more) and --help.
CommandLine readCommandLine(const QStringList& arguments);

QString commandLineHelp();
