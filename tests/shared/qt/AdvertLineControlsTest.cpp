/*
 * Exercises AdvertLineControls on a small form and the conversion of advertising lines to register
 * bytes and back. One test puts an AdvertLineTexts into the controls, changes two of them as a
 * user would, and collects everything into a second AdvertLineTexts. The other encodes one filled
 * line per data row, then either decodes the bytes again or compares the message of the
 * TextFieldError thrown. The two tests share no state.
 */
#include "AdvertLineControls.h"
#include "TestRegistry.h"
#include "TextField.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>
#include <QWidget>

#include <memory>

namespace {

// The controls of both advertising screens' forms, named as the forms name them.
struct AdvertForm {
    // Must stay the first member: the controls below take it as parent while the form is being
    // constructed, and it deletes them when the form goes, so their pointers need no owner here.
    QWidget window;
// ADVERT_LINE(3) declares line3Edit and double3Check.
#define ADVERT_LINE(n)                                                                             \
    QLineEdit* line##n##Edit = new QLineEdit(&window);                                             \
    QCheckBox* double##n##Check = new QCheckBox(&window);
    ADVERT_LINE(1)
    ADVERT_LINE(2)
    ADVERT_LINE(3)
    ADVERT_LINE(4)
    ADVERT_LINE(5)
    ADVERT_LINE(6)
    ADVERT_LINE(7)
#undef ADVERT_LINE
};

} // namespace

// The seven lines and their flags between the controls and the fields, and between the fields
// and the register's bytes, for both advertising screens.
class AdvertLineControlsTest : public QObject {
    Q_OBJECT
private slots:
    // Each line goes to its own place, in order; showing is no user's edit.
    void showAndTakeOverKeepTheOrder() {
        AdvertForm form;
        const AdvertLineControls controls = AdvertLineControls::of(form);
        QSignalSpy edited(form.line3Edit, &QLineEdit::textChanged);
        QSignalSpy ticked(form.double7Check, &QCheckBox::toggled);
        AdvertLineTexts shown;
        shown.lines = {"Akcija", "", "Treci red", "", "", "", "Hvala"};
        shown.doubleSize = {true, false, false, false, false, false, true};
        controls.show(shown);
        QCOMPARE(form.line3Edit->text(), QStringLiteral("Treci red"));
        QVERIFY(form.double7Check->isChecked());
        QVERIFY(!form.double2Check->isChecked());
        QCOMPARE(edited.count(), 0);
        QCOMPARE(ticked.count(), 0);

        form.line7Edit->setText("Dovidjenja");
        form.double1Check->setChecked(false);
        AdvertLineTexts taken;
        controls.takeOver(taken);
        shown.lines[6] = "Dovidjenja";
        shown.doubleSize[0] = false;
        QCOMPARE(taken.lines, shown.lines);
        QCOMPARE(taken.doubleSize, shown.doubleSize);
    }

    void linesForTheRegister_data() {
        QTest::addColumn<int>("line"); // 1 to 7
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("refusal"); // empty: sent as it is
        QTest::newRow("Latin letters of the code page") << 2 << "Čaj i šećer"
                                                        << "";
        QTest::newRow("the euro sign in line 4") << 4 << QString::fromUtf8("€ 5") << "";
        QTest::newRow("Cyrillic in line 7")
            << 7 << QString::fromUtf8("Ж")
            << QString::fromUtf8(
                   "reklamni red 7 sadrzi znak \"Ж\" (U+0416) koji kodna strana Windows-1250 nema");
    }
    void linesForTheRegister() {
        QFETCH(int, line);
        QFETCH(QString, text);
        QFETCH(QString, refusal);
        // The six lines left alone are null strings. QString compares null and empty as equal, so
        // they match after the round trip whichever of the two decoding gives.
        std::array<QString, kAdvertLineCount> lines;
        lines[static_cast<std::size_t>(line - 1)] = text;
        try {
            const auto bytes = encodeAdvertLines(lines);
            // Reached only if nothing was thrown, so a row that expects a refusal fails here.
            QVERIFY2(refusal.isEmpty(), "refused nothing");
            QCOMPARE(decodeAdvertLines(bytes), lines);
        } catch (const dravlin::TextFieldError& error) {
            // A row that expects no refusal fails here, its empty text compared with the message.
            QCOMPARE(QString::fromStdString(error.message()), refusal);
        }
    }
};

REGISTER_TEST(AdvertLineControlsTest);
#include "AdvertLineControlsTest.moc"
