/*
 * Binds fake builds of the library from their own folders and checks the binding in both
 * directions. Calls made through the DravlinApi interface must show up in the fake's journal as
 * the matching C entry with its arguments in order, and the fake's answers must come back
 * converted. The other tests cover bindings that must fail: a missing entry, a folder that is
 * absent or relative, and a loader path that leads to the working folder. In those the result is
 * null and the reason is in the failure string.
 */
#include "DravlinLibrary.h"
#include "Dravlin.h"
#include "FakeLibraries.h"
#include "TestRegistry.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <functional>

using LibraryCall = std::function<void(DravlinApi&)>;
// Lets QTest carry a std::function as a table column. The macro specializes a Qt template and so
// must stand outside the unnamed namespace.
Q_DECLARE_METATYPE(LibraryCall)

namespace {

// Returns null if the binding fails, after writing the reason to the test log. Callers must check
// the result before they use it.
std::unique_ptr<DravlinLibrary> bindFake(const char* kind) {
    std::string failure;
    auto library = DravlinLibrary::bind({fakeFolder(kind).toStdString(), false}, failure);
    if (!library) {
        qWarning("%s", failure.c_str());
    }
    return library;
}

} // namespace

// The binding itself, and each entry the screens call reaching the library's C entry with its
// arguments in the library's order.
class DravlinLibraryTest : public QObject {
    Q_OBJECT
private slots:
    void bindingCallsNoEntryAndReleasingUnloads() {
        auto library = bindFake("ready");
        QVERIFY(library);
        // Checked before the release as well, so that "not loaded" at the end can only come from
        // the release.
        QVERIFY(isLoaded(fakeLibrary("ready")));
        // An empty journal shows that binding looks the entries up without calling one.
        QCOMPARE(fakeJournal("ready"), QByteArray());
        library.reset();
        QVERIFY(!isLoaded(fakeLibrary("ready")));
    }

    // Every one of the 32 names is looked up: one left out fails the binding and unloads.
    void aMissingEntryFailsTheBinding() {
        std::string failure;
        auto library = DravlinLibrary::bind({fakeFolder("lacking").toStdString(), false}, failure);
        QVERIFY(!library);
        QCOMPARE(QString::fromStdString(failure),
                 QStringLiteral("libDravlin.so lacks DravlinInfoEnd"));
        QVERIFY(!isLoaded(fakeLibrary("lacking")));
    }

    void nothingToBind_data() {
        QTest::addColumn<QString>("folder");
        QTest::newRow("no such folder") << FAKE_DRAVLIN_DIR "/nowhere";
        QTest::newRow("a relative folder is not searched") << "ready";
    }
    void nothingToBind() {
        QFETCH(QString, folder);
        std::string failure;
        QVERIFY(!DravlinLibrary::bind({folder.toStdString(), false}, failure));
        // Only the presence of a reason is checked here, not its wording.
        QVERIFY(!failure.empty());
    }

    void calls_data() {
        QTest::addColumn<LibraryCall>("call");
        QTest::addColumn<QByteArray>("noted");
        // Each row holds the call itself as a lambda, next to the journal line it must leave.
        QTest::newRow("connect") << LibraryCall([](DravlinApi& l) { l.connect(1, 19200); })
                                 << QByteArray("DravlinConnect(1,19200)");
        QTest::newRow("sell") << LibraryCall([](DravlinApi& l) {
            l.sellPlu("Kafa", 24590, 1500, 2, 0);
        }) << QByteArray("DravlinSellPLU(Kafa,24590,1500,2,0)");
        QTest::newRow("void") << LibraryCall([](DravlinApi& l) { l.voidPlu("Kafa", 24590, 1000); })
                              << QByteArray("DravlinStornoPLU(Kafa,24590,1000)");
        QTest::newRow("pay: cash, cheque, card")
            << LibraryCall([](DravlinApi& l) { l.pay(100, 200, 300); })
            << QByteArray("DravlinPay(100,200,300)");
        QTest::newRow("advertising lines") << LibraryCall([](DravlinApi& l) {
            AdvertLines advert;
            // Seven different texts, and flags set for the third and seventh line only, give
            // 0,0,1,0,0,0,1 after the texts. A shifted line or flag would change the journal.
            advert.lines = {"a", "b", "c", "d", "e", "f", "g"};
            advert.doubleSize = {false, false, true, false, false, false, true};
            l.writeAdvertLines(advert);
        }) << QByteArray("DravlinAdvertSet(a,b,c,d,e,f,g,0,0,1,0,0,0,1)");
        // The C entries take switches as numbers: true goes out as 1, and false, in the next row,
        // as 0.
        QTest::newRow("advertising on") << LibraryCall([](DravlinApi& l) { l.switchAdvert(true); })
                                        << QByteArray("DravlinAdvertOn(1)");
        QTest::newRow("logo off") << LibraryCall([](DravlinApi& l) { l.switchGraphics(false); })
                                  << QByteArray("DravlinGraphicsOn(0)");
        QTest::newRow("logo row") << LibraryCall([](DravlinApi& l) { l.sendLogoRow(5, "00FF"); })
                                  << QByteArray("DravlinSetGraphics(5,00FF)");
        QTest::newRow("logo confirm") << LibraryCall([](DravlinApi& l) { l.confirmLogo(79); })
                                      << QByteArray("DravlinGraphicsConfirm(79)");
    }
    void calls() {
        QFETCH(LibraryCall, call);
        QFETCH(QByteArray, noted);
        auto library = bindFake("ready");
        QVERIFY(library);
        call(*library);
        // The whole journal is compared, not searched, so a second entry called along the way
        // would fail the row too.
        QCOMPARE(fakeJournal("ready"), noted + '\n');
    }

