#include "merge/signal.hpp"

#include <fftw3.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstddef>
#include <new>

#include "errors/errors.hpp"

namespace Signal {

namespace {

// An array from fftw_malloc (aligned as FFTW's fast paths want it).
template <class T>
class fftw_array {
 public:
  explicit fftw_array(std::size_t count) : data_(static_cast<T*>(fftw_malloc(sizeof(T) * count))) {
    if (data_ == nullptr && count != 0) throw std::bad_alloc();
  }
  ~fftw_array() noexcept { fftw_free(data_); }
  fftw_array(const fftw_array&) = delete;
  fftw_array& operator=(const fftw_array&) = delete;

  T* get() const noexcept { return data_; }
  T& operator[](std::size_t i) const noexcept { return data_[i]; }

 private:
  T* data_;
};

class fftw_plan_owner {
 public:
  explicit fftw_plan_owner(fftw_plan plan) : plan_(plan) {
    if (plan_ == nullptr) throw Errors::failure("Signal.xcorr: FFTW made no plan");
  }
  ~fftw_plan_owner() noexcept { fftw_destroy_plan(plan_); }
  fftw_plan_owner(const fftw_plan_owner&) = delete;
  fftw_plan_owner& operator=(const fftw_plan_owner&) = delete;

  void execute() const noexcept { fftw_execute(plan_); }

 private:
  fftw_plan plan_;
};

// Plain running sum of squares from the first element; no compensation.
double norm(std::span<const double> v) {
  if (v.empty()) throw Errors::invalid_argument("Signal.norm: empty array");
  double sum = v[0] * v[0];
  for (std::size_t i = 1; i < v.size(); ++i) sum += v[i] * v[i];
  return std::sqrt(sum);
}

lag_corr max_corr(const lag_corr& best, const lag_corr& next) {
  return best.second > next.second ? best : next;
}

}  // namespace

namespace {

// The sums of the inverse transform and their scales: the pair of lag
// i - shift is correlation(i).
struct sums {
  std::span<const double> r;
  std::size_t shift;
  double s1;
  double s2;

  lag_corr correlation(std::size_t i) const {
    return {static_cast<int>(i) - static_cast<int>(shift), (r[i] * s1) * s2};
  }
};

// Hands the sums of xcorr(a, b) to `finish`, while they live.
template <class Finish>
void correlate(std::span<const double> a, std::span<const double> b, Finish&& finish) {
  const std::size_t n = std::max(a.size(), b.size());
  if (n == 0) throw Errors::invalid_argument("Signal.xcorr: empty input");
  // FFTW's guru interface takes int lengths.
  if (n > static_cast<std::size_t>(INT_MAX / 2)) {
    throw Errors::invalid_argument("Signal.xcorr: input too long");
  }
  // The shortest length at which the shifted, zero-padded inputs do not wrap
  // around; deliberately not rounded up.
  const std::size_t m = 2 * n - 1;
  const std::size_t h = m / 2 + 1;
  const int length = static_cast<int>(m);

  const fftw_array<double> r(m);
  const fftw_array<fftw_complex> y(h);
  const fftw_array<fftw_complex> z(h);

  // Planned before anything is written: FFTW may use the arrays while planning.
  const fftw_iodim dim{length, 1, 1};
  const fftw_plan_owner forward_a(fftw_plan_guru_dft_r2c(1, &dim, 0, nullptr, r.get(), y.get(),
                                                         FFTW_ESTIMATE | FFTW_PRESERVE_INPUT));
  const fftw_plan_owner forward_b(fftw_plan_guru_dft_r2c(1, &dim, 0, nullptr, r.get(), z.get(),
                                                         FFTW_ESTIMATE | FFTW_PRESERVE_INPUT));
  const fftw_plan_owner inverse(fftw_plan_guru_dft_c2r(1, &dim, 0, nullptr, y.get(), r.get(),
                                                       FFTW_ESTIMATE | FFTW_DESTROY_INPUT));

  // a shifted right by n - 1 places, zeros around it.
  const std::size_t shift = n - 1;
  double* const out = r.get();
  std::fill(out, out + shift, 0.0);
  std::copy(a.begin(), a.end(), out + shift);
  std::fill(out + shift + a.size(), out + m, 0.0);
  forward_a.execute();

  std::copy(b.begin(), b.end(), out);
  std::fill(out + b.size(), out + m, 0.0);
  forward_b.execute();

  // Y times the conjugate of Z.
  for (std::size_t k = 0; k < h; ++k) {
    const double p = y[k][0];
    const double q = y[k][1];
    const double u = z[k][0];
    const double v = -z[k][1];
    y[k][0] = p * u - q * v;
    y[k][1] = p * v + q * u;
  }
  inverse.execute();

  // The transforms are unnormalised: the inverse gives m times the sum.
  const double s1 = 1.0 / static_cast<double>(m);
  const double s2 = 1.0 / (norm(a) * norm(b));
  finish(sums{std::span<const double>(out, m), shift, s1, s2});
}

}  // namespace

std::vector<lag_corr> xcorr(std::span<const double> a, std::span<const double> b) {
  std::vector<lag_corr> result;
  correlate(a, b, [&](const sums& s) {
    result.reserve(s.r.size());
    for (std::size_t i = 0; i < s.r.size(); ++i) result.push_back(s.correlation(i));
  });
  return result;
}

lag_corr lag(std::span<const double> a, std::span<const double> b) {
  // detail::pick over the pairs as they come, without an array of them.
  lag_corr best;
  correlate(a, b, [&](const sums& s) {
    best = s.correlation(0);
    for (std::size_t i = 1; i < s.r.size(); ++i) best = max_corr(best, s.correlation(i));
  });
  return best;
}

namespace detail {

lag_corr pick(std::span<const lag_corr> pairs) {
  lag_corr best = pairs.front();
  for (std::size_t i = 1; i < pairs.size(); ++i) best = max_corr(best, pairs[i]);
  return best;
}

}  // namespace detail

}  // namespace Signal
