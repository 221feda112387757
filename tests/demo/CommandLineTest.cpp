/*
 * Checks how an argument list becomes start-up settings, what the help text promises, and how the
 * message for a register that is not ready words its time limit. The functions are called
 * directly, without starting the program, and the table rows hold both the input and the expected
 * result.
 */
#include "CommandLine.h"
#include "SaleStartup.h"
#include "TestRegistry.h"

#include <QTest>

class CommandLineTest : public QObject {
    Q_OBJECT
private slots:
    void arguments_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("readyTimeoutMs");
        QTest::addColumn<bool>("help");
        QTest::addColumn<QString>("errorPart"); // empty: understood
        QTest::newRow("none: 30 s") << QStringList{} << 30000 << false << "";
        QTest::newRow("separate value")
            << QStringList{"--ready-timeout-ms", "250"} << 250 << false << "";
        // Zero is a valid bound and must not be taken for a missing value, which would give the
        // default of 30000.
        QTest::newRow("joined value") << QStringList{"--ready-timeout-ms=0"} << 0 << false << "";
        QTest::newRow("help") << QStringList{"--help"} << 30000 << true << "";
        QTest::newRow("help-all, which the help lists")
            << QStringList{"--help-all"} << 30000 << true << "";
        // For the rows that expect an error only the error text is checked; their time and help
        // columns are not compared.
        QTest::newRow("not a number")
            << QStringList{"--ready-timeout-ms", "soon"} << 30000 << false << "not \"soon\"";
        QTest::newRow("negative") << QStringList{"--ready-timeout-ms=-5"} << 30000 << false
                                  << "not \"-5\"";
        QTest::newRow("no value") << QStringList{"--ready-timeout-ms"} << 30000 << false
                                  << "ready-timeout-ms";
        QTest::newRow("unknown option") << QStringList{"--fast"} << 30000 << false << "fast";
        QTest::newRow("stray argument") << QStringList{"Baza.txt"} << 30000 << false << "Baza.txt";
    }
    void arguments() {
        QFETCH(QStringList, arguments);
        QFETCH(int, readyTimeoutMs);
        QFETCH(bool, help);
        QFETCH(QString, errorPart);
        // The first entry of an argument list is the program's name and is not read as an
        // argument. Without it the first option of each row would be lost.
        arguments.prepend(QStringLiteral("pellandor"));
        const CommandLine line = readCommandLine(arguments);
        if (errorPart.isEmpty()) {
            QCOMPARE(line.error, QString());
            QCOMPARE(line.readyTimeout.count(), readyTimeoutMs);
            QCOMPARE(line.showHelp, help);
        } else {
            // Only a telling part is looked for, so the rest of the wording may change. The full
            // text is printed if the part is missing.
            QVERIFY2(line.error.contains(errorPart), qPrintable(line.error));
        }
    }

    void helpNamesTheOption() {
        QVERIFY(commandLineHelp().contains(QStringLiteral("--ready-timeout-ms <ms>")));
    }

    // The help is printed before there is an application object to name the program.
    void helpNamesTheProgram() {
        QVERIFY2(commandLineHelp().startsWith(QStringLiteral("Usage: pellandor [options]\n")),
                 qPrintable(commandLineHelp()));
    }

    void notReadyMessage_data() {
        QTest::addColumn<int>("boundMs");
        QTest::addColumn<QString>("message");
        // A bound of whole seconds is shown in seconds, so 30000 gives 30 s, while 250 stays in
        // milliseconds. Zero also divides by 1000 without a rest but is still shown as 0 ms.
        QTest::newRow("whole seconds") << 30000 << "Kasa nije spremna ni posle 30 s!";
        QTest::newRow("milliseconds") << 250 << "Kasa nije spremna ni posle 250 ms!";
        QTest::newRow("no wait") << 0 << "Kasa nije spremna ni posle 0 ms!";
    }
    void notReadyMessage() {
        QFETCH(int, boundMs);
        QFETCH(QString, message);
        // The leading :: is needed: this slot has the same name and would hide the free function.
        QCOMPARE(::notReadyMessage(std::chrono::milliseconds(boundMs)), message);
    }
};

REGISTER_TEST(CommandLineTest);
#include "CommandLineTest.moc"
