#pragma once
// GPX 1.1 documents: the records, a strict reader from an XML tree and a
// writer back to one.
//
// The reader is whole: a missing required attribute, a malformed number, time
// or fix kind, or a text where elements belong, anywhere in the parts it reads,
// fails the read with no partial document. Elements outside the model (unknown
// or prefixed names) are skipped unread; "extensions" elements are kept whole.
#include <algorithm>
#include <concepts>
#include <cstdint>
#include <initializer_list>
#include <iosfwd>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "xml/xml.hpp"

namespace Gpx {

// A GPX time: the instant in UTC and the zone offset its text carried.
struct date_time {
  double unix_time = 0;                 // seconds since 1970-01-01T00:00:00Z, may carry a fraction
  std::optional<double> zone_offset{};  // seconds east of UTC; absent without a zone
  friend bool operator==(const date_time&, const date_time&) = default;
};

enum class fix : std::uint8_t { Fix_none, Fix_2d, Fix_3d, Fix_dgps, Fix_pps };

struct link {
  std::string href{};
  std::optional<std::string> text{};
  std::optional<std::string> type{};
  friend bool operator==(const link&, const link&) = default;
};

struct email {
  std::string id{};
  std::string domain{};
  friend bool operator==(const email&, const email&) = default;
};

struct person {
  std::optional<std::string> name{};
  std::optional<Gpx::email> email{};
  std::optional<Gpx::link> link{};  // the first "link" only
  friend bool operator==(const person&, const person&) = default;
};

struct copyright {
  std::string author{};
  std::optional<int> year{};
  std::optional<std::string> license{};
  friend bool operator==(const copyright&, const copyright&) = default;
};

struct bounds {
  double minlat = 0;
  double minlon = 0;
  double maxlat = 0;
  double maxlon = 0;
  friend bool operator==(const bounds&, const bounds&) = default;
};

// An optional value kept out of line: the record holds one pointer and the
// value is allocated only when present, so a track of points without names
// or extensions stays small. Reads like std::optional.
template <class T>
class boxed {
 public:
  using value_type = T;

  boxed() noexcept = default;
  boxed(std::nullopt_t) noexcept {}
  template <class U = T>
  requires(std::convertible_to<U&&, T> && !std::same_as<std::remove_cvref_t<U>, boxed> &&
           !std::same_as<std::remove_cvref_t<U>, std::nullopt_t>) boxed(U&& v)
      : p_(std::make_unique<T>(std::forward<U>(v))) {}
  boxed(const boxed& o) : p_(o.p_ ? std::make_unique<T>(*o.p_) : nullptr) {}
  boxed(boxed&&) noexcept = default;
  boxed& operator=(const boxed& o) {
    if (this != &o) p_ = o.p_ ? std::make_unique<T>(*o.p_) : nullptr;
    return *this;
  }
  boxed& operator=(boxed&&) noexcept = default;
  boxed& operator=(std::nullopt_t) noexcept {
    p_.reset();
    return *this;
  }
  ~boxed() = default;

  bool has_value() const noexcept { return p_ != nullptr; }
  explicit operator bool() const noexcept { return p_ != nullptr; }
  const T& operator*() const noexcept { return *p_; }
  T& operator*() noexcept { return *p_; }
  const T* operator->() const noexcept { return p_.get(); }
  T* operator->() noexcept { return p_.get(); }
  const T& value() const {
    if (!p_) throw std::bad_optional_access();
    return *p_;
  }
  template <class U>
  T value_or(U&& other) const {
    return p_ ? *p_ : static_cast<T>(std::forward<U>(other));
  }
  template <class... A>
  T& emplace(A&&... a) {
    p_ = std::make_unique<T>(std::forward<A>(a)...);
    return *p_;
  }
  void reset() noexcept { p_.reset(); }

  friend bool operator==(const boxed& a, const boxed& b) {
    return a.p_ ? b.p_ && *a.p_ == *b.p_ : !b.p_;
  }
  friend bool operator==(const boxed& a, std::nullopt_t) noexcept { return !a.p_; }
  friend bool operator==(const boxed& a, const std::optional<T>& b) {
    return a.p_ ? b && *a.p_ == *b : !b;
  }
  // Against a plain value, as std::optional compares: equal when present and
  // equal.
  template <class U>
  requires(!std::same_as<U, boxed> && !std::same_as<U, std::nullopt_t> &&
           requires(const T& t, const U& u) {
             { t == u } -> std::convertible_to<bool>;
           }) friend bool
  operator==(const boxed& a, const U& b) {
    return a.p_ && *a.p_ == b;
  }

 private:
  std::unique_ptr<T> p_;
};

// A list most points leave empty: one pointer, the elements allocated only
// when there are some. Reads like a std::vector.
template <class T>
class boxed_list {
 public:
  using value_type = T;
  using const_iterator = const T*;
  using iterator = T*;

