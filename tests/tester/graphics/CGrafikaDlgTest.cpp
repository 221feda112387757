// Before any Qt header: the virtual register's headers.
#include "SimShell.h"

#include "ScreenControls.h"
#include "SimulatorProcess.h"
#include "TestRegistry.h"
#include "graphics/CGrafikaDlg.h"
#include "screens/CProgressUnivDlg.h"

#include <QCheckBox>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>

namespace {

// A two-colour picture of the given size with a diagonal and a frame, saved where a user keeps it.
QString savedPicture(const QTemporaryDir& folder, int width, int height, const char* name) {
    QImage picture(width, height, QImage::Format_RGB32);
    picture.fill(Qt::white);
    for (int y = 0; y < height; ++y) {
        picture.setPixel((y * 3) % width, y, qRgb(0, 0, 0));
        picture.setPixel(0, y, qRgb(0, 0, 0));
    }
    const QString path = folder.filePath(QString::fromLatin1(name));
    picture.save(path);
    return path;
}

// The codes and first fields of the requests, "#n0", "#g79", ...
QStringList logoCommands(const QStringList& requests) {
    QStringList commands;
    for (const QString& request : requests) {
        if (request.startsWith("#n") || request.startsWith("#g")) {
            commands.append(request.section(QChar(0x1F), 0, 0));
        }
    }
    return commands;
}

QStringList expectedUpload(int rows) {
    QStringList commands;
    for (int row = 0; row < rows; ++row) {
        commands.append(QStringLiteral("#n%1").arg(row));
    }
    commands.append(QStringLiteral("#g%1").arg(rows));
    return commands;
}

// Opens "Grafika" and runs the steps inside.
void openGraphics(ShellFixture& shell, const std::function<void(CGrafikaDlg&)>& steps) {
    shell.onScreen = [&steps](QDialog& screen) {
        steps(static_cast<CGrafikaDlg&>(screen));
        return int(QDialog::Rejected);
    };
    shell.choose(command::Graphics);
    shell.onScreen = {};
}

} // namespace

class CGrafikaDlgTest : public QObject {
    Q_OBJECT
private slots:
    // The sample is there at once: 79 rows, then the confirm with 79, 45, 0.
    void theSampleLogoUploadsRightAfterOpening() {
        SimShell shell;
        const std::size_t mark = shell.mark();
        openGraphics(shell, [](CGrafikaDlg& screen) {
            QCOMPARE(screen.shownPicture().size(), QSize(360, 79));
            QVERIFY(!screen.findChild<QLabel*>("pictureLabel")->pixmap().isNull());
            click(screen, "sendButton");
        });
        const QStringList requests = shell.requestTextsSince(mark);
        QCOMPARE(requests.first(), QStringLiteral("$y1\x1F"));
        QCOMPARE(logoCommands(requests), expectedUpload(79));
        QCOMPARE(requests.back(), QStringLiteral("#g79\x1F"
                                                 "45\x1F"
                                                 "0\x1F"));
        QVERIFY(shell.prompts.prompts.empty());
        QVERIFY(!shell.window->progress().isVisible());
    }

    // Loading shows the picture; what cannot be sent is refused with its message and nothing
    // goes out; a file that is no picture leaves the last good one.
    void loadedPicturesAreShownAndCheckedBeforeSending_data() {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QString>("message"); // empty: uploaded
        QTest::newRow("360 x 200") << QSize(360, 200) << "Visina mora biti od 13 do 156 piksela!";
        QTest::newRow("300 x 100") << QSize(300, 100) << "Sirina mora biti 360!";
        QTest::newRow("360 x 13") << QSize(360, 13) << "";
        QTest::newRow("360 x 156") << QSize(360, 156) << "";
    }
    void loadedPicturesAreShownAndCheckedBeforeSending() {
        QFETCH(QSize, size);
        QFETCH(QString, message);
        SimShell shell;
        QTemporaryDir folder;
        shell.prompts.fileAnswers = {savedPicture(folder, size.width(), size.height(), "a.png")};
        const std::size_t mark = shell.mark();
        openGraphics(shell, [&](CGrafikaDlg& screen) {
            click(screen, "loadButton");
            QCOMPARE(screen.shownPicture().size(), size);
            click(screen, "sendButton");
        });
        const QStringList sent = logoCommands(shell.requestTextsSince(mark));
        if (message.isEmpty()) {
            QCOMPARE(sent, expectedUpload(size.height()));
            QCOMPARE(shell.prompts.prompts.size(), std::size_t{1}); // the file dialog
        } else {
            QVERIFY(sent.isEmpty());
            QCOMPARE(shell.prompts.prompts.back().text, message);
            QCOMPARE(shell.prompts.prompts.back().caption, QStringLiteral("Trelvanda"));
        }
    }

