#include "CTesterMainDlg.h"

#include "TappedLink.h"
#include "protocol/CProtocolDlg.h"
#include "protocol/ProtocolLog.h"
#include "protocol/ProtocolPlacement.h"

#include "CAboutDlg.h"
#include "ComPort.h"
#include "Cp1250.h"
#include "EcrConnection.h"
#include "Errors.h"
#include "MainMenu.h"
#include "PortMap.h"
#include "ScreenCatalogue.h"
#include "connection/CConSettingDlg.h"
#include "monitor/CConnectionMonitorDlg.h"
#include "screens/CProgressUnivDlg.h"
#include "screens/Guard.h"
#include "screens/ShellHooks.h"

#include "ui_CTesterMainDlg.h"

#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QDateTime>
#include <QKeyEvent>
#include <QLayout>
#include <QMenuBar>
#include <QScreen>

// The resources live in a static library; naming them here keeps the linker from dropping them.
static void loadShellResources() {
    Q_INIT_RESOURCE(trelvanda);
}

namespace {

// Modal over the main window only: the monitor and the progress window have no owner and stay
// usable while a screen is open.
int runWindowModal(QDialog& screen) {
    screen.setWindowModality(Qt::WindowModal);
    return screen.exec();
}

} // namespace

CTesterMainDlg::LinkFactory CTesterMainDlg::comPortFactory() {
    return dravlin::EcrConnection::portFactory();
}

// Qt has no Windows system menu to extend, so the About box is reached from "Pomoc" only.
CTesterMainDlg::CTesterMainDlg(Prompts& prompts, LinkFactory linkFactory,
                               dravlin::SessionClock& clock)
    : QDialog(nullptr, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                           Qt::WindowCloseButtonHint),
      ui_(std::make_unique<Ui::CTesterMainDlg>()), prompts_(prompts),
      linkFactory_(std::move(linkFactory)), clock_(clock), runScreen_(runWindowModal),
      progress_(std::make_unique<CProgressUnivDlg>()),
      longOperation_(std::make_unique<LongOperation>(
          *progress_, [this](const QString& line) { monitor_->addDebugLine(line); }, clock_)),
      // Without a log-on (or after the device went away) screens get no session: they fail as
      // not connected, not on a link that is closed.
      context_([this] { return isConnected() ? session() : nullptr; }, prompts_,
               longOperation_.get(), [this](QDialog& screen) { return runScreen_(screen); },
               &hooks_, &errorPath_) {
    loadShellResources();
    ui_->setupUi(this);
    connection_ = std::make_unique<dravlin::EcrConnection>(
        [this](const dravlin::PortSettings& settings) { return makeRecordedLink(settings); },
        clock_);
    hooks_.monitorText = [this](std::string text) { monitor_->addCommBlock(text); };
    hooks_.statusText = [this](std::string text) { monitor_->addDebugLine(decodeCp1250(text)); };
    hooks_.progress = [this](int value) { longOperation_->onProgress(value); };
    // While the progress window is up it is modal for the whole program: input can reach only it,
    // so "Prekini" is taken during a long exchange (a report printing) instead of after it.
    hooks_.lineWait = [this] {
        QCoreApplication::processEvents(
            progress_->isVisible() ? QEventLoop::AllEvents : QEventLoop::ExcludeUserInputEvents);
    };
    connection_->setLinkSetup([this](dravlin::SerialLink& link) {
        link.setReceiveHook(hooks_.monitorText);
        link.setWaitHook(hooks_.lineWait);
    });
    connection_->setSessionSetup([this](dravlin::EcrSession& session) {
        session.setStatusHook(hooks_.statusText);
        session.setMonitorHook(hooks_.monitorText);
        session.setProgressHook(hooks_.progress);
    });

    menuBar_ = new QMenuBar(this);
    layout()->setMenuBar(menuBar_);
    commands_ = buildMainMenu(*menuBar_);
    for (auto it = commands_.cbegin(); it != commands_.cend(); ++it) {
        const int id = it.key();
        connect(it.value(), &QAction::triggered, this, [this, id] { runCommand(id); });
    }
    applyMenuState(false);

    conSettingDlg_ = std::make_unique<CConSettingDlg>(this);
    monitor_ = std::make_unique<CConnectionMonitorDlg>(context_);
    protocol_ = std::make_unique<ProtocolLog>(clock_);
    protocolDlg_ =
        std::make_unique<CProtocolDlg>(context_, *protocol_, [this] { return lineNote(); });
    monitor_->setBeforeRawSend([this] { protocol_->noteRaw(); });
    // A screen blocks the menus while it is open; the monitor and its "Protokol" stay usable.
    connect(monitor_.get(), &CConnectionMonitorDlg::protocolWanted, this,
            [this] { showProtocol(); });
    commands_.value(command::ShowProtocol)->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_P));
    registerShellEntries();
    registerScreens(screens_, *this);

    setWindowIcon(QIcon(QStringLiteral(":/trelvanda/trelvanda.png")));
    qApp->installEventFilter(this);
    errorPath_.setLostDeviceCheck([this] { return takeLostDevice(); });
    errorPath_.setLinkErrorObserver([this](int code) { protocol_->noteLinkError(code); });
    errorPath_.setSentCounter([this] { return bytesSent_; });

    progress_->setRange(0, 100);
    progress_->fields.position = 0;
    progress_->showFields();
    portIndex_ = 0;
    speedIndex_ = 1;
}

