/*
 * Drives the tester's main window through its menu commands and checks each side of the result:
 * bytes written to the register, messages shown, popups enabled and text in the monitor. Most
 * tests build a ShellFixture, call choose() with a command id and read what the fixture recorded;
 * others run against a simulator process, or call ErrorPath and runGuarded directly. The tests
 * share one piece of process-wide state, the DRAVLIN_COM1 environment variable, which decides the
 * device behind the port and is removed after each test. The class is defined in a .cpp file and
 * carries Q_OBJECT, so the .moc include at the end has to stay.
 */
#include "MainMenu.h"
#include "ShellFixture.h"
#include "SimulatorProcess.h"
#include "TestRegistry.h"
#include "monitor/CConnectionMonitorDlg.h"
#include "protocol/ExchangeModel.h"
#include "protocol/ProtocolLog.h"
#include "screens/CProgressUnivDlg.h"
#include "screens/Guard.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include <algorithm>

namespace {

// A string of length one. Tests compare the whole write log with a list holding just this, which
// also proves that nothing was sent after the log-on.
const std::string kEnq(1, dravlin::ctl::ENQ);

// One popup as "entry=id" and "-" for a separator.
QStringList entriesOf(const QMenu* popup) {
    QStringList entries;
    for (const QAction* entry : popup->actions()) {
        // The id is the action's data() turned into text, so an entry "Povezi" with data 32772
        // gives "Povezi=32772". One string comparison then covers label, id and position together.
        entries.append(entry->isSeparator()
                           ? QStringLiteral("-")
                           : entry->text() + QLatin1Char('=') + entry->data().toString());
    }
    return entries;
}

} // namespace

// A failed QVERIFY or QCOMPARE returns from the test function at once, so a size check placed
// before an index also guards that index. Tests that need a window build their own fixture, so no
// connection or recorded message carries over from one to the next.
class MainWindowTest : public QObject {
    Q_OBJECT
private slots:
    // QTest calls this after every test function and every data row, also when a check has failed
    // and returned early. Tests that use qputenv rely on it: a device name left behind would
    // redirect the port in later tests.
    void cleanup() { qunsetenv("DRAVLIN_COM1"); }

    void menuHoldsEveryEntryInOrder() {
        ShellFixture shell;
        const QList<QAction*> popups = shell.window->menuBar().actions();
        QStringList titles;
        for (const QAction* popup : popups) {
            titles.append(popup->text());
        }
        // Has to come before the indexing below: with fewer than five popups the test ends here
        // instead of reading past the list.
        QCOMPARE(titles, QStringList({"Konekcija", "Kasa", "PLU", "Razno", "Pomoc"}));
        QCOMPARE(entriesOf(popups[0]->menu()),
                 QStringList({"Povezi=32772", "Podesavanja=32776", "-", "Test Konekcije=32797"}));
        QCOMPARE(entriesOf(popups[1]->menu()),
                 QStringList({"Fiskalizacija=32775", "Poreske stope=32781", "Izvestaji=32782", "-",
                              "Vreme=32780", "Fisk. Header=32779", "-", "Citanje Totalajzera=32800",
                              "Citanje Memorije=32786"}));
        QCOMPARE(entriesOf(popups[2]->menu()),
                 QStringList({"Prodaja=32783", "Prodaja Iz Baze=32796", "Pocetak Transakcije=32799",
                              "Lista=32771", "-", "Brisi Artikal=32785", "Brisi sve artikle=32788",
                              "-", "PLU Izvestaji=32795"}));
        QCOMPARE(entriesOf(popups[3]->menu()),
                 QStringList({"Reklamni tekst=32787", "Grafika=32793", "Test Reklama=32794",
                              "Displej Test=32798", "Info Print=32801"}));
        QCOMPARE(entriesOf(popups[4]->menu()),
                 QStringList({"O Programu=32774", "-", "Pokazi Monitor=32777", "Protokol=32802"}));
    }

