// Before any Qt header: the simulator's PaperRoll has a member named emit, Qt's keyword macro.
#include "SimShell.h"

#include "ScreenControls.h"
#include "TestRegistry.h"
#include "monitor/CConnectionMonitorDlg.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <functional>

namespace {

// The screen's texts in the order name, price, tax rate, quantity, cheque, unit, cash, card; the
// unit as the text of its list item.
const char* const kControls[] = {"nameEdit",   "priceEdit", "taxRateEdit", "quantityEdit",
                                 "chequeEdit", "unitCombo", "cashEdit",    "cardEdit"};
// Position of unitCombo in kControls. It is a combo box and not a line edit, so type() and shown()
// branch on this index; it has to follow any change of the order above, as do the lists below and
// the tests' texts[2] for the tax rate.
constexpr int kUnit = 5;

// The tax rate starts as "0" and not empty, because the screen holds it as a whole number.
const QStringList kStart{"", "", "0", "", "", "bez", "", ""};
const QStringList kHleb{"Hleb", "12,5", "3", "2", "", "kg", "100", ""};
// What kHleb becomes on the wire: 12,5 is sent as 1250 hundredths, 2 as 2000 thousandths, and kg
// as 2, its index in the list. The literal is split after \x1F because a hex escape takes in all
// the hex digits that follow, so "\x1F2" would be read as one character.
const QString kHlebLine = QStringLiteral("*lHleb\n1250\t2000\t3\x1F"
                                         "2\x1F");

QComboBox* unitCombo(QDialog& screen) {
    return screen.findChild<QComboBox*>("unitCombo");
}

// Fills the controls in kControls order; a list shorter than eight leaves the remaining ones as
// they are.
void type(QDialog& screen, const QStringList& texts) {
    for (int i = 0; i < texts.size(); ++i) {
        if (i == kUnit) {
            QComboBox* combo = unitCombo(screen);
            // findText gives -1 for a text not in the list, and that index clears the selection,
            // so a mistyped unit shows up as an empty text in shown().
            combo->setCurrentIndex(combo->findText(texts[i]));
        } else {
            edit(screen, kControls[i])->setText(texts[i]);
        }
    }
}

// Uses the same order as type(), so a list that was typed can be compared directly with what the
// screen shows.
QStringList shown(QDialog& screen) {
    QStringList texts;
    for (int i = 0; i < int(std::size(kControls)); ++i) {
        texts.append(i == kUnit ? unitCombo(screen)->currentText()
                                : edit(screen, kControls[i])->text());
    }
    return texts;
}

// The main window on the virtual register; "Prodaja" runs the given steps while it is open.
struct SaleShell : SimShell {
    // Address of the dialog at each opening, to tell whether the menu brings back the same object.
    QList<QDialog*> openings;

    // Runs the steps inside the onScreen handler and hands back the result the screen has after
    // them. The steps are held by reference, which is enough because choose() runs them before
    // this returns; the handler is cleared so that it can't be used after that.
    void openSale(const std::function<void(QDialog&)>& steps) {
        onScreen = [this, &steps](QDialog& screen) {
            openings.append(&screen);
            // The steps check visibility and send keys, so the screen has to be shown first.
            screen.show();
            steps(screen);
            return screen.result();
        };
        choose(command::Sale);
        onScreen = {};
    }
};

} // namespace

// Drives the "Prodaja" screen through its controls and checks three things: the requests that
// reach the virtual register, the prompts the user gets, and the texts that come back at the next
// opening. A text counts as taken over once OK, Enter or one of the sell, void and pay buttons has
// accepted it, which is separate from it merely standing in the field.
class CTransactDlgTest : public QObject {
    Q_OBJECT
private slots:
    void firstOpeningShowsTheStartValues() {
        SaleShell shell;
        shell.openSale([](QDialog& screen) {
            // A failed check in the steps leaves just the lambda; the code after openSale still
            // runs.
            QCOMPARE(shown(screen), kStart);
            QComboBox* combo = unitCombo(screen);
            QStringList units;
            for (int i = 0; i < combo->count(); ++i) {
                units.append(combo->itemText(i));
            }
            // The order matters beyond the display, since the index goes out as the unit: kg is at
            // 2 and is sent as 2.
            QCOMPARE(units, QStringList({"bez", "g", "kg", "t", "l", "m", "m2", "m3"}));
            QCOMPARE(combo->currentIndex(), 0);
        });
        QCOMPARE(shell.screensOpened, QStringList{"Transakcija"});
    }

