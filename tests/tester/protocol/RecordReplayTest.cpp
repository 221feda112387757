#include "CTesterMainDlg.h"
#include "Errors.h"
#include "Frame.h"
#include "MainMenu.h"
#include "ShellFixture.h"
#include "SimulatorProcess.h"
#include "TestRegistry.h"
#include "protocol/ExchangeFormat.h"
#include "protocol/ProtocolLog.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

namespace {

struct Sale {
    std::int32_t milkPrice = 12000;
};

// A receipt as a cashier would ring it up: two lines, the subtotal, paid in cash. The protocol
// view's replies and the subtotal are what the register said.
struct Rung {
    std::int32_t subtotal = 0;
    bool paid = false;
    QStringList replies;
};

Rung ringUp(CTesterMainDlg& window, const Sale& sale) {
    dravlin::EcrSession& ecr = *window.session();
    Rung rung;
    ecr.openReceipt("1", "Pera");
    ecr.sellLine("Hleb", 4550, 2000, 3, 1);
    ecr.sellLine("Mleko", sale.milkPrice, 1000, 2, 1);
    rung.subtotal = ecr.subtotal();
    rung.paid = ecr.payReceipt(rung.subtotal, 0, 0);
    const ExchangeModel& model = window.protocolLog().model();
    for (int row = 0; row < model.rowCount(); ++row) {
        rung.replies << exchangeText(model.shownRow(row), exchangeColumn::Reply) + " | " +
                            exchangeText(model.shownRow(row), exchangeColumn::Outcome);
    }
    return rung;
}

// The transcript's line that holds the frame, counted from 1.
int lineOf(const QString& path, const std::string& frame) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return 0;
    }
    const QByteArray hex = QByteArray(frame.data(), qsizetype(frame.size())).toHex(' ').toUpper();
    for (int number = 1; !file.atEnd(); ++number) {
        if (file.readLine().contains(" > " + hex + "  |")) {
            return number;
        }
    }
    return 0;
}

} // namespace

// A receipt rung up on dravlin-sim with the line recorded, then the same receipt against
// dravlin-sim --replay of that transcript: the same replies and a clean report; with one price
// changed, the report names the request, its line in the transcript and the byte.
class RecordReplayTest : public QObject {
    Q_OBJECT
private slots:
    void aRecordedReceiptReplaysAndAChangedPriceIsFound() {
        QTemporaryDir folder;
        const QString transcript = folder.filePath(QStringLiteral("linija.txt"));
        Rung recorded;
        {
            SimulatorProcess simulator({"--roll", folder.filePath(QStringLiteral("rolna.txt"))});
            QVERIFY2(!simulator.device().isEmpty(), qPrintable(simulator.startText()));
            const ScopedVariable port("DRAVLIN_COM1", simulator.device());
            ShellFixture shell(CTesterMainDlg::comPortFactory());
            shell.window->recordFrom(transcript);
            shell.choose(command::Connect);
            QVERIFY(shell.window->isConnected());
            QVERIFY(shell.window->protocolLog().isRecording());
            recorded = ringUp(*shell.window, Sale{});
        }
        QCOMPARE(recorded.subtotal, 9100 + 12000);
        QVERIFY(recorded.paid);

        {
            SimulatorProcess replay({"--replay", transcript});
            QVERIFY2(!replay.device().isEmpty(), qPrintable(replay.startText()));
            const ScopedVariable port("DRAVLIN_COM1", replay.device());
            ShellFixture shell(CTesterMainDlg::comPortFactory());
            shell.choose(command::Connect);
            QVERIFY(shell.window->isConnected());
            const Rung replayed = ringUp(*shell.window, Sale{});
            QCOMPARE(replayed.subtotal, recorded.subtotal);
            QCOMPARE(replayed.paid, true);
            QCOMPARE(replayed.replies, recorded.replies);
            QCOMPARE(replay.lineWith("replay:"),
                     QByteArray("replay: clean, all 5 requests matched the transcript"));
        }

        SimulatorProcess replay({"--replay", transcript});
        const ScopedVariable port("DRAVLIN_COM1", replay.device());
        ShellFixture shell(CTesterMainDlg::comPortFactory());
        shell.choose(command::Connect);
        // From the changed request on, every reply breaks the echo rules: the subtotal, a read,
        // fails with the sync error.
        bool failed = false;
        try {
            ringUp(*shell.window, Sale{12100});
        } catch (const dravlin::CommError& error) {
            failed = error.code == dravlin::kErrorSync;
        }
        QVERIFY(failed);
        const int line = lineOf(transcript, dravlin::wrapFrame("*lMleko\n12000\t1000\t2\x1f"
                                                               "1\x1f"));
        QVERIFY(line > 0);
        // "ESC P *lMleko LF 12": the thirteenth byte is where 12000 and 12100 part.
        QCOMPARE(replay.lineWith("replay:"),
                 "replay: request 3 (*l) differs from the transcript's line " +
                     QByteArray::number(line) + " at byte 13: expected 0x30 '0', got 0x31 '1'");
    }
};

REGISTER_TEST(RecordReplayTest);
#include "RecordReplayTest.moc"
