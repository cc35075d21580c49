// What the program has shown since the screen was last cleared: its text (GBK), the colours it set and
// the cursor moves it made, in order, so that the screen can be drawn again as it stood (after the
// program was stopped and continued, or the window changed size).
//
// The record lives in one fixed buffer. It holds a full listing of the largest catalogue; should a screen
// ever outgrow it, its oldest lines give way.
#pragma once

#include <cstddef>
#include <string_view>

namespace screen_record {

inline constexpr std::size_t capacity = 512 * 1024;

void clear();
void add_text(std::string_view gbk);
void add_colours(int background, int foreground);
void add_cursor_move(int x, int y);

// What stands on the screen, handed back in the order it was shown.
struct replay_sink {
    void (*text)(std::string_view gbk);
    void (*colours)(int background, int foreground);
    void (*cursor_move)(int x, int y);
};
void replay(const replay_sink& sink);

// As replay, but the text after the last line end (or cursor move) is left out: the line the cursor
// stands on, which a line read draws again itself.
void replay_before_last_line(const replay_sink& sink);

// The text of that last line, without its colour changes, cut to `room` bytes; its length.
std::size_t last_line(char* out, std::size_t room);

// True when the oldest part of the screen has been let go.
bool cut();

}  // namespace screen_record
