#include "CTesterApp.h"

#include "CTesterMainDlg.h"
#include "QtPrompts.h"

#include <QIcon>

CTesterApp::CTesterApp(int& argc, char** argv) : application_(argc, argv) {
    // Names the per-user settings location after the maker; nothing is stored there.
    QCoreApplication::setOrganizationName(QStringLiteral("Vorsanka"));
}

int CTesterApp::run() {
    QtPrompts prompts;
    CTesterMainDlg mainDlg(prompts);
    QApplication::setWindowIcon(mainDlg.windowIcon());
    // Modal to nothing above it: the monitor and the progress window, which have no owner, stay
    // usable beside it.
    mainDlg.setWindowModality(Qt::WindowModal);
    mainDlg.exec();
    return 0;
}
