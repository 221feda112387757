#include "SaleStartup.h"
#include "CSaleDlg.h"
#include "FakeClock.h"
#include "FakeLibraries.h"
#include "RecordingDemoPrompts.h"
#include "TestRegistry.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

namespace {

const QByteArray kShop = "Kafa Grand 200g\t8600001\t245.90\t1\r\n"
                         "Keks plazma\t8600004\t0.05\t1\r\n";

// The start-up of one screen with a fake library from its folder and a product file of its own.
struct Startup {
    QTemporaryDir folder;
    RecordingDemoPrompts prompts;
    CSaleDlg screen{prompts};
    StartupOptions options;
    StartupOutcome outcome;

    Startup() {
        options.places.searchSystem = false; // a library installed on this machine must not answer
        // Generous: the rows that must succeed need only a few calls, on a machine however busy.
        options.readyTimeout = std::chrono::milliseconds(10000);
        options.productFile = folder.filePath(QStringLiteral("Baza.txt")).toStdString();
        QFile file(QString::fromStdString(options.productFile));
        if (file.open(QIODevice::WriteOnly)) {
            file.write(kShop);
        }
    }
    void run(const QString& programFolder) {
        options.places.programFolder = programFolder.toStdString();
        outcome = startUp(screen, prompts, options);
    }
    bool hasAboutEntry() const {
        return screen.findChild<QAction*>(QStringLiteral("aboutPellandorAction")) != nullptr;
    }
    int listedRows() const { return screen.listModel().rowCount(); }
};

// The working folder for a test's time.
class WorkingFolder {
public:
    explicit WorkingFolder(const QString& path) : before_(QDir::currentPath()) {
        QDir::setCurrent(path);
    }
    ~WorkingFolder() { QDir::setCurrent(before_); }
    WorkingFolder(const WorkingFolder&) = delete;
    WorkingFolder& operator=(const WorkingFolder&) = delete;

private:
    QString before_;
};

} // namespace

class SaleStartupTest : public QObject {
    Q_OBJECT
private slots:
    void init() { forgetLoadedFake(); }

    // How each library the program may find ends the start-up, or lets it go on.
    void libraries_data() {
        QTest::addColumn<QString>("kind"); // a fake's folder; "" for an empty one
        QTest::addColumn<QStringList>("messages");
        QTest::addColumn<int>("exitStatus"); // -1: the screen opens
        QTest::addColumn<int>("readyMs");    // the bound of the wait for "ready"
        const QString bindingFailed = QStringLiteral("Pellandor: Otvaranje biblioteke neuspesno!");
        QTest::newRow("no library") << "" << QStringList{bindingFailed} << 1 << 10000;
        QTest::newRow("one entry missing") << "lacking" << QStringList{bindingFailed} << 1 << 10000;
        QTest::newRow("another family's mark, silent") << "foreign" << QStringList{} << 0 << 10000;
        QTest::newRow("no register on COM1")
            << "unplugged" << QStringList{"Pellandor: Konekcija neuspesna!"} << 1 << 10000;
        QTest::newRow("never ready within the bound")
            << "never_ready" << QStringList{"Pellandor: Kasa nije spremna ni posle 50 ms!"} << 2
            << 50;
        QTest::newRow("ready") << "ready" << QStringList{} << -1 << 10000;
    }
    void libraries() {
        QFETCH(QString, kind);
        QFETCH(QStringList, messages);
        QFETCH(int, exitStatus);
        QFETCH(int, readyMs);
        Startup startup;
        startup.options.readyTimeout = std::chrono::milliseconds(readyMs);
        const QString folder =
            kind.isEmpty() ? startup.folder.path() : fakeFolder(qPrintable(kind));
        startup.run(folder);
        QCOMPARE(startup.prompts.messages, messages);
        QCOMPARE(startup.outcome.exitStatus.value_or(-1), exitStatus);
        QCOMPARE(startup.outcome.library != nullptr, exitStatus < 0);
        QVERIFY(startup.hasAboutEntry());
        if (!kind.isEmpty()) {
            // Loaded, and released again unless the program goes on with it.
            QCOMPARE(loadedFakeKind(), kind.toLatin1());
            QCOMPARE(isLoaded(fakeLibrary(qPrintable(kind))), exitStatus < 0);
        }
    }

