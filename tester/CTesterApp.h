#pragma once

#include <QApplication>

// The program: one main window run modally; when it closes, the program ends.
class CTesterApp {
public:
    CTesterApp(int& argc, char** argv);

    int run();

private:
    QApplication application_;
};
