/*
 * Checks the two rules that decide where the library may come from, as plain functions on strings.
 * One builds the path beside the program, the other names the file a loader path would take from
 * the working folder. No real file is touched: the rows list the paths that exist, and a lambda
 * answers from that list.
 */
#include "LibrarySearch.h"
#include "TestRegistry.h"

#include <QStringList>
#include <QTest>

class LibrarySearchTest : public QObject {
    Q_OBJECT
private slots:
    void programFolder_data() {
        QTest::addColumn<QString>("folder");
        QTest::addColumn<QString>("library");
        QTest::newRow("absolute") << "/opt/pellandor"
                                  << "/opt/pellandor/libDravlin.so";
        // This row and the two after it expect an empty result: a folder that is not absolute
        // would be resolved against the working folder.
        QTest::newRow("none") << ""
                              << "";
        QTest::newRow("dot, the working folder") << "."
                                                 << "";
        QTest::newRow("relative") << "bin"
                                  << "";
    }
    void programFolder() {
        QFETCH(QString, folder);
        QFETCH(QString, library);
        QCOMPARE(QString::fromStdString(programFolderLibrary(folder.toStdString())), library);
    }

    // Which file the loader's path would take from the working folder, given the files there.
    void workingFolder_data() {
        QTest::addColumn<QString>("ldLibraryPath");
        QTest::addColumn<QStringList>("existing");
        QTest::addColumn<QString>("planted");
        // Candidates exist for the relative and the absolute entries alike, so an empty result in
        // the rows using this list comes from the path's entries and not from a missing file.
        const QStringList here{"./libDravlin.so", "lib/libDravlin.so", "/usr/lib/libDravlin.so"};
        QTest::newRow("unset") << "" << here << "";
        QTest::newRow("absolute entries only") << "/usr/lib:/opt/x" << here << "";
        // Splitting at the colon gives "/opt/x" and an empty entry, and the empty one is reported
        // as "./".
        QTest::newRow("empty entry at the end") << "/opt/x:" << here << "./libDravlin.so";
        QTest::newRow("empty entry first") << ":/opt/x" << here << "./libDravlin.so";
        QTest::newRow("empty entry between") << "/a::/b" << here << "./libDravlin.so";
        QTest::newRow("dot") << "." << here << "./libDravlin.so";
        // The file in "./" exists too but is not reported, since no entry names that folder.
        QTest::newRow("relative folder") << "/usr/lib:lib" << here << "lib/libDravlin.so";
        QTest::newRow("semicolon separates too") << "/a;lib" << here << "lib/libDravlin.so";
        // Both entries, "lib" and the empty one, lead to the working folder, but neither has a
        // library there.
        QTest::newRow("relative entries with no library")
            << "lib:" << QStringList{"/usr/lib/libDravlin.so"} << "";
        // The system path is asked for the versioned name; planted under that name it is refused
        // too.
        QTest::newRow("versioned name planted")
            << "lib" << QStringList{"lib/libDravlin.so.1", "/usr/lib/libDravlin.so.1"}
            << "lib/libDravlin.so.1";
        // The versioned name stands first in the list of files, so the order of that list does not
        // decide which one is named.
        QTest::newRow("both names planted, the bare one is named")
            << ":" << QStringList{"./libDravlin.so.1", "./libDravlin.so"} << "./libDravlin.so";
    }
    void workingFolder() {
        QFETCH(QString, ldLibraryPath);
        QFETCH(QStringList, existing);
        QFETCH(QString, planted);
        const std::string found =
            workingFolderLibrary(ldLibraryPath.toStdString(), [&](const std::string& path) {
                // Compares the text exactly, so a row must spell a path as the function builds it,
                // "./" included.
                return existing.contains(QString::fromStdString(path));
            });
        QCOMPARE(QString::fromStdString(found), planted);
    }
};

REGISTER_TEST(LibrarySearchTest);
#include "LibrarySearchTest.moc"
