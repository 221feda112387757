#include "FakeLibraries.h"
#include "TestRegistry.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Only a hung program comes near this.
constexpr int kPellandorBoundMs = 20000;

} // namespace

// pellandor itself, copied into a folder of its own with a fake library beside it and started
// from another folder, for the ends of the start-up that show no window.
class PellandorProcessTest : public QObject {
    Q_OBJECT
private slots:
    void runs_data() {
        QTest::addColumn<QString>("beside"); // the fake beside the program; "" for none
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("stdoutPart");
        QTest::addColumn<QString>("stderrPart");
        QTest::addColumn<bool>("display"); // false: no window system at all
        QTest::newRow("another family's library: silent, 0")
            << "foreign" << QStringList{} << 0 << ""
            << "" << true;
        QTest::newRow("help") << "" << QStringList{"--help"} << 0 << "--ready-timeout-ms <ms>"
                              << "" << true;
        QTest::newRow("help without a display")
            << "" << QStringList{"--help"} << 0 << "Exit status: 0"
            << "" << false;
        QTest::newRow("a wait bound that is no number, without a display")
            << "" << QStringList{"--ready-timeout-ms", "soon"} << 64 << ""
            << "not \"soon\"" << false;
    }
    void runs() {
        QFETCH(QString, beside);
        QFETCH(QStringList, arguments);
        QFETCH(int, exitCode);
        QFETCH(QString, stdoutPart);
        QFETCH(QString, stderrPart);
        QFETCH(bool, display);
        QTemporaryDir programFolder;
        QTemporaryDir startFolder;
        const QString program = programFolder.filePath(QStringLiteral("pellandor"));
        QVERIFY(QFile::copy(QStringLiteral(PELLANDOR_PATH), program));
        if (!beside.isEmpty()) {
            QVERIFY(QFile::copy(fakeLibrary(qPrintable(beside)),
                                programFolder.filePath(QStringLiteral("libDravlin.so"))));
        }
        // What the start folder holds is never bound: a library that would ask for the register.
        QVERIFY(QFile::copy(fakeLibrary("ready"), startFolder.filePath("libDravlin.so")));

        QProcess pellandor;
        pellandor.setWorkingDirectory(startFolder.path());
        if (!display) {
            QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
            for (const char* name : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"}) {
                environment.remove(QString::fromLatin1(name));
            }
            pellandor.setProcessEnvironment(environment);
        }
        pellandor.start(program, arguments);
        QVERIFY(pellandor.waitForStarted(kPellandorBoundMs));
        if (!pellandor.waitForFinished(kPellandorBoundMs)) {
            pellandor.kill();
            pellandor.waitForFinished(kPellandorBoundMs);
            QFAIL("pellandor did not end");
        }
        const QString out = QString::fromLocal8Bit(pellandor.readAllStandardOutput());
        const QString err = QString::fromLocal8Bit(pellandor.readAllStandardError());
        QCOMPARE(pellandor.exitStatus(), QProcess::NormalExit);
        QCOMPARE(pellandor.exitCode(), exitCode);
        QVERIFY2(stdoutPart.isEmpty() ? out.isEmpty() : out.contains(stdoutPart), qPrintable(out));
        QVERIFY2(stderrPart.isEmpty() ? !err.contains("pellandor") : err.contains(stderrPart),
                 qPrintable(err));
    }

    // No library beside the program and a loader path that names the start folder: the library
    // planted there is refused with the reason. A foreign one is planted, which, bound, would end
    // the program silently; refused, the program says so and shows its message, where the test
    // ends it.
    void aLibraryInTheStartFolderIsRefusedThroughTheLoaderPath() {
        QTemporaryDir programFolder;
        QTemporaryDir startFolder;
        const QString program = programFolder.filePath(QStringLiteral("pellandor"));
        QVERIFY(QFile::copy(QStringLiteral(PELLANDOR_PATH), program));
        QVERIFY(QFile::copy(fakeLibrary("foreign"), startFolder.filePath("libDravlin.so")));

        QProcess pellandor;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("LD_LIBRARY_PATH"), QStringLiteral("."));
        pellandor.setProcessEnvironment(environment);
        pellandor.setWorkingDirectory(startFolder.path());
        pellandor.setReadChannel(QProcess::StandardError);
        pellandor.start(program, {});
        QVERIFY(pellandor.waitForStarted(kPellandorBoundMs));
        const QByteArray refusal = "pellandor: LD_LIBRARY_PATH would load ./libDravlin.so from "
                                   "the working folder; refused\n";
        QByteArray err;
        while (!err.contains(refusal) && pellandor.state() == QProcess::Running &&
               pellandor.waitForReadyRead(kPellandorBoundMs)) {
            err += pellandor.readAllStandardError();
        }
        err += pellandor.readAllStandardError();
        const bool ended = pellandor.state() != QProcess::Running;
        pellandor.kill();
        pellandor.waitForFinished(kPellandorBoundMs);
        QVERIFY2(err.contains(refusal), err.constData());
        QVERIFY2(!ended || pellandor.exitCode() != 0, "the planted library was bound");
    }
};

REGISTER_TEST(PellandorProcessTest);
#include "PellandorProcessTest.moc"
