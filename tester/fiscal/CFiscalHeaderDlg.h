#pragma once

#include "screens/ScreenContext.h"

#include <QDialog>

#include <array>
#include <memory>
#include <string>

class QCheckBox;
class QLineEdit;

namespace Ui {
class CFiscalHeaderDlg;
}

// The five lines of the fiscal header, each with its double-size flag. The lines are the
// register's bytes; "Promeni font prikaza" shows the same bytes as Cyrillic or as Central European
// Latin, and what is written never depends on the display. The main window's instance keeps its
// lines for the whole run; each opening shows them in the screen's own font.
class CFiscalHeaderDlg : public QDialog {
    Q_OBJECT
public:
    static constexpr std::size_t kLines = 5;

    // How the bytes are shown: the screen's own font reads them as the tester does everywhere
    // (Windows-1250); the switch alternates Cyrillic (Windows-1251) and Central European.
    enum class Display { Own, Cyrillic, CentralEuropean };

    struct Fields {
        std::array<std::string, kLines> lines; // bytes as the register holds them
        std::array<bool, kLines> doubleSize{};
    };

    explicit CFiscalHeaderDlg(ScreenContext context, QWidget* parent = nullptr);
    ~CFiscalHeaderDlg() override;

    // Each opening starts in the screen's own font.
    void prepareOpening();

    void takeOver();
    void showFields();

    Display display() const { return display_; }

    Fields fields;

private:
    void readHeader();
    void writeHeader();
    void switchDisplay();
    QString shown(const std::string& bytes) const;
    std::string typed(const QString& text, const std::string& field) const;
    std::array<QLineEdit*, kLines> lineEdits() const;
    std::array<QCheckBox*, kLines> doubleChecks() const;

    ScreenContext context_;
    std::unique_ptr<Ui::CFiscalHeaderDlg> ui_;
    Display display_ = Display::Own;
};
