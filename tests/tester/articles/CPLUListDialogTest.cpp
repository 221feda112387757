// Before any Qt header: the virtual register's headers.
#include "SimShell.h"

#include "RequestCount.h"
#include "TestRegistry.h"
#include "articles/CPLUListDialog.h"
#include "monitor/CConnectionMonitorDlg.h"
#include "screens/CProgressUnivDlg.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

namespace {

// The price is in whole hundredths, so 4550 stands for 45.50. Fields not set here keep the
// defaults of ArticleRecord.
dravlin::ArticleRecord article(const std::string& name, int price, int rate, int unit) {
    dravlin::ArticleRecord record;
    record.name = name;
    record.price = price;
    record.taxRate = rate;
    record.unit = unit;
    return record;
}

// The list screen of a logged-on shell on a register that holds Hleb, Mleko and Sok.
struct ListScreen : SimShell {
    // As a member of the derived struct it is destroyed before the SimShell base and its window.
    // That order matters: the window is the dialog's parent and would otherwise delete a child
    // that this pointer also owns.
    std::unique_ptr<CPLUListDialog> screen;

    // Deletes everything first, so that the register holds exactly these three whatever it started
    // with. After a read, tests rely on row 0 being Hleb, row 1 Mleko and row 2 Sok. Building the
    // screen does not read the list; a test has to call read() before it can use rows.
    ListScreen() {
        dravlin::EcrSession& ecr = *window->session();
        ecr.deleteAllArticles();
        ecr.writeArticle(article("Hleb", 4550, 1, 0));
        ecr.writeArticle(article("Mleko", 9900, 2, 4));
        ecr.writeArticle(article("Sok", 1250, 2, 1));
        screen = std::make_unique<CPLUListDialog>(window->screenContext(), window.get());
        screen->show();
    }

    // Looks the button up by its object name. An unknown name gives null, which the callers do not
    // check before they click.
    QPushButton* button(const char* name) const { return screen->findChild<QPushButton*>(name); }
    QTableView* list() const { return screen->findChild<QTableView*>("articleList"); }
    const ArticleListModel& rows() const { return screen->listModel(); }
    void read() const { button("readButton")->click(); }
    void select(int row) const { list()->selectRow(row); }
    // Counts what the register holds, not what the screen shows, so a deletion or a load is
    // visible here before the next read.
    std::size_t programmed() const { return model().articles().size(); }

    // Presses "Prekini" once the register has answered this many commands from now on.
    void stopAfter(int replies) {
        // The hook outlives this call, so the count lives on the heap and is shared by all copies
        // of the hook. The count starts at zero here, so the articles written by the constructor
        // do not count. The new hook takes the place of the session's earlier one and stays for
        // the rest of the test.
        auto answered = std::make_shared<int>(0);
        window->session()->setStatusHook([this, answered, replies](const std::string&) {
            // Equality makes the press happen once. With 250, the click comes while the reply to
            // command 250 is being handled, before command 251 can go out.
            if (++*answered == replies) {
                window->progress().findChild<QPushButton*>("stopButton")->click();
            }
        });
    }
};

} // namespace

