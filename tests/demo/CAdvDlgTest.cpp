/*
 * Drives the advert dialog through its named widgets and checks what it asks of the register
 * library and what it tells the user. AdvertScreen joins a CAdvDlg to a library and prompts that
 * record their use; a test sets the library's state or queues a file answer, clicks or types, then
 * compares the recorded calls and messages. Calls pile up in order within one AdvertScreen, so a
 * test that reads the register first has to count those calls in or clear them. Opening the screen
 * makes no library call by itself.
 */
#include "CAdvDlg.h"
#include "LogoImage.h"
#include "RecordingDemoPrompts.h"
#include "RecordingDravlin.h"
#include "TestRegistry.h"

#include <QCheckBox>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Compared as whole strings, so the wording and the limits here must match what the dialog shows.
const QString kWidthMessage = QStringLiteral("Pellandor: Sirina mora biti 360!");
const QString kHeightMessage = QStringLiteral("Pellandor: Visina mora biti od 13 do 156 piksela!");

// A white picture with a black diagonal, so that every row differs from the next.
QImage pictureOf(int width, int height) {
    QImage picture(width, height, QImage::Format_RGB32);
    // A new QImage holds undefined pixels, so it must be filled before the diagonal is drawn.
    picture.fill(Qt::white);
    // Stops at the shorter side, since setPixel needs a point inside the picture. The pictures
    // used here are wider than tall, so each row gets its black pixel; rows beyond the width would
    // all stay white and look alike.
    for (int y = 0; y < height && y < width; ++y) {
        picture.setPixel(y, y, qRgb(0, 0, 0));
    }
    return picture;
}

// The calls a logo upload of this picture makes.
QStringList uploadOf(const QImage& picture) {
    // The expected rows come from logoRowsOf itself. The tests therefore check which rows are sent
    // and in what order, not how pixels become row text.
    const dravlin::LogoRows logo = logoRowsOf(picture);
    QStringList calls;
    for (std::size_t row = 0; row < logo.rows.size(); ++row) {
        calls.append(QStringLiteral("DravlinSetGraphics(%1,%2)")
                         .arg(row)
                         .arg(QString::fromLatin1(logo.rows[row])));
    }
    // Confirms the number of rows, not the last index: 79 rows go out as 0 to 78 and are confirmed
    // with 79.
    calls.append(QStringLiteral("DravlinGraphicsConfirm(%1)").arg(logo.rows.size()));
    return calls;
}

struct AdvertScreen {
    QTemporaryDir folder;
    RecordingDemoPrompts prompts;
    RecordingDravlin library;
    // Declared last because it is built with references to library and prompts: they must exist
    // before it and are destroyed after it.
    CAdvDlg screen{library, prompts};

    AdvertScreen() {
        // Shown for real, because closingSendsNothing checks that the screen has gone, and a
        // screen never shown would pass that check without closing.
        screen.show();
        screen.activateWindow();
        // The result is dropped on purpose: a window that does not become active in time does not
        // fail the test here.
        static_cast<void>(QTest::qWaitForWindowActive(&screen));
    }

    // findChild gives null unless a child has both this type and this object name, so the names
    // used in the tests must be the ones the dialog sets.
    template <typename T> T* control(const QString& name) const {
        return screen.findChild<T*>(name);
    }
    QPushButton* button(const QString& name) const { return control<QPushButton>(name); }
    QLineEdit* line(int number) const {
        return control<QLineEdit>(QStringLiteral("line%1Edit").arg(number));
    }
    QCheckBox* doubleCheck(int number) const {
        return control<QCheckBox>(QStringLiteral("double%1Check").arg(number));
    }

    // Saves the picture and loads it through "Ucitaj Sliku" as the user picks it.
    void load(const QImage& picture, const QString& name = QStringLiteral("logo.png")) {
        const QString path = folder.filePath(name);
        // A null picture means that the file is already in the folder, or is meant to be missing,
        // so nothing is written over it.
        if (!picture.isNull()) {
            picture.save(path);
        }
        // The answer must be queued before the click, because the click is what asks for the file.
        prompts.fileAnswers.push_back(path);
        button("loadPictureButton")->click();
    }
    void sendLogo() const { button("sendLogoButton")->click(); }
};

} // namespace

