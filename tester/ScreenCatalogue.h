#pragma once

class ScreenHost;
class ScreenTable;

// Lets every subsystem of the tester register its menu entries; the one place a new subsystem
// folder is named.
void registerScreens(ScreenTable& table, ScreenHost& host);
