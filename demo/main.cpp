#include "CSaleDlg.h"
#include "CommandLine.h"
#include "PellandorIcon.h"
#include "QtDemoPrompts.h"
#include "SaleStartup.h"

#include <QApplication>
#include <QFile>

#include <cstdio>

namespace {

constexpr int kExitBadCommandLine = 2;

} // namespace

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    application.setWindowIcon(pellandorIcon());
    const CommandLine commandLine = readCommandLine(QApplication::arguments());
    if (!commandLine.error.isEmpty()) {
        std::fprintf(stderr, "%s\n\n%s", qPrintable(commandLine.error),
                     qPrintable(commandLineHelp()));
        return kExitBadCommandLine;
    }
    if (commandLine.showHelp) {
        std::printf("%s", qPrintable(commandLineHelp()));
        return 0;
    }

    QtDemoPrompts prompts;
    CSaleDlg screen(prompts);
    StartupOptions options;
    // Absolute, from the running program itself: the working folder is never searched.
    options.places.programFolder =
        QFile::encodeName(QApplication::applicationDirPath()).toStdString();
    options.readyTimeout = commandLine.readyTimeout;
    StartupOutcome outcome = startUp(screen, prompts, options);
    if (outcome.exitStatus) {
        return *outcome.exitStatus;
    }
    screen.exec();
    return 0;
}