// Drives the article list screen through its own buttons against the virtual register and checks
// the outcome from several sides: the rows shown, the requests sent since a mark, the articles the
// register holds and the prompts recorded. Each test builds its own ListScreen, so neither
// articles nor queued answers carry over. Answers to questions and file dialogs have to be queued
// before the click that needs them, because the click runs the whole operation before it returns.
class CPLUListDialogTest : public QObject {
    Q_OBJECT
private slots:
    void aReadFillsTheRowsAndEnablesSaving() {
        ListScreen shell;
        QCOMPARE(shell.screen->windowTitle(), QStringLiteral("PLU Operacije"));
        // The model has no columns at all until a read has filled it, and saving is off for as
        // long as there has been no complete read.
        QCOMPARE(shell.rows().columnCount(), 0);
        QVERIFY(!shell.button("saveButton")->isEnabled());

        shell.read();

        QCOMPARE(shell.rows().rowCount(), 3);
        QStringList headers;
        for (int column = 0; column < shell.rows().columnCount(); ++column) {
            headers.append(
                shell.rows().headerData(column, Qt::Horizontal, Qt::DisplayRole).toString());
        }
        QCOMPARE(headers, QStringList({"Naziv", "Cena", "Stopa", "Mera"}));
        QStringList sok;
        // The cells show the register's raw numbers: the price stays 1250 rather than 12.50, and
        // rate and unit are digits.
        for (int column = 0; column < 4; ++column) {
            sok.append(shell.rows().cellText(2, column));
        }
        QCOMPARE(sok, QStringList({"Sok", "1250", "2", "1"}));
        QVERIFY(!shell.rows().data(shell.rows().index(0, 0), Qt::DecorationRole).isNull());
        QVERIFY(!shell.rows().headerData(1, Qt::Horizontal, Qt::DecorationRole).isNull());
        QVERIFY(shell.button("saveButton")->isEnabled());
        QVERIFY(shell.prompts.prompts.empty());
    }

    // All four cases run with Sok selected. Delete one names the selected article in its question
    // and its request, while delete all ignores the selection. Cancel sends nothing in either
    // case.
    void questionsDecideWhatIsSent_data() {
        QTest::addColumn<QString>("button");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QString>("question");
        QTest::addColumn<QByteArray>("sent"); // empty: nothing
        QTest::newRow("delete one, OK")
            << "deleteButton" << true << "Obrisati artikal: Sok ?" << QByteArray("#dSok\n");
        QTest::newRow("delete one, Cancel")
            << "deleteButton" << false << "Obrisati artikal: Sok ?" << QByteArray();
        QTest::newRow("delete all, OK")
            << "deleteAllButton" << true << "Obrisati sve artikle ?" << QByteArray("%a");
        QTest::newRow("delete all, Cancel")
            << "deleteAllButton" << false << "Obrisati sve artikle ?" << QByteArray();
    }
    void questionsDecideWhatIsSent() {
        QFETCH(QString, button);
        QFETCH(bool, ok);
        QFETCH(QString, question);
        QFETCH(QByteArray, sent);
        ListScreen shell;
        shell.read();
        shell.select(2);
        shell.prompts.okCancelAnswers = {ok};
        const std::size_t mark = shell.mark();
        shell.button(qPrintable(button))->click();

        QCOMPARE(shell.prompts.prompts.size(), std::size_t{1});
        QCOMPARE(shell.prompts.prompts[0].kind, RecordingPrompts::Kind::OkCancel);
        QCOMPARE(shell.prompts.prompts[0].text, question);
        QCOMPARE(shell.prompts.prompts[0].caption, QStringLiteral("Trelvanda"));
        QCOMPARE(shell.requestTextsSince(mark),
                 sent.isEmpty() ? QStringList() : QStringList{QString::fromLatin1(sent)});
        // The rows change only with the next read.
        QCOMPARE(shell.rows().rowCount(), 3);
    }

    // A read leaves no row selected, so the button has no article to name. It must then neither
    // ask nor send anything.
    void deletingWithoutASelectedRowDoesNothing() {
        ListScreen shell;
        shell.read();
        const std::size_t mark = shell.mark();
        shell.button("deleteButton")->click();
        QVERIFY(shell.prompts.prompts.empty());
        QVERIFY(shell.requestsSince(mark).empty());
    }

    void aDeletedArticlesRowStaysUntilTheNextRead() {
        ListScreen shell;
        shell.read();
        shell.select(0);
        // No answer is queued, so this relies on the recording prompts replying OK by default.
        shell.button("deleteButton")->click();
        // The register is already down to two articles while row 0 still shows Hleb. Only the
        // second read moves Mleko up to row 0.
        QCOMPARE(shell.programmed(), std::size_t{2});
        QCOMPARE(shell.rows().cellText(0, 0), QStringLiteral("Hleb"));
        shell.read();
        QCOMPARE(shell.rows().rowCount(), 2);
        QCOMPARE(shell.rows().cellText(0, 0), QStringLiteral("Mleko"));
    }

