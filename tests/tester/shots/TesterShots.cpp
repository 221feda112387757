// Saves pictures of the shell's windows after a log-on on a fake register, so that a person can
// see what an engineer sees: tester_shots <folder>. Fails when a picture cannot be made.

// Before any Qt header: the virtual register's headers.
#include "SimShell.h"

#include "CAboutDlg.h"
#include "MainMenu.h"
#include "ShellFixture.h"
#include "connection/CConSettingDlg.h"
#include "graphics/CGrafikaDlg.h"
#include "monitor/CConnectionMonitorDlg.h"
#include "protocol/CProtocolDlg.h"
#include "sales/CProdajaDlg.h"
#include "sales/CTotalDlg.h"
#include "sales/CTranStartDlg.h"
#include "sales/CTransactDlg.h"
#include "screens/CProgressUnivDlg.h"

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <cstdio>

namespace {

// Renders the widget into a pixmap instead of copying the screen, so other windows on top do not
// show in the picture. The image format follows from the name's suffix. A failure is printed and
// returned rather than thrown, so the caller can go on with the next picture.
bool save(QWidget& widget, const QDir& folder, const char* name) {
    const QString path = folder.filePath(QString::fromLatin1(name));
    const QPixmap picture = widget.grab();
    if (picture.isNull() || !picture.save(path)) {
        std::fprintf(stderr, "could not save %s\n", qPrintable(path));
        return false;
    }
    std::printf("%s\n", qPrintable(path));
    return true;
}

// The sales screens on the virtual register, after a little selling from the sample shop.
bool saveSalesScreens(const QDir& folder) {
    SimShell shell;
    CTesterMainDlg& window = *shell.window;
    bool saved = true;

    CProdajaDlg sale(window.screenContext(), &window, DRAVLIN_SAMPLE_PRODUCTS);
    sale.open();
    sale.show();
    sale.findChild<QLineEdit*>("barcodeEdit")
        ->setText(QString::fromStdString(sale.products().front().barcode));
    sale.findChild<QLineEdit*>("quantityEdit")->setText(QStringLiteral("2"));
    sale.findChild<QPushButton*>("sellButton")->click();
    // Typed keys make the field emit textEdited, which setText does not, so the screen reacts as
    // it would to a user's typing.
    sale.findChild<QLineEdit*>("nameEdit")->clear();
    QTest::keyClicks(sale.findChild<QLineEdit*>("nameEdit"), QStringLiteral("kaf"));
    QApplication::processEvents();
    // save stands on the left of && so that it runs even after an earlier failure; the other way
    // round, one failed picture would skip all the later ones.
    saved = save(sale, folder, "trelvanda-prodaja.png") && saved;

    CTransactDlg transact(window.screenContext(), &window);
    transact.fields = {QStringLiteral("Hleb beli 500g"),
                       QStringLiteral("45,90"),
                       1,
                       QStringLiteral("2"),
                       QString(),
                       0,
                       QStringLiteral("100"),
                       QString()};
    transact.showFields();
    transact.show();
    saved = save(transact, folder, "trelvanda-transakcija.png") && saved;

    CTranStartDlg start(window.screenContext(), &window);
    start.show();
    saved = save(start, folder, "trelvanda-pocetak.png") && saved;

    // The receipt begun by the sale above is paid before the totals are read.
    window.session()->payReceipt(100000, 0, 0);
    CTotalDlg totals(window.screenContext(), &window);
    totals.readTotals();
    totals.show();
    saved = save(totals, folder, "trelvanda-totalajzeri.png") && saved;

    // The count window is up only while the operation runs, so its picture is taken from inside a
    // step. At index 1233 the label reads "1233 / 14999"; returning false then ends the work after
    // 1234 steps.
    window.longOperation().run(14999, [&](int index) {
        if (index == 1233) {
            saved = save(window.progress(), folder, "trelvanda-progress-count.png") && saved;
            return false;
        }
        return true;
    });
    return saved;
}

// The protocol view after a report that kept the register busy and a few commands, opened from
// the monitor; "Grafika" with a picture taller than the logo's area.
bool saveProtocolAndGraphics(const QDir& folder) {
    SimShell shell;
    CTesterMainDlg& window = *shell.window;
    // These commands go out before the protocol view is opened, so that there is traffic for it to
    // show.
    window.session()->readClock();
    window.session()->printInterimReport();
    window.session()->readLogoEnabled();
    window.session()->readAdvertEnabled();
    window.session()->sellLine("Hleb beli 500g", 4590, 2000, 2, 0);
    window.monitor().findChild<QPushButton*>("protocolButton")->click();
    QApplication::processEvents();
    bool saved = save(window.protocolView(), folder, "trelvanda-protokol.png");

    // The folder and the picture in it are deleted when this object goes out of scope, so it has
    // to outlive the loading below.
    QTemporaryDir pictures;
    QImage tall(360, 700, QImage::Format_RGB32);
    tall.fill(Qt::white);
    QPainter painter(&tall);
    // A one-pixel outline reaches x + width and y + height, so 359 and 699 put it on the last
    // column and row of the 360 by 700 image. The text in the bottom 60 rows shows whether the
    // lower end of the picture can be seen.
    painter.drawRect(0, 0, 359, 699);
    painter.drawLine(0, 0, 359, 699);
    painter.drawText(QRect(0, 640, 360, 60), Qt::AlignCenter, QStringLiteral("dno slike"));
    painter.end();
    const QString path = pictures.filePath(QStringLiteral("visoka.png"));
    tall.save(path);
    // Queued before the click, because the file prompt takes its answer from the front of this
    // list and counts as cancelled when the list is empty.
    shell.prompts.fileAnswers = {path};
    CGrafikaDlg graphics(window.screenContext(), &window);
    graphics.setVisible(true);
    graphics.findChild<QPushButton*>("loadButton")->click();
    QApplication::processEvents();
    saved = save(graphics, folder, "trelvanda-grafika-visoka.png") && saved;
    return saved;
}

} // namespace

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    // Checked after QApplication is built, which removes the options it knows from argc and argv,
    // so argv[1] is the folder even when Qt options come first. Exit code 2 means wrong usage, 1 a
    // folder or picture that could not be made.
    if (argc < 2) {
        std::fprintf(stderr, "usage: tester_shots <folder>\n");
        return 2;
    }
    const QDir folder(QString::fromLocal8Bit(argv[1]));
    // Creates the folder itself with any missing parents, and also succeeds when it already
    // exists.
    if (!folder.mkpath(QStringLiteral("."))) {
        return 1;
    }

    ShellFixture shell;
    CTesterMainDlg& window = *shell.window;
    window.show();
    // The session exists only after log-on, so this comes before every use of window.session()
    // below.
    shell.choose(command::Connect);
    // The strings are split because a hex escape takes every hex digit after it: "\xC8" followed
    // directly by "a", or "\x1F" by "12", would be read as one longer escape.
    shell.fakeRegister.replies = {QueuedRegister::frame("#c250101"),
                                  QueuedRegister::frame("#Z#\n4\x1F"),
                                  QueuedRegister::frame("$C\xC8"
                                                        "a\xC5\xA1"
                                                        "\x1F"
                                                        "12\n")};
    window.session()->execute("#c", {});
    window.session()->execute("#c", {{"99", dravlin::ParamKind::UnitTerminated}});
    window.monitor().findChild<QLineEdit*>("commandEdit")->setText(QStringLiteral("$c\x1F"));
    window.monitor().fields.command = QStringLiteral("$c\x1F");
    window.session()->sendRaw("$c\x1F");
    window.monitor().addDebugLine(QStringLiteral("$C\u010Ca\u0161\x1F"
                                                 "12\n"));

    // Lets pending layout and paint events run, so the pictures show the windows' current state.
    QApplication::processEvents();
    bool saved = save(window, folder, "trelvanda-main.png");
    saved = save(window.monitor(), folder, "trelvanda-monitor.png") && saved;

    // popup returns at once, whereas exec would block here until the menu closed and no picture
    // could be taken.
    window.menuBar().actions()[menuPosition::Register]->menu()->popup(window.mapToGlobal(QPoint()));
    QApplication::processEvents();
    saved = save(*window.menuBar().actions()[menuPosition::Register]->menu(), folder,
                 "trelvanda-menu-kasa.png") &&
            saved;

    CConSettingDlg settings;
    settings.loadDevices();
    settings.showFields();
    settings.show();
    saved = save(settings, folder, "trelvanda-settings.png") && saved;
    CAboutDlg about;
    about.show();
    saved = save(about, folder, "trelvanda-about.png") && saved;
    // The report of -1 opens the progress window and 40 moves its bar; without a final 100, which
    // would hide it, the window stays up for the picture.
    window.session()->notifyProgress(-1);
    window.session()->notifyProgress(40);
    saved = save(window.progress(), folder, "trelvanda-progress.png") && saved;
    saved = saveSalesScreens(folder) && saved;
    saved = saveProtocolAndGraphics(folder) && saved;
    return saved ? 0 : 1;
}