  boxed_list() noexcept = default;
  boxed_list(std::initializer_list<T> items) {
    if (items.size()) v_ = std::make_unique<std::vector<T>>(items);
  }
  boxed_list(std::vector<T> items) {
    if (!items.empty()) v_ = std::make_unique<std::vector<T>>(std::move(items));
  }
  boxed_list(const boxed_list& o) : v_(o.v_ ? std::make_unique<std::vector<T>>(*o.v_) : nullptr) {}
  boxed_list(boxed_list&&) noexcept = default;
  boxed_list& operator=(const boxed_list& o) {
    if (this != &o) v_ = o.v_ ? std::make_unique<std::vector<T>>(*o.v_) : nullptr;
    return *this;
  }
  boxed_list& operator=(boxed_list&&) noexcept = default;
  ~boxed_list() = default;

  std::size_t size() const noexcept { return v_ ? v_->size() : 0; }
  bool empty() const noexcept { return size() == 0; }
  const T* begin() const noexcept { return v_ ? v_->data() : nullptr; }
  const T* end() const noexcept { return v_ ? v_->data() + v_->size() : nullptr; }
  T* begin() noexcept { return v_ ? v_->data() : nullptr; }
  T* end() noexcept { return v_ ? v_->data() + v_->size() : nullptr; }
  const T& operator[](std::size_t i) const noexcept { return (*v_)[i]; }
  T& operator[](std::size_t i) noexcept { return (*v_)[i]; }
  const T& at(std::size_t i) const {
    if (i >= size()) throw std::out_of_range("boxed_list::at");
    return (*v_)[i];
  }
  const T& front() const noexcept { return v_->front(); }
  const T& back() const noexcept { return v_->back(); }
  void reserve(std::size_t n) {
    if (n) list().reserve(n);
  }
  template <class... A>
  T& emplace_back(A&&... a) {
    return list().emplace_back(std::forward<A>(a)...);
  }
  void push_back(const T& x) { list().push_back(x); }
  void push_back(T&& x) { list().push_back(std::move(x)); }
  void clear() noexcept { v_.reset(); }

  friend bool operator==(const boxed_list& a, const boxed_list& b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin());
  }

 private:
  std::vector<T>& list() {
    if (!v_) v_ = std::make_unique<std::vector<T>>();
    return *v_;
  }
  std::unique_ptr<std::vector<T>> v_;
};

// A text field most points lack.
using opt_text = boxed<std::string>;

// An "extensions" element kept whole (its name, attributes and children), with
// the arena it lives in.
using extensions_node = boxed<Xml::tree>;

struct metadata {
  std::optional<std::string> name{};
  std::optional<std::string> desc{};
  std::optional<person> author{};
  std::optional<Gpx::copyright> copyright{};
  std::vector<Gpx::link> link{};
  std::optional<date_time> time{};
  std::optional<std::string> keywords{};
  std::optional<Gpx::bounds> bounds{};
  extensions_node extensions{};
  friend bool operator==(const metadata&, const metadata&) = default;
};

// A waypoint, route point or track point. Field order is not the element
// order of GPX 1.1: time before ele, vdop before hdop. The texts, links and
// extensions most track points lack are boxed out of line (248 bytes a point
// rather than 480).
struct wpt {
  double lat = 0;  // degrees
  double lon = 0;  // degrees
  std::optional<date_time> time{};
  std::optional<double> ele{};          // metres
  std::optional<double> magvar{};       // degrees
  std::optional<double> geoidheight{};  // metres
  opt_text name{};
  opt_text cmt{};
  opt_text desc{};
  opt_text src{};
  boxed_list<Gpx::link> link{};
  opt_text sym{};
  opt_text type{};
  std::optional<Gpx::fix> fix{};
  std::optional<int> sat{};
  std::optional<double> vdop{};
  std::optional<double> hdop{};
  std::optional<double> pdop{};
  std::optional<double> ageofdgpsdata{};  // seconds
  std::optional<int> dgpsid{};
  extensions_node extensions{};
  friend bool operator==(const wpt&, const wpt&) = default;
};

struct rte {
  std::optional<std::string> name{};
  std::optional<std::string> cmt{};
  std::optional<std::string> desc{};
  std::optional<std::string> src{};
  std::vector<Gpx::link> link{};
  std::optional<int> number{};
  std::optional<std::string> type{};
  extensions_node extensions{};
  std::vector<wpt> rtept{};
  friend bool operator==(const rte&, const rte&) = default;
};

struct trkseg {
  std::vector<wpt> trkpt{};
  extensions_node extensions{};
  friend bool operator==(const trkseg&, const trkseg&) = default;
};

struct trk {
  std::optional<std::string> name{};
  std::optional<std::string> cmt{};
  std::optional<std::string> desc{};
  std::optional<std::string> src{};
  std::vector<Gpx::link> link{};
  std::optional<int> number{};
  std::optional<std::string> type{};
  extensions_node extensions{};
  std::vector<Gpx::trkseg> trkseg{};
  friend bool operator==(const trk&, const trk&) = default;
};

