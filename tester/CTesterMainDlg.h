#pragma once

#include "EcrConnection.h"
#include "EcrSession.h"
#include "PortSettings.h"
#include "SerialLink.h"
#include "screens/LongOperation.h"
#include "screens/Prompts.h"
#include "screens/ScreenContext.h"
#include "screens/ScreenHost.h"
#include "screens/ScreenTable.h"
#include "screens/UiClock.h"

#include <QDialog>
#include <QHash>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class CConSettingDlg;
class CConnectionMonitorDlg;
class CProtocolDlg;
class ProtocolLog;
class CProgressUnivDlg;
class QAction;
class QMenuBar;

namespace Ui {
class CTesterMainDlg;
}

// The tester's one main window: a banner and the menu that reaches every function of the register.
// It owns the run's register connection (link and session, from the first "Povezi" on), the
// long-lived screens and the two modeless windows. Menu entries open what the screen table says;
// the subsystems fill it. Enter, Esc and the close box end the program.
class CTesterMainDlg : public QDialog, public ScreenHost {
    Q_OBJECT
public:
    // Makes the link for given settings; the program's makes the real serial port.
    using LinkFactory = dravlin::EcrConnection::LinkFactory;
    // Shows a screen modally and returns its result; tests put in one that drives the screen.
    using ScreenRunner = ScreenContext::ScreenRunner;

    static LinkFactory comPortFactory();

    // clock: the session's pauses and time; the program's lets the windows repaint meanwhile.
    explicit CTesterMainDlg(Prompts& prompts, LinkFactory linkFactory = comPortFactory(),
                            dravlin::SessionClock& clock = uiClock());
    ~CTesterMainDlg() override;

    // The menu actions of the connection menu.
    void connectAndLogOn();
    void openConnectionSettings();
    void testLine();

    // The link settings for the chosen port and speed: 8 data bits, one stop bit, no parity, no
    // flow control, RTS and DTR off.
    static dravlin::PortSettings linkSettingsFor(int portIndex, int speedIndex);
    // A port as the user knows it, with the device behind it: "COM1 (/dev/ttyUSB0)".
    static QString portName(int port);

    // After a link failure: when the device behind the port has gone, the port is closed and the
    // menus are as before log-on, so that "Povezi" makes a new link and session. True then, and
    // only once for each loss; a healthy link leaves everything as it is.
    bool takeLostDevice();

    // Records the line to this transcript from the next "Povezi" on (the command line's --record);
    // a file that cannot be written is said on "Debug Poruke" then.
    void recordFrom(const QString& path) { recordPath_ = path; }
    // The link's description for a transcript header: "COM1 (/dev/pts/3), 19200 baud".
    QString lineNote() const;

    void setScreenRunner(ScreenRunner runner) { runScreen_ = std::move(runner); }

    // ScreenHost
    const ScreenContext& screenContext() const override { return context_; }
    QWidget* screenParent() override { return this; }
    int runScreen(QDialog& screen) override { return runScreen_(screen); }

    // The session of the run, or none before the first "Povezi" logged on.
    dravlin::EcrSession* session() const { return connection_->session(); }
    bool isConnected() const { return connection_->loggedOn(); }
    int portIndex() const { return portIndex_; }
    int speedIndex() const { return speedIndex_; }
    const dravlin::PortSettings& linkSettings() const { return linkSettings_; }

    CConnectionMonitorDlg& monitor() const { return *monitor_; }
    CProgressUnivDlg& progress() const { return *progress_; }
    ProtocolLog& protocolLog() const { return *protocol_; }
    CProtocolDlg& protocolView() const { return *protocolDlg_; }
    LongOperation& longOperation() const { return *longOperation_; }
    const ScreenTable& screens() const { return screens_; }
    QMenuBar& menuBar() const { return *menuBar_; }
    QAction* commandAction(int id) const { return commands_.value(id); }

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    // Ctrl+P opens "Protokol" from any window of the program, a modal screen or the progress
    // window included, where the menu's shortcut is blocked.
    bool eventFilter(QObject* watched, QEvent* event) override;

    void keepScreen(std::unique_ptr<QDialog> screen) override;

private:
    void registerShellEntries();
    void runCommand(int id);
    void applyMenuState(bool loggedOn);
    void showAbout();
    void showProtocol();
    // The factory's link, its runs told to the protocol log.
    std::unique_ptr<dravlin::SerialLink> makeTappedLink(const dravlin::PortSettings& settings);
    // The tapped link of a connection; the first one starts the recording asked for.
    std::unique_ptr<dravlin::SerialLink> makeRecordedLink(const dravlin::PortSettings& settings);

    std::unique_ptr<Ui::CTesterMainDlg> ui_;
    Prompts& prompts_;
    LinkFactory linkFactory_;
    dravlin::SessionClock& clock_;
    ScreenRunner runScreen_;
    ShellHooks hooks_;
    ErrorPath errorPath_;

    int portIndex_ = 0;
    int speedIndex_ = 1;
    dravlin::PortSettings linkSettings_;

    std::unique_ptr<CProgressUnivDlg> progress_;
    std::unique_ptr<LongOperation> longOperation_;
    ScreenContext context_;
    std::unique_ptr<CConSettingDlg> conSettingDlg_;
    std::unique_ptr<CConnectionMonitorDlg> monitor_;
    std::unique_ptr<ProtocolLog> protocol_;
    std::unique_ptr<CProtocolDlg> protocolDlg_;
    QString recordPath_;
    std::vector<std::unique_ptr<QDialog>> keptScreens_;
    ScreenTable screens_;
    // Made last: its links tell the protocol log and the monitor.
    std::unique_ptr<dravlin::EcrConnection> connection_;

    QMenuBar* menuBar_ = nullptr;
    QHash<int, QAction*> commands_;
    bool shownOnce_ = false;
    bool protocolPlaced_ = false;
    // Runs of bytes written to the register's line: a failed action says whether it sent any.
    std::uint64_t bytesSent_ = 0;
};
