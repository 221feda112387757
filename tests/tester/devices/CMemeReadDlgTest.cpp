// Before any Qt header: the virtual register's headers.
#include "SimShell.h"

#include "TestRegistry.h"
#include "devices/CMemeReadDlg.h"
#include "screens/CProgressUnivDlg.h"
#include "screens/ShellHooks.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace {

// The position is the area number: read() picks the radio with it, and the tests pass the same
// number to memoryArea() and expect it in the request, so area 1 means protectedRadio and "$q1".
// Reordering the names would read one area and compare it with another.
const char* const kRadios[] = {"programRadio", "protectedRadio", "fiscalRadio", "applicationRadio"};

// The length is passed explicitly, so zero bytes inside an area are copied like any others and do
// not cut the comparison short.
QByteArray bytesOf(const dravlin::sim::Bytes& bytes) {
    return QByteArray(reinterpret_cast<const char*>(bytes.data()),
                      static_cast<qsizetype>(bytes.size()));
}

// A file that cannot be opened gives a marker instead of an empty array, because two of the rows
// below expect an empty file and must not pass when no file was written.
QByteArray contentsOf(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<no file>");
}

// The screen built as the menu entry builds it, over the main window logged on to the virtual
// register.
struct MemoryScreen : SimShell {
    // As a member of the derived struct the screen is destroyed before the window inherited from
    // SimShell, whose pointer and context its constructor was given.
    std::unique_ptr<CMemeReadDlg> screen;

    MemoryScreen() : screen(std::make_unique<CMemeReadDlg>(window->screenContext(), window.get())) {
        screen->show();
    }

    // The name must be the object name of a button on the screen, since findChild gives null for
    // an unknown one and the result is used directly.
    void click(const char* button) const { screen->findChild<QPushButton*>(button)->click(); }
    // The whole read runs inside the click, so callers can look at the beeps, the prompts and the
    // buffer as soon as this returns.
    void read(int area) const {
        screen->findChild<QRadioButton*>(kRadios[area])->click();
        click("readButton");
    }
    // "Snimi bafer" with the path chosen in the file dialog; empty: the dialog is cancelled.
    void saveAs(const QString& path) {
        // With an empty path no answer is queued, and that is what makes the dialog count as
        // cancelled.
        if (!path.isEmpty()) {
            prompts.fileAnswers = {path};
        }
        click("saveButton");
    }
    // Needs at least one recorded prompt; the tests compare the number of prompts first, and a
    // failed comparison leaves the test before this is reached.
    const RecordingPrompts::Prompt& lastPrompt() const { return prompts.prompts.back(); }
};

} // namespace

// Each test builds its own MemoryScreen, so no buffer, prompt or beep count carries over from one
// to the next.
class CMemeReadDlgTest : public QObject {
    Q_OBJECT
private slots:
    void savingBeforeAnyReadSaysTheBufferIsEmpty() {
        MemoryScreen shell;
        // Requests are counted from this point, which leaves out the traffic of the log-on.
        const std::size_t mark = shell.mark();
        shell.click("saveButton");
        QCOMPARE(shell.prompts.prompts.size(), std::size_t{1});
        QCOMPARE(shell.lastPrompt().kind, RecordingPrompts::Kind::Message);
        QCOMPARE(shell.lastPrompt().text, QStringLiteral("Bafer prazan!"));
        QCOMPARE(shell.lastPrompt().caption, QStringLiteral("Trelvanda"));
        QVERIFY(shell.lastPrompt().owner == shell.screen.get());
        QVERIFY(shell.requestsSince(mark).empty());
    }

