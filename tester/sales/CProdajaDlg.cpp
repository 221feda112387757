/*
 * Joins the sale logic in SaleScreenCore to this dialog's controls and to the register session.
 * Button actions run in the core, which calls back through the SaleSender interface; sendLine and
 * pay then turn those calls into session commands. Subtotal goes to the session directly. open
 * must run after construction to fill the product list, since the constructor only wires things
 * up.
 */
#include "CProdajaDlg.h"

#include "ui_CProdajaDlg.h"

#include <QFocusEvent>
#include <QTimer>

CProdajaDlg::CProdajaDlg(ScreenContext context, QWidget* parent, std::string productFile)
    : QDialog(parent), context_(std::move(context)), productFile_(std::move(productFile)),
      ui_(std::make_unique<Ui::CProdajaDlg>()) {
    ui_->setupUi(this);
    // setupUi has to come first, because the core is handed the controls it creates. The cast is
    // written out here because SaleSender is a private base, which make_unique could not convert
    // to by itself.
    sale_ = std::make_unique<SaleScreenCore>(
        SaleControls::of(*ui_),
        SaleHabits{dravlin::EmptyName::KeepsList, dravlin::PaymentClears::ProductFields, true},
        context_.prompts(), static_cast<SaleSender&>(*this));
    ui_->barcodeEdit->installEventFilter(this);

    // The core supplies control, signal and action; the generic lambda connects each through the
    // context, like the two connections below.
    sale_->connectActions([this](auto* control, auto signal, auto action) {
        context_.connect(control, signal, this, std::move(action));
    });
    context_.connect(ui_->voidCheck, &QCheckBox::clicked, this, [this] { voidClicked(); });
    context_.connect(ui_->subtotalButton, &QPushButton::clicked, this, [this] { subtotal(); });
}

// The filter must not run on a half-destroyed screen when the barcode field loses the focus.
CProdajaDlg::~CProdajaDlg() {
    ui_->barcodeEdit->removeEventFilter(this);
}

void CProdajaDlg::open() {
    sale_->showFields();
    sale_->loadProducts(productFile_);
    sale_->refill();
}

void CProdajaDlg::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    sale_->sizeColumns();
}

void CProdajaDlg::sendLine(const dravlin::SaleLine& line) {
    dravlin::EcrSession& ecr = context_.session();
    // A void carries no tax rate or unit, only name, price and quantity.
    if (line.isVoid) {
        ecr.voidLine(line.name, line.price, line.quantity);
    } else {
        ecr.sellLine(line.name, line.price, line.quantity, line.rate, line.unitCode);
    }
}

void CProdajaDlg::pay(std::int32_t cash, std::int32_t cheque, std::int32_t card) {
    context_.session().payReceipt(cash, cheque, card);
}

// The sell button's caption follows the tick.
void CProdajaDlg::voidClicked() {
    sale_->takeOver();
    sale_->showFields();
}

void CProdajaDlg::subtotal() {
    context_.session().subtotal();
    sale_->focusBarcode();
}

bool CProdajaDlg::eventFilter(QObject* watched, QEvent* event) {
    if (watched == ui_->barcodeEdit) {
        if (event->type() == QEvent::FocusIn) {
            // After the click that brought the focus has placed the caret.
            QTimer::singleShot(0, ui_->barcodeEdit, &QLineEdit::selectAll);
        } else if (event->type() == QEvent::FocusOut) {
            context_.run(this, [this] { sale_->showNameOfBarcode(); });
        }
    }
    // Focus events are only observed: they go on to the base class whichever branch ran.
    return QDialog::eventFilter(watched, event);
}