// The connection goes first, and nothing is sent to the register.
CTesterMainDlg::~CTesterMainDlg() {
    connection_.reset();
    keptScreens_.clear();
    conSettingDlg_.reset();
    monitor_.reset();
    protocolDlg_.reset();
    protocol_.reset();
    progress_.reset();
}

dravlin::PortSettings CTesterMainDlg::linkSettingsFor(int portIndex, int speedIndex) {
    return dravlin::PortSettings(portIndex + 1, speedIndex == 0 ? 9600 : 19200,
                                 dravlin::port::kEightDataBits, dravlin::port::kNoParity,
                                 dravlin::port::kOneStopBit, dravlin::port::kNoHandshake,
                                 dravlin::port::kDtrOff);
}

QString CTesterMainDlg::portName(int port) {
    return QStringLiteral("COM%1 (%2)")
        .arg(port)
        .arg(QString::fromLocal8Bit(dravlin::ComPort::devicePath(port)));
}

void CTesterMainDlg::keepScreen(std::unique_ptr<QDialog> screen) {
    keptScreens_.push_back(std::move(screen));
}

// The entries of the shell itself; the subsystems register theirs beside them.
void CTesterMainDlg::registerShellEntries() {
    screens_.add(command::Connect, [this] { connectAndLogOn(); });
    screens_.add(command::ConnectionSettings, [this] { openConnectionSettings(); });
    screens_.add(command::LineTest, [this] { testLine(); });
    screens_.add(command::About, [this] { showAbout(); });
    screens_.add(command::ShowMonitor, [this] {
        monitor_->show();
        monitor_->raise();
        monitor_->activateWindow();
    });
    screens_.add(command::ShowProtocol, [this] { showProtocol(); });
    screens_.add(command::AdvertTest, [] {}); // has no action
}

void CTesterMainDlg::runCommand(int id) {
    context_.run(this, [this, id] { screens_.open(id); });
}

// A failed attempt leaves the connection menu usable for another try; the monitor says why it
// failed, after whatever the hooks reported, and so does a message the user closes: the pane cuts
// a long cause at its width.
void CTesterMainDlg::connectAndLogOn() {
    if (isConnected()) {
        return;
    }
    linkSettings_ = linkSettingsFor(portIndex_, speedIndex_);
    errorPath_.setPortName(portName(linkSettings_.port));
    // A hand-edited map may hold lines it cannot use; the others count, and the user is told.
    const std::string mapFile = dravlin::PortMap::defaultFile();
    const dravlin::PortMap map = dravlin::PortMap::load(mapFile);
    for (const std::string& problem : map.problems()) {
        monitor_->addDebugLine(
            QStringLiteral("*** %1, %2: red se ne uzima u obzir ***")
                .arg(QString::fromLocal8Bit(mapFile), QString::fromLocal8Bit(problem)));
    }
    try {
        connection_->connect(linkSettings_);
    } catch (const dravlin::CommError& error) {
        monitor_->addDebugLine(QStringLiteral("*** Prijavljivanje nije uspelo: %1 ***")
                                   .arg(errorPath_.describeCause(error)));
        prompts_.showMessage(errorPath_.describeConnectFailure(error));
        return;
    }
    monitor_->addDebugLine(QStringLiteral("*** Prijavljivanje - OK ***"));
    applyMenuState(true);
    monitor_->enableSending();
}

// The session stays (a screen still open may hold it) on its closed link until the next "Povezi"
// replaces both.
bool CTesterMainDlg::takeLostDevice() {
    if (!connection_->closeIfLost()) {
        return false;
    }
    applyMenuState(false);
    // The raw send follows the other register actions until "Povezi" logs on again.
    monitor_->disableSending();
    monitor_->addDebugLine(
        QStringLiteral("*** Veza prekinuta: %1 ***").arg(portName(linkSettings_.port)));
    return true;
}

// Before log-on only "Konekcija" (and "Pomoc") reach anything; after it the register's menus.
void CTesterMainDlg::applyMenuState(bool loggedOn) {
    const QList<QAction*> popups = menuBar_->actions();
    popups[menuPosition::Connection]->setEnabled(!loggedOn);
    for (const int position :
         {menuPosition::Register, menuPosition::Articles, menuPosition::Misc}) {
        popups[position]->setEnabled(loggedOn);
    }
    menuBar_->update();
}

void CTesterMainDlg::openConnectionSettings() {
    conSettingDlg_->fields.portIndex = portIndex_;
    conSettingDlg_->fields.speedIndex = speedIndex_;
    conSettingDlg_->loadDevices();
    conSettingDlg_->showFields();
    if (runScreen_(*conSettingDlg_) == QDialog::Accepted) {
        portIndex_ = conSettingDlg_->fields.portIndex;
        speedIndex_ = conSettingDlg_->fields.speedIndex;
    }
}

