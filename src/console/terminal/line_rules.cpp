#include "console/terminal/line_rules.h"

namespace {

bool is_blank(wchar_t c) { return c == L' ' || c == L'\t'; }
bool is_digit(wchar_t c) { return c >= L'0' && c <= L'9'; }

// Reads a number the way the console's number reads take it, from `at` on.
class number_scan {
public:
    explicit number_scan(std::wstring_view line) : line_(line) {}

    wchar_t at(std::size_t ahead = 0) const { return at_ + ahead < line_.size() ? line_[at_ + ahead] : L'\0'; }
    void skip_blanks() {
        while (is_blank(at())) ++at_;
    }
    void skip_digits() {
        while (is_digit(at())) ++at_;
    }
    std::size_t sign() const { return at() == L'-' || at() == L'+' ? 1 : 0; }
    void pass(std::size_t count) { at_ += count; }
    bool at_end() const { return at_ == line_.size(); }

private:
    std::wstring_view line_;
    std::size_t at_ = 0;
};

// False when no number starts the line (after blanks); otherwise the scan stands just behind it.
bool take_number(number_scan& scan, platform::line_rule::kind_t kind) {
    scan.skip_blanks();
    std::size_t sign = scan.sign();
    if (kind == platform::line_rule::whole_number) {
        if (!is_digit(scan.at(sign))) return false;
        scan.pass(sign);
        scan.skip_digits();
        return true;
    }
    if (!is_digit(scan.at(sign)) && !(scan.at(sign) == L'.' && is_digit(scan.at(sign + 1)))) return false;
    scan.pass(sign);
    scan.skip_digits();
    if (scan.at() == L'.') {
        scan.pass(1);
        scan.skip_digits();
    }
    if (scan.at() == L'e' || scan.at() == L'E') {
        std::size_t exponent_sign = scan.at(1) == L'-' || scan.at(1) == L'+' ? 1 : 0;
        if (is_digit(scan.at(1 + exponent_sign))) {
            scan.pass(1 + exponent_sign);
            scan.skip_digits();
        }
    }
    return true;
}

}  // namespace

key_verdict judge_key(const platform::line_rule& rule, wchar_t key, std::size_t line_bytes) {
    bool text = rule.kind == platform::line_rule::text;
    // A tab is no part of any field: a text or a number refuses it (a text's Tab completes, where it can).
    if (key == L'\t') return rule.kind == platform::line_rule::any ? key_verdict::drop : key_verdict::refuse;
    if (text && (key == L' ' || line_bytes + gbk_width(key) > rule.most_bytes)) return key_verdict::refuse;
    return key_verdict::take;
}

bool line_may_end(const platform::line_rule& rule, std::wstring_view line) {
    switch (rule.kind) {
    case platform::line_rule::any: return true;
    case platform::line_rule::text: {
        std::size_t bytes = 0;
        for (wchar_t c : line) {
            if (is_blank(c)) return false;
            bytes += gbk_width(c);
        }
        return bytes <= rule.most_bytes;
    }
    case platform::line_rule::whole_number:
    case platform::line_rule::decimal_number: {
        number_scan scan(line);
        if (!take_number(scan, rule.kind)) return true;
        scan.skip_blanks();
        return scan.at_end();
    }
    }
    return true;
}

std::uintptr_t history_kind(const platform::line_rule& rule) {
    // A source's reader stands for its field; a function's address never falls among the kinds' numbers.
    if (rule.kind == platform::line_rule::text && rule.completions != nullptr && rule.completions->text != nullptr)
        return reinterpret_cast<std::uintptr_t>(rule.completions->text);
    return static_cast<std::uintptr_t>(rule.kind);
}
