#pragma once
// Normalised cross-correlation of two sample sequences at every shift, by FFT.
#include <span>
#include <utility>
#include <vector>

namespace Signal {

// (lag, correlation).
using lag_corr = std::pair<int, double>;

// With n the larger length, the 2n - 1 pairs for the lags -(n - 1) .. n - 1
// in ascending order, where the correlation at lag L is
//   sum over j of a[j + L] * b[j], divided by norm(a) * norm(b)
// (no mean removed, every lag divided by the norms of the whole inputs).
// A positive lag means the features of b appear that many samples later in a.
// Fails (Errors::invalid_argument) when an input is empty; an all-zero input
// gives NaN at every lag.
std::vector<lag_corr> xcorr(std::span<const double> a, std::span<const double> b);

// The pair of xcorr(a, b) with the greatest correlation: on equal
// correlations the larger lag, and a NaN displaces whatever came before it.
lag_corr lag(std::span<const double> a, std::span<const double> b);

namespace detail {
// The pick of `lag` over a non-empty array of pairs in ascending lag order.
lag_corr pick(std::span<const lag_corr> pairs);
}  // namespace detail

}  // namespace Signal