    void startsDisconnectedWithTheMonitorBeside() {
        ShellFixture shell;
        CTesterMainDlg& window = *shell.window;
        QCOMPARE(window.windowTitle(), QStringLiteral("Vorsanka Dravlin"));
        QCOMPARE(shell.popupsEnabled(), ShellFixture::atStart());
        QVERIFY(!window.isConnected());
        // No session object exists before the first log-on, so code that asks for it must be ready
        // for null.
        QVERIFY(window.session() == nullptr);
        QCOMPARE(window.portIndex(), 0);
        QCOMPARE(window.speedIndex(), 1);
        // Checks only that the hook is set; it is not called here.
        QVERIFY(window.screenContext().hooks().monitorText);

        window.show();
        QVERIFY(window.monitor().isVisible());
        // Without a parent the monitor is a top-level window of its own, and it cannot turn up
        // among the main window's children counted below.
        QVERIFY(window.monitor().parentWidget() == nullptr);
        QVERIFY(!window.progress().isVisible());
        QStringList controls; // the banner and the menu, nothing else
        for (const QWidget* child : window.findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
            // Dialogs owned by the main window are direct children as well; isWindow() leaves them
            // out, so only what is drawn inside the window is counted.
            if (!child->isWindow()) {
                controls.append(QString::fromLatin1(child->metaObject()->className()));
            }
        }
        // findChildren() follows the order in which the children were added; sorting keeps the
        // check independent of it.
        controls.sort();
        QCOMPARE(controls, QStringList({"QLabel", "QMenuBar"}));
        // Equal minimum and maximum sizes mean the user cannot resize the window.
        QCOMPARE(window.minimumSize(), window.maximumSize());
    }

    // Any byte but 0 within the second logs on; the received byte reaches the monitor either way,
    // after the drain's empty read, as before every command.
    void logOn_data() {
        QTest::addColumn<int>("answer"); // -1: silent
        QTest::addColumn<bool>("loggedOn");
        QTest::addColumn<QString>("commText");
        // The first line shows the byte as a character, with a dot for one that cannot be printed,
        // and the second as hex: 06 gives " . " and "06-", while 41 gives " A " and "41-".
        QTest::newRow("ACK") << 0x06 << true << QStringLiteral(" . \r\n06-\r\n\r\n");
        QTest::newRow("A") << 0x41 << true << QStringLiteral(" A \r\n41-\r\n\r\n");
        QTest::newRow("80, negative as a 16-bit value")
            << 0x80 << true << QStringLiteral(" . \r\n80-\r\n\r\n");
        // The expected monitor text is the same as for silence: a zero byte leaves neither a
        // character nor a hex pair.
        QTest::newRow("00 is no answer") << 0x00 << false << QStringLiteral("\r\n\r\n\r\n");
        QTest::newRow("silent") << -1 << false << QStringLiteral("\r\n\r\n\r\n");
    }
    void logOn() {
        QFETCH(int, answer);
        QFETCH(bool, loggedOn);
        QFETCH(QString, commText);
        ShellFixture shell;
        // An empty optional stands for a silent register. The cast keeps the bit pattern, so 0x80
        // becomes -128 where char is signed; a log-on that accepted only values above zero would
        // fail on that row.
        shell.fakeRegister.enquiryAnswer =
            answer < 0 ? std::nullopt : std::optional<char>(static_cast<char>(answer));

        shell.choose(command::Connect);

        CTesterMainDlg& window = *shell.window;
        QCOMPARE(window.isConnected(), loggedOn);
        QCOMPARE(shell.popupsEnabled(),
                 loggedOn ? ShellFixture::loggedOn() : ShellFixture::atStart());
        // A failed attempt keeps nothing: its link is closed and released at once.
        QVERIFY(loggedOn ? shell.fakeRegister.currentLink()->opened
                         : shell.fakeRegister.currentLink() == nullptr);
        // A successful attempt keeps its link, so nothing is released yet; a failed one has
        // already given its link back by the time choose() returns.
        QCOMPARE(shell.fakeRegister.linksReleased, loggedOn ? 0 : 1);
        // The same single byte is expected in every row: an unanswered log-on is not repeated.
        QCOMPARE(shell.fakeRegister.writes, std::vector<std::string>{kEnq});
        QCOMPARE(window.monitor().commText(), commText);
        QCOMPARE(window.monitor().debugText(),
                 loggedOn ? QStringLiteral("*** Prijavljivanje - OK ***")
                          : QStringLiteral("*** Prijavljivanje nije uspelo: kasa ne odgovara "
                                           "(isteklo je vreme cekanja; proverite da li je kasa "
                                           "ukljucena i kabl prikljucen) [kod 10] (no answer to "
                                           "the log-on) ***"));
        // The monitor's buttons follow the log-on state, so nothing can be sent from there without
        // a session.
        QCOMPARE(window.monitor().findChild<QPushButton*>("sendButton")->isEnabled(), loggedOn);
        QCOMPARE(window.monitor().findChild<QPushButton*>("clearButton")->isEnabled(), loggedOn);
        // A failed "Povezi" says why in a message the user closes, the cause whole: the pane
        // cuts it at its width. Nothing of a command was sent, so nothing "stays sent".
        if (loggedOn) {
            QVERIFY(shell.prompts.prompts.empty());
        } else {
            QCOMPARE(shell.prompts.prompts.size(), std::size_t{1});
            QCOMPARE(shell.prompts.prompts[0].text,
                     QStringLiteral("Povezivanje sa kasom nije uspelo: kasa ne odgovara (isteklo "
                                    "je vreme cekanja; proverite da li je kasa ukljucena i kabl "
                                    "prikljucen) [kod 10].\nUzrok: no answer to the log-on\n"
                                    "Proverite podesavanja (Konekcija > Podesavanja), pa "
                                    "pokusajte ponovo."));
        }
    }

