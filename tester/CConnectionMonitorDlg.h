#pragma once

#include "PaneLog.h"
#include "ScreenContext.h"

#include <QDialog>
#include <QString>

#include <memory>
#include <string>

class QPlainTextEdit;

namespace Ui {
class CConnectionMonitorDlg;
}

// The engineer's trace of the line: status messages and every text sent or received, newest on
// top, and a raw command entry. Modeless and without an owner, so the modal screens do not block
// it; Enter, Esc and the close box only hide it.
class CConnectionMonitorDlg : public QDialog {
    Q_OBJECT
public:
    // Each pane keeps its newest 20,000 lines (10,000 blocks of the line): hours of ordinary work
    // and the end of any load test, in a few megabytes, and a pane that still scrolls smoothly.
    static constexpr std::size_t kPaneLineLimit = 20000;

    struct Fields {
        QString command;
    };

    explicit CConnectionMonitorDlg(ScreenContext context);
    ~CConnectionMonitorDlg() override;

    // Puts the text on top of "Debug Poruke:".
    void addDebugLine(const QString& text);
    // Puts the bytes on top of "Komunikacija:" as a character line over a hexadecimal line.
    void addCommBlock(const std::string& bytes);

    // After log-on: "Posalji >>" and "Brisi Buffer" become usable for the rest of the run.
    void enableSending();

    // The panes as their lines joined by CR LF, newest first.
    QString debugText() const { return debugLog_.text(); }
    QString commText() const { return commLog_.text(); }

    void takeOver();
    void showFields();

    Fields fields;

public slots:
    void accept() override;
    void reject() override;

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void sendCommand();
    void appendCharacter(char16_t character);
    void addOnTop(PaneLog& log, QPlainTextEdit* pane, const QStringList& lines);

    ScreenContext context_;
    std::unique_ptr<Ui::CConnectionMonitorDlg> ui_;
    PaneLog debugLog_{kPaneLineLimit};
    PaneLog commLog_{kPaneLineLimit};
};
