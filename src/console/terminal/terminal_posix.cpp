// The console on a POSIX terminal: control sequences, the keyboard in one no-echo mode for the whole run,
// the line editor for line reads, and the character set of the locale.
#include "console/platform.h"

#include "console/terminal/byte_line.h"
#include "console/terminal/colour_probe_posix.h"
#include "console/terminal/key_sequence.h"
#include "console/terminal/screen_record.h"
#include "console/terminal/terminal_modes_posix.h"
#include "console/terminal/terminal_posix.h"
#include "text/charset.h"
#include "text/typed_text.h"
#include "text/wipe.h"

#include <atomic>
#include <cerrno>
#include <clocale>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#ifdef VANDREL_COVERAGE
extern "C" void __gcov_dump();
#endif

namespace {

// --- the terminal's state -------------------------------------------------------------------------------------

// What the signal handlers read or write. They may run between any two instructions of the program, so:
// what they only read is set before the handler that reads it is installed, or before a flag of type
// volatile sig_atomic_t says it is there (the flag written last); what they write, or what the program
// changes while they may run, is volatile sig_atomic_t, the one type a handler and the program can share.
struct signal_shared {
    // Set once at start, before the handlers (quiet_modes before quiet_mode_on): read by every restore.
    termios saved_modes;  // the user's own modes
    termios run_modes;    // no echo, no line discipline: the whole run when both ends are a terminal
    // Standard input a terminal, output elsewhere: between reads the keyboard echoes nothing, so keys typed
    // during the animations (the password too) stay unseen; a line read echoes as the user's modes do.
    termios quiet_modes;
    // Which of the modes above the keyboard is in now; the restore puts saved_modes back after either.
    volatile std::sig_atomic_t run_mode_on;
    volatile std::sig_atomic_t quiet_mode_on;
    // The terminal holds the program's modes, or shows its colours, now: set when they are sent, cleared
    // when the user's are put back. Only while the program is in the terminal's foreground process group
    // does it send them; these say what is left to undo if the shell took the terminal back meanwhile.
    volatile std::sig_atomic_t modes_shown;
    volatile std::sig_atomic_t colours_shown;
    bool output_is_terminal;  // set at start, before the handlers
    int terminal_fd = -1;     // the terminal whose foreground the program needs (input's, else output's)
    // Both ends a terminal: the keyboard stays in the no-echo mode from start to end, lines are edited, and
    // the screen is drawn again after a stop or a change of window size. Set at start, before the handlers.
    volatile std::sig_atomic_t whole_terminal;
    // How the colours are shown, learnt from the terminal's answer before any colour is set (colour_length
    // still 0): the restore reads it only once colours were set.
    colour_way colours_by = colour_way::default_colours;
    // The sequence that shows the colours last set, sent again from the program's own flow once a stop or
    // the shell took them off (reapply_terminal). The handlers read only colour_length: above 0 once
    // colours were set, so that a restore resets them.
    char colour_sequence[64];
    volatile std::sig_atomic_t colour_length;
    // Set by the signals after which the screen is drawn again (redraw_after_resize, redraw_after_stop);
    // served and cleared where the program waits.
    volatile std::sig_atomic_t redraw_requested;
    // Once the program has its last words (a save of what the data file lacks), Ctrl-C, SIGTERM and SIGHUP
    // no longer end it in the handler: the handler notes the first signal and wakes the program's wait
    // through the pipe, and the program ends by that signal from its own flow once the words are said.
    volatile std::sig_atomic_t ending_deferred;
    volatile std::sig_atomic_t ending_signal;
    int wake_write = -1;  // the pipe's ends, made before ending_deferred is set; non-blocking
    int wake_read = -1;
};

void redraw_whole_screen();

// Bytes waiting to go out: a clear screen waits for the screen drawn after it, so that both go out in one
// write. The console's buffer is smaller than this even once converted to UTF-8.
constexpr std::size_t outgoing_capacity = 32768;

// The rest, which only the program's own flow touches.
struct terminal_state {
    bool input_is_terminal;
    bool input_closed;  // standard input ended, or its terminal went away
    // In a UTF-8 locale (or one naming no character set, at a terminal) the terminal speaks UTF-8: GBK goes
    // out as UTF-8 and what is typed comes in as GBK.
    bool utf8_terminal;
    // Standard error speaks UTF-8 as well, and, with no character set named, wherever it is a terminal:
    // `vandrel > log` at a terminal of today shows its refusal to start readable.
    bool utf8_errors;

    char outgoing[outgoing_capacity];
    std::size_t outgoing_size;

    bool colours_set;
    int current_background;
    int current_foreground;

    // Until the program clears the screen, what stands on it above the program's lines is the user's (the
    // shell's, its scrollback): a redraw must not wipe it.
    bool screen_cleared;
    void (*redraw)() = redraw_whole_screen;  // the line editor's own while a line is edited
    void (*resize_redraw)() = nullptr;       // the program's own after a change of size while a key is read
    bool reading_key;

