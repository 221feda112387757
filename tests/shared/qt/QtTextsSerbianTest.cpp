/*
 * Installs QtTextsSerbian as the application's translator and reads the texts that real Qt widgets
 * then show. The translator goes in before the first test and comes out after the last, and each
 * test builds its widgets in between, since they look up their texts as they are set up. The last
 * test asks for texts the translator does not know and expects them back unchanged.
 */
#include "QtTextsSerbian.h"
#include "TestRegistry.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>

#include <memory>

namespace {

// The order of buttons in a dialog depends on the platform's style, so the texts are sorted.
// Expected lists must be sorted too, and "&" comes before the letters.
QStringList textsOf(const QList<QAbstractButton*>& buttons) {
    QStringList texts;
    for (const QAbstractButton* button : buttons) {
        texts.append(button->text());
    }
    texts.sort();
    return texts;
}

} // namespace

// Qt's own texts in the windows a user meets: each is looked up by the text Qt really asks for,
// so a source text spelt otherwise than Qt's would show up here as English.
class QtTextsSerbianTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() {
        // installTranslator() does not take ownership, so the member keeps the object alive until
        // cleanupTestCase().
        translator_ = std::make_unique<QtTextsSerbian>();
        QCoreApplication::installTranslator(translator_.get());
    }
    void cleanupTestCase() { QCoreApplication::removeTranslator(translator_.get()); }

    void messageBoxButtons() {
        QMessageBox box(QMessageBox::Question, "Pitanje", "Da li?",
                        QMessageBox::Ok | QMessageBox::Cancel | QMessageBox::Yes | QMessageBox::No |
                            QMessageBox::Save | QMessageBox::Close);
        QCOMPARE(textsOf(box.buttons()),
                 QStringList({"&Da", "&Ne", "Otkazi", "Sacuvaj", "U redu", "Zatvori"}));
    }

    void fileDialog() {
        QFileDialog dialog(nullptr, QString(), QDir::tempPath());
        // A native dialog would have no Qt labels or buttons for findChildren() to find.
        dialog.setOption(QFileDialog::DontUseNativeDialog);
        dialog.setAcceptMode(QFileDialog::AcceptOpen);
        QStringList labels;
        for (const QLabel* label : dialog.findChildren<QLabel*>()) {
            labels.append(label->text());
        }
        for (const char* text : {"Fascikla:", "&Ime fajla:", "Vrsta fajlova:"}) {
            QVERIFY2(labels.contains(text), qPrintable(labels.join(" | ")));
        }
        const auto* buttons = dialog.findChild<QDialogButtonBox*>();
        QVERIFY(buttons != nullptr);
        QCOMPARE(textsOf(buttons->buttons()), QStringList({"&Otvori", "Otkazi"}));
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        // If the accept button is not registered as Save after the switch, the first button of the
        // box is compared instead.
        QCOMPARE(buttons->button(QDialogButtonBox::Save) != nullptr
                     ? buttons->button(QDialogButtonBox::Save)->text()
                     : buttons->buttons().first()->text(),
                 QStringLiteral("&Sacuvaj"));
    }

    void textFieldMenu() {
        QLineEdit field;
        // The caller owns the menu that createStandardContextMenu() returns.
        std::unique_ptr<QMenu> menu(field.createStandardContextMenu());
        QStringList texts;
        for (const QAction* action : menu->actions()) {
            if (!action->isSeparator()) {
                // A menu text may carry its shortcut after a tab; the part before it is kept, so
                // "&Kopiraj\tCtrl+C" gives "&Kopiraj".
                texts.append(action->text().section('\t', 0, 0));
            }
        }
        // Not sorted, unlike the button texts: the order in the menu is checked as well.
        QCOMPARE(texts, QStringList({"&Opozovi", "&Ponovi", "Ise&ci", "&Kopiraj", "&Nalepi",
                                     "Obrisi", "Izaberi sve"}));
    }

    // Texts of its own are left as the program wrote them.
    void anyOtherTextStaysAsItIs() {
        QCOMPARE(QCoreApplication::translate("QFileDialog", "Not a text of Qt's"),
                 QStringLiteral("Not a text of Qt's"));
        // The context counts as well as the text: a message box's "OK" becomes "U redu", while the
        // same word under this class name stays.
        QCOMPARE(QCoreApplication::translate("CTesterMainDlg", "OK"), QStringLiteral("OK"));
    }

private:
    std::unique_ptr<QtTextsSerbian> translator_;
};

REGISTER_TEST(QtTextsSerbianTest);
#include "QtTextsSerbianTest.moc"