struct gpx {
  std::string version{};
  std::string creator{};
  std::optional<Gpx::metadata> metadata{};
  std::vector<Gpx::wpt> wpt{};
  std::vector<Gpx::rte> rte{};
  std::vector<Gpx::trk> trk{};
  extensions_node extensions{};
  friend bool operator==(const gpx&, const gpx&) = default;
};

// The readers. None checks the name of the element it is given. Each comes in
// two forms: given the tree that owns the element, a kept "extensions" shares
// that tree's arena (cheap, but keeps the whole document's arena alive); given
// the element alone, kept extensions are copied into an arena of their own.
//
// Failures: Xml::No_attribute for a missing required attribute; Xml::Not_element
// for a text where child elements are looked up (or a text root);
// Xml::Not_pcdata for an element inside a text field; Errors::failure
// "float_of_string" / "int_of_string" for a malformed or empty number; the
// failures of Iso8601::datetime_tz for a time; Errors::not_found for a fix
// text other than "none", "2d", "3d", "dgps", "pps".
namespace Of_xml {

Gpx::gpx gpx(const Xml::tree& owner, Xml::node e);
Gpx::gpx gpx(Xml::node e);
Gpx::rte rte(const Xml::tree& owner, Xml::node e);
Gpx::rte rte(Xml::node e);
Gpx::wpt rtept(const Xml::tree& owner, Xml::node e);
Gpx::wpt rtept(Xml::node e);
Gpx::trk trk(const Xml::tree& owner, Xml::node e);
Gpx::trk trk(Xml::node e);
Gpx::wpt trkpt(const Xml::tree& owner, Xml::node e);
Gpx::wpt trkpt(Xml::node e);
Gpx::trkseg trkseg(const Xml::tree& owner, Xml::node e);
Gpx::trkseg trkseg(Xml::node e);
Gpx::wpt wpt(const Xml::tree& owner, Xml::node e);
Gpx::wpt wpt(Xml::node e);

// The text conversions the readers use.
Gpx::date_time time_of_string(std::string_view text);
Gpx::fix fix_of_string(std::string_view text);

}  // namespace Of_xml

// The document of a whole tree (its root, whatever the root's name).
gpx of_xml(const Xml::tree& t);
gpx of_xml(Xml::node root);
// The same reading with every "extensions" left out (empty), for users of the
// other fields only: nothing is kept, so nothing is copied and the tree may go
// as soon as this returns. Fails exactly where of_xml fails.
gpx of_xml_without_extensions(Xml::node root);

// The writers build elements in `b`; nothing is validated or normalised. Point
// children follow GPX 1.1 order (ele, time, magvar, geoidheight, name, cmt,
// desc, src, link, sym, type, fix, sat, hdop, vdop, pdop, ageofdgpsdata,
// dgpsid, extensions). Kept extensions go in unchanged.
namespace To_xml {

Xml::node gpx(Xml::builder& b, const Gpx::gpx& doc);
Xml::node rte(Xml::builder& b, const Gpx::rte& r);
Xml::node rtept(Xml::builder& b, const Gpx::wpt& p);
Xml::node trk(Xml::builder& b, const Gpx::trk& t);
Xml::node trkpt(Xml::builder& b, const Gpx::wpt& p);
Xml::node trkseg(Xml::builder& b, const Gpx::trkseg& s);
Xml::node wpt(Xml::builder& b, const Gpx::wpt& p);

// "%.12g", with "." appended when the text holds only digits and "-".
std::string string_of_float(double x);
std::string_view string_of_fix(Gpx::fix f);
// Whole seconds (cut toward zero) of UTC, or of the zone's local time followed
// by its designator (+hh:mm, never "Z"); no fraction.
std::string string_of_date_time(const Gpx::date_time& t);

}  // namespace To_xml

// The "gpx" tree of a document.
Xml::tree to_xml(const gpx& doc);

void PrintTo(const opt_text& t, std::ostream* os);
void PrintTo(const extensions_node& e, std::ostream* os);
void PrintTo(const date_time& t, std::ostream* os);
void PrintTo(fix f, std::ostream* os);
void PrintTo(const link& l, std::ostream* os);
void PrintTo(const email& e, std::ostream* os);
void PrintTo(const person& p, std::ostream* os);
void PrintTo(const copyright& c, std::ostream* os);
void PrintTo(const bounds& b, std::ostream* os);
void PrintTo(const metadata& m, std::ostream* os);
void PrintTo(const wpt& p, std::ostream* os);
void PrintTo(const rte& r, std::ostream* os);
void PrintTo(const trkseg& s, std::ostream* os);
void PrintTo(const trk& t, std::ostream* os);
void PrintTo(const gpx& doc, std::ostream* os);

}  // namespace Gpx
