#include "CMemeReadDlg.h"

#include "FileSave.h"

#include "ui_CMemeReadDlg.h"

#include <QSignalBlocker>

#include <cstdint>
#include <vector>

CMemeReadDlg::CMemeReadDlg(ScreenContext context, QWidget* parent)
    : QDialog(parent), context_(std::move(context)), ui_(std::make_unique<Ui::CMemeReadDlg>()) {
    ui_->setupUi(this);
    showFields();
    context_.connect(ui_->readButton, &QPushButton::clicked, this, [this] { readIntoBuffer(); });
    context_.connect(ui_->saveButton, &QPushButton::clicked, this, [this] { saveBuffer(); });
}

CMemeReadDlg::~CMemeReadDlg() = default;

std::array<QRadioButton*, CMemeReadDlg::kAreas> CMemeReadDlg::areaRadios() const {
    return {ui_->programRadio, ui_->protectedRadio, ui_->fiscalRadio, ui_->applicationRadio};
}

void CMemeReadDlg::takeOver() {
    const auto radios = areaRadios();
    for (int area = 0; area < kAreas; ++area) {
        if (radios[area]->isChecked()) {
            fields.area = area;
        }
    }
}

void CMemeReadDlg::showFields() {
    const auto radios = areaRadios();
    const QSignalBlocker blockers[] = {QSignalBlocker(radios[0]), QSignalBlocker(radios[1]),
                                       QSignalBlocker(radios[2]), QSignalBlocker(radios[3])};
    radios[fields.area >= 0 && fields.area < kAreas ? fields.area : 0]->setChecked(true);
}

void CMemeReadDlg::readIntoBuffer() {
    takeOver();
    // Released before the read starts: after a read that fails or is stopped part-way there must
    // be nothing to save, neither the half-read area nor an older one taken for it.
    buffer_.reset();
    std::int32_t reported = 0;
    const std::vector<std::uint8_t> bytes =
        context_.session().readMemoryArea(fields.area, reported);
    buffer_ = QByteArray(reinterpret_cast<const char*>(bytes.data()),
                         static_cast<qsizetype>(bytes.size()));
    context_.prompts().beep();
}

void CMemeReadDlg::saveBuffer() {
    Prompts& prompts = context_.prompts();
    if (!buffer_) {
        prompts.showMessage(QStringLiteral("Bafer prazan!"));
        return;
    }
    const QString path =
        prompts.chooseSaveFile(QStringLiteral("Snimi bafer"), QString(), QString());
    if (path.isEmpty()) {
        return;
    }
    // The register engineers know "Error!"; the reason below it tells what to fix.
    if (const QString problem = saveWhole(path, *buffer_); !problem.isEmpty()) {
        prompts.showMessage(QStringLiteral("Error!\n") + problem);
    }
}