    void aDoubleClickShowsTheName() {
        ListScreen shell;
        shell.read();
        const QRect cell = shell.list()->visualRect(shell.rows().index(1, 0));
        // Qt's item views report a double click only on the index that was pressed last, so a
        // plain click has to come first. Both go to the viewport because visualRect gives viewport
        // coordinates.
        QTest::mouseClick(shell.list()->viewport(), Qt::LeftButton, {}, cell.center());
        QTest::mouseDClick(shell.list()->viewport(), Qt::LeftButton, {}, cell.center());
        QCOMPARE(shell.prompts.prompts.size(), std::size_t{1});
        QCOMPARE(shell.prompts.prompts[0].text, QStringLiteral("Mleko"));
    }

    // The row's 1250 whole hundredths open the sale screen as 12.50, which sells at 1250 again.
    void aRightClickHandsTheRowToTheSaleScreen() {
        ListScreen shell;
        shell.read();
        QStringList shown;
        QString title;
        // Plays the user in the sale screen: notes what the row filled in, then enters a quantity
        // and sells, so that the request can be checked as well as the fields.
        shell.onScreen = [&](QDialog& sale) {
            title = sale.windowTitle();
            for (const char* name : {"nameEdit", "priceEdit", "taxRateEdit"}) {
                shown.append(sale.findChild<QLineEdit*>(name)->text());
            }
            shown.append(sale.findChild<QComboBox*>("unitCombo")->currentText());
            sale.findChild<QLineEdit*>("quantityEdit")->setText("1");
            sale.findChild<QPushButton*>("sellButton")->click();
            return int(QDialog::Rejected);
        };
        const std::size_t mark = shell.mark();
        const QRect cell = shell.list()->visualRect(shell.rows().index(2, 1));
        // The signal is emitted directly, with the position that a right click in row 2 would
        // give. No row has been selected before this.
        emit shell.list()->customContextMenuRequested(cell.center());

        QCOMPARE(title, QStringLiteral("Transakcija"));
        QCOMPARE(shown, QStringList({"Sok", "12.50", "2", "g"}));
        // The price shown as 12.50 goes back out as 1250, the quantity 1 as 1000, and the unit
        // shown as "g" as 1. The literal is split after \x1F because a hex escape takes in every
        // hex digit that follows, and the "1" would become part of it.
        QCOMPARE(shell.requestTextsSince(mark).back(), QStringLiteral("*lSok\n1250\t1000\t2\x1F"
                                                                      "1\x1F"));
        // Outside any row with nothing selected, nothing opens.
        shell.list()->clearSelection();
        // The handler is still installed and would set the title again, so a title that stays
        // empty proves that no screen was opened.
        title.clear();
        emit shell.list()->customContextMenuRequested(QPoint(5, shell.list()->height() - 5));
        QVERIFY(title.isEmpty());
    }

    // The load test: 14,999 articles in order, all at rate 3 and unit 2.
    void theGeneratorProgramsArtikal2ToArtikal15000() {
        ListScreen shell;
        const std::size_t mark = shell.mark();
        shell.button("generateButton")->click();

        // Numbers 2 to 15000 make 15000 - 2 + 1 = 14999 requests, one for each article.
        const auto requests = shell.requestsSince(mark);
        QCOMPARE(requests.size(), std::size_t{14999});
        QCOMPARE(requests.front(), std::string("#rArtikal2\n200\t3\x1F"
                                               "2\x1F"));
        QCOMPARE(requests.back(), std::string("#rArtikal15000\n1500000\t3\x1F"
                                              "2\x1F"));
        // Request i belongs to article i + 2, and its price is the number times 100, written here
        // by appending "00": i = 0 gives Artikal2 at 200. The first request that differs is
        // printed and ends the test.
        for (std::size_t i = 0; i < requests.size(); ++i) {
            const std::string number = std::to_string(i + 2);
            const std::string expected =
                "#rArtikal" + number + "\n" + number + "00\t3\x1F" + "2\x1F";
            if (requests[i] != expected) {
                QFAIL(qPrintable(QString::fromStdString(requests[i])));
            }
        }
        QVERIFY(!shell.window->progress().isVisible());
        shell.read();
        // The three articles from the constructor are still there, so the list grows to 15002
        // rows.
        QCOMPARE(shell.rows().rowCount(), 3 + 14999);
    }