// Pours every byte value onto the line for the register's transmission view, on a link of its
// own. A failure to open or write goes to the general error path.
void CTesterMainDlg::testLine() {
    prompts_.showMessage(QStringLiteral("Prebacite kasu u pregled transmisije (meni 3.7)."));
    const dravlin::PortSettings settings = linkSettingsFor(portIndex_, speedIndex_);
    errorPath_.setPortName(portName(settings.port));
    const std::unique_ptr<dravlin::SerialLink> line = makeTappedLink(settings);
    line->open();
    for (int value = 0; value <= 0xFF; ++value) {
        line->write(std::string(1, static_cast<char>(value)));
    }
    line->close();
}

// The recording starts with the first connection's link, so its header names the line.
std::unique_ptr<dravlin::SerialLink>
CTesterMainDlg::makeRecordedLink(const dravlin::PortSettings& settings) {
    auto link = makeTappedLink(settings);
    if (!recordPath_.isEmpty() && !protocol_->isRecording()) {
        if (const QString error = protocol_->startRecording(recordPath_, lineNote());
            !error.isEmpty()) {
            monitor_->addDebugLine(QStringLiteral("*** Snimanje nije pocelo: %1 ***").arg(error));
        }
        protocolDlg_->showRecording();
    }
    return link;
}

std::unique_ptr<dravlin::SerialLink>
CTesterMainDlg::makeTappedLink(const dravlin::PortSettings& settings) {
    auto link = std::make_unique<dravlin::TappedLink>(linkFactory_(settings), clock_);
    protocol_->startLine();
    link->setTap([this](dravlin::LineEvent event) {
        if (event.direction == dravlin::LineDirection::Sent) {
            ++bytesSent_;
        }
        protocol_->take(event);
    });
    return link;
}

QString CTesterMainDlg::lineNote() const {
    const dravlin::PortSettings settings = linkSettingsFor(portIndex_, speedIndex_);
    return QStringLiteral("%1, %2 baud, recorded %3")
        .arg(portName(settings.port))
        .arg(settings.baudRate)
        .arg(QDateTime::currentDateTime().toString(Qt::ISODate));
}

// The first time beside the monitor; after that where the user left it.
void CTesterMainDlg::showProtocol() {
    if (!protocolPlaced_) {
        if (const QScreen* screen = monitor_->screen()) {
            // The view's frame is the monitor's: both are dialogs of the same window manager.
            const QSize decoration = monitor_->frameGeometry().size() - monitor_->size();
            const QSize wanted = protocolDlg_->size() + decoration;
            // Clear of the main window and of any screen the user has open.
            QList<QRect> others;
            for (const QWidget* window : QApplication::topLevelWidgets()) {
                if (window->isVisible() && window != monitor_.get() &&
                    window != protocolDlg_.get() && window != progress_.get()) {
                    others.append(window->frameGeometry());
                }
            }
            const QRect place =
                protocolPlace(monitor_->frameGeometry(), others, screen->availableGeometry(),
                              wanted, protocolDlg_->minimumSizeHint() + decoration);
            protocolDlg_->resize(place.size() - decoration);
            protocolDlg_->move(place.topLeft());
        }
        protocolPlaced_ = true;
    }
    protocolDlg_->show();
    protocolDlg_->raise();
    protocolDlg_->activateWindow();
}

void CTesterMainDlg::showAbout() {
    CAboutDlg about(this);
    runScreen_(about);
}

// The monitor stands beside the main window from the start of every run.
void CTesterMainDlg::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (shownOnce_) {
        return;
    }
    shownOnce_ = true;
    QPoint place = frameGeometry().topRight() + QPoint(12, 0);
    if (const QScreen* screen = this->screen()) {
        const auto [mine, its] = shellPlaces(frameGeometry(), monitor_->frameGeometry().size(),
                                             screen->availableGeometry());
        move(mine.topLeft());
        place = its.topLeft();
    }
    monitor_->move(place);
    monitor_->show();
}

bool CTesterMainDlg::eventFilter(QObject* watched, QEvent* event) {
    // Only a key press that no shortcut took: where the menu's Ctrl+P works, it comes as no press.
    if (event->type() == QEvent::KeyPress && watched->isWidgetType()) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_P && key->modifiers() == Qt::ControlModifier &&
            !key->isAutoRepeat()) {
            showProtocol();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

// No buttons: Enter ends the program as Esc and the close box do, without a question. A key held
// down to close a message box repeats into this window once the box is gone; only a fresh press
// ends the program.
void CTesterMainDlg::keyPressEvent(QKeyEvent* event) {
    const int key = event->key();
    const bool ends = key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Escape;
    if (ends && event->isAutoRepeat()) {
        event->accept();
        return;
    }
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        accept();
        return;
    }
    QDialog::keyPressEvent(event);
}
