#pragma once
// What produced a TCX document or activity: a device or an application, with
// the version, build and part number records they are made of.
//
// Readers take the record's own element and read its children (first child
// of each exact name; other children and attributes ignored; the first
// failure ends the read). Writers build an element under the caller's name
// with the children in field order; an absent optional field writes nothing.
// Each to_elem is its `write` (a template over Xml::element_writer and
// Xml::text_writer) run into the tree.
#include <cstdint>
#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "tcx/enums.hpp"
#include "xml/xml.hpp"

namespace Tcx {

namespace Version {
struct t {
  int version_major;
  int version_minor;
  std::optional<int> build_major;
  std::optional<int> build_minor;
  friend bool operator==(const t&, const t&) = default;
};
t of_elem(Xml::node e);
Xml::node to_elem(Xml::builder& b, std::string_view name, const t& v);
template <class W>
void write(W& w, std::string_view name, const t& v);
std::ostream& operator<<(std::ostream& os, const t& v);
}  // namespace Version

namespace Device {
struct t {
  std::string name;
  std::int64_t unit_id;
  int product_id;
  Version::t version;
  friend bool operator==(const t&, const t&) = default;
};
t of_elem(Xml::node e);
// Carries "xsi:type" "Device_t".
Xml::node to_elem(Xml::builder& b, std::string_view name, const t& d);
template <class W>
void write(W& w, std::string_view name, const t& d);
std::ostream& operator<<(std::ostream& os, const t& d);
}  // namespace Device

namespace Build {
struct t {
  Version::t version;
  std::optional<Build_type::t> build_type;
  std::optional<std::string> time;  // free text, never interpreted
  std::optional<std::string> builder;
  friend bool operator==(const t&, const t&) = default;
};
t of_elem(Xml::node e);
Xml::node to_elem(Xml::builder& b, std::string_view name, const t& x);
template <class W>
void write(W& w, std::string_view name, const t& x);
std::ostream& operator<<(std::ostream& os, const t& x);
}  // namespace Build

namespace Part_number {
// At most 3, 5 and 2 characters of 0-9 and A-Z; any part may be empty.
struct t {
  std::string first;
  std::string middle;
  std::string last;
  friend bool operator==(const t&, const t&) = default;
};
// "%3[0-9A-Z]-%5[0-9A-Z]-%2[0-9A-Z]"; text after the last part is dropped.
// A text that does not match fails with Errors::scan_failure, or
// Errors::end_of_input when it ends too early.
t of_string(std::string_view s);
// first "-" middle "-" last.
std::string to_string(const t& p);
std::ostream& operator<<(std::ostream& os, const t& p);
}  // namespace Part_number

namespace Application {
struct t {
  std::string name;
  Build::t build;
  std::string lang_id;
  Part_number::t part_number;
  friend bool operator==(const t&, const t&) = default;
};
t of_elem(Xml::node e);
// Carries "xsi:type" "Application_t".
Xml::node to_elem(Xml::builder& b, std::string_view name, const t& a);
template <class W>
void write(W& w, std::string_view name, const t& a);
std::ostream& operator<<(std::ostream& os, const t& a);
}  // namespace Application

namespace Source {
using t = std::variant<Device::t, Application::t>;
// Chosen by "xsi:type" ("Application_t" or "Device_t", exactly); otherwise
// an application read is tried, then a device read, and when both fail the
// read fails with Errors::failure("Tcx.Source.of_elem").
t of_elem(Xml::node e);
Xml::node to_elem(Xml::builder& b, std::string_view name, const t& s);
template <class W>
void write(W& w, std::string_view name, const t& s);
}  // namespace Source

}  // namespace Tcx
