#pragma once

#include "screens/ScreenContext.h"

#include <QDialog>
#include <QString>

#include <functional>

#include <memory>
#include <string>

class PaneModel;

namespace Ui {
class CConnectionMonitorDlg;
}

// The engineer's trace of the line: status messages and every text sent or received, newest on
// top, and a raw command entry. Modeless and without an owner, so the modal screens do not block
// it; Enter, Esc and the close box only hide it.
class CConnectionMonitorDlg : public QDialog {
    Q_OBJECT
public:
    // Each pane keeps its newest 99,000 to 100,000 lines (some 50,000 blocks of the line): hours
    // of ordinary work and the whole of a load test, in a few megabytes, at some 70 bytes a line.
    static constexpr std::size_t kPaneLineLimit = 100000;

    struct Fields {
        QString command;
    };

    // paneLineLimit: the lines each pane keeps (tests use a few).
    explicit CConnectionMonitorDlg(ScreenContext context,
                                   std::size_t paneLineLimit = kPaneLineLimit);
    ~CConnectionMonitorDlg() override;

    // Puts the text on top of "Debug Poruke:".
    void addDebugLine(const QString& text);
    // Puts the bytes on top of "Komunikacija:" as a character line over a hexadecimal line.
    void addCommBlock(const std::string& bytes);

    // Told just before a raw command goes out, so the protocol view marks its exchange raw.
    void setBeforeRawSend(std::function<void()> told) { beforeRawSend_ = std::move(told); }

    // After log-on: "Posalji >>" and "Brisi Buffer" become usable for the rest of the run.
    void enableSending();
    // After the device went away: greyed again until the next log-on.
    void disableSending();

    // The panes as their lines joined by CR LF, newest first.
    QString debugText() const;
    QString commText() const;

    void takeOver();
    void showFields();

    Fields fields;

signals:
    // "Protokol": the monitor stays usable while a screen is open and the menus are not, so the
    // protocol view is always one click away from here.
    void protocolWanted();

public slots:
    void accept() override;
    void reject() override;

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void sendCommand();
    void appendCharacter(char16_t character);

    ScreenContext context_;
    std::unique_ptr<Ui::CConnectionMonitorDlg> ui_;
    // Owned by their views, as a view must not outlive its model.
    PaneModel* debugModel_ = nullptr;
    PaneModel* commModel_ = nullptr;
    std::function<void()> beforeRawSend_;
};
