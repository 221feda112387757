#pragma once

#include "Records.h"
#include "screens/ScreenContext.h"

#include <QDate>
#include <QDialog>
#include <QTime>

#include <memory>
#include <optional>

namespace Ui {
class CSetTimeDlg;
}

// The register's clock: shown as read just before the screen opens, set from the two pickers, or
// moved one hour. The main window's instance keeps its date and time for the whole run; until a
// read succeeds they hold the start of the computer's time count, 1 January 1970.
class CSetTimeDlg : public QDialog {
    Q_OBJECT
public:
    struct Fields {
        QDate date{1970, 1, 1};
        QTime time{0, 0};
    };

    explicit CSetTimeDlg(ScreenContext context, QWidget* parent = nullptr);
    ~CSetTimeDlg() override;

    // The date and time a clock answer stands for, or none when it is no real date and time.
    static std::optional<std::pair<QDate, QTime>> clockDateTime(const dravlin::ClockRecord& clock);

    void takeOver();
    void showFields();

    Fields fields;

public slots:
    void accept() override;

private:
    void writeClock();

    ScreenContext context_;
    std::unique_ptr<Ui::CSetTimeDlg> ui_;
};
