// The terminal layer's character conversion over arbitrary bytes, in both directions, cut into pieces at
// arbitrary places: GBK to UTF-8 as the programs' output goes to a UTF-8 terminal, typed UTF-8 to GBK as
// line reads take it. Every buffer is exactly as large as its contract says (on the heap, so that the
// sanitizer sees one byte past it), and whatever the cuts, the text comes out exactly as converting it
// whole at once gives it.
//
// Input: a flags byte (bit 0: the direction; bits 1-3: how many times the text is repeated, so that a
// short input still crosses the 4096-byte edges; bit 4: UTF-8 read as key presses instead of lines), a
// count N, N bytes of piece sizes (below 128: 1 to 128 bytes; from 128 on: steps of 64 bytes), the text.
#include "fuzz_support.h"

#include "text/charset.h"
#include "text/typed_text.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace {

std::string shown;
std::size_t longest_run;

void collect(const char* bytes, std::size_t size) {
    if (size > longest_run) longest_run = size;
    shown.append(bytes, size);
}

// Every '?' and character whole: a lead byte followed by exactly its continuation bytes.
bool valid_utf8(const std::string& text) {
    for (std::size_t at = 0; at < text.size();) {
        int follow = utf8_continuations(static_cast<unsigned char>(text[at]));
        if (follow < 0 || at + static_cast<std::size_t>(follow) >= text.size()) return false;
        for (int k = 1; k <= follow; ++k)
            if (!is_utf8_continuation(static_cast<unsigned char>(text[at + static_cast<std::size_t>(k)]))) return false;
        at += static_cast<std::size_t>(follow) + 1;
    }
    return true;
}

// The pieces' sizes in turn, over and over; the whole text at once when there are none.
class piece_sizes {
public:
    piece_sizes(const std::uint8_t* sizes, std::size_t count) : sizes_(sizes), count_(count) {}
    std::size_t next(std::size_t whole) {
        if (count_ == 0) return whole;
        std::uint8_t b = sizes_[next_++ % count_];
        return b < 128 ? static_cast<std::size_t>(b) + 1 : static_cast<std::size_t>(b - 127) * 64;
    }

private:
    const std::uint8_t* sizes_;
    std::size_t count_;
    std::size_t next_ = 0;
};

std::string gbk_shown(const std::string& text, piece_sizes* cuts) {
    shown.clear();
    longest_run = 0;
    for (std::size_t at = 0; at < text.size();) {
        std::size_t size = cuts == nullptr ? text.size() : std::min(cuts->next(text.size()), text.size() - at);
        // A copy of exactly the piece, so that a read past its end is seen.
        std::unique_ptr<char[]> piece(new char[size]);
        text.copy(piece.get(), size, at);
        gbk_to_utf8(piece.get(), size, collect);
        at += size;
    }
    gbk_to_utf8("\n", 1, collect);  // a lead byte left at the end meets the line end
    check(longest_run <= 4096, "a run of converted text longer than promised");
    return shown;
}

void check_gbk_to_utf8(const std::string& text, piece_sizes& cuts) {
    std::string whole = gbk_shown(text, nullptr);
    check(valid_utf8(whole), "the conversion gave something that is not UTF-8");
    check(whole.size() <= text.size() * 3 + 2, "more UTF-8 than the text can give");  // 0x80 alone is three
    check(gbk_shown(text, &cuts) == whole, "text cut in pieces shows otherwise than whole");
}

std::string utf8_stored_whole(const std::string& text) {
    std::unique_ptr<char[]> out(new char[text.size() + 1]);
    std::size_t written = utf8_to_gbk(text.data(), text.size(), out.get(), text.size());
    check(written <= text.size(), "more GBK than UTF-8");
    check(text.empty() || written > 0, "typed text vanished");
    return std::string(out.get(), written);
}

void check_utf8_to_gbk(const std::string& text, piece_sizes& cuts) {
    std::string whole = utf8_stored_whole(text);
    std::string stored;
    std::size_t at = 0;
    held_back_byte held;
    auto next_byte = [&] { return at < text.size() ? static_cast<int>(static_cast<unsigned char>(text[at++])) : -1; };
    for (std::size_t pieces = 0;; ++pieces) {
        check(pieces <= text.size(), "line pieces go on past the text");
        std::size_t capacity = std::max<std::size_t>(4, std::min<std::size_t>(cuts.next(4096), 4096));
        std::unique_ptr<char[]> buffer(new char[capacity]);
        std::size_t got = read_utf8_line_piece(buffer.get(), capacity, next_byte, held);
        if (held.holds()) {  // the last byte read, read again as the next piece's first
            check(at > 0 && held.take() == static_cast<unsigned char>(text[at - 1]), "a byte held back that was not the last read");
            --at;
        }
        check(got <= capacity, "a line piece longer than its buffer");
        if (got == 0) break;
        stored.append(buffer.get(), got);
    }
    check(at == text.size() && !held.holds(), "line pieces ended before the text");
    check(stored == whole, "typed text read in pieces is stored otherwise than whole");
}

// Key presses: one character's codes each, never more than their room; a byte held back is the one just
// read, and it is no continuation byte.
void check_keys(const std::string& text) {
    std::size_t at = 0;
    auto next_byte = [&] { return at < text.size() ? static_cast<int>(static_cast<unsigned char>(text[at++])) : -1; };
    while (at < text.size()) {
        unsigned char lead = static_cast<unsigned char>(text[at++]);
        char codes[4];
        held_back_byte held;
        std::size_t size = read_utf8_key(lead, next_byte, held, codes);
        if (held.holds()) {
            int byte = held.take();
            check(at > 0 && byte == static_cast<unsigned char>(text[at - 1]), "a byte held back that was not the last read");
            check(!is_utf8_continuation(static_cast<unsigned char>(byte)), "a continuation byte held back");
            --at;  // read again as the next key
        }
        check(size >= 1 && size <= sizeof codes, "a key press of no codes or too many");
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static bool opened = open_utf8_conversion();
    check(opened, "no conversion between GBK and UTF-8");
    if (size < 2) return 0;
    std::uint8_t flags = data[0];
    std::size_t cut_count = std::min<std::size_t>(data[1], size - 2);
    piece_sizes cuts(data + 2, cut_count);
    std::string once(reinterpret_cast<const char*>(data + 2 + cut_count), size - 2 - cut_count);
    std::string text;
    for (int k = 0; k <= ((flags >> 1) & 7); ++k) text += once;

    if ((flags & 1) == 0) check_gbk_to_utf8(text, cuts);
    else if ((flags & 16) == 0) check_utf8_to_gbk(text, cuts);
    else check_keys(text);
    return 0;
}