    // The wire arguments come from the texts as typed; none of the actions changes the screen.
    void eachActionSendsItsCommand_data() {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QStringList>("requests");
        // The sale is the one action here that sends a "*t" ahead of its own request; the others
        // go out alone although no receipt has been opened.
        QTest::newRow("Prodaj >> opens a receipt with the empty defaults first")
            << "sellButton" << QStringList{"*t\n\n", kHlebLine};
        QTest::newRow("Storno << without rate and unit")
            << "voidButton" << QStringList{"*sHleb\n1250\t2000\t"};
        // The cash amount comes first, 100 as 10000; the empty cheque and card fields go out as 0.
        QTest::newRow("Plati >>> with empty cheque and card")
            << "payButton" << QStringList{"*e10000\t0\t0\t"};
        QTest::newRow("Medjusuma") << "subtotalButton" << QStringList{"*u"};
        QTest::newRow("Prekini Transakciju") << "cancelButton" << QStringList{"*x"};
    }
    void eachActionSendsItsCommand() {
        QFETCH(QString, button);
        QFETCH(QStringList, requests);
        SaleShell shell;
        const std::size_t mark = shell.mark();
        shell.openSale([&](QDialog& screen) {
            type(screen, kHleb);
            click(screen, qPrintable(button));
            // Checked while the screen is still open: the action must neither rewrite the texts,
            // such as 12,5 into 12.50, nor close it.
            QCOMPARE(shown(screen), kHleb);
            QVERIFY(screen.isVisible());
        });
        QCOMPARE(shell.requestTextsSince(mark), requests);
        QVERIFY(shell.prompts.prompts.empty());
    }

    void sameLineTwiceThenSubtotalAndPayCloseTheReceipt() {
        SaleShell shell;
        const std::size_t mark = shell.mark();
        shell.openSale([](QDialog& screen) {
            type(screen, kHleb);
            click(screen, "sellButton");
            click(screen, "sellButton");
            click(screen, "subtotalButton");
            click(screen, "payButton");
        });
        // One "*t" for two sales, because the second finds the receipt already open.
        QCOMPARE(shell.requestTextsSince(mark),
                 QStringList({"*t\n\n", kHlebLine, kHlebLine, "*u", "*e10000\t0\t0\t"}));
        QVERIFY(shell.model().openReceipt() == nullptr);
        // Rate 3 is at index 2. Two lines of 12.50 * 2 = 25.00 make 50.00, so 5000, which the
        // 100.00 in cash covers.
        QCOMPARE(shell.model().totalizers().rateTurnover[2], std::int64_t{5000});
        QVERIFY(shell.prompts.prompts.empty());
    }

