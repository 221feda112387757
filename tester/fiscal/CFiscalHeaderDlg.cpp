/*
 * Edits the five header lines as register bytes kept in fields, while the edits show those bytes
 * decoded through the code page of the current display. Reading fills fields from the session and
 * then the controls; writing and switching take the controls back into fields first. Both
 * directions of conversion depend on display_, so the controls have to be taken over before it
 * changes and shown again afterwards.
 */
#include "CFiscalHeaderDlg.h"

#include "Cp1250.h"
#include "Cp1251.h"

#include "ui_CFiscalHeaderDlg.h"

#include <QSignalBlocker>

namespace {

// The register's display face where the platform has it; the font only styles the letters, the
// code page decides which letters the bytes are.
QFont headerFont() {
    QFont font;
    font.setFamilies({QStringLiteral("Microsoft Sans Serif"), QStringLiteral("DejaVu Sans")});
    font.setPixelSize(11);
    font.setWeight(QFont::Normal);
    return font;
}

} // namespace

CFiscalHeaderDlg::CFiscalHeaderDlg(ScreenContext context, QWidget* parent)
    : QDialog(parent), context_(std::move(context)), ui_(std::make_unique<Ui::CFiscalHeaderDlg>()) {
    ui_->setupUi(this);
    showFields();
    context_.connect(ui_->readButton, &QPushButton::clicked, this, [this] { readHeader(); });
    context_.connect(ui_->writeButton, &QPushButton::clicked, this, [this] { writeHeader(); });
    context_.connect(ui_->fontButton, &QPushButton::clicked, this, [this] { switchDisplay(); });
}

CFiscalHeaderDlg::~CFiscalHeaderDlg() = default;

std::array<QLineEdit*, CFiscalHeaderDlg::kLines> CFiscalHeaderDlg::lineEdits() const {
    return {ui_->line1Edit, ui_->line2Edit, ui_->line3Edit, ui_->line4Edit, ui_->line5Edit};
}

std::array<QCheckBox*, CFiscalHeaderDlg::kLines> CFiscalHeaderDlg::doubleChecks() const {
    return {ui_->double1Check, ui_->double2Check, ui_->double3Check, ui_->double4Check,
            ui_->double5Check};
}

// Own and CentralEuropean both decode as Windows-1250 and differ only in font. Byte 0xE6, for
// example, shows as "ć" in those two and as "ж" in Cyrillic.
QString CFiscalHeaderDlg::shown(const std::string& bytes) const {
    return display_ == Display::Cyrillic ? decodeCp1251(bytes) : decodeCp1250(bytes);
}

// Must pick the same code page as shown(), or taking over an untouched line would change its
// bytes. The field name is handed on to the encoder with the text.
std::string CFiscalHeaderDlg::typed(const QString& text, const std::string& field) const {
    return display_ == Display::Cyrillic ? encodeCp1251(text, field) : encodeCp1250(text, field);
}

void CFiscalHeaderDlg::prepareOpening() {
    display_ = Display::Own;
    for (QLineEdit* edit : lineEdits()) {
        // switchDisplay() sets a font on each edit itself, so the dialog's font has to be put back
        // the same way.
        edit->setFont(font());
    }
    // Fills the edits from fields again, now as Windows-1250; text typed but not taken over is
    // replaced.
    showFields();
}

void CFiscalHeaderDlg::takeOver() {
    const auto edits = lineEdits();
    const auto checks = doubleChecks();
    for (std::size_t i = 0; i < kLines; ++i) {
        fields.lines[i] = typed(edits[i]->text(), "red zaglavlja " + std::to_string(i + 1));
        fields.doubleSize[i] = checks[i]->isChecked();
    }
}

void CFiscalHeaderDlg::showFields() {
    const auto edits = lineEdits();
    const auto checks = doubleChecks();
    for (std::size_t i = 0; i < kLines; ++i) {
        const QSignalBlocker editBlocker(edits[i]);
        const QSignalBlocker checkBlocker(checks[i]);
        edits[i]->setText(shown(fields.lines[i]));
        checks[i]->setChecked(fields.doubleSize[i]);
    }
}

void CFiscalHeaderDlg::readHeader() {
    context_.session().readHeader(fields.lines, fields.doubleSize);
    showFields();
}

void CFiscalHeaderDlg::writeHeader() {
    takeOver();
    context_.session().writeHeader(fields.lines, fields.doubleSize);
}

// The bytes are taken in the old display and shown in the new one, so what the user typed
// survives the switch unchanged.
void CFiscalHeaderDlg::switchDisplay() {
    takeOver();
    // The first switch after an opening goes from Own to Cyrillic, the next to CentralEuropean,
    // then back to Cyrillic; Own returns only through prepareOpening().
    display_ = display_ == Display::Cyrillic ? Display::CentralEuropean : Display::Cyrillic;
    const QFont font = headerFont();
    for (QLineEdit* edit : lineEdits()) {
        edit->setFont(font);
    }
    showFields();
}
