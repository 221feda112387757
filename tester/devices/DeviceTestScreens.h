#pragma once

class ScreenHost;
class ScreenTable;

// The device test entries: "Citanje Memorije", "Info Print" and "Displej Test", each a screen
// built afresh at every opening.
void registerDeviceTestScreens(ScreenTable& table, ScreenHost& host);