    // The file holds the area's bytes and nothing else, whatever was at that path before (here
    // a longer file), and is named as chosen.
    void aReadAreaIsSavedAsExactlyItsBytes_data() {
        QTest::addColumn<int>("area");
        QTest::addColumn<int>("articles");
        QTest::addColumn<int>("size");
        // 640 bytes are 5 chunks of 128, with nothing left over.
        QTest::newRow("Program, five whole chunks") << 0 << 0 << 640;
        // 1008 bytes are 21 articles of 48 bytes each. In chunks of 128 that is 7 whole ones, 896
        // bytes, and a last one of 112.
        QTest::newRow("Protected, 21 articles, the last chunk short") << 1 << 21 << 1008;
        QTest::newRow("Protected without articles, an empty file") << 1 << 0 << 0;
        QTest::newRow("Fiscal, the head alone") << 2 << 0 << 64;
        QTest::newRow("Application without a logo, an empty file") << 3 << 0 << 0;
    }
    void aReadAreaIsSavedAsExactlyItsBytes() {
        QFETCH(int, area);
        QFETCH(int, articles);
        QFETCH(int, size);
        MemoryScreen shell;
        // The articles must be in the register before the read, because the size of the protected
        // area follows from their number.
        shell.model().preloadArticles(static_cast<std::size_t>(articles));
        QTemporaryDir folder;
        const QString path = folder.filePath("dump");
        QFile old(path);
        QVERIFY(old.open(QIODevice::WriteOnly));
        // 2000 bytes are more than the largest area in the table, 1008, so a save that did not cut
        // the old file would leave some of the x's behind and fail the comparison.
        old.write(QByteArray(2000, 'x'));
        old.close();

        const std::size_t mark = shell.mark();
        shell.read(area);
        QCOMPARE(shell.prompts.beeps, 1);
        // The first request after the mark names the area and nothing more. value(0) gives an
        // empty string when nothing was sent, so that case fails here instead of reading past the
        // list.
        QCOMPARE(shell.requestTextsSince(mark).value(0), QStringLiteral("$q%1\x1F").arg(area));
        shell.saveAs(path);

        const QByteArray expected = bytesOf(shell.model().memoryArea(area));
        // The area's size is checked against the table first; otherwise a model with the wrong
        // size would agree with a file that is wrong in the same way.
        QCOMPARE(expected.size(), size);
        QCOMPARE(contentsOf(path), expected);
        // One file with exactly this name shows that no extension was added and that nothing else
        // was left in the folder.
        QCOMPARE(QDir(folder.path()).entryList(QDir::Files), QStringList{"dump"});
        QCOMPARE(shell.prompts.prompts.size(), std::size_t{1});
        QCOMPARE(shell.lastPrompt().kind, RecordingPrompts::Kind::SaveFile);
        QVERIFY(shell.lastPrompt().text.isEmpty()); // no filter
    }

    // Nothing is written and nothing is said; the buffer is still there to be saved.
    void cancellingTheSaveDialogWritesNothing() {
        MemoryScreen shell;
        shell.read(0);
        shell.saveAs({});
        QCOMPARE(shell.prompts.prompts.size(), std::size_t{1});
        QCOMPARE(shell.lastPrompt().kind, RecordingPrompts::Kind::SaveFile);
        // This asks whether a buffer is held at all, which is a different question from whether it
        // has bytes in it.
        QVERIFY(shell.screen->buffer());
    }

    // The buffer stays as it was: the same bytes can be saved to another file afterwards.
    void aSaveThatFailsSaysErrorAndKeepsTheBuffer() {
        MemoryScreen shell;
        QTemporaryDir folder;
        const QString directory = folder.filePath("dump");
        // A directory standing at the chosen path cannot be opened as a file for writing, which
        // makes the save fail.
        QVERIFY(QDir(folder.path()).mkdir("dump"));
        shell.read(0);
        shell.saveAs(directory);
        // The first prompt is the file dialog, the second the error message.
        QCOMPARE(shell.prompts.prompts.size(), std::size_t{2});
        QCOMPARE(shell.lastPrompt().kind, RecordingPrompts::Kind::Message);
        QVERIFY2(shell.lastPrompt().text.startsWith("Error!"), qPrintable(shell.lastPrompt().text));
        QCOMPARE(shell.lastPrompt().caption, QStringLiteral("Trelvanda"));
        QVERIFY(QFileInfo(directory).isDir());
        QVERIFY(QDir(directory).isEmpty());

        const QString path = folder.filePath("dump.bin");
        shell.saveAs(path);
        // Only the second file dialog is added: a save that works says nothing.
        QCOMPARE(shell.prompts.prompts.size(), std::size_t{3});
        QCOMPARE(contentsOf(path), bytesOf(shell.model().memoryArea(0)));
    }

