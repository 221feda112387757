#pragma once

#include <QDialog>
#include <QString>

#include <array>
#include <filesystem>
#include <memory>
#include <string>

namespace Ui {
class CConSettingDlg;
}

// Port and speed for the next "Povezi" or "Test Konekcije", and the device behind each COM
// number. Lives as long as the main window; the main window fills the fields before each opening
// and reads them after OK. OK also writes the devices changed into the user's port map, which
// every program of ours reads; Cancel and the close box change nothing.
class CConSettingDlg : public QDialog {
    Q_OBJECT
public:
    static constexpr int kPortCount = 8;

    struct Fields {
        int portIndex = 0;  // 0 = COM1 .. 7 = COM8
        int speedIndex = 0; // 0 = 9600, 1 = 19200
        // The device behind each COM number, as the next open would find it.
        std::array<QString, kPortCount> devices{};
    };

    // mapFile: the port map OK writes (the user's in the program); deviceRoot: the folder the
    // device list is looked up under ("/" in the program, a fake tree in tests).
    explicit CConSettingDlg(QWidget* parent = nullptr, std::string mapFile = {},
                            std::filesystem::path deviceRoot = "/");
    ~CConSettingDlg() override;

    // The devices as they are now resolved, into the fields; the main window calls it before
    // each opening, so the screen starts from what the next open would use.
    void loadDevices();
    void takeOver();
    void showFields();

    Fields fields;

public slots:
    // OK keeps the selected items and saves the changed devices; a map that cannot be saved
    // keeps the screen open with the reason under the device line.
    void accept() override;

private:
    // Fills the device line's list with the devices found and opens it.
    void pickDevice();
    void showDevice();

    std::unique_ptr<Ui::CConSettingDlg> ui_;
    std::string mapFile_;
    std::filesystem::path deviceRoot_;
    // What loadDevices found, so OK writes only what the user changed.
    std::array<QString, kPortCount> loaded_{};
    // The COM number whose device the line shows.
    int shownPort_ = 0;
};