    void prekiniStopsTheGeneratorBetweenTwoArticles() {
        ListScreen shell;
        shell.stopAfter(250);
        shell.button("generateButton")->click();
        // Every article that was answered stays programmed: the stop undoes nothing, and the
        // register ends with 253. The stop is reported in the monitor and not in a prompt.
        QCOMPARE(shell.programmed(), std::size_t{3 + 250});
        QVERIFY(!shell.window->progress().isVisible());
        QVERIFY(shell.window->monitor().debugText().startsWith("*** Prekinuto posle 250 / 14999"));
        QVERIFY(shell.prompts.prompts.empty());
    }

    // A stopped walk ends as a failed one: no rows, saving as it was, and the part read cannot be
    // saved as if it were the register's database.
    void aStoppedReadShowsNothingAndCannotBeSaved() {
        ListScreen shell;
        // The complete first read enables saving. The stopped read leaves the button enabled, so
        // the refusal further down has to come from the save itself.
        shell.read();
        QVERIFY(shell.button("saveButton")->isEnabled());
        shell.stopAfter(3); // first, last, the second
        shell.read();

        QCOMPARE(shell.rows().rowCount(), 0);
        QVERIFY(shell.button("saveButton")->isEnabled());
        QCOMPARE(shell.prompts.prompts.size(), std::size_t{1});
        // Three replies came in but only two articles count as read: the reply for the last
        // article is not part of the walk's progress, which has reached Hleb and Mleko.
        QCOMPARE(shell.prompts.prompts[0].text,
                 QStringLiteral("Citanje artikala je prekinuto posle 2 procitanih artikala; "
                                "lista nije prikazana."));

        shell.button("saveButton")->click();
        // The second prompt is already the refusal, so the user was not even asked for a file
        // name.
        QCOMPARE(shell.prompts.prompts.size(), std::size_t{2});
        QVERIFY(shell.prompts.prompts[1].text.startsWith("Poslednje citanje sa kase nije"));
    }

    void theSavedListIsTheSessionsListByteForByte() {
        ListScreen shell;
        shell.read();
        QTemporaryDir folder;
        const QString path = folder.filePath("lista.txt");
        shell.prompts.fileAnswers = {path};
        shell.button("saveButton")->click();

        QFile saved(path);
        QVERIFY(saved.open(QIODevice::ReadOnly));
        // The fields are name, price in hundredths, a 0, rate and unit. Each line ends in CR LF,
        // the last one included.
        QCOMPARE(saved.readAll(),
                 QByteArray("Hleb,4550,0,1,0\r\nMleko,9900,0,2,4\r\nSok,1250,0,2,1\r\n"));
        QCOMPARE(shell.prompts.prompts.size(), std::size_t{1});
        QCOMPARE(shell.prompts.prompts[0].kind, RecordingPrompts::Kind::SaveFile);
    }

    // A register without articles is an empty database: no rows, and its saved list is an empty
    // file. Its first read's "no such article" is all there is to ask.
    void anEmptyRegisterListsNothingAndSavesAnEmptyFile() {
        ListScreen shell;
        shell.window->session()->deleteAllArticles();
        const std::size_t mark = shell.mark();
        shell.read();

        // The refusal of the first read already ends the walk, so the last article is not asked
        // for. The mark is set after the deletion, which keeps its "%a" out of this list.
        QCOMPARE(shell.requestTextsSince(mark), QStringList{QStringLiteral("$o\n4\x1F")});
        QCOMPARE(shell.rows().rowCount(), 0);
        // An empty list counts as a complete read, so it can be saved like any other.
        QVERIFY(shell.button("saveButton")->isEnabled());
        QVERIFY(shell.prompts.prompts.empty());

        QTemporaryDir folder;
        const QString path = folder.filePath("lista.txt");
        shell.prompts.fileAnswers = {path};
        shell.button("saveButton")->click();
        QFile saved(path);
        QVERIFY(saved.open(QIODevice::ReadOnly));
        QCOMPARE(saved.readAll(), QByteArray());
        QCOMPARE(shell.prompts.prompts.size(), std::size_t{1}); // the file dialog only
    }