    // A port that cannot be opened: the box names the port and gives the system's reason in the
    // workbench's words.
    void aPortThatCannotBeOpenedSaysWhyInTheBox() {
        const ScopedVariable device("DRAVLIN_COM1", "/dev/dravlin-no-such-device");
        // Uses the window's own port factory instead of the fixture's fake register, so the
        // failure comes from really trying to open the device. The path must not exist on the
        // machine that runs the test.
        ShellFixture shell(CTesterMainDlg::comPortFactory());
        shell.choose(command::Connect);
        QVERIFY(!shell.window->isConnected());
        QCOMPARE(shell.prompts.prompts.size(), std::size_t{1});
        QCOMPARE(shell.prompts.prompts[0].text,
                 QStringLiteral("Povezivanje sa kasom nije uspelo: port COM1 "
                                "(/dev/dravlin-no-such-device) se ne moze otvoriti [kod 1].\n"
                                "Uzrok: /dev/dravlin-no-such-device: uredjaj ne postoji (adapter "
                                "nije prikljucen, ili je ime pogresno)\n"
                                "Proverite podesavanja (Konekcija > Podesavanja), pa pokusajte "
                                "ponovo."));
    }

    void failedAttemptIsReleasedAndTheNextTryGetsANewLink() {
        ShellFixture shell;
        // An empty answer makes the register silent, so the first attempt fails and gives its link
        // back.
        shell.fakeRegister.enquiryAnswer.reset();
        shell.choose(command::Connect);
        QCOMPARE(shell.fakeRegister.linksReleased, 1);

        // The handler has to be in place before the command that opens the settings, since it
        // plays the user in that dialog. The combo box counts from 0 and ports from 1, so index 3
        // is the port 4 expected below.
        shell.onScreen = [](QDialog& screen) {
            screen.findChild<QComboBox*>("portCombo")->setCurrentIndex(3);
            screen.findChild<QPushButton*>("okButton")->click();
            return screen.result();
        };
        shell.choose(command::ConnectionSettings);
        shell.fakeRegister.enquiryAnswer = dravlin::ctl::ACK;
        shell.choose(command::Connect);

        QVERIFY(shell.window->isConnected());
        // Still 1 from the first attempt: the second link is in use and must not have been
        // released.
        QCOMPARE(shell.fakeRegister.linksReleased, 1);
        QCOMPARE(shell.fakeRegister.settingsSeen.size(), std::size_t{2});
        // Entry 0 belongs to the failed attempt and entry 1 to the second, which must have picked
        // up the changed port.
        QCOMPARE(shell.fakeRegister.settingsSeen[1].port, 4);
        QVERIFY(shell.fakeRegister.currentLink()->opened);
    }

