#include "console/terminal/screen_record.h"

#include <cstring>

namespace {

// Text bytes stand for themselves. A byte 0xFF (never part of GBK text, though a data file may hold it)
// starts an entry: 0xFF 0xFF is the byte 0xFF itself, 0xFF 'C' background foreground a colour change,
// 0xFF 'M' and four bytes (x, y: 16 bits each, low byte first) a cursor move.
constexpr unsigned char mark = 0xFF;
constexpr unsigned char colour_entry = 'C';
constexpr unsigned char move_entry = 'M';
constexpr std::size_t colour_width = 4;
constexpr std::size_t move_width = 6;

unsigned char bytes[screen_record::capacity];
std::size_t size;
std::size_t last_line_start;  // where the text after the last line end or cursor move begins
bool was_cut;

std::size_t entry_width(const unsigned char* at) {
    if (at[0] != mark) return 1;
    switch (at[1]) {
    case colour_entry: return colour_width;
    case move_entry: return move_width;
    default: return 2;
    }
}

// Lets the oldest lines go, up to a line end past half the buffer, keeping the colours that were in
// effect there.
void make_room() {
    std::size_t at = 0;
    unsigned char colours[colour_width];
    bool have_colours = false;
    while (at < size) {
        std::size_t width = entry_width(bytes + at);
        if (width == colour_width) {
            std::memcpy(colours, bytes + at, colour_width);
            have_colours = true;
        }
        bool line_end = width == 1 && bytes[at] == '\n';
        at += width;
        if (line_end && at >= screen_record::capacity / 2) break;
    }
    std::size_t kept_from = at;
    std::size_t head = have_colours ? colour_width : 0;
    std::memmove(bytes + head, bytes + kept_from, size - kept_from);
    if (have_colours) std::memcpy(bytes, colours, colour_width);
    size = size - kept_from + head;
    last_line_start = last_line_start >= kept_from ? last_line_start - kept_from + head : head;
    was_cut = true;
}

void put(const unsigned char* entry, std::size_t width) {
    if (size + width > screen_record::capacity) make_room();
    std::memcpy(bytes + size, entry, width);
    size += width;
}

void replay_up_to(std::size_t end, const screen_record::replay_sink& sink) {
    // Runs of plain text go out whole.
    std::size_t run_start = 0;
    std::size_t run_length = 0;
    auto flush_run = [&] {
        if (run_length > 0) sink.text(std::string_view(reinterpret_cast<const char*>(bytes + run_start), run_length));
        run_length = 0;
    };
    for (std::size_t at = 0; at < end;) {
        const unsigned char* entry = bytes + at;
        std::size_t width = entry_width(entry);
        if (width == 1) {
            if (run_length == 0) run_start = at;
            ++run_length;
        } else {
            flush_run();
            if (width == colour_width) {
                sink.colours(entry[2], entry[3]);
            } else if (width == move_width) {
                sink.cursor_move(entry[2] | entry[3] << 8, entry[4] | entry[5] << 8);
            } else {
                sink.text(std::string_view("\xFF", 1));
            }
        }
        at += width;
    }
    flush_run();
}

}  // namespace

namespace screen_record {

void clear() {
    size = 0;
    last_line_start = 0;
    was_cut = false;
}

void add_text(std::string_view gbk) {
    for (char c : gbk) {
        unsigned char byte = static_cast<unsigned char>(c);
        if (byte == mark) {
            const unsigned char entry[2] = {mark, mark};
            put(entry, 2);
        } else {
            put(&byte, 1);
        }
        if (byte == '\n') last_line_start = size;
    }
}

void add_colours(int background, int foreground) {
    const unsigned char entry[colour_width] = {mark, colour_entry, static_cast<unsigned char>(background & 15),
                                               static_cast<unsigned char>(foreground & 15)};
    put(entry, colour_width);
}

void add_cursor_move(int x, int y) {
    unsigned ux = static_cast<unsigned>(x) & 0xFFFF;
    unsigned uy = static_cast<unsigned>(y) & 0xFFFF;
    const unsigned char entry[move_width] = {mark,
                                             move_entry,
                                             static_cast<unsigned char>(ux & 0xFF),
                                             static_cast<unsigned char>(ux >> 8),
                                             static_cast<unsigned char>(uy & 0xFF),
                                             static_cast<unsigned char>(uy >> 8)};
    put(entry, move_width);
    last_line_start = size;
}

void replay(const replay_sink& sink) { replay_up_to(size, sink); }

void replay_before_last_line(const replay_sink& sink) { replay_up_to(last_line_start, sink); }

std::size_t last_line(char* out, std::size_t room) {
    std::size_t length = 0;
    for (std::size_t at = last_line_start; at < size;) {
        std::size_t width = entry_width(bytes + at);
        if ((width == 1 || width == 2) && length < room) out[length++] = static_cast<char>(bytes[at]);
        at += width;
    }
    return length;
}

bool cut() { return was_cut; }

}  // namespace screen_record
