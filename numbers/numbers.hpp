#pragma once
// The number rules of both readers. Texts arrive exactly as the XML reader
// delivered them and are never trimmed.
#include <cstdint>
#include <optional>
#include <string_view>

namespace Numbers {

// An optional "-", an optional base prefix (0x 0X 0o 0O 0b 0B), at least one
// digit, then digits and "_" (ignored). Decimal values lie in the 31-bit
// signed range; prefixed values below 2^31 read as 31-bit two's complement.
// Fails with Errors::failure("int_of_string").
int int_of_string(std::string_view text);

// The same syntax for 64 bits (a device's unit id).
std::int64_t int64_of_string(std::string_view text);

// Every "_" removed, then consumed whole by strtod (leading white space
// allowed, nothing after). Fails with Errors::failure("float_of_string").
double float_of_string(std::string_view text);

namespace detail {
// The two ways int_of_string reads, held to the same results by the tests:
// the fast one takes the usual short run of decimal digits and declines
// (nullopt) anything else.
std::optional<int> int_fast(std::string_view text);
int int_slow(std::string_view text);

// The two ways float_of_string reads, exposed so tests can hold them to the
// same results: the fast one declines (nullopt) whatever it does not cover.
std::optional<double> float_fast(std::string_view text);
double float_slow(std::string_view text);
}  // namespace detail

}  // namespace Numbers