    void theProgressWindowIsUpWhileTheAreaIsRead() {
        MemoryScreen shell;
        CProgressUnivDlg& progress = shell.window->progress();
        QList<bool> upWhileChunksGo;
        // By the time the click returns the read is over, so the window has to be looked at from
        // inside it. The monitor hook is called with the text as it passes, and hands it on to the
        // shell's own hook, which it replaces here.
        shell.window->session()->setMonitorHook([&](const std::string& text) {
            // The size request is "$q0" and the separator alone, so it does not match. The literal
            // is split because the digits of 128 would otherwise be taken as part of the \x1F
            // escape.
            if (text.find("$q0\x1F"
                          "128") != std::string::npos) {
                upWhileChunksGo.append(progress.isVisible() && progress.isModal());
            }
            shell.window->screenContext().hooks().monitorText(text);
        });
        shell.read(0);
        // Without this check two empty lists would compare equal below, and the test would pass
        // having seen nothing.
        QVERIFY(!upWhileChunksGo.isEmpty());
        QCOMPARE(upWhileChunksGo, QList<bool>(upWhileChunksGo.size(), true));
        QVERIFY(!progress.isVisible());
        QVERIFY(!progress.isModal());
    }

    // A read that does not run to its end leaves nothing to save, not even the area read before,
    // and the progress window does not stay; the next read works.
    void aReadThatEndsEarlyLeavesNoBuffer_data() {
        QTest::addColumn<int>("failingReply"); // counted from the size request; 0 none
        QTest::addColumn<bool>("stop");
        QTest::addColumn<QString>("message");
        // Reply 1 answers the size request and reply 2 the first chunk, so the third chunk is
        // reply 4.
        QTest::newRow("the third chunk fails") << 4 << false << "kod 17";
        QTest::newRow("the size request fails") << 1 << false << "kod 17";
        QTest::newRow("Prekini after the second chunk") << 0 << true << "";
    }
    void aReadThatEndsEarlyLeavesNoBuffer() {
        QFETCH(int, failingReply);
        QFETCH(bool, stop);
        QFETCH(QString, message);
        MemoryScreen shell;
        CProgressUnivDlg& progress = shell.window->progress();
        // Kept so that the replacement below can pass values on to it, and so that it can be put
        // back afterwards.
        const dravlin::ProgressHook progressHook = shell.window->screenContext().hooks().progress;
        // A complete read comes first, so that there is a buffer to lose; otherwise its absence
        // later would prove nothing.
        shell.read(0);
        QCOMPARE(shell.prompts.beeps, 1);

        if (failingReply > 0) {
            // The counter includes the replies already sent, so these are added. With 10 sent and
            // failingReply 4 the value is 14, the fourth reply of the coming read.
            shell.line->faults().checksumEvery =
                static_cast<int>(shell.line->line().repliesSent()) + failingReply;
        }
        if (stop) {
            shell.window->session()->setProgressHook([&progress, progressHook](int value) {
                // Both ends are left out: the stop is pressed while the read is under way, not at
                // its start or once it is complete. The value is still passed on after the click.
                if (value > 0 && value < 100) {
                    progress.findChild<QPushButton*>("stopButton")->click();
                }
                progressHook(value);
            });
        }
        shell.click("readButton");
        // Both the fault and the hook must be undone before the last read below, or that one could
        // be broken off too.
        shell.line->faults().checksumEvery = 0;
        shell.window->session()->setProgressHook(progressHook);

        QVERIFY(!progress.isVisible());
        // Still the one beep of the first read: a read that ends early does not beep.
        QCOMPARE(shell.prompts.beeps, 1);
        QVERIFY(!shell.screen->buffer());
        // Stopping is the user's own choice and brings no message; a failed reply brings exactly
        // one, with its code.
        if (message.isEmpty()) {
            QVERIFY(shell.prompts.prompts.empty());
        } else {
            QCOMPARE(shell.prompts.prompts.size(), std::size_t{1});
            QVERIFY(shell.lastPrompt().text.contains(message));
        }
        // The count so far is 0 or 1 depending on the row, so the next check is made relative to
        // it.
        const std::size_t before = shell.prompts.prompts.size();
        shell.click("saveButton");
        QCOMPARE(shell.prompts.prompts.size(), before + 1);
        QCOMPARE(shell.lastPrompt().text, QStringLiteral("Bafer prazan!"));

        // The program radio is still chosen from the first read, so this reads area 0 again.
        shell.click("readButton");
        QVERIFY(shell.screen->buffer());
        QCOMPARE(*shell.screen->buffer(), bytesOf(shell.model().memoryArea(0)));
        QCOMPARE(shell.prompts.beeps, 2);
    }
};

REGISTER_TEST(CMemeReadDlgTest);
#include "CMemeReadDlgTest.moc"
