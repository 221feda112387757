#pragma once

#include <QDialog>
#include <QString>

#include <memory>

namespace Ui {
class CProgressUnivDlg;
}

// The progress of a long operation: a bar, the work done so far and "Prekini". Hidden except while
// an operation runs (for the memory read, between a -1 and the following 100). The operation holds
// the event loop, so every step paints at once.
class CProgressUnivDlg : public QDialog {
    Q_OBJECT
public:
    struct Fields {
        int position = 0;
        QString count; // "1234 / 14999"
    };

    CProgressUnivDlg();
    ~CProgressUnivDlg() override;

    // -1 shows the window; any other value moves the bar there and paints now; 100 also hides.
    void onProgress(int value);

    // Forgets an earlier "Prekini"; the operation that starts now can be stopped anew.
    void clearStop();
    // The user asked to stop (the button, or Esc): honoured by the operation between two commands.
    bool stopRequested() const { return stopRequested_; }

    void setRange(int minimum, int maximum);
    void takeOver();
    void showFields();

    Fields fields;

public slots:
    // Esc is a request to stop, never a way to hide the window of a running operation.
    void reject() override;

private:
    // The operation may be inside an exchange for seconds (a report printing): the window shows at
    // once that the stop was taken and waits for the command's end.
    void requestStop();

    std::unique_ptr<Ui::CProgressUnivDlg> ui_;
    bool stopRequested_ = false;
};
