/*
 * Reads a price into a local first, so refused or non-finite input leaves the caller's value
 * unchanged.
 */
#include "operations/field_reads.h"

#include <cmath>

read_result read_price(double& price) {
    double typed = 0;
    read_result result = read_double(typed);
    if (result != read_result::ok) return result;
    if (!std::isfinite(typed)) return read_result::no_number;
    price = typed;
    return read_result::ok;
}
