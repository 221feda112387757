/*
 * Ties the sales menu commands to the code that opens their screens. One dialog is built right
 * away and kept by the host; the other three are built inside their lambdas and destroyed when
 * these return. The lambdas hold the host by reference, so it must outlive every opening through
 * the table.
 */
#include "SalesScreens.h"

#include "CProdajaDlg.h"
#include "CTotalDlg.h"
#include "CTranStartDlg.h"
#include "CTransactDlg.h"
#include "Cp1250.h"
#include "MainMenu.h"
#include "screens/ScreenHost.h"
#include "screens/ScreenTable.h"

void registerSalesScreens(ScreenTable& table, ScreenHost& host) {
    // Long-lived: the typed values stay from one opening to the next, as shown at the last close
    // by OK or by an action.
    CTransactDlg& transact =
        host.keep(std::make_unique<CTransactDlg>(host.screenContext(), host.screenParent()));
    table.add(command::Sale, [&host, &transact] {
        transact.showFields();
        host.runScreen(transact);
    });

    table.add(command::SaleFromDatabase, [&host] {
        CProdajaDlg screen(host.screenContext(), host.screenParent());
        screen.open();
        host.runScreen(screen);
    });

    table.add(command::StartTransaction, [&host] {
        CTranStartDlg screen(host.screenContext(), host.screenParent());
        if (host.runScreen(screen) != QDialog::Accepted) {
            return;
        }
        // Both texts are converted before the session is touched, so if a conversion throws,
        // neither the receipt defaults nor the receipt is started.
        const std::string registerNumber = encodeCp1250(screen.fields.registerNumber, "broj kase");
        const std::string cashier = encodeCp1250(screen.fields.cashier, "kasir");
        dravlin::EcrSession& ecr = host.screenContext().session();
        ecr.setReceiptDefaults(registerNumber, cashier);
        ecr.openReceipt(registerNumber, cashier);
    });

    table.add(command::ReadTotalizers, [&host] {
        CTotalDlg screen(host.screenContext(), host.screenParent());
        // Read before the screen is shown: an exception here means it never appears.
        screen.readTotals();
        host.runScreen(screen);
    });
}
