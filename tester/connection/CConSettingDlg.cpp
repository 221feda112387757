#include "CConSettingDlg.h"

#include "PortMap.h"
#include "SerialDevices.h"

#include "ui_CConSettingDlg.h"

#include <QSignalBlocker>

CConSettingDlg::CConSettingDlg(QWidget* parent, std::string mapFile,
                               std::filesystem::path deviceRoot)
    : QDialog(parent), ui_(std::make_unique<Ui::CConSettingDlg>()),
      mapFile_(mapFile.empty() ? dravlin::PortMap::defaultFile() : std::move(mapFile)),
      deviceRoot_(std::move(deviceRoot)) {
    ui_->setupUi(this);
    // The device line follows the COM number: what was typed for the one before is kept.
    connect(ui_->portCombo, &QComboBox::currentIndexChanged, this, [this] {
        takeOver();
        showDevice();
    });
    connect(ui_->pickButton, &QPushButton::clicked, this, [this] { pickDevice(); });
    // The list shows the adapter's name; the line takes the path.
    connect(ui_->deviceCombo, &QComboBox::activated, this, [this](int index) {
        ui_->deviceCombo->setEditText(ui_->deviceCombo->itemData(index).toString());
    });
    showFields();
}

CConSettingDlg::~CConSettingDlg() = default;

void CConSettingDlg::loadDevices() {
    for (int i = 0; i < kPortCount; ++i) {
        fields.devices[static_cast<std::size_t>(i)] =
            QString::fromLocal8Bit(dravlin::resolvePortDevice(i + 1));
    }
    loaded_ = fields.devices;
}

// Only the selected item counts; text typed into a list's edit field is not read. The device line
// is text: whatever path the user typed or picked.
void CConSettingDlg::takeOver() {
    if (ui_->portCombo->currentIndex() >= 0) {
        fields.portIndex = ui_->portCombo->currentIndex();
    }
    if (ui_->speedCombo->currentIndex() >= 0) {
        fields.speedIndex = ui_->speedCombo->currentIndex();
    }
    if (shownPort_ >= 0 && shownPort_ < kPortCount) {
        fields.devices[static_cast<std::size_t>(shownPort_)] =
            ui_->deviceCombo->currentText().trimmed();
    }
}

void CConSettingDlg::showFields() {
    const QSignalBlocker portBlocker(ui_->portCombo);
    const QSignalBlocker speedBlocker(ui_->speedCombo);
    ui_->portCombo->setCurrentIndex(fields.portIndex);
    ui_->speedCombo->setCurrentIndex(fields.speedIndex);
    showDevice();
}

// A variable set for the port wins over the map: the user is told why a choice would not count.
void CConSettingDlg::showDevice() {
    const QSignalBlocker blocker(ui_->deviceCombo);
    shownPort_ = ui_->portCombo->currentIndex();
    ui_->problemLabel->clear();
    if (shownPort_ < 0 || shownPort_ >= kPortCount) {
        return;
    }
    ui_->deviceCombo->setEditText(fields.devices[static_cast<std::size_t>(shownPort_)]);
    const QByteArray variable = QByteArray("DRAVLIN_COM") + QByteArray::number(shownPort_ + 1);
    if (!qEnvironmentVariableIsEmpty(variable.constData())) {
        ui_->problemLabel->setText(
            QStringLiteral("%1 je postavljen i ima prednost nad izborom uredjaja.")
                .arg(QString::fromLatin1(variable)));
    }
}

void CConSettingDlg::pickDevice() {
    const QString typed = ui_->deviceCombo->currentText();
    const QSignalBlocker blocker(ui_->deviceCombo);
    ui_->deviceCombo->clear();
    for (const SerialDevice& device : findSerialDevices(deviceRoot_)) {
        ui_->deviceCombo->addItem(QString::fromLocal8Bit(device.label),
                                  QString::fromLocal8Bit(device.path));
    }
    ui_->deviceCombo->setEditText(typed);
    if (ui_->deviceCombo->count() == 0) {
        ui_->problemLabel->setText(
            QStringLiteral("Nije nadjen nijedan serijski uredjaj; upisite putanju."));
        return;
    }
    ui_->problemLabel->clear();
    ui_->deviceCombo->showPopup();
}

// An empty line leaves the port's device as it was.
void CConSettingDlg::accept() {
    takeOver();
    bool changed = false;
    dravlin::PortMap map = dravlin::PortMap::load(mapFile_);
    for (int i = 0; i < kPortCount; ++i) {
        const QString& device = fields.devices[static_cast<std::size_t>(i)];
        if (!device.isEmpty() && device != loaded_[static_cast<std::size_t>(i)]) {
            map.setDevice(i + 1, device.toLocal8Bit().toStdString());
            changed = true;
        }
    }
    if (changed) {
        if (const std::string error = map.save(mapFile_); !error.empty()) {
            ui_->problemLabel->setText(QStringLiteral("Izbor uredjaja nije sacuvan: %1")
                                           .arg(QString::fromLocal8Bit(error)));
            return;
        }
        loaded_ = fields.devices;
    }
    QDialog::accept();
}
