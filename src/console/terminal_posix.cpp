// The console on a POSIX terminal: control sequences, a raw key read, and the character set of the locale.
#include "console/platform.h"

#include "console/byte_line.h"
#include "console/charset_posix.h"
#include "console/key_sequence.h"
#include "console/wipe.h"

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

// --- character set ------------------------------------------------------------------------------------------

// In a UTF-8 locale the terminal speaks UTF-8: GBK goes out as UTF-8 and what is typed comes in as GBK.
bool utf8_terminal;

void write_all(const char* data, std::size_t size) {
    while (size > 0) {
        ssize_t written = ::write(STDOUT_FILENO, data, size);
        if (written < 0) {
            if (errno == EINTR) continue;
            return;  // a closed or failing output: nothing more can be shown
        }
        data += written;
        size -= static_cast<std::size_t>(written);
    }
}

void write_converted_piece(const char* bytes, std::size_t size) { write_all(bytes, size); }

// --- terminal modes and colours, restored on every way out ----------------------------------------------------

termios saved_modes;
volatile std::sig_atomic_t raw_mode_on;
termios raw_modes;

// The sequence that shows the colours last set, kept whole so a signal handler can send it again.
char colour_sequence[64];
volatile std::sig_atomic_t colour_length;
const char colour_reset[] = "\033]110\007\033]111\007";

// Only async-signal-safe calls: these run from the signal handlers too.
void restore_terminal() {
    if (input_is_terminal && raw_mode_on) ::tcsetattr(STDIN_FILENO, TCSANOW, &saved_modes);
    if (output_is_terminal && colour_length > 0) {
        ssize_t ignored = ::write(STDOUT_FILENO, colour_reset, sizeof colour_reset - 1);
        (void)ignored;
    }
}

void reapply_terminal() {
    if (input_is_terminal && raw_mode_on) ::tcsetattr(STDIN_FILENO, TCSANOW, &raw_modes);
    if (output_is_terminal && colour_length > 0) {
        ssize_t ignored = ::write(STDOUT_FILENO, colour_sequence, static_cast<std::size_t>(colour_length));
        (void)ignored;
    }
}

void on_ending_signal(int signal_number) {
    restore_terminal();
    std::signal(signal_number, SIG_DFL);
    std::raise(signal_number);
}

void on_stop_signal(int) {
    int saved_errno = errno;
    restore_terminal();
    std::signal(SIGTSTP, SIG_DFL);
    sigset_t stop;
    sigemptyset(&stop);
    sigaddset(&stop, SIGTSTP);
    sigprocmask(SIG_UNBLOCK, &stop, nullptr);
    std::raise(SIGTSTP);  // stops here until fg
    struct sigaction again {};
    again.sa_handler = on_stop_signal;
    again.sa_flags = SA_RESTART;
    sigaction(SIGTSTP, &again, nullptr);
    errno = saved_errno;
}

void on_continue_signal(int) {
    int saved_errno = errno;
    reapply_terminal();
    errno = saved_errno;
}

void install(int signal_number, void (*handler)(int), int flags) {
    struct sigaction action {};
    action.sa_handler = handler;
    action.sa_flags = flags;
    sigemptyset(&action.sa_mask);
    sigaction(signal_number, &action, nullptr);
}

void restore_at_exit() {
    restore_terminal();
    colour_length = 0;
}

// The keyboard in non-canonical, no-echo mode for one key read; Enter gives '\r'.
class raw_key_mode {
public:
    raw_key_mode() {
        if (!input_is_terminal) return;
        raw_modes = saved_modes;
        raw_modes.c_lflag &= static_cast<tcflag_t>(~(ICANON | ECHO));
        raw_modes.c_iflag &= static_cast<tcflag_t>(~ICRNL);
        raw_modes.c_cc[VMIN] = 1;
        raw_modes.c_cc[VTIME] = 0;
        raw_mode_on = 1;
        ::tcsetattr(STDIN_FILENO, TCSANOW, &raw_modes);
    }
    raw_key_mode(const raw_key_mode&) = delete;
    raw_key_mode& operator=(const raw_key_mode&) = delete;
    ~raw_key_mode() {
        if (!input_is_terminal) return;
        ::tcsetattr(STDIN_FILENO, TCSANOW, &saved_modes);
        raw_mode_on = 0;
    }
};

// --- input ----------------------------------------------------------------------------------------------------

// A byte read that belongs to the next piece of input: the first byte of a character that did not fit.
int held_byte = -1;

