// The scripted console's events as short readable lines, adjacent texts joined, so a test can set out a
// whole screen sequence in order: "sleep 200", "colour 0 10", "text ...", "clear", "cursor 5 3", "key",
// "line", "keys forgotten", "pause", "exit 1".
#pragma once

#include "support/test_console.h"

#include <string>
#include <vector>

inline std::vector<std::string> event_trace() {
    using test_console::event;
    std::vector<std::string> trace;
    for (const event& e : test_console::events()) {
        switch (e.kind) {
        case event::text:
            if (!trace.empty() && trace.back().starts_with("text ")) trace.back() += e.bytes;
            else trace.push_back("text " + e.bytes);
            break;
        case event::clear: trace.push_back("clear"); break;
        case event::colour: trace.push_back("colour " + std::to_string(e.a) + " " + std::to_string(e.b)); break;
        case event::cursor: trace.push_back("cursor " + std::to_string(e.a) + " " + std::to_string(e.b)); break;
        case event::pause: trace.push_back("pause"); break;
        case event::sleep: trace.push_back("sleep " + std::to_string(e.a)); break;
        case event::key_read: trace.push_back("key"); break;
        case event::line_read: trace.push_back("line"); break;
        case event::keys_forgotten: trace.push_back("keys forgotten"); break;
        case event::exit: trace.push_back("exit " + std::to_string(e.a)); break;
        }
    }
    return trace;
}

// The colours of the last colour change, as "colour <background> <foreground>"; empty when there was none.
inline std::string last_colour() {
    std::string last;
    for (const std::string& line : event_trace())
        if (line.starts_with("colour ")) last = line;
    return last;
}
