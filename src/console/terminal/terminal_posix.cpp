// The console on a POSIX terminal: control sequences, the keyboard in one no-echo mode for the whole run,
// the line editor for line reads, and the character set of the locale.
#include "console/platform.h"

#include "console/terminal/byte_line.h"
#include "console/terminal/colour_probe_posix.h"
#include "console/terminal/key_sequence.h"
#include "console/terminal/line_editor_posix.h"
#include "console/terminal/screen_record.h"
#include "console/terminal/terminal_posix.h"
#include "text/charset_posix.h"
#include "text/wipe.h"

#include <cerrno>
#include <clocale>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <langinfo.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

namespace {

bool output_is_terminal;
bool input_is_terminal;
bool input_closed;
// Both ends a terminal: the keyboard stays in the no-echo mode from start to end, lines are edited, and
// the screen is drawn again after a stop or a change of window size.
bool whole_terminal;

// --- output: one write for what goes out together ---------------------------------------------------------------

// In a UTF-8 locale the terminal speaks UTF-8: GBK goes out as UTF-8 and what is typed comes in as GBK.
bool utf8_terminal;

void write_to(int fd, const char* data, std::size_t size) {
    while (size > 0) {
        ssize_t written = ::write(fd, data, size);
        if (written < 0) {
            if (errno == EINTR) continue;
            return;  // a closed or failing output: nothing more can be shown
        }
        data += written;
        size -= static_cast<std::size_t>(written);
    }
}

void write_all(const char* data, std::size_t size) { write_to(STDOUT_FILENO, data, size); }

void write_converted_error(const char* bytes, std::size_t size) { write_to(STDERR_FILENO, bytes, size); }

// Bytes waiting to go out: a clear screen waits for the screen drawn after it, so that both go out in one
// write. The console's buffer is smaller than this even once converted to UTF-8.
constexpr std::size_t outgoing_capacity = 32768;
char outgoing[outgoing_capacity];
std::size_t outgoing_size;

void send_outgoing() {
    write_all(outgoing, outgoing_size);
    outgoing_size = 0;
}

void add_outgoing(const char* bytes, std::size_t size) {
    if (outgoing_size + size > outgoing_capacity) send_outgoing();
    if (size > outgoing_capacity) {
        write_all(bytes, size);
        return;
    }
    std::memcpy(outgoing + outgoing_size, bytes, size);
    outgoing_size += size;
}

void add_gbk_text(std::string_view gbk) {
    if (utf8_terminal) gbk_to_utf8(gbk.data(), gbk.size(), add_outgoing);
    else add_outgoing(gbk.data(), gbk.size());
}

// --- terminal modes and colours, restored on every way out ----------------------------------------------------

termios saved_modes;
termios run_modes;
volatile std::sig_atomic_t run_mode_on;
// Standard input a terminal, output elsewhere: between reads the keyboard echoes nothing, so keys typed
// during the animations (the password too) stay unseen; a line read echoes as the user's modes do.
termios quiet_modes;
volatile std::sig_atomic_t quiet_mode_on;

colour_way colours_by = colour_way::default_colours;
bool colours_set;
int current_background;
int current_foreground;

// The sequence that shows the colours last set, kept whole so a signal handler can send it again.
char colour_sequence[64];
volatile std::sig_atomic_t colour_length;
const char default_colours_reset[] = "\033]110\007\033]111\007";
const char character_colours_reset[] = "\033[0m";

// Only async-signal-safe calls: these run from the signal handlers too.
void restore_terminal(int when = TCSANOW) {
    if (run_mode_on || quiet_mode_on) ::tcsetattr(STDIN_FILENO, when, &saved_modes);
    if (output_is_terminal && colour_length > 0) {
        const char* reset = colours_by == colour_way::character_colours ? character_colours_reset : default_colours_reset;
        std::size_t length = colours_by == colour_way::character_colours ? sizeof character_colours_reset - 1
                                                                          : sizeof default_colours_reset - 1;
        ssize_t ignored = ::write(STDOUT_FILENO, reset, length);
        (void)ignored;
    }
}

void reapply_terminal() {
    if (run_mode_on) ::tcsetattr(STDIN_FILENO, TCSANOW, &run_modes);
    else if (quiet_mode_on) ::tcsetattr(STDIN_FILENO, TCSANOW, &quiet_modes);
    if (output_is_terminal && colour_length > 0) {
        ssize_t ignored = ::write(STDOUT_FILENO, colour_sequence, static_cast<std::size_t>(colour_length));
        (void)ignored;
    }
}

// Set by the signals after which the screen is drawn again; served where the program waits.
constexpr int redraw_after_resize = 1;
constexpr int redraw_after_stop = 2;
volatile std::sig_atomic_t redraw_requested;

// Until the program clears the screen, what stands on it above the program's lines is the user's (the
// shell's, its scrollback): a redraw must not wipe it.
bool screen_cleared;

void on_ending_signal(int signal_number) {
    restore_terminal();
    std::signal(signal_number, SIG_DFL);
    std::raise(signal_number);
}

void install(int signal_number, void (*handler)(int), int flags);

void on_stop_signal(int) {
    int saved_errno = errno;
    restore_terminal();
    std::signal(SIGTSTP, SIG_DFL);
    sigset_t stop;
    sigemptyset(&stop);
    sigaddset(&stop, SIGTSTP);
    sigprocmask(SIG_UNBLOCK, &stop, nullptr);
    std::raise(SIGTSTP);  // stops here until fg
    install(SIGTSTP, on_stop_signal, 0);
    errno = saved_errno;
}

void on_continue_signal(int) {
    int saved_errno = errno;
    reapply_terminal();
    if (whole_terminal) redraw_requested = redraw_after_stop;
    errno = saved_errno;
}

void on_window_change(int) {
    if (redraw_requested == 0) redraw_requested = redraw_after_resize;
}

void install(int signal_number, void (*handler)(int), int flags) {
    struct sigaction action {};
    action.sa_handler = handler;
    action.sa_flags = flags;
    sigemptyset(&action.sa_mask);
    sigaction(signal_number, &action, nullptr);
}

void restore_at_exit() {
    send_outgoing();
    restore_terminal();
    colour_length = 0;
    run_mode_on = 0;
    quiet_mode_on = 0;
}

// Off the whole-run mode (standard input a terminal, output elsewhere): the keyboard in non-canonical,
// no-echo mode for one key read.
class raw_key_mode {
public:
    raw_key_mode() {
        if (!input_is_terminal || run_mode_on) return;
        switching_ = true;
        ::tcsetattr(STDIN_FILENO, TCSANOW, &run_modes);
        run_mode_on = 1;
    }
    raw_key_mode(const raw_key_mode&) = delete;
    raw_key_mode& operator=(const raw_key_mode&) = delete;
    ~raw_key_mode() {
        if (!switching_) return;
        ::tcsetattr(STDIN_FILENO, TCSANOW, quiet_mode_on ? &quiet_modes : &saved_modes);
        run_mode_on = 0;
    }

private:
    bool switching_ = false;
};

// Off the whole-run mode: the user's own modes, echo included, for one line read.
class echoing_line_mode {
public:
    echoing_line_mode() {
        if (!quiet_mode_on) return;
        switching_ = true;
        quiet_mode_on = 0;
        ::tcsetattr(STDIN_FILENO, TCSANOW, &saved_modes);
    }
    echoing_line_mode(const echoing_line_mode&) = delete;
    echoing_line_mode& operator=(const echoing_line_mode&) = delete;
    ~echoing_line_mode() {
        if (!switching_) return;
        ::tcsetattr(STDIN_FILENO, TCSANOW, &quiet_modes);
        quiet_mode_on = 1;
    }

private:
    bool switching_ = false;
};

// --- colours ------------------------------------------------------------------------------------------------

int colour_bytes(int background, int foreground, char* out, std::size_t room) {
    if (colours_by == colour_way::character_colours) {
        // The console's palette in the terminal's sixteen character colours: 0-7 plain, 8-15 bright.
        static const int ansi_order[8] = {0, 4, 2, 6, 1, 5, 3, 7};
        int fg = (foreground & 8 ? 90 : 30) + ansi_order[foreground & 7];
        int bg = (background & 8 ? 100 : 40) + ansi_order[background & 7];
        return std::snprintf(out, room, "\033[0;%d;%dm", fg, bg);
    }
    static const char* const palette[16] = {"000000", "000080", "008000", "008080", "800000", "800080",
                                            "808000", "C0C0C0", "808080", "0000FF", "00FF00", "00FFFF",
                                            "FF0000", "FF00FF", "FFFF00", "FFFFFF"};
    return std::snprintf(out, room, "\033]10;#%s\007\033]11;#%s\007", palette[foreground & 15],
                         palette[background & 15]);
}

void add_colours(int background, int foreground) {
    char sequence[sizeof colour_sequence];
    int length = colour_bytes(background, foreground, sequence, sizeof sequence);
    colour_length = 0;
    std::memcpy(colour_sequence, sequence, static_cast<std::size_t>(length));
    colour_length = length;
    add_outgoing(sequence, static_cast<std::size_t>(length));
}

void add_cursor_move(int x, int y) {
    char sequence[32];
    int length = std::snprintf(sequence, sizeof sequence, "\033[%d;%dH", y + 1, x + 1);
    add_outgoing(sequence, static_cast<std::size_t>(length));
}

constexpr char terminal_clear[] = "\033[H\033[2J\033[3J";

// --- drawing the screen again ------------------------------------------------------------------------------

const screen_record::replay_sink redraw_sink = {
    [](std::string_view gbk) { add_gbk_text(gbk); },
    [](int background, int foreground) { add_colours(background, foreground); },
    [](int x, int y) { add_cursor_move(x, y); },
};

void redraw_start() {
    add_outgoing(terminal_clear, sizeof terminal_clear - 1);
    if (colours_set) add_colours(current_background, current_foreground);
}

void redraw_whole_screen() {
    redraw_start();
    screen_record::replay(redraw_sink);
    send_outgoing();
}

void (*redraw)() = redraw_whole_screen;

// On a screen the program has not cleared, a change of size is left to the terminal, and after a stop
// only the line being answered is shown again, below what the shell wrote meanwhile.
void redraw_own_line() {
    char shown[1024];
    std::size_t size = screen_record::last_line(shown, sizeof shown);
    add_gbk_text(std::string_view(shown, size));
    send_outgoing();
}

void serve_redraw() {
    if (!redraw_requested) return;
    bool after_stop = redraw_requested == redraw_after_stop;
    redraw_requested = 0;
    if (screen_cleared) redraw();
    else if (after_stop) redraw_own_line();
}

// --- input ----------------------------------------------------------------------------------------------------

// Bytes that came in while the terminal was asked about its colours, not part of its answers: keys
// typed ahead, read before anything else.
unsigned char early_bytes[64];
std::size_t early_count;
std::size_t early_next;

// A byte read that belongs to the next piece of input: the first byte of a character that did not fit.
int held_byte = -1;

// One byte of standard input, or -1 at its end. within_ms >= 0: -1 also when nothing comes in that time.
int read_input_byte(int within_ms) {
    if (held_byte >= 0) {
        int byte = held_byte;
        held_byte = -1;
        return byte;
    }
    if (early_next < early_count) return early_bytes[early_next++];
    if (input_closed) return -1;
    for (;;) {
        serve_redraw();
        pollfd wait{STDIN_FILENO, POLLIN, 0};
        int ready = ::poll(&wait, 1, within_ms);
        if (ready < 0 && errno == EINTR) continue;
        if (ready == 0 && within_ms >= 0) return -1;
        unsigned char byte;
        ssize_t got = ::read(STDIN_FILENO, &byte, 1);
        if (got == 1) return byte;
        if (got < 0 && (errno == EINTR || errno == EAGAIN)) continue;
        input_closed = true;  // the end, or a terminal that went away
        return -1;
    }
}

// Codes of one key press not yet handed out: the second code of a two-code key, the bytes of a character.
unsigned char queued_keys[8];
int queued_count;
int queued_next;

void queue(const unsigned char* codes, int size) {
    queued_count = 0;
    queued_next = 0;
    for (int k = 0; k < size && k < static_cast<int>(sizeof queued_keys); ++k) queued_keys[queued_count++] = codes[k];
}

// The rest of a UTF-8 character typed as one key, converted to GBK codes.
void queue_character(unsigned char lead) {
    char gbk[4];
    std::size_t size = read_utf8_key(lead, [] { return read_input_byte(-1); }, gbk);
    queue(reinterpret_cast<unsigned char*>(gbk), static_cast<int>(size));
    wipe_bytes(gbk, sizeof gbk);
}

// An escape sequence after Esc, as the two codes of the console's key, or a lone Esc.
// 0 for a terminal's answer, which is no key.
int queue_escape() {
    unsigned char codes[2];
    int size = read_key_sequence(read_input_byte, codes);
    queue(codes, size);
    wipe_bytes(codes, sizeof codes);  // an arrow key may be a password key too
    return size;
}

}  // namespace

