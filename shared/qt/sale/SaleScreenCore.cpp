/*
 * Runs a sale screen's actions between its controls, the product list and the register. The user's
 * actions start with takeOver, which copies the controls into `fields`; they then work on that
 * copy, and showFields writes it back, so anything put into `fields` before takeOver is lost.
 * Lines and payments go out only after canSend agrees. Fields are cleared only after the sender
 * returns, so a sender that throws leaves the controls as they were.
 */
#include "SaleScreenCore.h"

#include "Cp1250.h"
#include "MessagePrompts.h"
#include "SaleSender.h"

#include <QCheckBox>
#include <QHeaderView>
#include <QSignalBlocker>
#include <QTableView>

namespace sale = dravlin::sale;

namespace {

const QString kSell = QStringLiteral("Prodaj >>");
const QString kVoid = QStringLiteral("Storniraj !!");

// The sale rules parse Cp1250 bytes, hence the encoding first; pay hands the results to
// SaleSender::pay, which counts in hundredths.
std::int32_t money(const QString& text) {
    return sale::moneyOf(encodeCp1250(text));
}

} // namespace

SaleScreenCore::SaleScreenCore(const SaleControls& controls, const SaleHabits& habits,
                               MessagePrompts& prompts, SaleSender& sender)
    : controls_(controls), habits_(habits), prompts_(prompts), sender_(sender) {
    QTableView& list = *controls_.list;
    list.setModel(&model_);
    list.verticalHeader()->hide();
    list.horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    // Rows follow the font: a font 16 pixels high gives rows of 20.
    list.verticalHeader()->setDefaultSectionSize(list.fontMetrics().height() + 4);
    model_.setProducts(products_);
}

void SaleScreenCore::loadProducts(const std::string& path) {
    std::vector<dravlin::RefusedLine> refused;
    if (!dravlin::loadProductFile(path, products_, &refused)) {
        prompts_.showMessage(decodeCp1250(dravlin::productFileOpenMessage(path)),
                             QString::fromLatin1(dravlin::kProductFileCaption));
    } else if (!refused.empty()) {
        prompts_.showMessage(decodeCp1250(dravlin::refusedLinesMessage(path, refused)),
                             QString::fromLatin1(dravlin::kProductFileCaption));
    }
    // The model indexes into the products: it must not outlive their old number.
    model_.setProducts(products_);
}

// The filter comes from `fields`, not from the name control, so a caller that changes the control
// itself must run takeOver first.
void SaleScreenCore::refill() {
    showFields();
    // Painting is off while the rows and columns change, so the list is redrawn once instead of at
    // each step.
    controls_.list->setUpdatesEnabled(false);
    model_.setProducts(products_);
    model_.filter(fields.name);
    sizeColumns();
    controls_.list->setUpdatesEnabled(true);
}

// Together wider than the list, as the screen has always looked. The list has its real width
// only once its window is laid out, so the screen sizes them again when it shows.
void SaleScreenCore::sizeColumns() {
    const int width = controls_.list->frameGeometry().width();
    // Divisors, not parts of a sum: a width of 800 gives 400, 200, 200, 100 and 100, together
    // 1000.
    const int shares[ProductListModel::ColumnCount] = {2, 4, 4, 8, 8};
    for (int column = 0; column < ProductListModel::ColumnCount; ++column) {
        controls_.list->setColumnWidth(column, width / shares[column]);
    }
}

void SaleScreenCore::takeOver() {
    fields.name = controls_.name->text();
    fields.barcode = controls_.barcode->text();
    fields.quantity = controls_.quantity->text();
    fields.cash = controls_.cash->text();
    fields.card = controls_.card->text();
    fields.cheque = controls_.cheque->text();
    fields.voidFlag = controls_.voidFlag->isChecked();
}

void SaleScreenCore::showFields() {
    // setText and setChecked still emit textChanged and toggled, which a screen may have connected
    // to its own actions. The blockers hold these signals back until the function returns.
    const QSignalBlocker blockers[] = {
        QSignalBlocker(controls_.name),    QSignalBlocker(controls_.barcode),
        QSignalBlocker(controls_.cash),    QSignalBlocker(controls_.card),
        QSignalBlocker(controls_.cheque),  QSignalBlocker(controls_.quantity),
        QSignalBlocker(controls_.voidFlag)};
    controls_.name->setText(fields.name);
    controls_.barcode->setText(fields.barcode);
    controls_.quantity->setText(fields.quantity);
    controls_.cash->setText(fields.cash);
    controls_.card->setText(fields.card);
    controls_.cheque->setText(fields.cheque);
    controls_.voidFlag->setChecked(fields.voidFlag);
    if (habits_.sellCaptionFollowsVoid) {
        controls_.sell->setText(fields.voidFlag ? kVoid : kSell);
    }
}

