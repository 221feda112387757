/*
 * Checks that saveWhole() either leaves exactly the given bytes at the path or leaves the folder
 * as it was and returns a message. Each row builds its own temporary folder, notes the entries,
 * saves, and compares the outcome with the state before. An empty message stands for success.
 * FileSizeLimit makes a write fail part-way, so the rows about a full disk need no full disk.
 */
#include "FileSave.h"
#include "FileSizeLimit.h"
#include "TestRegistry.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

namespace {

// A file that cannot be opened reads as empty, just like an empty one, so this alone does not
// prove that a file exists. The test compares the folder's entries as well.
QByteArray contentOf(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

class FileSaveTest : public QObject {
    Q_OBJECT
private slots:
    void replacesTheFileOnlyWithWholeContent_data() {
        // What stands in the folder before the save: nothing, a file with previous bytes, or a
        // folder; then the path saved to, relative to the folder.
        QTest::addColumn<QString>("existing");
        QTest::addColumn<bool>("existingIsFolder");
        QTest::addColumn<QByteArray>("previous");
        QTest::addColumn<QString>("target");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<qint64>("fileSizeLimit");
        QTest::addColumn<bool>("saved");

        // A CR LF, a lone LF and CR, NUL, 0xFF and the DOS end-of-file byte, none of them
        // translated.
        static const char kBinary[] = "Sok,9900,5,2,1\r\nA\n\x00\xFF\x1A\r";
        // The length is given because the data holds a NUL, at which a C string would end. The - 1
        // leaves out the literal's own terminator.
        const QByteArray binary(kBinary, sizeof kBinary - 1);
        const QByteArray previous("Hleb,4590,0,1,0\r\nMleko,9999,0,2,1\r\n");
        QTest::newRow("a new file gets the bytes untranslated")
            << QString() << false << QByteArray() << "lista.txt" << binary << qint64(0) << true;
        // The new content has 13 bytes and the previous 35, so writing over the start without
        // truncating would leave 22 old bytes at the end.
        QTest::newRow("a longer file is replaced whole")
            << "lista.txt" << false << previous << "lista.txt" << QByteArray("Sok,1,0,1,0\r\n")
            << qint64(0) << true;
        QTest::newRow("no bytes empty the file")
            << "lista.txt" << false << previous << "lista.txt" << QByteArray() << qint64(0) << true;
        // 262144 bytes against a limit of 4096: part of the content can be written before the
        // failure.
        QTest::newRow("the disk fills up part-way")
            << "lista.txt" << false << previous << "lista.txt" << QByteArray(256 * 1024, 'x')
            << qint64(4096) << false;
        // Buffered output can take 100 bytes without complaint and fail only when they are
        // flushed, so the error may come as late as that.
        QTest::newRow("the disk fills up within the first write")
            << "lista.txt" << false << previous << "lista.txt" << QByteArray(100, 'x') << qint64(8)
            << false;
        QTest::newRow("the path is a folder")
            << "lista.txt" << true << QByteArray() << "lista.txt" << binary << qint64(0) << false;
        QTest::newRow("the parent is a file")
            << "fajl.txt" << false << previous << "fajl.txt/lista.txt" << binary << qint64(0)
            << false;
        QTest::newRow("the parent folder is missing")
            << QString() << false << QByteArray() << "nema/lista.txt" << binary << qint64(0)
            << false;
    }
    void replacesTheFileOnlyWithWholeContent() {
        QFETCH(QString, existing);
        QFETCH(bool, existingIsFolder);
        QFETCH(QByteArray, previous);
        QFETCH(QString, target);
        QFETCH(QByteArray, bytes);
        QFETCH(qint64, fileSizeLimit);
        QFETCH(bool, saved);

        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        const QDir dir(folder.path());
        if (existingIsFolder) {
            QVERIFY(dir.mkdir(existing));
        } else if (!existing.isEmpty()) {
            QFile file(dir.filePath(existing));
            QVERIFY(file.open(QIODevice::WriteOnly));
            QCOMPARE(file.write(previous), previous.size());
        }
        // Taken after the setup and before the save, as the state a failed save must leave.
        const QStringList entriesBefore = dir.entryList(QDir::NoDotAndDotDot | QDir::AllEntries);
        const QString path = dir.filePath(target);

        QString message;
        {
            // Lives only for this block, so the limit object is gone before the checks below;
            // message is declared outside to outlive it.
            const FileSizeLimit limit(static_cast<rlim_t>(fileSizeLimit));
            // Without a working limit the save would succeed and the row would fail for a
            // misleading reason.
            QVERIFY(fileSizeLimit == 0 || limit.active());
            message = saveWhole(path, bytes);
        }

        if (saved) {
            QVERIFY2(message.isEmpty(), qPrintable(message));
            QCOMPARE(contentOf(path), bytes);
            // The target must be the sole entry, which also proves that the file exists in the row
            // that saves no bytes.
            QCOMPARE(dir.entryList(QDir::NoDotAndDotDot | QDir::AllEntries),
                     QStringList{QFileInfo(target).fileName()});
            return;
        }
        QVERIFY(message.contains(path));
        // Qt gives this text for a device that has noted no error, so a message with it would tell
        // the user no cause.
        QVERIFY2(!message.contains(QStringLiteral("Unknown error")), qPrintable(message));
        // Nothing left behind: no half-written file, no stray temporary beside the old one.
        QCOMPARE(dir.entryList(QDir::NoDotAndDotDot | QDir::AllEntries), entriesBefore);
        if (existingIsFolder) {
            QVERIFY(QFileInfo(dir.filePath(existing)).isDir());
        } else if (!existing.isEmpty()) {
            // In the row whose parent is a file, this reads that parent, fajl.txt, which must keep
            // its bytes too.
            QCOMPARE(contentOf(dir.filePath(existing)), previous);
        }
    }
};

REGISTER_TEST(FileSaveTest);
#include "FileSaveTest.moc"