    // Version, log-on, then status calls one after the other until the register is ready (the
    // fake is busy twice); then the products are listed.
    void stepsInOrder() {
        Startup startup;
        startup.run(fakeFolder("ready"));
        QVERIFY(!startup.outcome.exitStatus);
        QCOMPARE(fakeJournal("ready"), QByteArray("DravlinDLLVersion()\n"
                                                  "DravlinConnect(1,19200)\n"
                                                  "DravlinGetOpStatus()\n"
                                                  "DravlinGetOpStatus()\n"
                                                  "DravlinGetOpStatus()\n"));
        QCOMPARE(startup.listedRows(), 2);
        QVERIFY(startup.prompts.messages.isEmpty());
    }

    // The wait gives up after its bound, having asked again and again meanwhile.
    void theStatusWaitEnds() {
        Startup startup;
        startup.options.readyTimeout = std::chrono::milliseconds(20);
        startup.run(fakeFolder("never_ready"));
        QCOMPARE(startup.outcome.exitStatus, std::optional<int>(kExitNotReady));
        QCOMPARE(startup.prompts.messages,
                 QStringList{"Pellandor: Kasa nije spremna ni posle 20 ms!"});
        QCOMPARE(startup.listedRows(), 0);
    }

    // While the register is not ready it is asked again every 50 ms of the bound, not thousands
    // of times a second, and the terminal says once what the program waits for.
    void theStatusWaitPausesBetweenCalls() {
        Startup startup;
        FakeClock clock;
        startup.options.clock = &clock;
        startup.options.readyTimeout = std::chrono::milliseconds(1000);
        QList<qint64> told;
        startup.options.waiting = [&told](std::chrono::milliseconds bound) {
            told.append(bound.count());
        };
        startup.run(fakeFolder("never_ready"));
        QCOMPARE(startup.outcome.exitStatus, std::optional<int>(kExitNotReady));
        QCOMPARE(clock.paused, std::int64_t{1000});
        QCOMPARE(told, QList<qint64>{1000});
    }

    // The sockets step failing skips everything after it; the screen opens empty and says that
    // it has no library when an action needs one.
    void socketFailure() {
        Startup startup;
        startup.options.initSockets = [] { return false; };
        startup.run(fakeFolder("ready"));
        QCOMPARE(startup.prompts.messages, QStringList{"Pellandor: Socket init failed!"});
        QVERIFY(!startup.outcome.exitStatus);
        QVERIFY(!startup.outcome.library);
        QVERIFY(!startup.hasAboutEntry());
        QCOMPARE(loadedFakeKind(), QByteArray());
        QCOMPARE(startup.listedRows(), 0);
        startup.screen.findChild<QPushButton*>(QStringLiteral("subtotalButton"))->click();
        QCOMPARE(startup.prompts.messages.last(),
                 QStringLiteral("Pellandor: Biblioteka Dravlin nije ucitana!"));
    }

    void missingProductFile() {
        Startup startup;
        startup.options.productFile = startup.folder.filePath("Baza/Baza.txt").toStdString();
        startup.run(fakeFolder("ready"));
        QVERIFY(!startup.outcome.exitStatus);
        QCOMPARE(startup.prompts.messages,
                 QStringList{QStringLiteral("Greska: Problem pri otvaranju fajla: ") +
                             QString::fromStdString(startup.options.productFile)});
        QCOMPARE(startup.listedRows(), 0);
    }

    // A libDravlin.so in the folder the user starts from is never loaded, whichever way the
    // program folder is given.
    void aPlantedLibraryIsNotLoaded_data() {
        QTest::addColumn<bool>("relativeProgramFolder");
        QTest::addColumn<bool>("searchSystem");
        QTest::newRow("program folder elsewhere, then the system") << false << true;
        QTest::newRow("program folder given as \".\"") << true << false;
    }
    void aPlantedLibraryIsNotLoaded() {
        QFETCH(bool, relativeProgramFolder);
        QFETCH(bool, searchSystem);
        QTemporaryDir startFolder;
        QVERIFY(QFile::copy(fakeLibrary("ready"), startFolder.filePath("libDravlin.so")));
        const WorkingFolder working(startFolder.path());
        Startup startup;
        startup.options.places.searchSystem = searchSystem;
        startup.run(relativeProgramFolder ? QStringLiteral(".") : startup.folder.path());
        QCOMPARE(loadedFakeKind(), QByteArray());
        QVERIFY(!isLoaded(startFolder.filePath("libDravlin.so")));
    }
};

REGISTER_TEST(SaleStartupTest);
#include "SaleStartupTest.moc"
