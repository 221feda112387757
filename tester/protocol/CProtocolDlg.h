#pragma once

#include "ProtocolLog.h"
#include "screens/ScreenContext.h"

#include <QDialog>
#include <QTimer>

#include <functional>
#include <memory>

namespace Ui {
class CProtocolDlg;
}

// The line as exchanges, newest last: one row per request and reply, decoded, with its status,
// duration and outcome; a busy period as one row. Modeless and without an owner, like the
// monitor, so it can be watched while the screens work. Filters by command, by trouble and by
// text; records the line to a transcript; saves what it shows as text or CSV.
class CProtocolDlg : public QDialog {
    Q_OBJECT
public:
    // note: the transcript header's line about the link ("COM1 (/dev/pts/3), 19200 baud").
    CProtocolDlg(ScreenContext context, ProtocolLog& log, std::function<QString()> note);
    ~CProtocolDlg() override;

    // The record button and label as the log stands (recording started from the command line).
    void showRecording();

    // What the view shows, every column, as an aligned text or as CSV (RFC 4180, CR LF).
    QString shownAsText() const;
    QString shownAsCsv() const;

    void toggleRecording(bool on);
    void saveShown(bool csv);

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void applyFilter();
    void followTail();
    void showCount();

    ScreenContext context_;
    ProtocolLog& log_;
    std::function<QString()> note_;
    std::unique_ptr<Ui::CProtocolDlg> ui_;
    // The search box waits this long after a keystroke for the next one.
    static constexpr int kSearchPauseMs = 250;
    QTimer searchPause_;
    bool atEnd_ = true;
    bool followQueued_ = false;
};
