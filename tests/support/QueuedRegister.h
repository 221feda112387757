#pragma once

#include "EcrConnection.h"
#include "Frame.h"
#include "PortSettings.h"
#include "ScriptedLink.h"
#include "Text.h"

#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <vector>

// A register at the end of scripted links, for the main window's link factory. It answers the
// log-on enquiry as told and every frame with the next scripted reply, and it outlives the links,
// so a test can see what the shell made, wrote and released.
class QueuedRegister {
public:
    // The byte that answers ENQ; none for a silent register.
    std::optional<char> enquiryAnswer = dravlin::ctl::ACK;
    // Raw bytes answering the frames written, in order (see frame()).
    std::deque<std::string> replies;

    std::vector<dravlin::PortSettings> settingsSeen; // one per link made
    std::vector<std::string> writes;                 // over all links, in order
    int linksReleased = 0;

    static std::string frame(const std::string& payload) { return dravlin::wrapFrame(payload); }

    // The newest link, while it exists.
    ScriptedLink* currentLink() const { return current_; }

    // The adapter is pulled out: the newest link's device is gone (reads and writes fail, and the
    // link says so) until a new link is made.
    void unplug() const {
        if (current_) {
            current_->loseDevice();
        }
    }

    dravlin::EcrConnection::LinkFactory factory() {
        return [this](const dravlin::PortSettings& settings) {
            settingsSeen.push_back(settings);
            return std::make_unique<Link>(*this);
        };
    }

private:
    // A scripted link that tells the register when the shell releases it.
    class Link final : public ScriptedLink {
    public:
        explicit Link(QueuedRegister& owner) : owner_(owner) {
            owner_.current_ = this;
            onWrite = [this](const std::string& text, ScriptedLink& line) {
                owner_.answer(text, line);
            };
        }
        ~Link() override {
            ++owner_.linksReleased;
            if (owner_.current_ == this) {
                owner_.current_ = nullptr;
            }
        }

    private:
        QueuedRegister& owner_;
    };

    void answer(const std::string& text, ScriptedLink& line) {
        writes.push_back(text);
        if (text == std::string(1, dravlin::ctl::ENQ)) {
            if (enquiryAnswer) {
                line.feed(std::string(1, *enquiryAnswer));
            }
        } else if (!text.empty() && text[0] == dravlin::ctl::ESC && !replies.empty()) {
            line.feed(replies.front());
            replies.pop_front();
        }
    }

    ScriptedLink* current_ = nullptr;
};