    // Bytes that came in while the terminal was asked about its colours, not part of its answers: keys
    // typed ahead, read before anything else.
    unsigned char early_bytes[64];
    std::size_t early_count;
    std::size_t early_next;
    // A byte read that belongs to the next piece of input: the first byte of a character that did not fit,
    // or the byte that broke a key's character off.
    held_back_byte held;
    // Codes of one key press not yet handed out: the second code of a two-code key, the bytes of a character.
    unsigned char queued_keys[8];
    int queued_count;
    int queued_next;

    // A terminal that knows no control sequences (TERM=dumb, or a TERM no terminfo entry describes, as in
    // an editor's shell buffer): nothing is asked of it, no colour or cursor move is sent, a clear is a
    // form feed as through a pipe, and lines are typed in the terminal's own line mode.
    bool dumb_terminal;
    // An xterm's clear drops what the window shows: before the first clear those lines are scrolled into
    // its history.
    bool clear_drops_lines;

    bool at_line_start = true;          // the text out so far ends with a line end, or the screen was cleared
    void (*last_words)() = nullptr;     // what the program says and does before a signal ends it

    // Why standard output could not be written (an errno), 0 while it can: from then on nothing more goes
    // there, and the program ends at its next wait, its last words said on standard error.
    int screen_lost = 0;
    bool last_words_to_errors = false;  // the last words after a lost screen go to standard error
    bool lost_screen_told = false;      // a caller said on standard error that its output failed
};

signal_shared shared;
terminal_state state;

// --- output: one write for what goes out together ---------------------------------------------------------------

// False, with errno, when the output fails: a closed or failing output shows nothing more.
bool write_to(int fd, const char* data, std::size_t size) {
    while (size > 0) {
        ssize_t written = ::write(fd, data, size);
        if (written < 0) {
            if (errno == EINTR) continue;
            if (errno == EAGAIN || errno == EWOULDBLOCK) {  // a terminal another program made non-blocking
                pollfd room{fd, POLLOUT, 0};
                if (::poll(&room, 1, -1) >= 0 || errno == EINTR) continue;
            }
            return false;
        }
        data += written;
        size -= static_cast<std::size_t>(written);
    }
    return true;
}

// The screen: once a write to it fails (EIO, ENOSPC, EPIPE, ...), nothing more is sent.
void write_all(const char* data, std::size_t size) {
    if (state.screen_lost != 0) return;
    if (!write_to(STDOUT_FILENO, data, size)) state.screen_lost = errno != 0 ? errno : EIO;
}

void write_converted_error(const char* bytes, std::size_t size) { write_to(STDERR_FILENO, bytes, size); }

void write_error_text(const char* bytes, std::size_t size);

void await_foreground();

void send_outgoing() {
    if (state.outgoing_size == 0) return;
    if (shared.output_is_terminal) await_foreground();  // nothing drawn over the shell's lines
    write_all(state.outgoing, state.outgoing_size);
    state.outgoing_size = 0;
}

void add_outgoing(const char* bytes, std::size_t size) {
    if (state.outgoing_size + size > outgoing_capacity) send_outgoing();
    if (size > outgoing_capacity) {
        if (shared.output_is_terminal) await_foreground();
        write_all(bytes, size);
        return;
    }
    std::memcpy(state.outgoing + state.outgoing_size, bytes, size);
    state.outgoing_size += size;
}

void add_gbk_text(std::string_view gbk) {
    if (state.utf8_terminal) gbk_to_utf8(gbk.data(), gbk.size(), add_outgoing);
    else add_outgoing(gbk.data(), gbk.size());
}

// --- terminal modes and colours, restored on every way out ----------------------------------------------------

const char default_colours_reset[] = "\033]110\007\033]111\007";
const char character_colours_reset[] = "\033[0m";

// Only async-signal-safe calls from here to the handlers: these run from the signal handlers too.

// False while another process group has the terminal: the shell, once it has seen the program stop. A
// terminal that is not the controlling one, or that went away, counts as the program's own: its reads
// and writes find that out.
bool in_foreground() {
    if (shared.terminal_fd < 0) return true;
    pid_t owner = ::tcgetpgrp(shared.terminal_fd);
    return owner < 0 || owner == ::getpgrp();
}

// The keyboard into one of the modes, from the program's own flow or a handler.
void set_modes(const termios& modes, int when = TCSANOW) {
    ::tcsetattr(STDIN_FILENO, when, &modes);
    shared.modes_shown = &modes != &shared.saved_modes;
}

void write_colour_reset() {
    const char* reset = shared.colours_by == colour_way::character_colours ? character_colours_reset : default_colours_reset;
    std::size_t length = shared.colours_by == colour_way::character_colours ? sizeof character_colours_reset - 1
                                                                      : sizeof default_colours_reset - 1;
    ssize_t ignored = ::write(STDOUT_FILENO, reset, length);
    (void)ignored;
    shared.colours_shown = 0;
}

bool same_modes(const termios& a, const termios& b) {
    return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag && a.c_lflag == b.c_lflag;
}

// The shell has the terminal, but modes and colours set again just as it took the terminal back (after a
// continue it had not seen) may still be on it, and a shell that does not set its own modes reads its command
// line in them (Enter no longer ends a line). They go back to the user's, unless the shell has put its own
// modes there already. SIGTTOU is held off meanwhile, or the kernel would stop the program for it.
void hand_back_from_background() {
    if (!shared.modes_shown && !shared.colours_shown) return;
    sigset_t hold;
    sigset_t before;
    sigemptyset(&hold);
    sigaddset(&hold, SIGTTOU);
    sigprocmask(SIG_BLOCK, &hold, &before);
    termios now;
    if (shared.modes_shown && ::tcgetattr(STDIN_FILENO, &now) == 0 &&
        (same_modes(now, shared.run_modes) || same_modes(now, shared.quiet_modes)))
        ::tcsetattr(STDIN_FILENO, TCSANOW, &shared.saved_modes);
    shared.modes_shown = 0;
    if (shared.colours_shown) write_colour_reset();
    sigprocmask(SIG_SETMASK, &before, nullptr);
}

void restore_terminal(int when = TCSANOW) {
    if (!in_foreground()) {
        hand_back_from_background();
        return;
    }
    if (shared.run_mode_on || shared.quiet_mode_on) set_modes(shared.saved_modes, when);
    if (shared.output_is_terminal && shared.colour_length > 0) write_colour_reset();
}

// What a stop took off the terminal, set again in the foreground; true when anything was.
bool reapply_terminal() {
    bool again = false;
    if (!shared.modes_shown && (shared.run_mode_on || shared.quiet_mode_on)) {
        set_modes(shared.run_mode_on ? shared.run_modes : shared.quiet_modes);
        again = true;
    }
    if (!shared.colours_shown && shared.output_is_terminal && shared.colour_length > 0) {
        ssize_t ignored = ::write(STDOUT_FILENO, shared.colour_sequence, static_cast<std::size_t>(shared.colour_length));
        (void)ignored;
        shared.colours_shown = 1;
        again = true;
    }
    return again;
}

// The requests of redraw_requested.
constexpr int redraw_after_resize = 1;
constexpr int redraw_after_stop = 2;

void end_by(int signal_number) {
#ifdef VANDREL_COVERAGE
    __gcov_dump();  // ended by the signal, the program would write no coverage counts
#endif
    std::signal(signal_number, SIG_DFL);
    std::raise(signal_number);
}

// Ctrl-C, SIGTERM, SIGHUP (and SIGQUIT, which always ends the program here).
void on_ending_signal(int signal_number) {
    bool deferrable = signal_number == SIGINT || signal_number == SIGTERM || signal_number == SIGHUP;
    if (!deferrable || !shared.ending_deferred) {
        restore_terminal();
        end_by(signal_number);
        return;
    }
    int saved_errno = errno;
    if (shared.ending_signal == 0) shared.ending_signal = signal_number;
    const char wake = 0;
    ssize_t ignored = ::write(shared.wake_write, &wake, 1);  // full already: the program is woken anyway
    (void)ignored;
    errno = saved_errno;
}

void install(int signal_number, void (*handler)(int), int flags);

void install_stop_handler();

// SIGCONT is held while this runs (its handler waits until this one returns): one sent after the stop,
// even before this handler began, is pending here, and then the program does not stop at all, as it would
// not have without a handler. (One that comes between that look and the stop is lost to the stop: the
// program stays stopped, with the user's modes on, until fg.)
void on_stop_signal(int) {
    int saved_errno = errno;
    restore_terminal();
    std::signal(SIGTSTP, SIG_DFL);
    sigset_t pending;
    sigpending(&pending);
    if (sigismember(&pending, SIGCONT) != 1) {
        sigset_t stop;
        sigemptyset(&stop);
        sigaddset(&stop, SIGTSTP);
        sigprocmask(SIG_UNBLOCK, &stop, nullptr);
        std::raise(SIGTSTP);  // stops here until fg
    }
    install_stop_handler();
    errno = saved_errno;
}

void install_stop_handler() {
    struct sigaction action {};
    action.sa_handler = on_stop_signal;
    sigemptyset(&action.sa_mask);
    sigaddset(&action.sa_mask, SIGCONT);
    sigaction(SIGTSTP, &action, nullptr);
}

// The modes and colours are set again from the program's own flow (await_foreground), where it next needs
// the terminal, and only once the terminal is its own: continued in the background (kill -CONT, bg), it
// waits there, touching nothing, for the fg that continues it once more. A stop that comes before the
// stop handler is back in place stops the program with the user's modes on.
void on_continue_signal(int) {
    int saved_errno = errno;
    if (!in_foreground()) hand_back_from_background();
    errno = saved_errno;
}

void on_window_change(int) {
    if (shared.redraw_requested == 0) shared.redraw_requested = redraw_after_resize;
}

void install(int signal_number, void (*handler)(int), int flags) {
    struct sigaction action {};
    action.sa_handler = handler;
    action.sa_flags = flags;
    sigemptyset(&action.sa_mask);
    sigaction(signal_number, &action, nullptr);
}

// How often a program waiting in the background looks whether the terminal is its own again.
constexpr long background_look_ms = 100;

// Where the program next needs the terminal, and another process group has it (continued in the
// background): it waits, touching nothing, for the fg that gives it back, or for a signal that ends it.
// A shell's fg of a job that runs already (after bg, or a kill -CONT) only hands it the terminal and sends
// no continue, so the wait looks at the terminal's foreground now and then as well. Back in the
// foreground its modes are set again if the continue could not, and the screen is drawn again.
void await_foreground() {
    if (shared.terminal_fd < 0) return;
    sigset_t held;
    sigset_t before;
    sigemptyset(&held);
    for (int signal_number : {SIGCONT, SIGTSTP, SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGWINCH}) sigaddset(&held, signal_number);
    sigprocmask(SIG_BLOCK, &held, &before);
    while (!in_foreground() && shared.ending_signal == 0) {
        hand_back_from_background();
        // The signals held above wake it, none slipping in between; the time out is the next look.
        const timespec look{0, background_look_ms * 1000000L};
        ::ppoll(nullptr, 0, &look, &before);
    }
    if (in_foreground() && shared.ending_signal == 0 && reapply_terminal() && shared.whole_terminal)
        shared.redraw_requested = redraw_after_stop;
    sigprocmask(SIG_SETMASK, &before, nullptr);
}

void restore_at_exit() {
    send_outgoing();
    restore_terminal();
    shared.colour_length = 0;
    shared.run_mode_on = 0;
    shared.quiet_mode_on = 0;
}

// Off the whole-run mode (standard input a terminal, output elsewhere): the keyboard in non-canonical,
// no-echo mode for one key read.
class raw_key_mode {
public:
    raw_key_mode() {
        if (!state.input_is_terminal || shared.run_mode_on) return;
        switching_ = true;
        await_foreground();
        shared.run_mode_on = 1;
        set_modes(shared.run_modes);
    }
    raw_key_mode(const raw_key_mode&) = delete;
    raw_key_mode& operator=(const raw_key_mode&) = delete;
    ~raw_key_mode() {
        if (!switching_) return;
        await_foreground();
        set_modes(shared.quiet_mode_on ? shared.quiet_modes : shared.saved_modes);
        shared.run_mode_on = 0;
    }

private:
    bool switching_ = false;
};

// The user's own modes, echo included, for a line the terminal itself edits. A UTF-8 terminal that never
// said so (no `iutf8`) is told for the line, so that its Backspace takes back a whole character rather
// than one byte of it.
termios user_line_modes() {
    termios modes = shared.saved_modes;
#ifdef IUTF8
    if (state.utf8_terminal) modes.c_iflag |= IUTF8;
#endif
    return modes;
}

// Off the whole-run mode: the user's own modes, echo included, for one line read.
class echoing_line_mode {
public:
    echoing_line_mode() {
        if (!shared.quiet_mode_on) return;
        switching_ = true;
        await_foreground();
        shared.quiet_mode_on = 0;
        set_modes(user_line_modes());
    }
    echoing_line_mode(const echoing_line_mode&) = delete;
    echoing_line_mode& operator=(const echoing_line_mode&) = delete;
    ~echoing_line_mode() {
        if (!switching_) return;
        await_foreground();
        set_modes(shared.quiet_modes);
        shared.quiet_mode_on = 1;
    }

private:
    bool switching_ = false;
};

// --- colours ------------------------------------------------------------------------------------------------

int colour_bytes(int background, int foreground, char* out, std::size_t room) {
    if (shared.colours_by == colour_way::character_colours) {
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
    char sequence[sizeof shared.colour_sequence];
    int length = colour_bytes(background, foreground, sequence, sizeof sequence);
    shared.colour_length = 0;
    std::memcpy(shared.colour_sequence, sequence, static_cast<std::size_t>(length));
    shared.colour_length = length;
    shared.colours_shown = 1;
    add_outgoing(sequence, static_cast<std::size_t>(length));
}

void add_cursor_move(int x, int y) {
    char sequence[32];
    int length = std::snprintf(sequence, sizeof sequence, "\033[%d;%dH", y + 1, x + 1);
    add_outgoing(sequence, static_cast<std::size_t>(length));
}

// The screen, not the scrollback: the lines the user had before stay in the terminal's history.
constexpr char terminal_clear[] = "\033[H\033[2J";

// --- drawing the screen again ------------------------------------------------------------------------------

const screen_record::replay_sink redraw_sink = {
    [](std::string_view gbk) { add_gbk_text(gbk); },
    [](int background, int foreground) { add_colours(background, foreground); },
    [](int x, int y) { add_cursor_move(x, y); },
};

void redraw_start() {
    add_outgoing(terminal_clear, sizeof terminal_clear - 1);
    if (state.colours_set) add_colours(state.current_background, state.current_foreground);
}

void redraw_whole_screen() {
    redraw_start();
    screen_record::replay(redraw_sink);
    send_outgoing();
}

// On a screen the program has not cleared, a change of size is left to the terminal, and after a stop
// only the line being answered is shown again, below what the shell wrote meanwhile.
void redraw_own_line() {
    char shown[1024];
    std::size_t size = screen_record::last_line(shown, sizeof shown);
    add_gbk_text(std::string_view(shown, size));
    send_outgoing();
}

// The program's own end after a deferred signal: its last words, then the terminal as the handler
// leaves it, then the end by that signal, as if the handler had ended it.
void serve_ending() {
    int signal_number = shared.ending_signal;
    if (signal_number == 0) return;
    if (!state.at_line_start) add_outgoing("\n", 1);
    send_outgoing();
    state.last_words();
    send_outgoing();
    restore_terminal();
    end_by(signal_number);
}

// A screen that cannot be written ends the program from its own flow, at its next wait: why on standard
// error, then its last words (the save of what the data file lacks), said there too, then status 1 (or
// the status it was ending with).
[[noreturn]] void end_for_lost_screen(int status) {
    const char* reason = state.screen_lost == ENOSPC ? platform::screen_full_reason
                         : state.screen_lost == EPIPE ? platform::screen_closed_reason
                                                      : platform::screen_failed_reason;
    char line[256];
    int length = std::snprintf(line, sizeof line, "%.*s%s%.*s\n", static_cast<int>(platform::screen_lost_start.size()),
                               platform::screen_lost_start.data(), reason,
                               static_cast<int>(platform::screen_lost_end.size()), platform::screen_lost_end.data());
    if (length > 0) write_error_text(line, static_cast<std::size_t>(length) < sizeof line ? static_cast<std::size_t>(length) : sizeof line - 1);
    if (state.last_words != nullptr) {
        state.last_words_to_errors = true;
        void (*last_words)() = state.last_words;
        state.last_words = nullptr;  // said once, whatever happens while they are said
        last_words();
    }
    restore_terminal(TCSAFLUSH);
    shared.colour_length = 0;
    shared.run_mode_on = 0;
    shared.quiet_mode_on = 0;
    std::exit(status != 0 ? status : 1);
}

void serve_lost_screen() {
    if (state.screen_lost == 0 || state.last_words_to_errors || state.lost_screen_told) return;
    // A closed window fails the terminal's writes just before its SIGHUP comes: the signal's end goes first.
    if (state.screen_lost == EIO && shared.output_is_terminal) {
        pollfd wake{shared.wake_read, POLLIN, 0};
        ::poll(&wake, shared.wake_read >= 0 ? 1 : 0, 200);
        serve_ending();
    }
    end_for_lost_screen(0);
}

void serve_redraw() {
    if (!shared.redraw_requested) return;
    bool after_stop = shared.redraw_requested == redraw_after_stop;
    shared.redraw_requested = 0;
    if (!after_stop && state.reading_key && state.resize_redraw != nullptr) {
        state.reading_key = false;  // what it draws is no key read
        state.resize_redraw();
        state.reading_key = true;
    } else if (state.screen_cleared) {
        state.redraw();
    } else if (after_stop) {
        redraw_own_line();
    }
}

// --- input ----------------------------------------------------------------------------------------------------

constexpr int foreground_look_ms = 250;

// One byte of standard input, or -1 at its end. within_ms >= 0: -1 also when nothing comes in that time.
int read_input_byte(int within_ms) {
    if (state.held.holds()) return state.held.take();
    if (state.early_next < state.early_count) return state.early_bytes[state.early_next++];
    if (state.input_closed) return -1;
    for (;;) {
        if (state.input_is_terminal) await_foreground();
        serve_ending();
        serve_lost_screen();
        serve_redraw();
        pollfd wait[2] = {{STDIN_FILENO, POLLIN, 0}, {shared.wake_read, POLLIN, 0}};
        // A shell that takes the terminal back just after a continue tells the program nothing: while its
        // modes are on the terminal, it looks again now and then.
        bool looking = within_ms < 0 && state.input_is_terminal && shared.modes_shown;
        int ready = ::poll(wait, shared.wake_read >= 0 ? 2 : 1, looking ? foreground_look_ms : within_ms);
        if (ready < 0 && errno == EINTR) continue;
        if (ready == 0 && within_ms < 0) continue;  // a look at the foreground, above
        if (ready == 0) return -1;
        if (wait[0].revents == 0) continue;  // woken for a signal: served above
        unsigned char byte;
        ssize_t got = ::read(STDIN_FILENO, &byte, 1);
        if (got == 1) return byte;
        if (got < 0 && (errno == EINTR || errno == EAGAIN)) continue;
        // A hung-up terminal ends the read before its SIGHUP is served: the signal's end goes first.
        serve_ending();
        state.input_closed = true;  // the end, or a terminal that went away
        return -1;
    }
}

void queue(const unsigned char* codes, int size) {
    state.queued_count = 0;
    state.queued_next = 0;
    for (int k = 0; k < size && k < static_cast<int>(sizeof state.queued_keys); ++k) state.queued_keys[state.queued_count++] = codes[k];
}

// The rest of a UTF-8 character typed as one key, converted to GBK codes. A broken character, or one GBK
// has no form for, converts to '?' codes (no trail byte of GBK is '?'): it comes instead as a key no
// program takes, a function key's first code with no scan code, never as a '?' typed.
void queue_character(unsigned char lead) {
    char gbk[4];
    std::size_t size = read_utf8_key(lead, [] { return read_input_byte(-1); }, state.held, gbk);
    if (std::memchr(gbk, '?', size) != nullptr) {
        const unsigned char no_key[2] = {console_key::function, 0};
        queue(no_key, 2);
    } else {
        queue(reinterpret_cast<unsigned char*>(gbk), static_cast<int>(size));
    }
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

// GBK bytes to standard error, converted as the screen's are.
void write_error_text(const char* bytes, std::size_t size) {
    if (state.utf8_errors) gbk_to_utf8(bytes, size, write_converted_error);
    else write_to(STDERR_FILENO, bytes, size);
}

// --- what the terminal is ------------------------------------------------------------------------------------

// Whether a terminfo entry describes the terminal named `name`, in the folders the terminfo library looks in.
bool terminfo_describes(const char* name) {
    if (name[0] == '\0' || std::strchr(name, '/') != nullptr) return false;
    char home_entries[1024] = "";
    if (const char* home = std::getenv("HOME"); home != nullptr)
        std::snprintf(home_entries, sizeof home_entries, "%s/.terminfo", home);
    const char* listed = std::getenv("TERMINFO_DIRS");
    const char* own = std::getenv("TERMINFO");
    const char* const standard[] = {"/etc/terminfo", "/lib/terminfo", "/usr/share/terminfo", "/usr/lib/terminfo"};
    auto holds = [name](std::string_view folder) {
        char path[2048];
        for (const char* form : {"%.*s/%c/%s", "%.*s/%02x/%s"}) {
            if (form[6] == 'c') std::snprintf(path, sizeof path, form, static_cast<int>(folder.size()), folder.data(), name[0], name);
            else std::snprintf(path, sizeof path, form, static_cast<int>(folder.size()), folder.data(),
                               static_cast<unsigned char>(name[0]), name);
            if (::access(path, R_OK) == 0) return true;
        }
        return false;
    };
    if (own != nullptr && own[0] != '\0' && holds(own)) return true;
    if (home_entries[0] != '\0' && holds(home_entries)) return true;
    for (std::string_view rest = listed != nullptr ? listed : ""; !rest.empty();) {
        std::size_t colon = rest.find(':');
        std::string_view folder = rest.substr(0, colon);
        if (!folder.empty() && holds(folder)) return true;
        if (colon == std::string_view::npos) rest = {};
        else rest.remove_prefix(colon + 1);
    }
    for (const char* folder : standard)
        if (holds(folder)) return true;
    return false;
}

bool terminal_is_dumb() {
    const char* name = std::getenv("TERM");
    if (name == nullptr || name[0] == '\0' || std::strcmp(name, "dumb") == 0) return true;
    return !terminfo_describes(name);
}

}  // namespace

// --- for the line editor ------------------------------------------------------------------------------------

namespace terminal {

int read_byte(int within_ms) { return read_input_byte(within_ms); }

int read_escape_codes(unsigned char codes[2]) { return read_key_sequence(read_input_byte, codes); }

void write_raw(const char* bytes, std::size_t size) {
    if (size > 0) state.at_line_start = bytes[size - 1] == '\n';
    add_outgoing(bytes, size);
    send_outgoing();
}

void set_redraw(void (*editor_redraw)()) { state.redraw = editor_redraw != nullptr ? editor_redraw : redraw_whole_screen; }

void redraw_before_last_line() {
    redraw_start();
    screen_record::replay_before_last_line(redraw_sink);
    send_outgoing();
}

std::size_t read_plain_line(char* buffer, std::size_t capacity) {
    await_foreground();
    set_modes(user_line_modes());  // the caller puts the run's back
    if (!state.utf8_terminal) return read_byte_line(buffer, capacity, [] { return read_input_byte(-1); });
    return read_utf8_line_piece(buffer, capacity, [] { return read_input_byte(-1); }, state.held);
}

}  // namespace terminal

namespace platform {

void start_for_messages() {
    // A write that fails is told by its error, not by a signal that ends the program: a screen whose
    // reader is gone (EPIPE), a save past the file-size limit (EFBIG).
    std::signal(SIGPIPE, SIG_IGN);
    std::signal(SIGXFSZ, SIG_IGN);
    // Only the character set is taken from the user's locale: the rest of the C locale is what the
    // programs speak ("%lf" reads and shows a full stop in every locale), and loading no other category
    // saves the start of every run the files of eleven.
    std::setlocale(LC_CTYPE, "");
    shared.output_is_terminal = ::isatty(STDOUT_FILENO) == 1;
    // With no character set named (the C or POSIX locale: no locale set at all, as over ssh, in containers
    // or from cron), a terminal of today speaks UTF-8: the screen and the line editor take it so. Bytes
    // sent elsewhere stay GBK, as they are.
    const char* ctype = std::setlocale(LC_CTYPE, nullptr);
    bool charset_unnamed = ctype != nullptr && (std::strcmp(ctype, "C") == 0 || std::strcmp(ctype, "POSIX") == 0);
    if (charset_unnamed && shared.output_is_terminal) std::setlocale(LC_CTYPE, "C.UTF-8");
    state.utf8_terminal = locale_is_utf8();
    if (state.utf8_terminal) state.utf8_terminal = open_utf8_conversion();
    state.utf8_errors = state.utf8_terminal ||
                        (charset_unnamed && ::isatty(STDERR_FILENO) == 1 && open_utf8_conversion());
    state.input_is_terminal = ::isatty(STDIN_FILENO) == 1 && ::tcgetattr(STDIN_FILENO, &shared.saved_modes) == 0;
    std::atexit(restore_at_exit);
}

void start() {
    start_for_messages();
    // The tools, which only write, leave job control alone; a program waits for the foreground.
    if (state.input_is_terminal) shared.terminal_fd = STDIN_FILENO;
    else if (shared.output_is_terminal) shared.terminal_fd = STDOUT_FILENO;

    // No echo, no line discipline: the program shows what it takes. Enter gives '\r'; Ctrl-C and Ctrl-Z
    // still signal.
    shared.run_modes = shared.saved_modes;
    take_run_modes_off(shared.run_modes);
    shared.run_modes.c_cc[VMIN] = 1;
    shared.run_modes.c_cc[VTIME] = 0;
    // The keys only the line discipline knew, off as the line editor has them off.
    for (int key : {VEOF, VREPRINT, VWERASE, VLNEXT}) shared.run_modes.c_cc[key] = _POSIX_VDISABLE;

    install(SIGINT, on_ending_signal, 0);
    install(SIGTERM, on_ending_signal, 0);
    install(SIGHUP, on_ending_signal, 0);
    install(SIGQUIT, on_ending_signal, 0);
    // No restart: a wait that these interrupt serves the redraw at once.
    install_stop_handler();
    install(SIGCONT, on_continue_signal, 0);

    state.dumb_terminal = shared.output_is_terminal && terminal_is_dumb();
    if (const char* name = std::getenv("TERM"); name != nullptr && !state.dumb_terminal)
        state.clear_drops_lines = shared.output_is_terminal && std::strncmp(name, "xterm", 5) == 0;
    // The editor is set up before the mode: it learns the user's modes as they are.
    shared.whole_terminal = state.input_is_terminal && shared.output_is_terminal && !state.dumb_terminal &&
                            line_editor_start();
    if (!shared.whole_terminal) {
        if (!state.input_is_terminal) return;
        shared.quiet_modes = shared.saved_modes;
        shared.quiet_modes.c_lflag &= static_cast<tcflag_t>(~(ECHO | ECHONL));
        await_foreground();
        shared.quiet_mode_on = 1;
        set_modes(shared.quiet_modes);
        return;
    }
    await_foreground();
    shared.run_mode_on = 1;
    set_modes(shared.run_modes);
    install(SIGWINCH, on_window_change, 0);

    colour_answer answer = probe_colours([](int within_ms) {
        if (state.input_closed) return -1;
        pollfd wait{STDIN_FILENO, POLLIN, 0};
        int ready;
        do ready = ::poll(&wait, 1, within_ms);
        while (ready < 0 && errno == EINTR);
        if (ready <= 0) return -1;
        unsigned char byte;
        return ::read(STDIN_FILENO, &byte, 1) == 1 ? static_cast<int>(byte) : -1;
    }, [](const char* bytes, std::size_t size) { write_all(bytes, size); });
    shared.colours_by = answer.way;
    state.early_count = answer.other_size < sizeof state.early_bytes ? answer.other_size : sizeof state.early_bytes;
    std::memcpy(state.early_bytes, answer.other, state.early_count);
}

void write_out(const char* bytes, std::size_t size) {
    if (state.screen_lost != 0) {
        if (state.last_words_to_errors) write_error(bytes, size);
        return;
    }
    if (size > 0) state.at_line_start = bytes[size - 1] == '\n';
    // Only a whole terminal is ever drawn again: elsewhere nothing is recorded.
    if (shared.whole_terminal) screen_record::add_text(std::string_view(bytes, size));
    add_gbk_text(std::string_view(bytes, size));
    send_outgoing();
}

bool output_is_terminal() { return shared.output_is_terminal; }

// The caller that asks says why itself: the program's own line on a lost screen is not said as well.
bool output_failed() {
    if (state.screen_lost == 0) return false;
    state.lost_screen_told = true;
    return true;
}

// A terminal takes bytes: a file's text goes to it as it is.
bool write_console_text(const char*, std::size_t, bool) { return false; }

bool input_is_terminal() { return state.input_is_terminal; }

window_size output_window() {
    if (!shared.output_is_terminal || state.dumb_terminal) return {};
    winsize size{};
    if (::ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) != 0) return {};
    return {size.ws_col, size.ws_row};
}

void write_error(const char* bytes, std::size_t size) {
    send_outgoing();  // what was shown before the message stays before it
    write_error_text(bytes, size);
}

std::size_t text_to_gbk(const char* text, std::size_t size, char* out) {
    if (state.utf8_terminal) return utf8_to_gbk(text, size, out, size);
    std::memcpy(out, text, size);
    return size;
}

std::size_t read_line(char* buffer, std::size_t capacity, line_rule rule) {
    send_outgoing();
    if (shared.whole_terminal) {
        std::size_t got = line_editor_read(buffer, capacity, rule);
        await_foreground();
        set_modes(shared.run_modes);  // the editor leaves its own idea of the mode behind
        return got;
    }
    echoing_line_mode echoing;
    if (!state.utf8_terminal) return read_byte_line(buffer, capacity, [] { return read_input_byte(-1); });
    return read_utf8_line_piece(buffer, capacity, [] { return read_input_byte(-1); }, state.held);
}

void set_resize_redraw(void (*draw)()) { state.resize_redraw = draw; }

int read_key() {
    send_outgoing();
    if (state.queued_next < state.queued_count) return state.queued_keys[state.queued_next++];
    raw_key_mode keyboard;
    int byte;
    for (;;) {
        state.reading_key = true;
        byte = read_input_byte(-1);
        state.reading_key = false;
        if (byte < 0) return -1;
        if (!state.input_is_terminal || byte != 27) break;
        if (queue_escape() > 0) return state.queued_keys[state.queued_next++];
        // a terminal's answer, which is no key: the next byte
    }
    if (state.input_is_terminal && byte == 127) {
        const unsigned char backspace = 8;  // the console's Backspace
        queue(&backspace, 1);
    } else if (state.utf8_terminal && byte >= 0x80) {
        queue_character(static_cast<unsigned char>(byte));
    } else {
        return byte;
    }
    return state.queued_keys[state.queued_next++];
}

void forget_typed_keys() {
    wipe_bytes(state.queued_keys, sizeof state.queued_keys);
    wipe_bytes(state.early_bytes, state.early_next);  // keys typed during the colour question, already handed out
    state.queued_count = 0;
    state.queued_next = 0;
}

void clear_screen() {
    bool screen_was_cleared = state.screen_cleared;
    state.screen_cleared = true;
    state.at_line_start = true;
    if (shared.whole_terminal) {
        screen_record::clear();
        if (state.colours_set) screen_record::add_colours(state.current_background, state.current_foreground);
    }
    if (!shared.output_is_terminal || state.dumb_terminal) {
        add_outgoing("\f", 1);
        return;
    }
    if (state.clear_drops_lines && !screen_was_cleared) {
        // Down to the last row, then a row's worth of line ends: the window's lines go into the history.
        winsize size{};
        if (::ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_row > 0) {
            add_cursor_move(0, size.ws_row - 1);
            for (int row = 0; row < size.ws_row; ++row) add_outgoing("\n", 1);
        }
    }
    add_outgoing(terminal_clear, sizeof terminal_clear - 1);
}

void set_colors(int background, int foreground) {
    if (!shared.output_is_terminal || state.dumb_terminal) {
        send_outgoing();
        return;
    }
    state.colours_set = true;
    state.current_background = background & 15;
    state.current_foreground = foreground & 15;
    if (shared.whole_terminal) screen_record::add_colours(state.current_background, state.current_foreground);
    add_colours(state.current_background, state.current_foreground);
    send_outgoing();
}

void move_cursor(int x, int y) {
    if (!shared.output_is_terminal || state.dumb_terminal) {
        send_outgoing();
        return;
    }
    if (shared.whole_terminal) screen_record::add_cursor_move(x, y);
    add_cursor_move(x, y);
    send_outgoing();
}

void wait_for_key() {
    write_out(pause_prompt.data(), pause_prompt.size());
    read_key();
    state.queued_next = state.queued_count;  // the pause takes the whole key press, both codes of an arrow key too
    write_out("\n", 1);
}

void sleep_ms(int milliseconds) {
    send_outgoing();
    serve_lost_screen();
    timespec left{milliseconds / 1000, static_cast<long>(milliseconds % 1000) * 1000000L};
    // A deferred signal cuts the sleep short (one that comes just before it, at its end, or at the next read).
    serve_ending();
    while (::nanosleep(&left, &left) != 0 && errno == EINTR) {
        serve_ending();
        serve_redraw();
    }
}

void set_last_words(void (*last_words)()) {
    if (shared.ending_deferred || last_words == nullptr) return;
    int ends[2];
    if (::pipe2(ends, O_CLOEXEC | O_NONBLOCK) != 0) return;  // no pipe: the signals end the program as before
    state.last_words = last_words;
    shared.wake_read = ends[0];
    shared.wake_write = ends[1];
    std::atomic_signal_fence(std::memory_order_seq_cst);  // the pipe is there before a handler may use it
    shared.ending_deferred = 1;
}

void end_process(int status, bool) {
    send_outgoing();
    if (state.screen_lost != 0 && !state.last_words_to_errors && !state.lost_screen_told) end_for_lost_screen(status);
    // Keys typed for the program stay with it: none of them reaches the shell after it.
    restore_terminal(TCSAFLUSH);
    shared.colour_length = 0;
    shared.run_mode_on = 0;
    shared.quiet_mode_on = 0;
    std::exit(status);
}

}  // namespace platform