// One byte of standard input, or -1 at its end. within_ms >= 0: -1 also when nothing comes in that time.
int read_byte(int within_ms = -1) {
    if (held_byte >= 0) {
        int byte = held_byte;
        held_byte = -1;
        return byte;
    }
    if (input_closed) return -1;
    if (within_ms >= 0) {
        pollfd wait{STDIN_FILENO, POLLIN, 0};
        int ready;
        do ready = ::poll(&wait, 1, within_ms);
        while (ready < 0 && errno == EINTR);
        if (ready <= 0) return -1;
    }
    for (;;) {
        unsigned char byte;
        ssize_t got = ::read(STDIN_FILENO, &byte, 1);
        if (got == 1) return byte;
        if (got < 0 && errno == EINTR) continue;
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
    std::size_t size = read_utf8_key(lead, [] { return read_byte(); }, gbk);
    queue(reinterpret_cast<unsigned char*>(gbk), static_cast<int>(size));
    wipe_bytes(gbk, sizeof gbk);
}

// An escape sequence after Esc, as the two codes of the console's key, or a lone Esc.
void queue_escape() {
    char sequence[16];
    int length = 0;
    int next = read_byte(40);
    if (next < 0) {
        const unsigned char esc = 27;
        queue(&esc, 1);
        return;
    }
    sequence[length++] = static_cast<char>(next);
    if (next == '[' || next == 'O') {
        for (;;) {
            int c = read_byte(40);
            if (c < 0) break;
            if (length < static_cast<int>(sizeof sequence)) sequence[length++] = static_cast<char>(c);
            if (c >= 0x40 && c <= 0x7E) break;  // the final byte
        }
    }
    unsigned char codes[2];
    int size = decode_key_sequence(std::string_view(sequence, static_cast<std::size_t>(length)), codes);
    queue(codes, size);
    wipe_bytes(sequence, sizeof sequence);  // an arrow key may be a password key too
    wipe_bytes(codes, sizeof codes);
}

}  // namespace

namespace platform {

void start() {
    std::setlocale(LC_ALL, "");
    std::setlocale(LC_NUMERIC, "C");  // "%lf" reads and shows a full stop in every locale
    const char* codeset = nl_langinfo(CODESET);
    utf8_terminal = codeset != nullptr && (std::strcmp(codeset, "UTF-8") == 0 || std::strcmp(codeset, "utf8") == 0);
    if (utf8_terminal) utf8_terminal = open_utf8_conversion();
    output_is_terminal = ::isatty(STDOUT_FILENO) == 1;
    input_is_terminal = ::isatty(STDIN_FILENO) == 1 && ::tcgetattr(STDIN_FILENO, &saved_modes) == 0;

    std::atexit(restore_at_exit);
    install(SIGINT, on_ending_signal, 0);
    install(SIGTERM, on_ending_signal, 0);
    install(SIGHUP, on_ending_signal, 0);
    install(SIGQUIT, on_ending_signal, 0);
    install(SIGPIPE, on_ending_signal, 0);
    install(SIGTSTP, on_stop_signal, SA_RESTART);
    install(SIGCONT, on_continue_signal, SA_RESTART);
}

void write_out(const char* bytes, std::size_t size) {
    if (utf8_terminal) gbk_to_utf8(bytes, size, write_converted_piece);
    else write_all(bytes, size);
}

std::size_t read_line(char* buffer, std::size_t capacity) {
    if (!utf8_terminal) return read_byte_line(buffer, capacity, [] { return read_byte(); });
    return read_utf8_line_piece(buffer, capacity, [] { return read_byte(); }, [](int byte) { held_byte = byte; });
}

int read_key() {
    if (queued_next < queued_count) return queued_keys[queued_next++];
    raw_key_mode keyboard;
    int byte = read_byte();
    if (byte < 0) return -1;
    if (input_is_terminal && byte == 27) {
        queue_escape();
    } else if (input_is_terminal && byte == 127) {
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
    queued_count = 0;
    queued_next = 0;
}

void clear_screen() {
    if (output_is_terminal) write_all("\033[H\033[2J\033[3J", 11);
    else write_all("\f", 1);
}

void set_colors(int background, int foreground) {
    if (!output_is_terminal) return;
    static const char* const palette[16] = {"000000", "000080", "008000", "008080", "800000", "800080",
                                            "808000", "C0C0C0", "808080", "0000FF", "00FF00", "00FFFF",
                                            "FF0000", "FF00FF", "FFFF00", "FFFFFF"};
    char sequence[sizeof colour_sequence];
    int length = std::snprintf(sequence, sizeof sequence, "\033]10;#%s\007\033]11;#%s\007", palette[foreground & 15],
                               palette[background & 15]);
    colour_length = 0;
    std::memcpy(colour_sequence, sequence, static_cast<std::size_t>(length));
    colour_length = length;
    write_all(sequence, static_cast<std::size_t>(length));
}

void move_cursor(int x, int y) {
    if (!output_is_terminal) return;
    char sequence[32];
    int length = std::snprintf(sequence, sizeof sequence, "\033[%d;%dH", y + 1, x + 1);
    write_all(sequence, static_cast<std::size_t>(length));
}

void wait_for_key() {
    write_out(pause_prompt.data(), pause_prompt.size());
    read_key();
    queued_next = queued_count;  // the pause takes the whole key press, both codes of an arrow key too
    write_all("\n", 1);
}

void sleep_ms(int milliseconds) {
    timespec left{milliseconds / 1000, static_cast<long>(milliseconds % 1000) * 1000000L};
    while (::nanosleep(&left, &left) != 0 && errno == EINTR) {
    }
}

void end_process(int status) {
    restore_at_exit();
    std::exit(status);
}

}  // namespace platform