    // Any picture is seen whole at its own pixels: in the window when the screen has room, with a
    // scroll bar that reaches all of it when not. The picture kept for the upload is the one
    // loaded.
    void aPictureIsShownWholeAtItsOwnSize_data() {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<bool>("scrollsDown");
        QTest::addColumn<bool>("scrollsAcross");
        QTest::newRow("the logo's own size") << QSize(360, 156) << false << false;
        QTest::newRow("taller than the area") << QSize(360, 300) << false << false;
        QTest::newRow("taller than the screen") << QSize(360, 1500) << true << false;
        QTest::newRow("wider than the screen") << QSize(1500, 100) << false << true;
    }
    void aPictureIsShownWholeAtItsOwnSize() {
        QFETCH(QSize, size);
        QFETCH(bool, scrollsDown);
        QFETCH(bool, scrollsAcross);
        SimShell shell;
        QTemporaryDir folder;
        shell.prompts.fileAnswers = {savedPicture(folder, size.width(), size.height(), "a.png")};
        openGraphics(shell, [&](CGrafikaDlg& screen) {
            screen.setVisible(true);
            // Low on the screen, where a window that grows downwards runs off it.
            const QRect room = screen.screen()->availableGeometry();
            screen.move(room.left() + room.width() / 2,
                        room.bottom() - screen.frameGeometry().height());
            click(screen, "loadButton");
            QCoreApplication::processEvents();
            QCOMPARE(screen.shownPicture().size(), size);
            const auto* label = screen.findChild<QLabel*>("pictureLabel");
            QCOMPARE(label->pixmap().size(), size);
            QVERIFY(label->width() >= size.width() && label->height() >= size.height());
            const auto* area = screen.findChild<QScrollArea*>("pictureArea");
            const QScrollBar* down = area->verticalScrollBar();
            const QScrollBar* across = area->horizontalScrollBar();
            QCOMPARE(down->maximum() > 0, scrollsDown);
            QCOMPARE(across->maximum() > 0, scrollsAcross);
            // What is hidden is exactly what the bars reach.
            QVERIFY(area->viewport()->height() + down->maximum() >= size.height());
            QVERIFY(area->viewport()->width() + across->maximum() >= size.width());
            // The whole window stays on the screen: moved, then scrolled.
            QVERIFY2(room.contains(screen.frameGeometry()),
                     qPrintable(QStringLiteral("%1,%2 %3x%4 on %5x%6")
                                    .arg(screen.frameGeometry().x())
                                    .arg(screen.frameGeometry().y())
                                    .arg(screen.frameGeometry().width())
                                    .arg(screen.frameGeometry().height())
                                    .arg(room.width())
                                    .arg(room.height())));
        });
    }

    void sendingTwiceUploadsTwiceTheSame() {
        SimShell shell;
        const std::size_t mark = shell.mark();
        openGraphics(shell, [](CGrafikaDlg& screen) {
            click(screen, "sendButton");
            click(screen, "sendButton");
        });
        QStringList requests = shell.requestTextsSince(mark);
        requests.removeFirst(); // the switch read
        QCOMPARE(requests.size(), 2 * 80);
        QCOMPARE(requests.mid(0, 80), requests.mid(80));
    }

