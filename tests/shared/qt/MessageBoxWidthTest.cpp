#include "MessageBoxWidth.h"
#include "TestRegistry.h"

#include <QFontMetrics>
#include <QMessageBox>
#include <QTest>

// A message box with a short text is still wide enough for its caption in a title bar: the
// caption in bold and some 100 pixels of window buttons beside it.
class MessageBoxWidthTest : public QObject {
    Q_OBJECT
private slots:
    void aShortTextLeavesRoomForTheCaption_data() {
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("text");
        QTest::newRow("tester, one word") << "Trelvanda"
                                          << "OK";
        QTest::newRow("demo, empty text") << "Pellandor"
                                          << "";
        QTest::newRow("long caption") << "Trelvanda - Citanje Memorije Fiskalnog Modula"
                                      << "Gotovo.";
    }
    void aShortTextLeavesRoomForTheCaption() {
        QFETCH(QString, caption);
        QFETCH(QString, text);
        QMessageBox box(QMessageBox::NoIcon, caption, text, QMessageBox::Ok);
        fitCaption(box);
        box.show();
        QFont bold = box.font();
        bold.setBold(true);
        const int captionWidth = QFontMetrics(bold).horizontalAdvance(caption);
        QVERIFY2(
            box.width() >= captionWidth + 100,
            qPrintable(
                QStringLiteral("%1 px for a caption of %2 px").arg(box.width()).arg(captionWidth)));
    }

    // A text wider than the caption keeps the width it had.
    void aLongTextIsNotWidened() {
        const QString text(QStringLiteral("Izvestaj je odstampan, kasa je spremna za sledeci "
                                          "racun i ceka na komandu sa racunara."));
        QMessageBox plain(QMessageBox::Warning, "Trelvanda", text, QMessageBox::Ok);
        plain.show();
        QMessageBox fitted(QMessageBox::Warning, "Trelvanda", text, QMessageBox::Ok);
        fitCaption(fitted);
        fitted.show();
        QCOMPARE(fitted.width(), plain.width());
    }
};

REGISTER_TEST(MessageBoxWidthTest);
#include "MessageBoxWidthTest.moc"
