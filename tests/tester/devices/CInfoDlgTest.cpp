// Before any Qt header: the virtual register's headers.
#include "SimShell.h"

#include "TestRegistry.h"
#include "devices/CInfoDlg.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <memory>

namespace {

// The screen built as the menu entry builds it, over the main window logged on to the virtual
// register.
struct InfoScreen : SimShell {
    std::unique_ptr<CInfoDlg> screen;

    InfoScreen() : screen(std::make_unique<CInfoDlg>(window->screenContext(), window.get())) {
        screen->show();
    }

    QLineEdit* edit(const char* name) const { return screen->findChild<QLineEdit*>(name); }
    void click(const char* button) const { screen->findChild<QPushButton*>(button)->click(); }
    void print(const QString& text, const QString& number) const {
        edit("textEdit")->setText(text);
        edit("numberEdit")->setText(number);
        click("printButton");
    }
};

} // namespace

class CInfoDlgTest : public QObject {
    Q_OBJECT
private slots:
    // The number goes first on the link; the text as Windows-1250 bytes.
    void eachPressPrintsOneLineUntilZavrsi() {
        InfoScreen shell;
        const std::size_t mark = shell.mark();
        shell.print("Red 1", "1");
        shell.print(QStringLiteral("Žito"), " 2 ");
        shell.click("printButton");
        QVERIFY(shell.model().infoPrintOpen());
        shell.click("endButton");

        const QString zito = QString::fromLatin1("#l2\x1F\x8E"
                                                 "ito\n");
        QCOMPARE(shell.requestTextsSince(mark), QStringList({"#l1\x1FRed 1\n", zito, zito, "#e"}));
        QVERIFY(!shell.model().infoPrintOpen());
        QVERIFY(shell.prompts.prompts.empty());
    }

    // The line still goes, with the new text and the number last accepted.
    void aBadNumberKeepsTheLastAcceptedAndStillPrints_data() {
        QTest::addColumn<QString>("accepted"); // typed and printed first; empty: none
        QTest::addColumn<QString>("bad");
        QTest::addColumn<int>("sent");
        QTest::newRow("letters at opening") << ""
                                            << "abc" << 0;
        QTest::newRow("empty at opening") << ""
                                          << "" << 0;
        QTest::newRow("trailing letter after 2") << "2"
                                                 << "2x" << 2;
        QTest::newRow("decimal after 1") << "1"
                                         << "1.5" << 1;
        QTest::newRow("beyond 32 bits after -7") << "-7"
                                                 << "99999999999" << -7;
    }
    void aBadNumberKeepsTheLastAcceptedAndStillPrints() {
        QFETCH(QString, accepted);
        QFETCH(QString, bad);
        QFETCH(int, sent);
        InfoScreen shell;
        if (!accepted.isEmpty()) {
            shell.print("Prvi", accepted);
        }
        const std::size_t mark = shell.mark();
        shell.print("Drugi", bad);

        QCOMPARE(shell.requestTextsSince(mark), QStringList{QStringLiteral("#l%1\x1F"
                                                                           "Drugi\n")
                                                                .arg(sent)});
        QCOMPARE(shell.prompts.prompts.size(), std::size_t{1});
        QCOMPARE(shell.prompts.prompts[0].text, QStringLiteral("Please enter an integer."));
        QCOMPARE(shell.prompts.prompts[0].caption, QStringLiteral("Trelvanda"));
        QCOMPARE(shell.edit("numberEdit")->text(), bad);
    }

    // A backslash would end the frame inside the text: nothing goes, and the user is told which
    // field holds which byte, over the screen, which stays as it was.
    void aTextTheFrameCannotCarryIsRefusedAndTheUserToldWhy() {
        InfoScreen shell;
        const std::size_t mark = shell.mark();
        shell.print("C:\\kasa", "1");

        QCOMPARE(shell.requestTextsSince(mark), QStringList{});
        QVERIFY(!shell.model().infoPrintOpen());
        QCOMPARE(shell.prompts.prompts.size(), std::size_t{1});
        QCOMPARE(shell.prompts.prompts[0].text,
                 QStringLiteral("Tekst nije poslat kasi: tekst info stampe sadrzi nedozvoljen znak "
                                "0x5C.\nAkcija je prekinuta; kasi nije nista poslato."));
        QVERIFY(shell.prompts.prompts[0].owner == shell.screen.get());
        QCOMPARE(shell.edit("textEdit")->text(), QStringLiteral("C:\\kasa"));
    }

    // A control byte a printer reads as a command, and a character Windows-1250 has no byte for
    // (never sent as "?"): refused before anything goes, the field and the byte or character
    // named.
    void aControlByteOrACharacterOutsideTheCodePageIsRefusedByName_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("named");
        QTest::newRow("CR") << QStringLiteral("Kasir: Pera\rUKUPNO 0.00")
                            << QStringLiteral("nedozvoljen znak 0x0D");
        QTest::newRow("GS V 0, a paper cut")
            << QStringLiteral("Hvala\x1DV0") << QStringLiteral("nedozvoljen znak 0x1D");
        QTest::newRow("DEL") << QStringLiteral("a\x7F") << QStringLiteral("nedozvoljen znak 0x7F");
        QTest::newRow("Cyrillic") << QStringLiteral("\u0416ito")
                                  << QStringLiteral("znak \"\u0416\" (U+0416) koji kodna strana "
                                                    "Windows-1250 nema");
        QTest::newRow("beyond U+FFFF")
            << QString::fromUtf8("ok \xF0\x9F\x98\x80")
            << QString::fromUtf8("znak \"\xF0\x9F\x98\x80\" (U+1F600) koji kodna strana "
                                 "Windows-1250 nema");
    }
    void aControlByteOrACharacterOutsideTheCodePageIsRefusedByName() {
        QFETCH(QString, text);
        QFETCH(QString, named);
        InfoScreen shell;
        const std::size_t mark = shell.mark();
        shell.print(text, "1");

        QCOMPARE(shell.requestTextsSince(mark), QStringList{});
        QCOMPARE(shell.prompts.prompts.size(), std::size_t{1});
        QCOMPARE(shell.prompts.prompts[0].text,
                 QStringLiteral("Tekst nije poslat kasi: tekst info stampe sadrzi ") + named +
                     QStringLiteral(".\nAkcija je prekinuta; kasi nije nista poslato."));
        QCOMPARE(shell.edit("textEdit")->text(), text);
    }
};

REGISTER_TEST(CInfoDlgTest);
#include "CInfoDlgTest.moc"
