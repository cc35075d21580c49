// Standard error, for the tools' one-line messages.
#include "console/console.h"

#include "console/platform.h"

#include <algorithm>

void err_puts(std::string_view text) {
    out_flush();
    platform::write_error(text.data(), text.size());
    platform::write_error("\n", 1);
}

std::string_view command_line_text(std::string_view text, std::span<char> out) {
    // The limit counts bytes before conversion: 9 bytes of room take 9 bytes of text, even if
    // their GBK form is shorter.
    std::size_t size = std::min(text.size(), out.size());
    return std::string_view(out.data(), platform::text_to_gbk(text.data(), size, out.data()));
}
