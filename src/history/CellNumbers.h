#pragma once
// Number conversions of history cells on the hot paths (export and
// statistics of large histories). They give exactly what the general
// helpers of common/NumberFormat.h give, but take a fast route for the
// plain shapes the history itself writes.
#include <optional>
#include <string>
#include <string_view>

#include "common/NumberFormat.h"

namespace zm {

// As parseDouble(text, nf).
std::optional<double> parseCellNumber(std::string_view text, const NumberFormat& nf);

// As formatGeneral(value, NumberFormat::invariant(), 15).
std::string generalInvariant(double value);

}  // namespace zm