    void answers() {
        auto library = bindFake("ready");
        QVERIFY(library);
        QCOMPARE(library->readVersionText(), std::string("DV fake ready"));
        QVERIFY(library->connect(1, 19200));
        QCOMPARE(library->readSubtotal(), 12345);
        // A value other than 0 and 1 shows that any nonzero answer counts as on; a comparison with
        // 1 would fail.
        QVERIFY(library->isAdvertOn()); // the fake says 7
        QVERIFY(!library->isGraphOn());
        QCOMPARE(library->readOpStatus(), std::uint8_t{DRAVLIN_OPSTATUS_BUSY});

        const AdvertLines advert = library->readAdvertLines();
        QCOMPARE(advert.lines[0], std::string("Reklama 1"));
        QCOMPARE(advert.lines[5], std::string("Reklama 6"));
        // The last line is 49 characters long and must come back uncut.
        QCOMPARE(advert.lines[6], std::string(49, 'x'));
        const std::array<bool, 7> flags{false, true, false, false, false, true, false};
        QCOMPARE(advert.doubleSize, flags);
    }

    // With no library beside the program, a loader path that names the working folder (an empty
    // or relative entry) would bind a file anyone could put there: refused, and nothing loaded.
    void aLibraryInTheWorkingFolderIsRefusedThroughTheLoaderPath_data() {
        QTest::addColumn<QByteArray>("ldLibraryPath");
        // The colon at the end leaves an empty entry, which the loader takes as the working
        // folder, so both rows expect the same refusal.
        QTest::newRow("dot") << QByteArray(".");
        QTest::newRow("an empty entry") << QByteArray("/usr/lib/nowhere:");
    }
    void aLibraryInTheWorkingFolderIsRefusedThroughTheLoaderPath() {
        QFETCH(QByteArray, ldLibraryPath);
        // Stays empty, so nothing beside the program can be bound and the loader's path comes into
        // play.
        QTemporaryDir programFolder;
        QTemporaryDir workingFolder;
        const QString planted = workingFolder.filePath(QStringLiteral("libDravlin.so"));
        // This fake binds without trouble in the other tests, so a null result here comes from the
        // refusal and not from a bad file.
        QVERIFY(QFile::copy(fakeLibrary("ready"), planted));
        const QString before = QDir::currentPath();
        // qgetenv() returns an empty array both for an unset and for an empty variable. The flag
        // keeps the two apart, so the old state can be restored exactly.
        const bool hadPath = qEnvironmentVariableIsSet("LD_LIBRARY_PATH");
        const QByteArray oldPath = qgetenv("LD_LIBRARY_PATH");
        QDir::setCurrent(workingFolder.path());
        qputenv("LD_LIBRARY_PATH", ldLibraryPath);

        std::string failure;
        auto library = DravlinLibrary::bind({programFolder.path().toStdString(), true}, failure);

        // Folder and environment belong to the whole test process. They are put back before the
        // first check, because a failing QVERIFY returns at once and would leave them changed for
        // later tests.
        QDir::setCurrent(before);
        if (hadPath) {
            qputenv("LD_LIBRARY_PATH", oldPath);
        } else {
            qunsetenv("LD_LIBRARY_PATH");
        }
        QVERIFY(!library);
        QCOMPARE(QString::fromStdString(failure),
                 QStringLiteral("LD_LIBRARY_PATH would load ./libDravlin.so from the working "
                                "folder; refused"));
        QVERIFY(!isLoaded(planted));
    }
};

REGISTER_TEST(DravlinLibraryTest);
#include "DravlinLibraryTest.moc"
