#pragma once

#include <QApplication>

#include <QCommandLineParser>

// The program: one main window run modally; when it closes, the program ends.
class CTesterApp {
public:
    CTesterApp(int& argc, char** argv);

    // Answers --help and --version without a display: true when the command line asked for one
    // of them, after printing it.
    static bool answerWithoutDisplay(int& argc, char** argv);

    int run();

private:
    QApplication application_;
};
