#pragma once

#include <QHash>

#include <functional>

// Which menu entry opens what: each subsystem folder registers its own entries, so adding a screen
// never touches the main window's dispatch. An opener runs on the general error path.
class ScreenTable {
public:
    using Opener = std::function<void()>;

    // @throws std::logic_error when the id already has an opener: two screens on one entry is a
    //         wiring mistake that must not pass silently
    void add(int commandId, Opener opener);

    // Runs the entry's opener; false when the id has none.
    bool open(int commandId) const;

    bool contains(int commandId) const { return openers_.contains(commandId); }

private:
    QHash<int, Opener> openers_;
};
