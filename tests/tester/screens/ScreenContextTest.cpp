#include "screens/ScreenContext.h"
#include "CTesterMainDlg.h"
#include "ShellFixture.h"
#include "TestRegistry.h"

#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <stdexcept>

namespace {

// A screen with a button and a field, connected the one way screens connect their controls.
struct GuardedScreen {
    QDialog screen;
    QPushButton* button = new QPushButton(&screen);
    QLineEdit* field = new QLineEdit(&screen);
};

} // namespace

class ScreenContextTest : public QObject {
    Q_OBJECT
private slots:
    // What a failing action leaves: one message over the screen (none for a stop), and a screen
    // whose next action runs.
    void aFailingSlotIsReportedAndTheScreenGoesOn_data() {
        QTest::addColumn<int>("failure");
        QTest::addColumn<QString>("message"); // empty: no message
        QTest::newRow("link error") << 0 << "kod 10";
        QTest::newRow("short reply") << 1 << "odgovor kase je prekratak";
        QTest::newRow("anything else") << 2 << "Neocekivana greska: boom";
        QTest::newRow("a stopped long operation") << 3 << "";
    }
    void aFailingSlotIsReportedAndTheScreenGoesOn() {
        QFETCH(int, failure);
        QFETCH(QString, message);
        ShellFixture shell;
        GuardedScreen guarded;
        int runs = 0;
        shell.window->screenContext().connect(
            guarded.button, &QPushButton::clicked, &guarded.screen, [&] {
                if (++runs == 1) {
                    switch (failure) {
                    case 0:
                        throw dravlin::CommError{dravlin::kErrorTimeout};
                    case 1:
                        throw dravlin::ECRStringError{};
                    case 2:
                        throw std::runtime_error("boom");
                    default:
                        throw OperationStopped{};
                    }
                }
            });
        guarded.screen.show();
        guarded.button->click();
        guarded.button->click();

        QCOMPARE(runs, 2);
        const auto& prompts = shell.prompts.prompts;
        QCOMPARE(prompts.size(), std::size_t{message.isEmpty() ? 0u : 1u});
        if (!message.isEmpty()) {
            QVERIFY2(prompts[0].text.contains(message), qPrintable(prompts[0].text));
            QCOMPARE(prompts[0].caption, QStringLiteral("Trelvanda"));
            QVERIFY(prompts[0].owner == &guarded.screen);
        }
        QVERIFY(shell.prompts.owner() == nullptr);
    }

    // An action may take the signal's arguments.
    void anActionGetsTheSignalsArguments() {
        ShellFixture shell;
        GuardedScreen guarded;
        QString seen;
        shell.window->screenContext().connect(guarded.field, &QLineEdit::textEdited,
                                              &guarded.screen,
                                              [&seen](const QString& text) { seen = text; });
        QTest::keyClicks(guarded.field, "ab");
        QCOMPARE(seen, QStringLiteral("ab"));
    }

    // Before log-on there is no session; an action that needs one fails as not connected, and
    // says how to connect.
    void noSessionBeforeLogOn() {
        ShellFixture shell;
        const bool done = shell.window->screenContext().run(
            shell.window.get(), [&] { shell.window->screenContext().session(); });
        QVERIFY(!done);
        QCOMPARE(shell.prompts.prompts.size(), std::size_t{1});
        QVERIFY(shell.prompts.prompts[0].text.startsWith(
            "Greska u komunikaciji sa kasom: nema veze sa kasom: Konekcija > Povezi [kod 20]."));
        QVERIFY(shell.prompts.prompts[0].owner == shell.window.get());
    }
};

REGISTER_TEST(ScreenContextTest);
#include "ScreenContextTest.moc"
