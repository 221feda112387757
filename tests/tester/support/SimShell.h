#pragma once

#include "SimulatedLink.h"

#include "FakeClock.h"
#include "MainMenu.h"
#include "ShellFixture.h"
#include "Text.h"

#include <string>
#include <vector>

// Virtual time shared by the session and the register: busy periods and pauses pass at once.
struct VirtualTime {
    FakeClock clock;
};

// The main window logged on to the virtual register in the same process, with what went on the
// line: every request is a payload (code and parameters, no frame).
struct SimShell : VirtualTime, ShellFixture {
    dravlin::sim::SimulatedLink* line = nullptr;

    SimShell()
        : ShellFixture(
              [this](const dravlin::PortSettings&) {
                  auto link = std::make_unique<dravlin::sim::SimulatedLink>(clock);
                  link->setInstantTimeouts(true);
                  line = link.get();
                  return link;
              },
              clock) {
        choose(command::Connect);
    }

    dravlin::sim::RegisterModel& model() const { return line->model(); }

    // A point on the line to look from.
    std::size_t mark() const { return line->written().size(); }

    // The request payloads written since the mark, in order; ENQ polls are left out.
    std::vector<std::string> requestsSince(std::size_t mark) const {
        std::vector<std::string> payloads;
        const std::string& bytes = line->written();
        const std::string start{dravlin::ctl::ESC, dravlin::ctl::P};
        const std::string end{dravlin::ctl::ESC, dravlin::ctl::Backslash};
        for (std::size_t at = bytes.find(start, mark); at != std::string::npos;
             at = bytes.find(start, at + 1)) {
            const std::size_t stop = bytes.find(end, at + start.size());
            if (stop == std::string::npos || stop < at + start.size() + 2) {
                break;
            }
            // The payload without its two checksum digits.
            payloads.push_back(bytes.substr(at + start.size(), stop - at - start.size() - 2));
        }
        return payloads;
    }

    // The same, each payload's bytes as Latin-1 characters, for comparing with QStringLists.
    QStringList requestTextsSince(std::size_t mark) const {
        QStringList texts;
        for (const std::string& payload : requestsSince(mark)) {
            texts.append(QString::fromLatin1(payload));
        }
        return texts;
    }
};