    void secondConnectAfterLogOnDoesNothing() {
        ShellFixture shell;
        shell.choose(command::Connect);
        QVERIFY(shell.window->isConnected());
        // Kept to show that the same session survives. An address alone could be reused by a new
        // object, so the counts of links and writes are checked beside it.
        const dravlin::EcrSession* session = shell.window->session();

        shell.choose(command::Connect);

        QCOMPARE(shell.fakeRegister.settingsSeen.size(), std::size_t{1});
        QCOMPARE(shell.fakeRegister.writes, std::vector<std::string>{kEnq});
        QVERIFY(shell.window->session() == session);
        QCOMPARE(shell.popupsEnabled(), ShellFixture::loggedOn());
    }

    void endOfRunReleasesEverythingAndSendsNothing() {
        ShellFixture shell;
        shell.choose(command::Connect);
        // Destroys only the window; the fake register belongs to the fixture and outlives it, so
        // its records can still be read. The write log must hold just the first enquiry, as no
        // log-off is sent.
        shell.window.reset();
        QCOMPARE(shell.fakeRegister.writes, std::vector<std::string>{kEnq});
        QCOMPARE(shell.fakeRegister.linksReleased, 1);
    }

    void endsOnEnterEscAndClose_data() {
        QTest::addColumn<int>("key"); // 0: the close box
        // The cast is needed: QTest requires the value's type to match the column's, and the
        // column is int, not Qt::Key.
        QTest::newRow("Enter") << int(Qt::Key_Enter);
        QTest::newRow("Return") << int(Qt::Key_Return);
        QTest::newRow("Esc") << int(Qt::Key_Escape);
        QTest::newRow("close box") << 0;
    }
    void endsOnEnterEscAndClose() {
        QFETCH(int, key);
        ShellFixture shell;
        shell.window->show();
        // The spy must be connected before the window is closed, or the signal would be missed.
        // Exactly one signal is expected, so each way out ends the dialog once.
        QSignalSpy finished(shell.window.get(), &QDialog::finished);
        if (key == 0) {
            shell.window->close();
        } else {
            QTest::keyClick(shell.window.get(), Qt::Key(key));
        }
        QCOMPARE(finished.count(), 1);
        QVERIFY(!shell.window->isVisible());
        QVERIFY(shell.prompts.prompts.empty());
    }

    // Holding Enter to close a message box repeats into the main window once the box is gone; only
    // a fresh press ends the program.
    void anAutoRepeatedKeyDoesNotEndTheProgram_data() {
        QTest::addColumn<int>("key");
        QTest::newRow("Enter") << int(Qt::Key_Enter);
        QTest::newRow("Return") << int(Qt::Key_Return);
        QTest::newRow("Esc") << int(Qt::Key_Escape);
    }
    void anAutoRepeatedKeyDoesNotEndTheProgram() {
        QFETCH(int, key);
        ShellFixture shell;
        shell.window->show();
        QSignalSpy finished(shell.window.get(), &QDialog::finished);
        // The last argument marks the event as an auto-repeat. QTest::keyClick sends a fresh
        // press, so this one is built by hand.
        QKeyEvent repeated(QEvent::KeyPress, key, Qt::NoModifier, QString(), true);
        // sendEvent() delivers the event before it returns, so the count can be checked right
        // after it.
        QApplication::sendEvent(shell.window.get(), &repeated);
        QCOMPARE(finished.count(), 0);
        QVERIFY(shell.window->isVisible());
        // The same key pressed afresh must still work; otherwise a window that ignored the key
        // altogether would pass the checks above.
        QTest::keyClick(shell.window.get(), Qt::Key(key));
        QCOMPARE(finished.count(), 1);
    }

