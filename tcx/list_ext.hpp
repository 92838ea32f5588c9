#pragma once
// Lists that always hold at least one element.
#include <algorithm>
#include <cstddef>
#include <ostream>
#include <span>
#include <type_traits>
#include <utility>
#include <vector>

#include "errors/errors.hpp"

namespace List_ext::Non_empty {

// A head and a tail, kept in one vector so that the sequence is contiguous and
// `to_list` needs no copy. Every way in goes through a constructor that
// demands a head, so an empty value cannot exist.
template <class E>
class t {
 public:
  using value_type = E;
  using const_iterator = typename std::vector<E>::const_iterator;
  using iterator = const_iterator;

  explicit t(E head) { items_.push_back(std::move(head)); }
  t(E head, std::vector<E> tail) {
    items_.reserve(tail.size() + 1);
    items_.push_back(std::move(head));
    for (auto& e : tail) items_.push_back(std::move(e));
  }

  // The list of `items`, head first; an empty vector fails with
  // Errors::invalid_argument("List_ext.Non_empty.of_list").
  static t from_vector(std::vector<E> items) {
    if (items.empty()) throw Errors::invalid_argument("List_ext.Non_empty.of_list");
    return t(std::move(items), adopt_tag{});
  }

  const E& head() const noexcept { return items_.front(); }
  std::span<const E> tail() const noexcept { return std::span<const E>(items_).subspan(1); }
  // The head followed by the tail.
  const std::vector<E>& items() const noexcept { return items_; }
  std::size_t size() const noexcept { return items_.size(); }
  const_iterator begin() const noexcept { return items_.begin(); }
  const_iterator end() const noexcept { return items_.end(); }
  // Gives up the elements, head first, without copying them. The list is left
  // empty: it may only be destroyed or assigned to.
  std::vector<E> release() && noexcept { return std::move(items_); }

  friend bool operator==(const t&, const t&) = default;

 private:
  struct adopt_tag {};
  t(std::vector<E> items, adopt_tag) : items_(std::move(items)) {}
  std::vector<E> items_;
};

// The first element becomes the head; an empty list fails with
// Errors::invalid_argument("List_ext.Non_empty.of_list").
template <class E>
t<E> of_list(std::vector<E> list) {
  return t<E>::from_vector(std::move(list));
}

// The head followed by the tail, in order.
template <class E>
const std::vector<E>& to_list(const t<E>& l) noexcept {
  return l.items();
}

// Calls `f` on the head, then on each tail element in order.
template <class E, class F>
void iter(F&& f, const t<E>& l) {
  for (const E& e : l) f(e);
}

// The list of f(e) for each e, in place. `f` runs on the tail elements first,
// in order, and on the head last: callers rely on that order when `f` has
// effects or fails.
template <class E, class F>
auto map(F&& f, const t<E>& l) -> t<std::decay_t<std::invoke_result_t<F&, const E&>>> {
  using R = std::decay_t<std::invoke_result_t<F&, const E&>>;
  std::vector<R> items;
  items.reserve(l.size());
  for (const E& e : l.tail()) items.push_back(f(e));
  items.push_back(f(l.head()));
  // The head was mapped last; move it to the front.
  std::rotate(items.begin(), items.end() - 1, items.end());
  return t<R>::from_vector(std::move(items));
}

// The same, consuming `l`: `f` gets each element as an rvalue, in the same
// order. When `f` gives the element type back, each result takes its
// element's place, so the list's storage is reused.
template <class E, class F>
auto map(F&& f, t<E>&& l) -> t<std::decay_t<std::invoke_result_t<F&, E&&>>> {
  using R = std::decay_t<std::invoke_result_t<F&, E&&>>;
  std::vector<E> items = std::move(l).release();
  if constexpr (std::is_same_v<R, E>) {
    for (std::size_t i = 1; i < items.size(); ++i) items[i] = f(std::move(items[i]));
    items.front() = f(std::move(items.front()));
    return t<R>::from_vector(std::move(items));
  } else {
    std::vector<R> out;
    out.reserve(items.size());
    for (std::size_t i = 1; i < items.size(); ++i) out.push_back(f(std::move(items[i])));
    out.push_back(f(std::move(items.front())));
    std::rotate(out.begin(), out.end() - 1, out.end());
    return t<R>::from_vector(std::move(out));
  }
}

template <class E>
std::ostream& operator<<(std::ostream& os, const t<E>& l) {
  os << '[';
  const char* sep = "";
  for (const E& e : l) {
    os << sep << e;
    sep = "; ";
  }
  return os << ']';
}

}  // namespace List_ext::Non_empty
