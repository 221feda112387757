#include "FiscalScreens.h"

#include "CFiscalHeaderDlg.h"
#include "CFiskalizacijaDlg.h"
#include "CReportsDlg.h"
#include "CSetTimeDlg.h"
#include "CTaxRateDlg.h"
#include "MainMenu.h"
#include "devices/DeviceTestScreens.h"
#include "screens/ScreenHost.h"
#include "screens/ScreenTable.h"

namespace {

// The clock is read before the screen opens. A link failure is told here, and the screen still
// opens with what it showed last; so is an answer that is no real date and time (month 13, hour
// 25): the pickers cannot show it, and a made-up date would be worse than the last one known.
void readClockInto(ScreenHost& host, CSetTimeDlg& screen) {
    dravlin::ClockRecord clock;
    try {
        clock = host.screenContext().session().readClock();
    } catch (const dravlin::CommError& error) {
        // The screen still opens, but what the general error path does with a link failure
        // happens here too: a device that has gone is closed and said so, and the protocol view
        // closes the exchange.
        const ErrorPath& path = host.screenContext().errorPath();
        if (path.noteLinkFailure(error)) {
            host.screenContext().prompts().showMessage(path.describeLostDevice(error));
        } else {
            host.screenContext().prompts().showWarning(QStringLiteral("Greska u komunikaciji"));
        }
        return;
    }
    if (const auto dateTime = CSetTimeDlg::clockDateTime(clock)) {
        screen.fields.date = dateTime->first;
        screen.fields.time = dateTime->second;
        return;
    }
    host.screenContext().prompts().showWarning(
        QStringLiteral("Kasa je vratila vreme koje nije ispravan datum: godina %1, mesec %2, "
                       "dan %3, %4 sati, %5 minuta. Prikazano je poslednje poznato vreme.")
            .arg(static_cast<long long>(dravlin::kYearBase) + clock.year)
            .arg(clock.month)
            .arg(clock.day)
            .arg(clock.hour)
            .arg(clock.minute));
}

} // namespace

void registerFiscalScreens(ScreenTable& table, ScreenHost& host) {
    CFiscalHeaderDlg& header =
        host.keep(std::make_unique<CFiscalHeaderDlg>(host.screenContext(), host.screenParent()));
    CTaxRateDlg& taxRates =
        host.keep(std::make_unique<CTaxRateDlg>(host.screenContext(), host.screenParent()));
    CSetTimeDlg& clock =
        host.keep(std::make_unique<CSetTimeDlg>(host.screenContext(), host.screenParent()));
    CReportsDlg& reports =
        host.keep(std::make_unique<CReportsDlg>(host.screenContext(), host.screenParent()));

    auto openHeader = [&host, &header] {
        header.prepareOpening();
        host.runScreen(header);
    };
    auto openTaxRates = [&host, &taxRates] {
        taxRates.showFields();
        host.runScreen(taxRates);
    };
    table.add(command::FiscalHeader, openHeader);
    table.add(command::TaxRates, openTaxRates);

    table.add(command::Fiscalization, [&host, openHeader, openTaxRates] {
        CFiskalizacijaDlg screen(host.screenContext(), openHeader, openTaxRates,
                                 host.screenParent());
        host.runScreen(screen);
    });

    table.add(command::Clock, [&host, &clock] {
        readClockInto(host, clock);
        clock.showFields();
        host.runScreen(clock);
    });

    table.add(command::Reports, [&host, &reports] {
        reports.showFields();
        host.runScreen(reports);
    });

    registerDeviceTestScreens(table, host);
}
