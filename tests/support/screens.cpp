/*
 * Cuts captured output into screens at the form feeds, and joins display blocks into the listings
 * to compare them with.
 */
#include "support/screens.h"

std::vector<std::string> screens(const std::string& output) {
    // Starting with one screen keeps back() valid; empty output gives one empty screen.
    std::vector<std::string> all{""};
    for (char c : output) {
        if (c == '\f') all.emplace_back();
        else all.back() += c;
    }
    return all;
}

std::string listing(const std::vector<book>& books) {
    std::string all;
    for (const book& b : books) all += block(b);
    return all + pause_text;
}

std::string prototype_listing(const std::vector<book>& books) {
    std::string all;
    for (const book& b : books) all += block(b) + "\n";
    return all + pause_text;
}
