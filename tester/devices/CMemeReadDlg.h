#pragma once

#include "screens/ScreenContext.h"

#include <QByteArray>
#include <QDialog>

#include <array>
#include <memory>
#include <optional>

class QRadioButton;

namespace Ui {
class CMemeReadDlg;
}

// Copies one of the register's memory areas into a buffer and saves the buffer to a file for
// service analysis. Built at each opening, so every opening starts with "Program" and no buffer.
class CMemeReadDlg : public QDialog {
    Q_OBJECT
public:
    struct Fields {
        int area = 0; // 0 "Program", 1 "Protected", 2 "Fiscal", 3 "Application"
    };

    explicit CMemeReadDlg(ScreenContext context, QWidget* parent = nullptr);
    ~CMemeReadDlg() override;

    void takeOver();
    void showFields();

    // The bytes of the last read that ran to its end; none before a read and after one that
    // failed or was stopped. An area the register reports as empty is a buffer of 0 bytes.
    const std::optional<QByteArray>& buffer() const { return buffer_; }

    Fields fields;

private:
    static constexpr int kAreas = 4;

    std::array<QRadioButton*, kAreas> areaRadios() const;
    void readIntoBuffer();
    void saveBuffer();

    ScreenContext context_;
    std::unique_ptr<Ui::CMemeReadDlg> ui_;
    std::optional<QByteArray> buffer_;
};