    // Every entry opens what the screen table says; the shell and the sales register theirs, and
    // one entry cannot be claimed twice.
    void menuEntriesOpenThroughTheScreenTable() {
        ShellFixture shell;
        const ScreenTable& table = shell.window->screens();
        for (const int id :
             {command::Connect, command::ConnectionSettings, command::LineTest, command::About,
              command::ShowMonitor, command::AdvertTest, command::Sale, command::SaleFromDatabase,
              command::StartTransaction, command::ReadTotalizers}) {
            QVERIFY2(table.contains(id), qPrintable(QString::number(id)));
        }
        // A table apart from the window's, so the duplicate entry is tried without touching the
        // real one. The first add() succeeds and the second with the same id throws; an id that
        // was never added makes open() return false.
        ScreenTable another;
        another.add(command::Sale, [] {});
        QVERIFY_THROWS_EXCEPTION(std::logic_error, another.add(command::Sale, [] {}));
        QVERIFY(!another.open(command::Graphics));
    }

    void advertTestDoesNothing() {
        ShellFixture shell;
        // Logged on first, so a command sent by mistake would have a line to go out on and would
        // show in the write log.
        shell.choose(command::Connect);
        shell.choose(command::AdvertTest);
        QVERIFY(shell.prompts.prompts.empty());
        QVERIFY(shell.screensOpened.isEmpty());
        QCOMPARE(shell.fakeRegister.writes, std::vector<std::string>{kEnq});
    }

    void commErrorInAMenuActionIsShownAndTheProgramGoesOn() {
        ShellFixture shell(CTesterMainDlg::comPortFactory());
        const QString device = QDir::temp().filePath("dravlin-no-such-port");
        // Set after the fixture is built, yet the messages name this device: the variable is read
        // when the port is needed, not when the window is made.
        qputenv("DRAVLIN_COM1", device.toLocal8Bit());

        shell.choose(command::LineTest);
        // The second run shows that the first error left the program able to carry out a command,
        // and that it fails in the same way again.
        shell.choose(command::LineTest);

        const auto& prompts = shell.prompts.prompts;
        QCOMPARE(prompts.size(), std::size_t{4});
        // Each run leaves two prompts, so of the four the error messages are at 1 and 3; the loop
        // starts at 1 and steps by 2 to reach just those.
        for (std::size_t i = 1; i < prompts.size(); i += 2) {
            QCOMPARE(prompts[i].kind, RecordingPrompts::Kind::Message);
            QCOMPARE(prompts[i].caption, QStringLiteral("Trelvanda"));
            QVERIFY2(prompts[i].text.startsWith("Greska u komunikaciji sa kasom: port COM1 (" +
                                                device + ") se ne moze otvoriti"),
                     qPrintable(prompts[i].text));
            QVERIFY2(prompts[i].text.contains("[kod 1]"), qPrintable(prompts[i].text));
            // The system's reason, from where the port failed.
            QVERIFY2(prompts[i].text.contains("\nUzrok: " + device +
                                              ": uredjaj ne postoji (adapter nije prikljucen, ili "
                                              "je ime pogresno)"),
                     qPrintable(prompts[i].text));
        }
        QVERIFY(!shell.window->isConnected());
        QCOMPARE(shell.popupsEnabled(), ShellFixture::atStart());
    }

    // Messages about the port name it as the user knows it, with the device behind it; those about
    // the register's answers do not.
    void linkMessagesNameThePort_data() {
        QTest::addColumn<int>("code");
        QTest::addColumn<bool>("named");
        for (const int code : {1, 2, 3, 4, 5, 8, 9}) {
            QTest::addRow("code %d", code) << code << true;
        }
        for (const int code : {10, 16, 17}) {
            QTest::addRow("code %d", code) << code << false;
        }
    }
    void linkMessagesNameThePort() {
        QFETCH(int, code);
        QFETCH(bool, named);
        ShellFixture shell;
        qputenv("DRAVLIN_COM1", "/dev/ttyUSB0");
        shell.choose(command::Connect);
        const QString text =
            shell.window->screenContext().errorPath().describeFailure(dravlin::CommError{code});
        // Comparing with the flag checks both directions: the port has to appear for codes such as
        // 9 and has to be absent for codes such as 10.
        QVERIFY2(text.contains(QStringLiteral("COM1 (/dev/ttyUSB0)")) == named, qPrintable(text));
        QVERIFY(text.contains(QStringLiteral("[kod %1]").arg(code)));
    }