void SaleScreenCore::focusBarcode() {
    controls_.barcode->setFocus();
    // With the old barcode selected, the next one typed replaces it instead of being appended.
    controls_.barcode->selectAll();
}

void SaleScreenCore::nameEdited() {
    takeOver();
    // Only the length of the name and the screen's habit decide. When the answer is no, the list
    // keeps the rows it had.
    if (sale::nameEditFilters(static_cast<std::size_t>(fields.name.size()), habits_.emptyName)) {
        refill();
    }
}

// Quantity, amounts and void flag stay as typed; only name and barcode come from the row. The
// controls don't show this until showFields runs. On -1 `fields` still holds what was taken over.
int SaleScreenCore::takeSelectedRow() {
    takeOver();
    const QModelIndexList rows = controls_.list->selectionModel()->selectedRows();
    if (rows.isEmpty()) {
        return -1;
    }
    const int row = rows.first().row();
    fields.name = model_.cellText(row, ProductListModel::Name);
    fields.barcode = model_.cellText(row, ProductListModel::Barcode);
    return row;
}

// The name field then shows the row's full name, yet the list isn't filtered by it. A refill here
// could move the rows before a double click is complete.
void SaleScreenCore::pickRow() {
    if (takeSelectedRow() < 0) {
        return;
    }
    showFields();
    controls_.quantity->setFocus();
}

void SaleScreenCore::afterLine(dravlin::LineSource source) {
    sale::clearAfterLine(fields, source);
    showFields();
}

void SaleScreenCore::sellByBarcode() {
    takeOver();
    // A copy: nothing below may depend on the list staying as it is while the register is asked.
    const std::optional<dravlin::SaleLine> line = sale::lineForBarcode(
        products_, encodeCp1250(fields.barcode), encodeCp1250(fields.quantity), fields.voidFlag);
    // Checked before canSend, so an unknown barcode is reported even when there is nothing to send
    // through.
    if (!line) {
        prompts_.showMessage(QStringLiteral("Nepoznat barkod ?"));
        return;
    }
    if (!sender_.canSend()) {
        return;
    }
    fields.name = decodeCp1250(line->name);
    sender_.sendLine(*line);
    afterLine(dravlin::LineSource::Barcode);
    focusBarcode();
}

// What is sold is what the row shows; the product is not looked up again.
void SaleScreenCore::sellFromList() {
    const int row = takeSelectedRow();
    // Without a selected row canSend is not asked, so the user gets no message about the register
    // for a sale that was never chosen.
    if (row < 0 || !sender_.canSend()) {
        return;
    }
    std::string name;
    try {
        // The name is encoded ahead of the line so that its refusal goes to refuseName. The return
        // then skips afterLine, and the controls keep what the user typed.
        name = encodeCp1250(fields.name, "naziv artikla");
    } catch (const dravlin::TextFieldError& error) {
        sender_.refuseName(error);
        return;
    }
    sender_.sendLine(sale::lineForRow(name,
                                      encodeCp1250(model_.cellText(row, ProductListModel::Price)),
                                      encodeCp1250(model_.cellText(row, ProductListModel::Rate)),
                                      encodeCp1250(fields.quantity), fields.voidFlag));
    afterLine(dravlin::LineSource::ListRow);
}

// The card amount stands between the other two on the screen but goes last.
void SaleScreenCore::pay() {
    takeOver();
    if (!sender_.canSend()) {
        return;
    }
    sender_.pay(money(fields.cash), money(fields.cheque), money(fields.card));
    // How much is emptied depends on the screen's paymentClears habit; this has to follow the
    // sending, which reads the amounts from the same fields.
    sale::clearAfterPayment(fields, habits_.paymentClears);
    showFields();
    focusBarcode();
}

// An unknown barcode leaves the typed name alone. A found name doesn't filter the list, since
// showFields raises no edit signal.
void SaleScreenCore::showNameOfBarcode() {
    takeOver();
    if (const dravlin::ProductRecord* product =
            dravlin::findProductByBarcode(products_, encodeCp1250(fields.barcode))) {
        fields.name = decodeCp1250(product->name);
        showFields();
    }
}
