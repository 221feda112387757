#include "TestRegistry.h"

#include <QProcess>
#include <QTest>

// The program as a user starts it from a shell: --help and --version answer without a window
// system, as on a machine reached over a remote shell.
class CTesterAppTest : public QObject {
    Q_OBJECT
private slots:
    void answersWithoutADisplay_data() {
        QTest::addColumn<QString>("argument");
        QTest::addColumn<QString>("printed");
        QTest::newRow("help") << "--help"
                              << "--record <FILE>";
        QTest::newRow("version") << "--version"
                                 << "trelvanda 1.0";
    }
    void answersWithoutADisplay() {
        QFETCH(QString, argument);
        QFETCH(QString, printed);
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        for (const char* name : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"}) {
            environment.remove(QString::fromLatin1(name));
        }
        QProcess trelvanda;
        trelvanda.setProcessEnvironment(environment);
        trelvanda.start(QStringLiteral(TRELVANDA_PATH), {argument});
        QVERIFY(trelvanda.waitForFinished(20000));
        QCOMPARE(trelvanda.exitStatus(), QProcess::NormalExit);
        QCOMPARE(trelvanda.exitCode(), 0);
        const QString out = QString::fromLocal8Bit(trelvanda.readAllStandardOutput());
        QVERIFY2(out.contains(printed), qPrintable(out));
    }
};

REGISTER_TEST(CTesterAppTest);
#include "CTesterAppTest.moc"
