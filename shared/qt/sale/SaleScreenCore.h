#pragma once

#include "ProductFile.h"
#include "ProductListModel.h"
#include "SaleRules.h"

#include <QAbstractItemView>
#include <QLineEdit>
#include <QPushButton>
#include <QString>

#include <string>
#include <vector>

class MessagePrompts;
class QCheckBox;
class QTableView;
class SaleSender;

// The fields of a sale screen, as the actions take them over from the controls and show them.
struct SaleFields {
    QString name; // also the list's filter
    QString barcode;
    QString quantity;
    QString cash;
    QString card;
    QString cheque;
    bool voidFlag = false;
};

// The controls the core works on; each screen lays them out in a form of its own, with the same
// names.
struct SaleControls {
    QLineEdit* name;
    QLineEdit* barcode;
    QLineEdit* quantity;
    QLineEdit* cash;
    QLineEdit* card;
    QLineEdit* cheque;
    QCheckBox* voidFlag;
    QTableView* list;
    QPushButton* sell;
    QPushButton* pay;

    template <typename Form> static SaleControls of(const Form& form) {
        return {form.nameEdit,   form.barcodeEdit, form.quantityEdit, form.cashEdit,
                form.cardEdit,   form.chequeEdit,  form.voidCheck,    form.productList,
                form.sellButton, form.payButton};
    }
};

// Where the two programs' sale screens part ways within the core.
struct SaleHabits {
    dravlin::EmptyName emptyName;
    dravlin::PaymentClears paymentClears;
    // The sell button reads "Storniraj !!" while the void flag is set, "Prodaj >>" otherwise.
    bool sellCaptionFollowsVoid;
};

// What both programs' sale screens do with the product list and the fields: the product file with
// its messages, the list and its filter, picking a row, selling by barcode or from a row, and the
// payment. How a line or a payment reaches the register is the screen's SaleSender. The screen
// keeps its window, its own actions (the subtotal among them) and how it connects its controls.
class SaleScreenCore {
public:
    // The controls stay the screen's and must outlive the core.
    SaleScreenCore(const SaleControls& controls, const SaleHabits& habits, MessagePrompts& prompts,
                   SaleSender& sender);

    // Connects the list, the name field, "Prodaj >>" and "Naplati" to their actions through the
    // screen's own connect(sender, signal, action), which decides how an action runs.
    template <typename Connect> void connectActions(Connect connect) {
        connect(controls_.list, &QAbstractItemView::clicked, [this] { pickRow(); });
        connect(controls_.list, &QAbstractItemView::doubleClicked, [this] { sellFromList(); });
        // Only the user's edits filter: showing the fields never does.
        connect(controls_.name, &QLineEdit::textEdited, [this] { nameEdited(); });
        connect(controls_.sell, &QPushButton::clicked, [this] { sellByBarcode(); });
        connect(controls_.pay, &QPushButton::clicked, [this] { pay(); });
    }

    // Reads the product file; a file that cannot be opened, or lines left out, are told (the list
    // is then empty, or holds the rest).
    void loadProducts(const std::string& path);
    // Lists the products whose name begins with the name field's text, the columns sized anew.
    void refill();
    // Half, a quarter, a quarter, an eighth and an eighth of the list's outer width.
    void sizeColumns();

    void takeOver();
    void showFields();
    void focusBarcode();

    void nameEdited();
    void pickRow();
    void sellByBarcode();
    void sellFromList();
    void pay();
    // Shows the name of the product with the barcode field's text, if one has it; no message.
    void showNameOfBarcode();

    const std::vector<dravlin::ProductRecord>& products() const { return products_; }
    const ProductListModel& listModel() const { return model_; }

    SaleFields fields;

private:
    // Takes over the fields and puts the selected row's name and barcode into them; the row, or
    // -1 when none is selected.
    int takeSelectedRow();
    void afterLine(dravlin::LineSource source);

    SaleControls controls_;
    SaleHabits habits_;
    MessagePrompts& prompts_;
    SaleSender& sender_;
    std::vector<dravlin::ProductRecord> products_;
    ProductListModel model_;
};