    // Hleb is deleted under the walk, after its first and last reads: the register refuses the
    // read after Hleb. The monitor shows the refusal as for any command, and no list is shown or
    // can be saved.
    void aRefusedReadShowsTheRefusalAndNoList() {
        ListScreen shell;
        // Kept so that the hook below can pass each text on. Without that the monitor would not
        // receive the refusal checked at the end.
        const dravlin::StatusHook shown = shell.window->screenContext().hooks().statusText;
        auto answered = std::make_shared<int>(0);
        shell.window->session()->setStatusHook([&shell, shown, answered](const std::string& text) {
            shown(text);
            if (++*answered == 2) {
                // Handed straight to the register's model instead of going through the session, so
                // the deletion appears neither among the requests nor as a further reply in the
                // hook.
                shell.model().handle("#dHleb\n");
            }
        });
        const std::size_t mark = shell.mark();
        shell.read();

        // The walk asks for the first article, then the last, then the one after Hleb. By the
        // third request Hleb is gone, so there is nothing to continue from.
        QCOMPARE(shell.requestTextsSince(mark),
                 QStringList({"$o\n4\x1F", "$o\n2\x1F", "$oHleb\n4\x1F"}));
        QCOMPARE(shell.rows().rowCount(), 0);
        // This was the first read, so there is no earlier success to have enabled saving.
        QVERIFY(!shell.button("saveButton")->isEnabled());
        QVERIFY(shell.prompts.prompts.empty());
        const QString monitor = shell.window->monitor().debugText();
        QVERIFY2(monitor.contains(QStringLiteral("Izabran je nepostojeci artikal")),
                 qPrintable(monitor));
    }

    // A save that cannot be done leaves the earlier file as it was and says so.
    void aFailedSaveKeepsThePreviousFile() {
        ListScreen shell;
        shell.read();
        QTemporaryDir folder;
        // A directory already stands at the chosen path, so no file can be written there.
        QVERIFY(QDir(folder.path()).mkdir("taken"));
        shell.prompts.fileAnswers = {folder.filePath("taken")};
        shell.button("saveButton")->click();
        QCOMPARE(shell.prompts.prompts.size(), std::size_t{2});
        QCOMPARE(shell.prompts.prompts[1].kind, RecordingPrompts::Kind::Message);
        QVERIFY2(shell.prompts.prompts[1].text.contains(folder.filePath("taken")),
                 qPrintable(shell.prompts.prompts[1].text));
        QVERIFY(QFileInfo(folder.filePath("taken")).isDir());
    }

    // Every line becomes one command in file order; a refusal does not stop the load.
    void loadingAFileProgramsEveryLine() {
        ListScreen shell;
        QTemporaryDir folder;
        const QString path = folder.filePath("artikli.txt");
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // Prices in this file are in whole units with optional decimals, unlike the hundredths of
        // the saved list: 189.99 is sent as 18999, 5 as 500 and 99 as 9900. The lines also have
        // four fields where the saved list has five.
        file.write("Kafa,189.99,1,0\r\nLos,5,0,0\r\nCaj,99,2,0\r\n"); // rate 0 is refused
        // Closing writes out the buffered lines before the screen opens the same file.
        file.close();
        shell.prompts.fileAnswers = {path};
        const std::size_t mark = shell.mark();
        shell.button("loadButton")->click();

        QCOMPARE(shell.requestTextsSince(mark), QStringList({"#rKafa\n18999\t1\x1F"
                                                             "0\x1F",
                                                             "#rLos\n500\t0\x1F"
                                                             "0\x1F",
                                                             "#rCaj\n9900\t2\x1F"
                                                             "0\x1F"}));
        // Three articles were there before and two of the three lines were accepted. Los was sent
        // but refused, without a prompt. Loading does not read the list back, so the screen still
        // has no rows.
        QCOMPARE(shell.programmed(), std::size_t{5});
        QCOMPARE(shell.prompts.prompts.size(), std::size_t{1}); // the file dialog only
        QCOMPARE(shell.rows().rowCount(), 0);
    }