    // The error's detail follows the message it belongs to, as its cause, before the closing
    // line; without a detail the message is as it was.
    void theCauseFollowsTheMessage() {
        // Built without a port name or a sent counter, so the messages speak of "port" alone and
        // end with the line that says what was sent stays.
        const ErrorPath path;
        const dravlin::CommError plain{dravlin::kErrorOpeningPort};
        const dravlin::CommError detailed{dravlin::kErrorOpeningPort,
                                          "/dev/ttyUSB0: Permission denied"};
        const QString stopped =
            QStringLiteral("\nAkcija je prekinuta; ono sto je vec poslato ostaje.");
        const struct {
            QString withDetail;
            QString without;
        } cases[] = {
            {path.describeFailure(detailed), path.describeFailure(plain)},
            {path.describeLostDevice(detailed), path.describeLostDevice(plain)},
        };
        for (const auto& c : cases) {
            // Must hold before the next step, because chopped() removes a number of characters
            // without looking at what they are.
            QVERIFY2(c.without.endsWith(stopped), qPrintable(c.without));
            const QString lead = c.without.chopped(stopped.size());
            // Rebuilds the detailed message from the plain one: its text, then the cause, then the
            // closing line. A cause placed after the closing line, or any other difference between
            // the two, fails here.
            QCOMPARE(c.withDetail,
                     lead + QStringLiteral("\nUzrok: /dev/ttyUSB0: Permission denied") + stopped);
        }
        // This form is one line, with the detail in brackets after the code instead of under
        // "Uzrok".
        QCOMPARE(
            path.describeCause(detailed),
            QStringLiteral("port se ne moze otvoriti [kod 1] (/dev/ttyUSB0: Permission denied)"));
    }

    // "...ono sto je vec poslato ostaje" only where the failed action had written to the line.
    void theClosingLineSaysWhetherAnythingWasSent() {
        std::uint64_t sent = 0;
        ErrorPath path;
        // The lambda holds a reference to sent, so sent must live as long as path uses the
        // counter; it is declared first and therefore destroyed last.
        path.setSentCounter([&sent] { return sent; });
        RecordingPrompts prompts;
        const QString stays =
            QStringLiteral("\nAkcija je prekinuta; ono sto je vec poslato ostaje.");
        const QString none = QStringLiteral("\nAkcija je prekinuta; kasi nije nista poslato.");
        const struct {
            const char* what;
            bool sends;
            std::function<void()> fail;
            QString closing;
        } cases[] = {
            {"not connected", false, [] { throw dravlin::CommError{dravlin::kErrorNotConnected}; },
             none},
            {"a timeout after the request", true,
             [] { throw dravlin::CommError{dravlin::kErrorTimeout}; }, stays},
            {"a text refused first", false,
             [] {
                 throw dravlin::TextFieldError{"tekst", 0x5C};
             },
             none},
            {"a text refused after earlier commands", true,
             [] {
                 // The same exception as in the case before. Only the sends flag differs, so the
                 // closing line has to come from the counter and not from the kind of error.
                 throw dravlin::TextFieldError{"tekst", 0x5C};
             },
             stays},
        };
        for (const auto& c : cases) {
            // Cleared for each case, so the size check below counts only the message of that case.
            prompts.prompts.clear();
            QVERIFY(!runGuarded(prompts, path, nullptr, [&] {
                if (c.sends) {
                    // Raised inside the guarded action and never reset between cases. The count
                    // goes 0, 1, 1, 2: in the third case it is already 1 but does not move, and
                    // the message must still say that nothing was sent. What counts is the rise
                    // during the action, not the total.
                    ++sent;
                }
                c.fail();
            }));
            QCOMPARE(prompts.prompts.size(), std::size_t{1});
            QVERIFY2(prompts.prompts[0].text.endsWith(c.closing), c.what);
        }
    }

    // Set to nothing, the variable is no device name: COM1 is the first serial port.
    void anEmptyPortVariableCountsAsUnset() {
        // This sets the variable to an empty value, which is not the same as removing it;
        // portName() has to fall back to the serial device in both situations.
        qputenv("DRAVLIN_COM1", QByteArray());
        QCOMPARE(CTesterMainDlg::portName(1), QStringLiteral("COM1 (/dev/ttyS0)"));
    }

