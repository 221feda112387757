#include "DeviceTestScreens.h"

#include "CDispTestDlg.h"
#include "CInfoDlg.h"
#include "CMemeReadDlg.h"
#include "MainMenu.h"
#include "screens/ScreenHost.h"
#include "screens/ScreenTable.h"

namespace {

// A new screen per opening: nothing typed or read at one opening is there at the next.
template <typename Screen>
void addFreshScreen(ScreenTable& table, int commandId, ScreenHost& host) {
    table.add(commandId, [&host] {
        Screen screen(host.screenContext(), host.screenParent());
        host.runScreen(screen);
    });
}

} // namespace

void registerDeviceTestScreens(ScreenTable& table, ScreenHost& host) {
    addFreshScreen<CMemeReadDlg>(table, command::ReadMemory, host);
    addFreshScreen<CInfoDlg>(table, command::InfoPrint, host);
    addFreshScreen<CDispTestDlg>(table, command::DisplayTest, host);
}