// Qt Test runs each private slot as a test. A slot whose name ends in _data fills a table first,
// and the slot it is named after runs once per row; QFETCH finds a column by its name and type, so
// both must agree with addColumn.
class CAdvDlgTest : public QObject {
    Q_OBJECT
private slots:
    void opening() {
        AdvertScreen advert;
        advert.library.advert.lines = {"Hvala", "na", "poseti", "", "", "", "Dobro dosli"};
        advert.library.advert.doubleSize = {true, false, false, false, false, false, true};
        advert.library.advertOn = true;
        advert.screen.readFromRegister();
        // Just the three reads: ticking advertOnCheck from the register's state must not send
        // DravlinAdvertOn back, as a click by the user does.
        QCOMPARE(advert.library.calls,
                 QStringList({"DravlinIsAdvertOn()", "DravlinIsGraphOn()", "DravlinAdvertRead()"}));
        QCOMPARE(advert.screen.windowTitle(), QStringLiteral("Podesavanje reklame"));
        QCOMPARE(advert.line(1)->text(), QStringLiteral("Hvala"));
        QCOMPARE(advert.line(7)->text(), QStringLiteral("Dobro dosli"));
        QVERIFY(advert.doubleCheck(1)->isChecked());
        QVERIFY(!advert.doubleCheck(2)->isChecked());
        QVERIFY(advert.doubleCheck(7)->isChecked());
        QVERIFY(advert.control<QCheckBox>("advertOnCheck")->isChecked());
        QVERIFY(!advert.control<QCheckBox>("logoOnCheck")->isChecked());
        QVERIFY(advert.prompts.messages.isEmpty());
    }

    // "Citaj <<<" puts back what the register holds over what was typed.
    void readingAgain() {
        AdvertScreen advert;
        advert.library.advert.lines[2] = "Akcija";
        advert.screen.readFromRegister();
        advert.line(3)->setText("typed");
        advert.doubleCheck(3)->click();
        advert.button("readButton")->click();
        QCOMPARE(advert.line(3)->text(), QStringLiteral("Akcija"));
        QVERIFY(!advert.doubleCheck(3)->isChecked());
        // One read from readFromRegister and one from the button.
        QCOMPARE(advert.library.callsOf("DravlinAdvertRead").size(), 2);
    }

    void sendingLines_data() {
        QTest::addColumn<QList<int>>("doubled"); // line numbers ticked
        QTest::addColumn<QString>("flags");
        QTest::newRow("Dbl on line 3 only") << QList<int>{3} << "0,0,1,0,0,0,0";
        QTest::newRow("first and last") << QList<int>{1, 7} << "1,0,0,0,0,0,1";
        QTest::newRow("none") << QList<int>{} << "0,0,0,0,0,0,0";
    }
    void sendingLines() {
        QFETCH(QList<int>, doubled);
        QFETCH(QString, flags);
        AdvertScreen advert;
        advert.line(1)->setText("Prva");
        advert.line(5)->setText(QString(45, 'x')); // no length limit here
        for (int number : doubled) {
            advert.doubleCheck(number)->click();
        }
        advert.button("sendLinesButton")->click();
        QCOMPARE(
            advert.library.calls,
            QStringList{
                QStringLiteral("DravlinAdvertSet(Prva,,,,%1,,,%2)").arg(QString(45, 'x'), flags)});
    }

    // Windows-1250 has no byte for a Cyrillic letter: the lines are not sent, and the user reads
    // which line holds which character (it was sent as "?" before).
    void aCharacterOutsideTheCodePageIsRefusedByName() {
        AdvertScreen advert;
        advert.line(1)->setText("Prva");
        advert.line(4)->setText(QStringLiteral("\u0416ito"));
        advert.button("sendLinesButton")->click();
        QCOMPARE(advert.library.callsOf("DravlinAdvertSet").size(), 0);
        QCOMPARE(advert.prompts.messages.size(), 1);
        // Only the end is compared, so the message may carry a prefix; the full text is printed if
        // the check fails.
        QVERIFY2(advert.prompts.messages[0].endsWith(
                     QStringLiteral("Reklamni redovi nisu poslati: reklamni red 4 sadrzi znak "
                                    "\"\u0416\" (U+0416) koji kodna strana Windows-1250 nema.")),
                 qPrintable(advert.prompts.messages[0]));
    }

    // A click on either switch sends its new state, and nothing else.
    void switches_data() {
        QTest::addColumn<QString>("box");
        QTest::addColumn<bool>("wasOn");
        QTest::addColumn<QString>("call");
        QTest::newRow("advertising on") << "advertOnCheck" << false << "DravlinAdvertOn(1)";
        QTest::newRow("advertising off") << "advertOnCheck" << true << "DravlinAdvertOn(0)";
        QTest::newRow("logo on") << "logoOnCheck" << false << "DravlinGraphicsOn(1)";
        QTest::newRow("logo off") << "logoOnCheck" << true << "DravlinGraphicsOn(0)";
    }
    void switches() {
        QFETCH(QString, box);
        QFETCH(bool, wasOn);
        QFETCH(QString, call);
        AdvertScreen advert;
        // Both switches get the same state, so one test body serves either box. The click then
        // turns the box over: wasOn false must send 1, and true must send 0.
        advert.library.advertOn = wasOn;
        advert.library.graphOn = wasOn;
        advert.screen.readFromRegister();
        // Drops the three calls made by the read, leaving only what the click sends.
        advert.library.calls.clear();
        advert.control<QCheckBox>(box)->click();
        QCOMPARE(advert.library.calls, QStringList{call});
    }