    // The screen is opened three times: A is taken over with OK, B typed at the second opening
    // and that opening ended by the steps; the third shows what was last taken over.
    void takenOverValuesComeBackAtTheNextOpening_data() {
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<QString>("expected");
        QTest::newRow("OK") << QStringList{"okButton"} << "B";
        QTest::newRow("Enter") << QStringList{"enter"} << "B";
        // The button has already taken B over, so the Esc after it does not bring A back.
        QTest::newRow("Prodaj >>, then Esc") << QStringList{"sellButton", "esc"} << "B";
        QTest::newRow("Storno <<, then Esc") << QStringList{"voidButton", "esc"} << "B";
        QTest::newRow("Plati >>>, then Esc") << QStringList{"payButton", "esc"} << "B";
        QTest::newRow("Esc") << QStringList{"esc"} << "A";
        QTest::newRow("close box") << QStringList{"close"} << "A";
        QTest::newRow("Medjusuma takes nothing over")
            << QStringList{"subtotalButton", "esc"} << "A";
        // C is typed after the sale took B over and is dropped by Esc, which goes back to B and
        // not to A.
        QTest::newRow("Esc drops only what was typed after Prodaj >>")
            << QStringList{"sellButton", "typeC", "esc"} << "B";
    }
    void takenOverValuesComeBackAtTheNextOpening() {
        QFETCH(QStringList, steps);
        QFETCH(QString, expected);
        // A and B differ in all eight texts, so a single field left behind shows. B's empty cheque
        // and card also prove that an empty text replaces an older one.
        const QStringList a{"Hleb", "12,5", "3", "2", "1", "kg", "100", "2"};
        const QStringList b{"Mleko", "89,99", "1", "1,5", "", "l", "200", ""};
        const QStringList c{"Sir", "5", "2", "3", "", "g", "", ""};
        SaleShell shell;
        shell.openSale([&](QDialog& screen) {
            type(screen, a);
            click(screen, "okButton");
        });
        shell.openSale([&](QDialog& screen) {
            QCOMPARE(shown(screen), a);
            type(screen, b);
            for (const QString& step : steps) {
                if (step == "esc") {
                    QTest::keyClick(&screen, Qt::Key_Escape);
                } else if (step == "enter") {
                    QTest::keyClick(&screen, Qt::Key_Return);
                } else if (step == "close") {
                    screen.close();
                } else if (step == "typeC") {
                    type(screen, c);
                } else {
                    // Any step without a name of its own above is the object name of a button.
                    click(screen, qPrintable(step));
                }
            }
            // Holds for all rows, since their last step is one that closes the screen.
            QVERIFY(!screen.isVisible());
        });
        QStringList third;
        shell.openSale([&](QDialog& screen) { third = shown(screen); });
        QCOMPARE(third, expected == "A" ? a : b);
        QCOMPARE(shell.openings.size(), 3);
        // The dialog is the same object at all three openings, so texts dropped with Esc would
        // still stand in it if opening did not set the fields again.
        QVERIFY(shell.openings[0] == shell.openings[1] && shell.openings[1] == shell.openings[2]);
        QVERIFY(shell.prompts.prompts.empty());
    }

    void badTaxRateIsRefusedAndNothingIsSent_data() {
        QTest::addColumn<QString>("taxRate");
        QTest::addColumn<QString>("button");
        QTest::newRow("empty, Prodaj >>") << ""
                                          << "sellButton";
        QTest::newRow("letters, Prodaj >>") << "abc"
                                            << "sellButton";
        // A lenient reading would stop at the x and take 3; the whole text has to be a number.
        QTest::newRow("trailing letter, Prodaj >>") << "3x"
                                                    << "sellButton";
        QTest::newRow("decimal, Prodaj >>") << "1.5"
                                            << "sellButton";
        // The largest signed 32-bit value is 2147483647.
        QTest::newRow("beyond 32 bits, Prodaj >>") << "99999999999"
                                                   << "sellButton";
        // The void request carries no rate, and neither does the payment below, yet both are
        // refused: the take-over of the fields comes before the sending.
        QTest::newRow("letters, Storno <<") << "abc"
                                            << "voidButton";
        QTest::newRow("letters, Plati >>>") << "abc"
                                            << "payButton";
        QTest::newRow("letters, OK keeps the screen open") << "abc"
                                                           << "okButton";
    }
    void badTaxRateIsRefusedAndNothingIsSent() {
        QFETCH(QString, taxRate);
        QFETCH(QString, button);
        SaleShell shell;
        const std::size_t mark = shell.mark();
        shell.openSale([&](QDialog& screen) {
            QStringList texts = kHleb;
            texts[2] = taxRate;
            type(screen, texts);
            // Puts the focus elsewhere first, so that finding it on the tax rate is the work of
            // the refusal.
            edit(screen, "cashEdit")->setFocus();
            click(screen, qPrintable(button));

            QLineEdit* tax = edit(screen, "taxRateEdit");
            // focusWidget() names the child that would have the focus, so the check does not
            // depend on the window being the active one.
            QVERIFY(screen.focusWidget() == tax);
            QCOMPARE(tax->text(), taxRate);
            // The refused text stays and is selected whole, so the next key typed replaces it.
            QCOMPARE(tax->selectedText(), taxRate);
            QVERIFY(screen.isVisible());
        });
        QVERIFY(shell.requestTextsSince(mark).isEmpty());
        const auto& prompts = shell.prompts.prompts;
        QCOMPARE(prompts.size(), std::size_t{1});
        QCOMPARE(prompts[0].kind, RecordingPrompts::Kind::Message);
        QCOMPARE(prompts[0].text, QStringLiteral("Please enter an integer."));
        QCOMPARE(prompts[0].caption, QStringLiteral("Trelvanda"));
    }