// --- for the line editor ------------------------------------------------------------------------------------

namespace terminal {

int read_byte(int within_ms) { return read_input_byte(within_ms); }

int read_escape_codes(unsigned char codes[2]) { return read_key_sequence(read_input_byte, codes); }

void write_raw(const char* bytes, std::size_t size) {
    add_outgoing(bytes, size);
    send_outgoing();
}

void set_redraw(void (*editor_redraw)()) { redraw = editor_redraw != nullptr ? editor_redraw : redraw_whole_screen; }

void redraw_before_last_line() {
    redraw_start();
    screen_record::replay_before_last_line(redraw_sink);
    send_outgoing();
}

}  // namespace terminal

namespace platform {

void start_for_messages() {
    std::setlocale(LC_ALL, "");
    std::setlocale(LC_NUMERIC, "C");  // "%lf" reads and shows a full stop in every locale
    const char* codeset = nl_langinfo(CODESET);
    utf8_terminal = codeset != nullptr && (std::strcmp(codeset, "UTF-8") == 0 || std::strcmp(codeset, "utf8") == 0);
    if (utf8_terminal) utf8_terminal = open_utf8_conversion();
    output_is_terminal = ::isatty(STDOUT_FILENO) == 1;
    input_is_terminal = ::isatty(STDIN_FILENO) == 1 && ::tcgetattr(STDIN_FILENO, &saved_modes) == 0;
    std::atexit(restore_at_exit);
}

void start() {
    start_for_messages();

    // No echo, no line discipline: the program shows what it takes. Enter gives '\r'; Ctrl-C and Ctrl-Z
    // still signal.
    run_modes = saved_modes;
    run_modes.c_lflag &= static_cast<tcflag_t>(~(ICANON | ECHO | ECHOE | ECHOK | ECHONL | ECHOCTL | ECHOKE | IEXTEN));
    run_modes.c_iflag &= static_cast<tcflag_t>(~(ICRNL | INLCR | IGNCR));
    run_modes.c_cc[VMIN] = 1;
    run_modes.c_cc[VTIME] = 0;
    // The keys only the line discipline knew, off as the line editor has them off.
    for (int key : {VEOF, VREPRINT, VWERASE, VLNEXT}) run_modes.c_cc[key] = _POSIX_VDISABLE;

    install(SIGINT, on_ending_signal, 0);
    install(SIGTERM, on_ending_signal, 0);
    install(SIGHUP, on_ending_signal, 0);
    install(SIGQUIT, on_ending_signal, 0);
    install(SIGPIPE, on_ending_signal, 0);
    // No restart: a wait that these interrupt serves the redraw at once.
    install(SIGTSTP, on_stop_signal, 0);
    install(SIGCONT, on_continue_signal, 0);

    // The editor is set up before the mode: it learns the user's modes as they are.
    whole_terminal = input_is_terminal && output_is_terminal && line_editor_start();
    if (!whole_terminal) {
        if (!input_is_terminal) return;
        quiet_modes = saved_modes;
        quiet_modes.c_lflag &= static_cast<tcflag_t>(~(ECHO | ECHONL));
        ::tcsetattr(STDIN_FILENO, TCSANOW, &quiet_modes);
        quiet_mode_on = 1;
        return;
    }
    ::tcsetattr(STDIN_FILENO, TCSANOW, &run_modes);
    run_mode_on = 1;
    install(SIGWINCH, on_window_change, 0);

    colour_answer answer = probe_colours([](int within_ms) {
        if (input_closed) return -1;
        pollfd wait{STDIN_FILENO, POLLIN, 0};
        int ready;
        do ready = ::poll(&wait, 1, within_ms);
        while (ready < 0 && errno == EINTR);
        if (ready <= 0) return -1;
        unsigned char byte;
        return ::read(STDIN_FILENO, &byte, 1) == 1 ? static_cast<int>(byte) : -1;
    }, [](const char* bytes, std::size_t size) { write_all(bytes, size); });
    colours_by = answer.way;
    early_count = answer.other_size < sizeof early_bytes ? answer.other_size : sizeof early_bytes;
    std::memcpy(early_bytes, answer.other, early_count);
}

void write_out(const char* bytes, std::size_t size) {
    screen_record::add_text(std::string_view(bytes, size));
    add_gbk_text(std::string_view(bytes, size));
    send_outgoing();
}

void write_error(const char* bytes, std::size_t size) {
    send_outgoing();  // what was shown before the message stays before it
    if (utf8_terminal) gbk_to_utf8(bytes, size, write_converted_error);
    else write_to(STDERR_FILENO, bytes, size);
}

std::size_t text_to_gbk(const char* text, std::size_t size, char* out) {
    if (utf8_terminal) return utf8_to_gbk(text, size, out, size);
    std::memcpy(out, text, size);
    return size;
}

std::size_t read_line(char* buffer, std::size_t capacity, line_rule rule) {
    send_outgoing();
    if (whole_terminal) {
        std::size_t got = line_editor_read(buffer, capacity, rule);
        ::tcsetattr(STDIN_FILENO, TCSANOW, &run_modes);  // the editor leaves its own idea of the mode behind
        return got;
    }
    echoing_line_mode echoing;
    if (!utf8_terminal) return read_byte_line(buffer, capacity, [] { return read_input_byte(-1); });
    return read_utf8_line_piece(buffer, capacity, [] { return read_input_byte(-1); },
                                [](int byte) { held_byte = byte; });
}

int read_key() {
    send_outgoing();
    if (queued_next < queued_count) return queued_keys[queued_next++];
    raw_key_mode keyboard;
    int byte;
    for (;;) {
        byte = read_input_byte(-1);
        if (byte < 0) return -1;
        if (!input_is_terminal || byte != 27) break;
        if (queue_escape() > 0) return queued_keys[queued_next++];
        // a terminal's answer, which is no key: the next byte
    }
    if (input_is_terminal && byte == 127) {
        const unsigned char backspace = 8;  // the console's Backspace
        queue(&backspace, 1);
    } else if (utf8_terminal && byte >= 0x80) {
        queue_character(static_cast<unsigned char>(byte));
    } else {
        return byte;
    }
    return queued_keys[queued_next++];
}

void forget_typed_keys() {
    wipe_bytes(queued_keys, sizeof queued_keys);
    wipe_bytes(early_bytes, early_next);  // keys typed during the colour question, already handed out
    queued_count = 0;
    queued_next = 0;
}

void clear_screen() {
    screen_cleared = true;
    screen_record::clear();
    if (colours_set) screen_record::add_colours(current_background, current_foreground);
    if (output_is_terminal) add_outgoing(terminal_clear, sizeof terminal_clear - 1);
    else add_outgoing("\f", 1);
}

void set_colors(int background, int foreground) {
    if (!output_is_terminal) {
        send_outgoing();
        return;
    }
    colours_set = true;
    current_background = background & 15;
    current_foreground = foreground & 15;
    screen_record::add_colours(current_background, current_foreground);
    add_colours(current_background, current_foreground);
    send_outgoing();
}

void move_cursor(int x, int y) {
    if (!output_is_terminal) {
        send_outgoing();
        return;
    }
    screen_record::add_cursor_move(x, y);
    add_cursor_move(x, y);
    send_outgoing();
}

void wait_for_key() {
    write_out(pause_prompt.data(), pause_prompt.size());
    read_key();
    queued_next = queued_count;  // the pause takes the whole key press, both codes of an arrow key too
    write_out("\n", 1);
}

void sleep_ms(int milliseconds) {
    send_outgoing();
    timespec left{milliseconds / 1000, static_cast<long>(milliseconds % 1000) * 1000000L};
    while (::nanosleep(&left, &left) != 0 && errno == EINTR) serve_redraw();
}

void end_process(int status) {
    send_outgoing();
    // Keys typed for the program stay with it: none of them reaches the shell after it.
    restore_terminal(TCSAFLUSH);
    colour_length = 0;
    run_mode_on = 0;
    quiet_mode_on = 0;
    std::exit(status);
}

}  // namespace platform
