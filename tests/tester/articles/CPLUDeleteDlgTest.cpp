// Before any Qt header: the virtual register's headers.
#include "SimShell.h"

#include "TestRegistry.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTest>

// "Brisi Artikal" opens the screen afresh; "Brisi" sends the name exactly as typed, nothing else
// does. "Brisi sve artikle" opens nothing and asks nothing.
class CPLUDeleteDlgTest : public QObject {
    Q_OBJECT
private slots:
    // Each row gives the requests of a single opening of the screen. Brisi and Enter both send
    // "#d", the name and a newline, so "Sok" becomes "#dSok\n"; an empty list means that nothing
    // goes out.
    void onlyBrisiSendsTheTypedName_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("how"); // the button, or "Esc"
        QTest::addColumn<QStringList>("sent");
        QTest::newRow("Brisi") << "Sok"
                               << "deleteButton" << QStringList{"#dSok\n"};
        QTest::newRow("blanks kept") << " Sok "
                                     << "deleteButton" << QStringList{"#d Sok \n"};
        // An empty name is not refused by the screen: the bare "#d\n" still goes out.
        QTest::newRow("empty name") << ""
                                    << "deleteButton" << QStringList{"#d\n"};
        QTest::newRow("Enter") << "Sok"
                               << "Enter" << QStringList{"#dSok\n"};
        QTest::newRow("Ponisti") << "Sok"
                                 << "cancelButton" << QStringList{};
        QTest::newRow("Esc") << "Sok"
                             << "Esc" << QStringList{};
    }
    void onlyBrisiSendsTheTypedName() {
        QFETCH(QString, typed);
        QFETCH(QString, how);
        QFETCH(QStringList, sent);
        SimShell shell;
        QStringList startTexts;
        shell.onScreen = [&](QDialog& screen) {
            screen.show();
            auto* name = screen.findChild<QLineEdit*>("nameEdit");
            startTexts.append(name->text());
            QTest::keyClicks(name, typed);
            if (how == "Esc") {
                QTest::keyClick(&screen, Qt::Key_Escape);
            } else if (how == "Enter") {
                QTest::keyClick(name, Qt::Key_Return);
            } else {
                // Any other value of how is the object name of the button to click.
                screen.findChild<QPushButton*>(qPrintable(how))->click();
            }
            return screen.result();
        };
        const std::size_t mark = shell.mark();
        // The screen is opened twice so that startTexts can prove that the name typed in the first
        // opening is gone in the second.
        shell.choose(command::DeleteArticle);
        shell.choose(command::DeleteArticle);

        QCOMPARE(shell.screensOpened, QStringList({"Brisanje artikla", "Brisanje artikla"}));
        QCOMPARE(startTexts, QStringList({"", ""}));
        // One copy of the expected requests for each of the two openings; for Ponisti and Esc both
        // are empty.
        QCOMPARE(shell.requestTextsSince(mark), sent + sent);
        QVERIFY(shell.prompts.prompts.empty());
    }

    // The command sends its single "%a" without a question, unlike the delete-all button of the
    // list screen, which asks first. The register's own article list confirms the effect.
    void deleteAllGoesAtOnce() {
        SimShell shell;
        const std::size_t mark = shell.mark();
        shell.choose(command::DeleteAllArticles);
        QCOMPARE(shell.requestTextsSince(mark), QStringList{"%a"});
        QVERIFY(shell.prompts.prompts.empty());
        QVERIFY(shell.screensOpened.isEmpty());
        QCOMPARE(shell.model().articles().size(), std::size_t{0});
    }
};

REGISTER_TEST(CPLUDeleteDlgTest);
#include "CPLUDeleteDlgTest.moc"