    void logo_data() {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("height");
        QTest::addColumn<QStringList>("messages"); // none: the upload goes out
        // Both limits belong to the allowed range: 13 and 156 rows go out, 12 and 157 are refused.
        QTest::newRow("360 x 79") << 360 << 79 << QStringList{};
        QTest::newRow("360 x 13, the fewest rows") << 360 << 13 << QStringList{};
        QTest::newRow("360 x 156, the most rows") << 360 << 156 << QStringList{};
        QTest::newRow("360 x 157") << 360 << 157 << QStringList{kHeightMessage};
        QTest::newRow("360 x 12") << 360 << 12 << QStringList{kHeightMessage};
        QTest::newRow("300 x 100: only the width") << 300 << 100 << QStringList{kWidthMessage};
        // This picture breaks both rules, but the width is judged first and its message is the
        // only one.
        QTest::newRow("300 x 200: only the width") << 300 << 200 << QStringList{kWidthMessage};
    }
    void logo() {
        QFETCH(int, width);
        QFETCH(int, height);
        QFETCH(QStringList, messages);
        AdvertScreen advert;
        const QImage picture = pictureOf(width, height);
        advert.load(picture);
        // A picture of the wrong size is still loaded and kept; its size is judged only when it is
        // sent.
        QCOMPARE(advert.screen.picture().size(), QSize(width, height));
        advert.sendLogo();
        QCOMPARE(advert.prompts.messages, messages);
        QCOMPARE(advert.library.calls, messages.isEmpty() ? uploadOf(picture) : QStringList{});
    }

    // Row calls 0 to 78 with the picture's rows, then the confirm with 79; twice the same.
    void sendingTwiceRepeatsTheUpload() {
        AdvertScreen advert;
        const QImage picture = pictureOf(360, 79);
        advert.load(picture);
        advert.sendLogo();
        advert.sendLogo();
        const QStringList once = uploadOf(picture);
        // 79 row calls and one confirm.
        QCOMPARE(once.size(), 80);
        // Row 0 has its black pixel at x = 0, and its text begins with 8.
        QCOMPARE(once.first().left(22), QStringLiteral("DravlinSetGraphics(0,8"));
        QCOMPARE(once.last(), QStringLiteral("DravlinGraphicsConfirm(79)"));
        QCOMPARE(advert.library.calls, once + once);
        QCOMPARE(advert.control<QLabel>("pictureBox")->pixmap().size(), QSize(360, 79));
    }

    // Nothing loaded is nothing 360 pixels wide: the user learns what the logo needs.
    void sendingWithoutAPicture() {
        AdvertScreen advert;
        advert.sendLogo();
        QCOMPARE(advert.prompts.messages, QStringList{kWidthMessage});
        QVERIFY(advert.library.calls.isEmpty());
    }

    // A file the decoder cannot read, or a cancelled dialog, leaves the picture that was there.
    void aFileThatIsNoPicture_data() {
        QTest::addColumn<bool>("cancelled");
        QTest::newRow("not a picture") << false;
        QTest::newRow("cancelled") << true;
    }
    void aFileThatIsNoPicture() {
        QFETCH(bool, cancelled);
        AdvertScreen advert;
        const QImage picture = pictureOf(360, 20);
        advert.load(picture);
        if (cancelled) {
            // No file answer is queued before this click, which is how the test plays a cancelled
            // dialog.
            advert.button("loadPictureButton")->click();
        } else {
            QFile text(advert.folder.filePath("notes.png"));
            QVERIFY(text.open(QIODevice::WriteOnly));
            text.write("Hleb beli\t123\t45.90\t1\n");
            // Closed before loading, so that the buffered text is in the file when the dialog
            // reads it.
            text.close();
            advert.load(QImage(), "notes.png");
        }
        // One dialog for the good picture and one for the second try, which shows that the second
        // click did ask for a file.
        QCOMPARE(advert.prompts.fileDialogs, 2);
        advert.sendLogo();
        QCOMPARE(advert.library.calls, uploadOf(picture));
    }

    void closingSendsNothing_data() {
        QTest::addColumn<int>("key");
        QTest::newRow("Enter") << int(Qt::Key_Return);
        QTest::newRow("Esc") << int(Qt::Key_Escape);
    }
    void closingSendsNothing() {
        QFETCH(int, key);
        AdvertScreen advert;
        advert.line(2)->setText("not sent");
        // The key goes to a line edit, where the user would be typing. Enter in a Qt dialog can
        // press a default button, so the empty call list below also shows that no send button was
        // set off.
        QTest::keyClick(advert.line(2), Qt::Key(key));
        QVERIFY(!advert.screen.isVisible());
        QVERIFY(advert.library.calls.isEmpty());
    }
};

REGISTER_TEST(CAdvDlgTest);
#include "CAdvDlgTest.moc"
