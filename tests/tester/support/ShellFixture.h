#pragma once

#include "CTesterMainDlg.h"
#include "QueuedRegister.h"
#include "RecordingPrompts.h"

#include <QAction>
#include <QDialog>
#include <QList>
#include <QMenuBar>

#include <functional>
#include <memory>

// The main window on a fake register with recorded prompts. Screens the shell opens are handed to
// onScreen instead of running modally; with none set they are cancelled.
struct ShellFixture {
    RecordingPrompts prompts;
    QueuedRegister fakeRegister;
    std::function<int(QDialog&)> onScreen;
    QStringList screensOpened;
    std::unique_ptr<CTesterMainDlg> window;

    explicit ShellFixture(CTesterMainDlg::LinkFactory factory = {},
                          dravlin::SessionClock& clock = uiClock()) {
        window = std::make_unique<CTesterMainDlg>(
            prompts, factory ? std::move(factory) : fakeRegister.factory(), clock);
        window->setScreenRunner([this](QDialog& screen) {
            screensOpened.append(screen.windowTitle());
            return onScreen ? onScreen(screen) : int(QDialog::Rejected);
        });
    }

    void choose(int commandId) const { window->commandAction(commandId)->trigger(); }

    // Whether each top-level entry of the menu bar is usable, left to right.
    QList<bool> popupsEnabled() const {
        QList<bool> states;
        for (const QAction* popup : window->menuBar().actions()) {
            states.append(popup->isEnabled());
        }
        return states;
    }

    static QList<bool> atStart() { return {true, false, false, false, true}; }
    static QList<bool> loggedOn() { return {false, true, true, true, true}; }
};