    // A line whose name carries a payment frame is never sent; the user is told its number before
    // the other lines are programmed.
    void aLineWhoseNameCannotBeSentIsLeftOutAndNamed() {
        ListScreen shell;
        QTemporaryDir folder;
        const QString path = folder.filePath("artikli.txt");
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // The second line also splits into four fields at its commas, so nothing but the control
        // characters in its name keeps it out.
        file.write("Kafa,189.99,1,0\r\n"
                   "Caj\x1B\\\x1BP*e100000\t0\t0\tB8\x1B\\,99,2,0\r\n"
                   "Sok,50,2,0\r\n");
        file.close();
        shell.prompts.fileAnswers = {path};
        const std::size_t mark = shell.mark();
        shell.button("loadButton")->click();

        QCOMPARE(shell.requestTextsSince(mark), QStringList({"#rKafa\n18999\t1\x1F"
                                                             "0\x1F",
                                                             "#rSok\n5000\t2\x1F"
                                                             "0\x1F"}));
        QCOMPARE(shell.prompts.prompts.size(), std::size_t{2});
        // Lines are counted from 1, so the middle one is "red 2". The report gives the first
        // character that is not allowed as a hex code.
        QCOMPARE(shell.prompts.prompts[1].text,
                 "Redovi fajla " + QFileInfo(path).absoluteFilePath() +
                     " koji nisu ucitani (nista od njih nije poslato kasi):\n"
                     "red 2: naziv artikla sadrzi nedozvoljen znak 0x1B");
        QCOMPARE(shell.prompts.prompts[1].caption, QStringLiteral("Greska"));
    }

    void aFileThatCannotBeOpenedSendsNothing() {
        ListScreen shell;
        QTemporaryDir folder;
        // Only the path is made up here; the file is never created. The file dialog is the first
        // prompt and the error the second.
        const QString path = folder.filePath("nema.txt");
        shell.prompts.fileAnswers = {path};
        const std::size_t mark = shell.mark();
        shell.button("loadButton")->click();
        QCOMPARE(shell.prompts.prompts.size(), std::size_t{2});
        QCOMPARE(shell.prompts.prompts[1].text, "Problem pri otvaranju fajla: " + path);
        QCOMPARE(shell.prompts.prompts[1].caption, QStringLiteral("Greska"));
        QVERIFY(shell.requestsSince(mark).empty());
    }

    // A link error ends the load at its record; what went before stays programmed.
    void aLinkErrorEndsTheLoad() {
        ListScreen shell;
        QTemporaryDir folder;
        const QString path = folder.filePath("artikli.txt");
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // These lines end in a bare LF, where the other load tests use CR LF; the loader takes
        // both.
        file.write("A1,1,1,0\nA2,1,1,0\nA3,1,1,0\n");
        file.close();
        shell.prompts.fileAnswers = {path};
        // The reply to the second record comes with wrong checksum digits.
        const int repliesSoFar = static_cast<int>(shell.requestsSince(0).size());
        shell.line->faults().checksumEvery = repliesSoFar + 2;
        const std::size_t mark = shell.mark();
        shell.button("loadButton")->click();

        // A1 and A2 were sent once each. A3 never went out, because the load does not go on after
        // a damaged reply as it does after a refusal.
        QCOMPARE(countOf(shell.requestsSince(mark), "#r"), std::size_t{2});
        QCOMPARE(shell.prompts.prompts.size(), std::size_t{2});
        QVERIFY(shell.prompts.prompts[1].text.contains("kod 17"));
        QVERIFY(!shell.window->progress().isVisible());
    }
};

// The class is defined in a .cpp file, so the moc output for its Q_OBJECT has to be included below
// it.
REGISTER_TEST(CPLUListDialogTest);
#include "CPLUListDialogTest.moc"
