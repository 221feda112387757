#include "CTesterApp.h"

#include "CTesterMainDlg.h"
#include "screens/QtPrompts.h"

#include <QCommandLineParser>
#include <QIcon>

CTesterApp::CTesterApp(int& argc, char** argv) : application_(argc, argv) {
    // Names the per-user settings location after the maker; nothing is stored there.
    QCoreApplication::setOrganizationName(QStringLiteral("Vorsanka"));
}

int CTesterApp::run() {
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Trelvanda, the Dravlin register tester"));
    parser.addHelpOption();
    const QCommandLineOption record(
        QStringLiteral("record"),
        QStringLiteral("Record the register's line to a transcript FILE from \"Povezi\" on."),
        QStringLiteral("FILE"));
    parser.addOption(record);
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
