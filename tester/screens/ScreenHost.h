#pragma once

#include "ScreenContext.h"

#include <QDialog>

#include <memory>

// What the main window offers the screens of a subsystem when they register: the context every
// screen is built with, the modal run, and a home for long-lived screens.
class ScreenHost {
public:
    virtual ~ScreenHost() = default;

    virtual const ScreenContext& screenContext() const = 0;
    // The window screens open over.
    virtual QWidget* screenParent() = 0;
    // Shows a screen modally and returns its result; tests put in a runner that drives it.
    virtual int runScreen(QDialog& screen) = 0;

    // Keeps a long-lived screen for the whole run: made with the main window, destroyed with it
    // after the session and the link.
    template <typename Screen> Screen& keep(std::unique_ptr<Screen> screen) {
        Screen& kept = *screen;
        keepScreen(std::move(screen));
        return kept;
    }

protected:
    virtual void keepScreen(std::unique_ptr<QDialog> screen) = 0;
};