    // The device behind the port goes away during an action: the user is told once, with the port
    // named, the port is closed and "Konekcija" is usable again; "Povezi" makes a new link and
    // session. A failure on a healthy link leaves the menus as they are.
    void aLostDeviceIsToldOnceAndPoveziReconnects_data() {
        QTest::addColumn<bool>("unplugged");
        QTest::newRow("adapter pulled out") << true;
        QTest::newRow("wrong checksum on a healthy link") << false;
    }
    void aLostDeviceIsToldOnceAndPoveziReconnects() {
        QFETCH(bool, unplugged);
        ShellFixture shell;
        shell.choose(command::Connect);
        if (unplugged) {
            shell.fakeRegister.unplug();
        } else {
            // A complete reply whose two checksum digits, the 00 before the closing ESC and
            // backslash, do not fit its payload. The link itself works, so only the exchange
            // fails.
            shell.fakeRegister.replies = {"\x1BP%A00\x1B\\"};
        }
        shell.choose(command::DeleteAllArticles);

        // A reference to the live list: the later size checks include the messages added by the
        // commands that follow.
        const auto& prompts = shell.prompts.prompts;
        QCOMPARE(prompts.size(), std::size_t{1});
        const QString lost = QStringLiteral("uredjaj COM1 (/dev/ttyS0) vise nije prikljucen");
        QVERIFY2(prompts[0].text.contains(lost) == unplugged, qPrintable(prompts[0].text));
        QCOMPARE(shell.popupsEnabled(),
                 unplugged ? ShellFixture::atStart() : ShellFixture::loggedOn());
        QCOMPARE(shell.window->isConnected(), !unplugged);
        QCOMPARE(shell.fakeRegister.currentLink()->opened, !unplugged);
        QCOMPARE(shell.window->monitor().debugText().contains("Veza prekinuta: COM1"), unplugged);

        // Told once: what is tried next finds no session, not the lost device again.
        shell.fakeRegister.replies = {QueuedRegister::frame("%A")};
        // Without a session the unplugged row gets a second message, so its count goes from 1 to
        // 2. On the healthy link the queued reply is taken and the count stays at 1.
        shell.choose(command::DeleteAllArticles);
        QCOMPARE(prompts.size(), std::size_t{unplugged ? 2u : 1u});
        // Searches all messages so far, since the total alone would not show whether the second
        // one repeated the lost-device text.
        const auto toldLost = std::count_if(prompts.begin(), prompts.end(), [&lost](const auto& p) {
            return p.text.contains(lost);
        });
        QCOMPARE(toldLost, unplugged ? 1 : 0);

        // After an unplugging this asks for a second link. In the healthy row the window is still
        // connected, so the command changes nothing: one link asked for, none released.
        shell.choose(command::Connect);
        QVERIFY(shell.window->isConnected());
        QCOMPARE(shell.popupsEnabled(), ShellFixture::loggedOn());
        QCOMPARE(shell.fakeRegister.settingsSeen.size(), std::size_t{unplugged ? 2u : 1u});
        QCOMPARE(shell.fakeRegister.linksReleased, unplugged ? 1 : 0);
        // Assigning replaces what is left in the queue, so exactly one reply is waiting in both
        // rows. An empty queue at the end then proves that the command reached the register and
        // its answer was read.
        shell.fakeRegister.replies = {QueuedRegister::frame("%A")};
        const std::size_t before = prompts.size();
        shell.choose(command::DeleteAllArticles);
        QCOMPARE(prompts.size(), before);
        QVERIFY(shell.fakeRegister.replies.empty());
    }

