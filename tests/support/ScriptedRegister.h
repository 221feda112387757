#pragma once

#include "EcrSession.h"
#include "FakeClock.h"
#include "Frame.h"
#include "RegisterReplies.h"
#include "ScriptedLink.h"
#include "Text.h"

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

// A session on a scripted link whose far end answers every request frame at once. The tests see
// what a register would: the request payloads in order, and whatever the session hands back.
struct ScriptedRegister {
    ScriptedRegister() {
        link.onWrite = [this](const std::string& written, ScriptedLink& line) {
            if (written.size() < 6 || written[0] != dravlin::ctl::ESC) {
                return; // a control byte; no test here waits for one
            }
            const std::string request = dravlin::unwrapFrame(written);
            requests.push_back(request);
            std::string frame =
                dravlin::wrapFrame(answer ? answer(request) : testkit::accepted(request));
            if (requests.size() - 1 == garbledReply) {
                frame[frame.size() - 3] ^= 0x01; // second checksum digit off by one
            }
            line.feed(frame);
        };
        session.setProgressHook([this](int value) { progress.push_back(value); });
    }

    FakeClock clock;
    ScriptedLink link{&clock};
    dravlin::EcrSession session{&link, clock};

    // Reply payload for each request payload; empty means every request is accepted without data.
    std::function<std::string(const std::string&)> answer;

    // The request (counted from 0) whose reply arrives with a wrong checksum.
    std::size_t garbledReply = static_cast<std::size_t>(-1);

    std::vector<std::string> requests;
    std::vector<int> progress;
};