    // The fields before the tax rate are taken over, the ones after it keep their old values.
    void refusedTaxRateStopsTheTakeOverAtThatField() {
        SaleShell shell;
        shell.openSale([](QDialog& screen) {
            QStringList texts = kHleb;
            texts[2] = "x";
            type(screen, texts);
            click(screen, "okButton");
            // The refused OK left the screen open, so Esc has to close it.
            QTest::keyClick(&screen, Qt::Key_Escape);
        });
        QStringList next;
        shell.openSale([&](QDialog& screen) { next = shown(screen); });
        // The name and price were accepted before the bad rate. The quantity 2, kg and cash 100
        // were typed as well but come after it, so they are back at their start values.
        QCOMPARE(next, QStringList({"Hleb", "12,5", "0", "", "", "bez", "", ""}));
    }

    void validTaxRateFormsAreTaken_data() {
        QTest::addColumn<QString>("taxRate");
        QTest::addColumn<QString>("sent");
        QTest::newRow("blanks around") << " 3 "
                                       << "3";
        QTest::newRow("plus sign") << "+3"
                                   << "3";
        // The screen checks the form of the number and not its range, so -1 goes out to the
        // register.
        QTest::newRow("negative") << "-1"
                                  << "-1";
    }
    void validTaxRateFormsAreTaken() {
        QFETCH(QString, taxRate);
        QFETCH(QString, sent);
        SaleShell shell;
        const std::size_t mark = shell.mark();
        shell.openSale([&](QDialog& screen) {
            QStringList texts = kHleb;
            texts[2] = taxRate;
            type(screen, texts);
            click(screen, "sellButton");
            QTest::keyClick(&screen, Qt::Key_Escape);
        });
        QCOMPARE(shell.requestTextsSince(mark),
                 QStringList({"*t\n\n", "*lHleb\n1250\t2000\t" + sent +
                                            "\x1F"
                                            "2\x1F"}));
        QVERIFY(shell.prompts.prompts.empty());
        QString shownRate;
        shell.openSale([&](QDialog& screen) { shownRate = edit(screen, "taxRateEdit")->text(); });
        // The next opening shows the number that was read and not the text typed: "+3" comes back
        // as "3".
        QCOMPARE(shownRate, sent);
    }

    // Rate 0 is a whole number: the screen sends it and the register's refusal reaches the user
    // only as the status line in the monitor.
    void registerRefusalOfRateZeroShowsOnlyInTheMonitor() {
        SaleShell shell;
        shell.openSale([](QDialog& screen) {
            QStringList texts = kHleb;
            texts[2] = "0";
            type(screen, texts);
            click(screen, "sellButton");
        });
        QVERIFY(shell.prompts.prompts.empty());
        // The "*t" went through before the line was refused, which leaves an open receipt without
        // lines. The pointer is checked here because the next line uses it.
        QVERIFY(shell.model().openReceipt() != nullptr);
        QVERIFY(shell.model().openReceipt()->lines().empty());
        QVERIFY2(shell.window->monitor().debugText().startsWith(
                     "Pogresni PLU podaci(poreska stopa,jedinica mere)"),
                 qPrintable(shell.window->monitor().debugText()));
    }
};

REGISTER_TEST(CTransactDlgTest);
#include "CTransactDlgTest.moc"
