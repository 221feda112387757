/*
 * Turns a typed receipt line or payment into single session commands. Selling, voiding and paying
 * first copy the controls into fields through takeOver, then convert the texts for the session;
 * when takeOver returns false, nothing is sent. Subtotal and cancel skip that step. showFields
 * goes the other way, from fields to controls.
 */
#include "CTransactDlg.h"

#include "Amount.h"
#include "Cp1250.h"
#include "screens/WholeNumberField.h"

#include "ui_CTransactDlg.h"

#include <QSignalBlocker>

using dravlin::parseAmount;

namespace {

// Prices and payments are parsed with 2 decimals, quantities with 3, so the two helpers must not
// be swapped.
std::int32_t money(const QString& text) {
    return parseAmount(encodeCp1250(text), 2);
}
std::int32_t quantityOf(const QString& text) {
    return parseAmount(encodeCp1250(text), 3);
}

} // namespace

CTransactDlg::CTransactDlg(ScreenContext context, QWidget* parent)
    : QDialog(parent), context_(std::move(context)), ui_(std::make_unique<Ui::CTransactDlg>()) {
    ui_->setupUi(this);
    showFields();
    context_.connect(ui_->sellButton, &QPushButton::clicked, this, [this] { sell(); });
    context_.connect(ui_->voidButton, &QPushButton::clicked, this, [this] { voidLine(); });
    // Subtotal and cancel send nothing typed, so they work even while the tax rate field holds
    // text that takeOver would refuse.
    context_.connect(ui_->subtotalButton, &QPushButton::clicked, this,
                     [this] { context_.session().subtotal(); });
    context_.connect(ui_->payButton, &QPushButton::clicked, this, [this] { pay(); });
    context_.connect(ui_->cancelButton, &QPushButton::clicked, this,
                     [this] { context_.session().cancelReceipt(); });
    context_.connect(ui_->okButton, &QPushButton::clicked, this, [this] { accept(); });
}

CTransactDlg::~CTransactDlg() = default;

bool CTransactDlg::takeOver() {
    fields.name = ui_->nameEdit->text();
    fields.price = ui_->priceEdit->text();
    if (!takeWholeNumber(*ui_->taxRateEdit, context_.prompts(), fields.taxRate)) {
        return false;
    }
    fields.quantity = ui_->quantityEdit->text();
    fields.cheque = ui_->chequeEdit->text();
    // Only a chosen item counts; text typed into the list's edit field is not read.
    if (ui_->unitCombo->currentIndex() >= 0) {
        // With no item chosen the index is -1, and the unit taken earlier stays.
        fields.unit = ui_->unitCombo->currentIndex();
    }
    fields.cash = ui_->cashEdit->text();
    fields.card = ui_->cardEdit->text();
    return true;
}

void CTransactDlg::showFields() {
    // The blockers last until the function returns, so none of the setters below emits a change
    // signal.
    const QSignalBlocker blockers[] = {
        QSignalBlocker(ui_->nameEdit),    QSignalBlocker(ui_->priceEdit),
        QSignalBlocker(ui_->taxRateEdit), QSignalBlocker(ui_->quantityEdit),
        QSignalBlocker(ui_->chequeEdit),  QSignalBlocker(ui_->unitCombo),
        QSignalBlocker(ui_->cashEdit),    QSignalBlocker(ui_->cardEdit)};
    ui_->nameEdit->setText(fields.name);
    ui_->priceEdit->setText(fields.price);
    // The default rate appears as 0, so a fresh screen already holds a whole number here.
    ui_->taxRateEdit->setText(QString::number(fields.taxRate));
    ui_->quantityEdit->setText(fields.quantity);
    ui_->chequeEdit->setText(fields.cheque);
    ui_->unitCombo->setCurrentIndex(fields.unit);
    ui_->cashEdit->setText(fields.cash);
    ui_->cardEdit->setText(fields.card);
}

// A refused tax rate ends the action: selling with the fields of an earlier take-over would put a
// line on the receipt that the user did not type.
void CTransactDlg::sell() {
    if (!takeOver()) {
        return;
    }
    // Every argument is converted before the call is made, so a conversion that throws sends
    // nothing to the register.
    context_.session().sellLine(encodeCp1250(fields.name, "naziv artikla"), money(fields.price),
                                quantityOf(fields.quantity), fields.taxRate, fields.unit);
}

void CTransactDlg::voidLine() {
    // The void sends no tax rate, yet a refused one still stops it, because takeOver reads the
    // whole screen.
    if (!takeOver()) {
        return;
    }
    context_.session().voidLine(encodeCp1250(fields.name, "naziv artikla"), money(fields.price),
                                quantityOf(fields.quantity));
}

void CTransactDlg::pay() {
    if (!takeOver()) {
        return;
    }
    // The session takes cash, cheque, card in this order. All three are amounts of the same type,
    // so the compiler would not notice a swap.
    context_.session().payReceipt(money(fields.cash), money(fields.cheque), money(fields.card));
}

void CTransactDlg::accept() {
    if (takeOver()) {
        QDialog::accept();
    }
}
