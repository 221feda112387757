#include "CProdajaDlg.h"

#include "Cp1250.h"
#include "SaleRules.h"

#include "ui_CProdajaDlg.h"

#include <QFocusEvent>
#include <QHeaderView>
#include <QSignalBlocker>
#include <QTimer>

namespace sale = dravlin::sale;

namespace {

const QString kSell = QStringLiteral("Prodaj >>");
const QString kVoid = QStringLiteral("Storniraj !!");

std::int32_t money(const QString& text) {
    return sale::moneyOf(encodeCp1250(text));
}

} // namespace

CProdajaDlg::CProdajaDlg(ScreenContext context, QWidget* parent, std::string productFile)
    : QDialog(parent), context_(std::move(context)), productFile_(std::move(productFile)),
      ui_(std::make_unique<Ui::CProdajaDlg>()) {
    ui_->setupUi(this);
    ui_->productList->setModel(&model_);
    ui_->productList->verticalHeader()->hide();
    ui_->productList->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    ui_->productList->verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 4);
    ui_->barcodeEdit->installEventFilter(this);

    context_.connect(ui_->sellButton, &QPushButton::clicked, this, [this] { sellByBarcode(); });
    context_.connect(ui_->productList, &QAbstractItemView::doubleClicked, this,
                     [this] { sellFromList(); });
    context_.connect(ui_->productList, &QAbstractItemView::clicked, this, [this] { pickRow(); });
    // Only the user's edits filter: showing the fields never does.
    context_.connect(ui_->nameEdit, &QLineEdit::textEdited, this, [this] { nameEdited(); });
    context_.connect(ui_->voidCheck, &QCheckBox::clicked, this, [this] { voidClicked(); });
    context_.connect(ui_->subtotalButton, &QPushButton::clicked, this, [this] { subtotal(); });
    context_.connect(ui_->payButton, &QPushButton::clicked, this, [this] { pay(); });
}

// The filter must not run on a half-destroyed screen when the barcode field loses the focus.
CProdajaDlg::~CProdajaDlg() {
    ui_->barcodeEdit->removeEventFilter(this);
}

void CProdajaDlg::open() {
    showFields();
    std::vector<dravlin::RefusedLine> refused;
    if (!dravlin::loadProductFile(productFile_, products_, &refused)) {
        context_.prompts().showMessage(decodeCp1250(dravlin::productFileOpenMessage(productFile_)),
                                       QString::fromLatin1(dravlin::kProductFileCaption));
    } else if (!refused.empty()) {
        context_.prompts().showMessage(
            decodeCp1250(dravlin::refusedLinesMessage(productFile_, refused)),
            QString::fromLatin1(dravlin::kProductFileCaption));
    }
    fillProductList();
}

void CProdajaDlg::takeOver() {
    fields.name = ui_->nameEdit->text();
    fields.barcode = ui_->barcodeEdit->text();
    fields.cash = ui_->cashEdit->text();
    fields.card = ui_->cardEdit->text();
    fields.cheque = ui_->chequeEdit->text();
    fields.quantity = ui_->quantityEdit->text();
    fields.voidFlag = ui_->voidCheck->isChecked();
}

void CProdajaDlg::showFields() {
    const QSignalBlocker blockers[] = {
        QSignalBlocker(ui_->nameEdit),   QSignalBlocker(ui_->barcodeEdit),
        QSignalBlocker(ui_->cashEdit),   QSignalBlocker(ui_->cardEdit),
        QSignalBlocker(ui_->chequeEdit), QSignalBlocker(ui_->quantityEdit),
        QSignalBlocker(ui_->voidCheck)};
    ui_->nameEdit->setText(fields.name);
    ui_->barcodeEdit->setText(fields.barcode);
    ui_->cashEdit->setText(fields.cash);
    ui_->cardEdit->setText(fields.card);
    ui_->chequeEdit->setText(fields.cheque);
    ui_->quantityEdit->setText(fields.quantity);
    ui_->voidCheck->setChecked(fields.voidFlag);
}

void CProdajaDlg::fillProductList() {
    showFields();
    model_.setProducts(products_);
    model_.filter(fields.name);
    sizeColumns();
}

