#include "CSaleDlg.h"
#include "CommandLine.h"
#include "PellandorIcon.h"
#include "QtDemoPrompts.h"
#include "QtTextsSerbian.h"
#include "SaleStartup.h"

#include <QApplication>
#include <QFile>
#include <QStringList>

#include <cstdio>

int main(int argc, char** argv) {
    // Read before the window system is asked for: --help and a bad command line need no display.
    QStringList arguments;
    for (int i = 0; i < argc; ++i) {
        arguments.append(QString::fromLocal8Bit(argv[i]));
    }
    const CommandLine commandLine = readCommandLine(arguments);
    if (!commandLine.error.isEmpty()) {
        std::fprintf(stderr, "%s\n\n%s", qPrintable(commandLine.error),
                     qPrintable(commandLineHelp()));
        return kExitBadCommandLine;
    }
    if (commandLine.showHelp) {
        std::printf("%s", qPrintable(commandLineHelp()));
        return 0;
    }

    QApplication application(argc, argv);
    application.setWindowIcon(pellandorIcon());
    installSerbianQtTexts(application);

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
