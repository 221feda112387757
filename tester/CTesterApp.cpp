#include "CTesterApp.h"

#include "QtTextsSerbian.h"

#include "CTesterMainDlg.h"
#include "screens/QtPrompts.h"

#include <QCommandLineParser>
#include <QIcon>

namespace {

const QCommandLineOption
    kRecord(QStringLiteral("record"),
            QStringLiteral("Record the register's line to a transcript FILE from \"Povezi\" on."),
            QStringLiteral("FILE"));

void describe(QCommandLineParser& parser) {
    parser.setApplicationDescription(QStringLiteral("Trelvanda, the Dravlin register tester"));
    parser.addHelpOption();
    parser.addVersionOption();
    parser.addOption(kRecord);
}

void nameTheProgram() {
    QCoreApplication::setApplicationName(QStringLiteral("trelvanda"));
    QCoreApplication::setApplicationVersion(QStringLiteral(DRAVLIN_VERSION));
    // Names the per-user settings location after the maker; nothing is stored there.
    QCoreApplication::setOrganizationName(QStringLiteral("Vorsanka"));
}

} // namespace

bool CTesterApp::answerWithoutDisplay(int& argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        const QByteArray argument(argv[i]);
        if (argument == "-h" || argument == "-?" || argument == "--help" ||
            argument == "--help-all" || argument == "-v" || argument == "--version") {
            // The window system is not needed to print text, and may not be there.
            QCoreApplication core(argc, argv);
            nameTheProgram();
            QCommandLineParser parser;
            describe(parser);
            parser.process(core); // prints and ends the process
            return true;
        }
    }
    return false;
}

CTesterApp::CTesterApp(int& argc, char** argv) : application_(argc, argv) {
    nameTheProgram();
    installSerbianQtTexts(application_);
}

int CTesterApp::run() {
    QCommandLineParser parser;
    describe(parser);
    const QCommandLineOption& record = kRecord;
    parser.process(application_);

    QtPrompts prompts;
    CTesterMainDlg mainDlg(prompts);
    if (parser.isSet(record)) {
        mainDlg.recordFrom(parser.value(record));
    }
    QApplication::setWindowIcon(mainDlg.windowIcon());
    // Modal to nothing above it: the monitor and the progress window, which have no owner, stay
    // usable beside it.
    mainDlg.setWindowModality(Qt::WindowModal);
    mainDlg.exec();
    return 0;
}