// Half, a quarter, a quarter, an eighth and an eighth of the list's outer width: together wider
// than the list, as the register's engineers know the screen.
void CProdajaDlg::sizeColumns() {
    const int width = ui_->productList->frameGeometry().width();
    const int shares[ProductListModel::ColumnCount] = {2, 4, 4, 8, 8};
    for (int column = 0; column < ProductListModel::ColumnCount; ++column) {
        ui_->productList->setColumnWidth(column, width / shares[column]);
    }
}

void CProdajaDlg::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    sizeColumns();
}

void CProdajaDlg::showSellCaption() {
    ui_->sellButton->setText(fields.voidFlag ? kVoid : kSell);
}

void CProdajaDlg::focusBarcode() {
    ui_->barcodeEdit->setFocus();
    ui_->barcodeEdit->selectAll();
}

void CProdajaDlg::sellByBarcode() {
    takeOver();
    // A copy: nothing below may depend on the list staying as it is while the register is asked.
    const std::optional<dravlin::SaleLine> line = sale::lineForBarcode(
        products_, encodeCp1250(fields.barcode), encodeCp1250(fields.quantity), fields.voidFlag);
    if (!line) {
        context_.prompts().showMessage(QStringLiteral("Nepoznat barkod ?"));
        return;
    }
    fields.name = decodeCp1250(line->name);
    send(*line);
    sale::clearAfterLine(fields, dravlin::LineSource::Barcode);
    showSellCaption();
    showFields();
    focusBarcode();
}

void CProdajaDlg::send(const dravlin::SaleLine& line) {
    dravlin::EcrSession& ecr = context_.session();
    if (line.isVoid) {
        ecr.voidLine(line.name, line.price, line.quantity);
    } else {
        ecr.sellLine(line.name, line.price, line.quantity, line.rate, line.unitCode);
    }
}

int CProdajaDlg::takeSelectedRow() {
    takeOver();
    const QModelIndexList rows = ui_->productList->selectionModel()->selectedRows();
    if (rows.isEmpty()) {
        return -1;
    }
    const int row = rows.first().row();
    fields.name = model_.cellText(row, ProductListModel::Name);
    fields.barcode = model_.cellText(row, ProductListModel::Barcode);
    return row;
}

// What is sold is what the row shows; the product is not looked up again.
void CProdajaDlg::sellFromList() {
    const int row = takeSelectedRow();
    if (row < 0) {
        return;
    }
    send(sale::lineForRow(encodeCp1250(fields.name, "naziv artikla"),
                          encodeCp1250(model_.cellText(row, ProductListModel::Price)),
                          encodeCp1250(model_.cellText(row, ProductListModel::Rate)),
                          encodeCp1250(fields.quantity), fields.voidFlag));
    sale::clearAfterLine(fields, dravlin::LineSource::ListRow);
    showSellCaption();
    showFields();
}

void CProdajaDlg::pickRow() {
    if (takeSelectedRow() < 0) {
        return;
    }
    showFields();
    ui_->quantityEdit->setFocus();
}

void CProdajaDlg::lookUpBarcode() {
    takeOver();
    if (const dravlin::ProductRecord* product =
            dravlin::findProductByBarcode(products_, encodeCp1250(fields.barcode))) {
        fields.name = decodeCp1250(product->name);
        showFields();
    }
}

void CProdajaDlg::nameEdited() {
    takeOver();
    if (sale::nameEditFilters(static_cast<std::size_t>(fields.name.size()),
                              dravlin::EmptyName::KeepsList)) {
        fillProductList();
    }
}

void CProdajaDlg::voidClicked() {
    takeOver();
    showSellCaption();
    showFields();
}

void CProdajaDlg::subtotal() {
    context_.session().subtotal();
    focusBarcode();
}

void CProdajaDlg::pay() {
    takeOver();
    context_.session().payReceipt(money(fields.cash), money(fields.cheque), money(fields.card));
    sale::clearAfterPayment(fields, dravlin::PaymentClears::ProductFields);
    showFields();
    focusBarcode();
}

bool CProdajaDlg::eventFilter(QObject* watched, QEvent* event) {
    if (watched == ui_->barcodeEdit) {
        if (event->type() == QEvent::FocusIn) {
            // After the click that brought the focus has placed the caret.
            QTimer::singleShot(0, ui_->barcodeEdit, &QLineEdit::selectAll);
        } else if (event->type() == QEvent::FocusOut) {
            context_.run(this, [this] { lookUpBarcode(); });
        }
    }
    return QDialog::eventFilter(watched, event);
}