    void aFileThatIsNoPictureKeepsTheLastGoodOne() {
        SimShell shell;
        QTemporaryDir folder;
        const QString good = savedPicture(folder, 360, 20, "good.png");
        QFile junk(folder.filePath("junk.png"));
        QVERIFY(junk.open(QIODevice::WriteOnly));
        junk.write("this is not a picture");
        junk.close();
        shell.prompts.fileAnswers = {junk.fileName(), good, junk.fileName()};
        QList<QSize> shown;
        openGraphics(shell, [&](CGrafikaDlg& screen) {
            for (int load = 0; load < 3; ++load) {
                click(screen, "loadButton");
                shown.append(screen.shownPicture().size());
            }
            click(screen, "sendButton");
        });
        // Before any good load there is nothing to show; with nothing shown the width is 0.
        QCOMPARE(shown, QList<QSize>({QSize(0, 0), QSize(360, 20), QSize(360, 20)}));
        QCOMPARE(shell.model().logo().rows().size(), std::size_t{20});
        // Each opening shows the sample again.
        openGraphics(shell, [](CGrafikaDlg& screen) {
            QCOMPARE(screen.shownPicture().size(), QSize(360, 79));
        });
    }

    void theSwitchSendsOptionOne() {
        SimShell shell;
        const std::size_t mark = shell.mark();
        QList<bool> ticked;
        openGraphics(shell, [&](CGrafikaDlg& screen) {
            auto* on = screen.findChild<QCheckBox*>("logoOnCheck");
            ticked.append(on->isChecked());
            on->click();
            on->click();
        });
        QCOMPARE(shell.requestTextsSince(mark), QStringList({"$y1\x1F",
                                                             "#y1\x1F"
                                                             "1\x1F",
                                                             "#y1\x1F"
                                                             "0\x1F"}));
        QCOMPARE(ticked, QList<bool>{false});
        QVERIFY(!shell.model().setup().logoEnabled);
        // Opening again shows the switch as the register has it now.
        shell.window->session()->setLogoEnabled(true);
        openGraphics(shell, [](CGrafikaDlg& screen) {
            QVERIFY(screen.findChild<QCheckBox*>("logoOnCheck")->isChecked());
        });
    }

    // "Prekini" during the upload stops it before the confirm: the register keeps its old logo.
    void aStoppedUploadSendsNoConfirm() {
        SimShell shell;
        int rows = 0;
        shell.window->session()->setStatusHook([&](const std::string&) {
            if (++rows == 10) {
                shell.window->progress().findChild<QPushButton*>("stopButton")->click();
            }
        });
        const std::size_t mark = shell.mark();
        openGraphics(shell, [](CGrafikaDlg& screen) { click(screen, "sendButton"); });
        const QStringList sent = logoCommands(shell.requestTextsSince(mark));
        QCOMPARE(sent.size(), 9); // the switch read was the first reply
        QVERIFY(!sent.last().startsWith("#g"));
        QVERIFY(!shell.window->progress().isVisible());
    }

    // Through a real serial line the picture comes back from the register's logo file pixel for
    // pixel.
    void anUploadComesBackIdenticalFromTheRegistersLogoFile() {
        QTemporaryDir folder;
        SimulatorProcess register_(
            {"--logo-dir", folder.path(), "--roll", folder.filePath("roll")});
        QVERIFY2(!register_.device().isEmpty(), qPrintable(register_.startText()));
        ScopedVariable port("DRAVLIN_COM1", register_.device());
        ShellFixture shell(CTesterMainDlg::comPortFactory());
        shell.choose(command::Connect);
        QVERIFY(shell.window->isConnected());

        const QString path = savedPicture(folder, 360, 47, "upload.png");
        shell.prompts.fileAnswers = {path};
        openGraphics(shell, [](CGrafikaDlg& screen) {
            click(screen, "loadButton");
            click(screen, "sendButton");
        });
        QVERIFY(shell.prompts.prompts.size() == 1);
        const QByteArray announced = register_.lineWith("logo:");
        QVERIFY2(!announced.isEmpty(), "the register wrote no logo file");
        const QImage back(
            QString::fromLocal8Bit(announced.mid(announced.indexOf(':') + 1).trimmed()));
        const QImage sent(path);
        QCOMPARE(back.size(), sent.size());
        for (int y = 0; y < sent.height(); ++y) {
            for (int x = 0; x < sent.width(); ++x) {
                if ((qGray(back.pixel(x, y)) == 0) != (sent.pixel(x, y) == qRgb(0, 0, 0))) {
                    QFAIL(qPrintable(QStringLiteral("pixel %1, %2 differs").arg(x).arg(y)));
                }
            }
        }
    }
};

REGISTER_TEST(CGrafikaDlgTest);
#include "CGrafikaDlgTest.moc"
