/*
 * Creates both graphics dialogs once, hands them to the host to keep, and registers menu commands
 * that refresh and run those same instances.
 */
#include "GraphicsScreens.h"

#include "CAdvertDlg.h"
#include "CGrafikaDlg.h"
#include "MainMenu.h"
#include "screens/ScreenHost.h"
#include "screens/ScreenTable.h"

void registerGraphicsScreens(ScreenTable& table, ScreenHost& host) {
    CAdvertDlg& advert =
        host.keep(std::make_unique<CAdvertDlg>(host.screenContext(), host.screenParent()));
    CGrafikaDlg& graphics =
        host.keep(std::make_unique<CGrafikaDlg>(host.screenContext(), host.screenParent()));

    table.add(command::AdvertText, [&host, &advert] {
        // The kept lines go in first; readSwitch then replaces just the switch with the register's
        // state.
        advert.showFields();
        advert.readSwitch();
        host.runScreen(advert);
    });
    table.add(command::Graphics, [&host, &graphics] {
        graphics.prepareOpening();
        host.runScreen(graphics);
    });
}