    // dravlin-sim hangs up after its first reply, as an adapter pulled out of a real port; a
    // register on another pseudo-terminal is then reached with "Povezi".
    void aHungUpLineIsRecoveredWithPovezi() {
        SimulatorProcess gone({"--roll", "/dev/null", "--hangup-after", "1"});
        // An empty name would count as unset and send the test to the real serial port, so a
        // simulator that did not start must stop the test here.
        QVERIFY2(!gone.device().isEmpty(), qPrintable(gone.startText()));
        qputenv("DRAVLIN_COM1", gone.device());
        ShellFixture shell(CTesterMainDlg::comPortFactory());
        shell.choose(command::Connect);
        QVERIFY(shell.window->isConnected());
        // The log-on does not use up the one reply: this command is still answered without a
        // message, and the simulator ends after it.
        shell.choose(command::DeleteAllArticles);
        const auto& prompts = shell.prompts.prompts;
        QVERIFY(prompts.empty());
        // Waits until the process is gone, so the next command surely meets a dead line; without
        // this it would race with the simulator's exit.
        QVERIFY(gone.waitForExit());

        shell.choose(command::DeleteAllArticles);
        QCOMPARE(prompts.size(), std::size_t{1});
        QVERIFY2(prompts[0].text.contains("uredjaj COM1 (" + QString::fromLocal8Bit(gone.device()) +
                                          ") vise nije prikljucen"),
                 qPrintable(prompts[0].text));
        QCOMPARE(shell.popupsEnabled(), ShellFixture::atStart());

        const SimulatorProcess another({"--roll", "/dev/null"});
        QVERIFY2(!another.device().isEmpty(), qPrintable(another.startText()));
        // The same window takes up the new device on the next "Povezi", so changing the variable
        // is enough and no new fixture is needed.
        qputenv("DRAVLIN_COM1", another.device());
        shell.choose(command::Connect);
        QVERIFY(shell.window->isConnected());
        QCOMPARE(shell.popupsEnabled(), ShellFixture::loggedOn());
        shell.choose(command::DeleteAllArticles);
        // Still only the earlier message about the lost device: the command on the new line was
        // answered.
        QCOMPARE(prompts.size(), std::size_t{1});
    }

    // The clock screen words its own link error, but a line that hung up during its clock read
    // is still closed as on the general error path, and the protocol view leaves no exchange open.
    void aClockReadOnAHungUpLineClosesThePort() {
        SimulatorProcess gone({"--roll", "/dev/null", "--hangup-after", "1"});
        QVERIFY2(!gone.device().isEmpty(), qPrintable(gone.startText()));
        qputenv("DRAVLIN_COM1", gone.device());
        ShellFixture shell(CTesterMainDlg::comPortFactory());
        shell.choose(command::Connect);
        QVERIFY(shell.window->isConnected());
        // Uses up the simulator's one reply while the line still works, so the hang-up falls
        // between this command and the clock read.
        shell.choose(command::DeleteAllArticles);
        QVERIFY(gone.waitForExit());

        shell.choose(command::Clock);
        const auto& prompts = shell.prompts.prompts;
        // One message in all: closing the port must not add a second one to what the clock screen
        // has already told the user.
        QCOMPARE(prompts.size(), std::size_t{1});
        QVERIFY2(prompts[0].text.contains("uredjaj COM1 (" + QString::fromLocal8Bit(gone.device()) +
                                          ") vise nije prikljucen"),
                 qPrintable(prompts[0].text));
        QCOMPARE(shell.popupsEnabled(), ShellFixture::atStart());
        QCOMPARE(shell.screensOpened.size(), 1);

        // The log belongs to the window and stays readable after the port is closed. The read that
        // was cut off must have been given an outcome, or its row would stay pending.
        const ExchangeModel& rows = shell.window->protocolLog().model();
        for (int row = 0; row < rows.rowCount(); ++row) {
            QVERIFY(rows.shownRow(row).outcome != dravlin::ExchangeOutcome::Pending);
        }
    }

    void showMonitorBringsTheMonitorBack() {
        ShellFixture shell;
        shell.window->show();
        // Showing the main window has brought the monitor up with it, so it is hidden first;
        // otherwise the check would pass without the command doing anything.
        shell.window->monitor().hide();
        shell.choose(command::ShowMonitor);
        QVERIFY(shell.window->monitor().isVisible());
    }
};

// Runs during static initialization, before main() looks a test up by name. The registry is a
// static inside a function, so it exists whichever source file registers first; emplace() keeps
// the first factory if a name comes twice, so class names must be unique.
REGISTER_TEST(MainWindowTest);
#include "MainWindowTest.moc"
