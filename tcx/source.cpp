/*
 * Turns XML elements into version, build, device, application and part number records, and the
 * records back into XML. A record reads its nested records through their own of_elem, and a
 * failure passes straight up, except while Source tries out an element whose kind is not named.
 * Writing follows the same nesting through the write templates, where the writer passed in decides
 * whether a tree or a text comes out.
 */
#include "tcx/source.hpp"

#include <ostream>
#include <type_traits>
#include <vector>

#include "numbers/numbers.hpp"
#include "tcx/element.hpp"
#include "tcx/scan.hpp"

namespace Tcx {

namespace {

// Copies the text, because the records outlive the parsed tree they are read from.
std::string text_of(std::string_view s) { return std::string(s); }

std::optional<std::string> opt_text(Xml::node e, std::string_view name) {
  return map_opt(child_pcdata(e, name), text_of);
}

std::string required_text(Xml::node e, std::string_view name) {
  return std::string(require(child_pcdata(e, name)));
}

int required_int(Xml::node e, std::string_view name) {
  return Numbers::int_of_string(require(child_pcdata(e, name)));
}

// Prints the value as its own type does, or None when absent, and returns the stream so that
// callers can go on chaining after it.
template <class T>
std::ostream& print_opt(std::ostream& os, const std::optional<T>& v) {
  if (v) return os << *v;
  return os << "None";
}

}  // namespace

namespace Version {
t of_elem(Xml::node e) {
  // The braces zero the two plain ints, which have no initializers of their own.
  t v{};
  v.version_major = required_int(e, "VersionMajor");
  v.version_minor = required_int(e, "VersionMinor");
  // Only an absent child gives an empty field. One that is there is parsed, and a failure in that
  // ends the whole read.
  v.build_major = map_opt(child_pcdata(e, "BuildMajor"), Numbers::int_of_string);
  v.build_minor = map_opt(child_pcdata(e, "BuildMinor"), Numbers::int_of_string);
  return v;
}
template <class W>
void write(W& w, std::string_view name, const t& v) {
  w.open(name);
  leaf_int(w, "VersionMajor", v.version_major);
  leaf_int(w, "VersionMinor", v.version_minor);
  // The two build numbers are independent: a minor without a major is written alone, and reads
  // back that way.
  if (v.build_major) leaf_int(w, "BuildMajor", *v.build_major);
  if (v.build_minor) leaf_int(w, "BuildMinor", *v.build_minor);
  w.close();
}
template void write(Xml::element_writer&, std::string_view, const t&);
template void write(Xml::text_writer&, std::string_view, const t&);
Xml::node to_elem(Xml::builder& b, std::string_view name, const t& v) {
  Xml::element_writer w(b);
  write(w, name, v);
  return w.result();
}
std::ostream& operator<<(std::ostream& os, const t& v) {
  // Version 2.80 with build 0.7 prints as {version 2.80, build 0.7}; without build numbers the end
  // is "build None.None".
  os << "{version " << v.version_major << '.' << v.version_minor << ", build ";
  print_opt(os, v.build_major) << '.';
  return print_opt(os, v.build_minor) << '}';
}
}  // namespace Version

namespace Device {
t of_elem(Xml::node e) {
  t d{};
  d.name = required_text(e, "Name");
  // Needs 64 bits: a unit id such as 3456789012 is above the int limit of 2147483647.
  d.unit_id = Numbers::int64_of_string(require(child_pcdata(e, "UnitId")));
  d.product_id = required_int(e, "ProductID");
  d.version = Version::of_elem(require(child_elem(e, "Version")));
  return d;
}
template <class W>
void write(W& w, std::string_view name, const t& d) {
  // Source::of_elem picks the reader by this attribute, so the text must stay equal to the one
  // compared there. The xsi prefix is declared on the document's root element.
  const Xml::attribute attrs[] = {{"xsi:type", "Device_t"}};
  w.open(name, attrs);
  w.leaf("Name", d.name);
  leaf_int(w, "UnitId", d.unit_id);
  leaf_int(w, "ProductID", d.product_id);
  Version::write(w, "Version", d.version);
  w.close();
}
template void write(Xml::element_writer&, std::string_view, const t&);
template void write(Xml::text_writer&, std::string_view, const t&);
Xml::node to_elem(Xml::builder& b, std::string_view name, const t& d) {
  Xml::element_writer w(b);
  write(w, name, d);
  return w.result();
}
std::ostream& operator<<(std::ostream& os, const t& d) {
  return os << "Device{" << Errors::quoted(d.name) << ", unit " << d.unit_id << ", product "
            << d.product_id << ", " << d.version << '}';
}
}  // namespace Device

namespace Build {
t of_elem(Xml::node e) {
  t x{};
  x.version = Version::of_elem(require(child_elem(e, "Version")));
  // A Type text outside the closed set fails the read; it is not treated as absent.
  x.build_type = map_opt(child_pcdata(e, "Type"), Build_type::of_string);
  x.time = opt_text(e, "Time");
  x.builder = opt_text(e, "Builder");
  return x;
}
template <class W>
void write(W& w, std::string_view name, const t& x) {
  w.open(name);
  Version::write(w, "Version", x.version);
  if (x.build_type) w.leaf("Type", Build_type::to_string(*x.build_type));
  if (x.time) w.leaf("Time", *x.time);
  if (x.builder) w.leaf("Builder", *x.builder);
  w.close();
}
template void write(Xml::element_writer&, std::string_view, const t&);
template void write(Xml::text_writer&, std::string_view, const t&);
Xml::node to_elem(Xml::builder& b, std::string_view name, const t& x) {
  Xml::element_writer w(b);
  write(w, name, x);
  return w.result();
}
std::ostream& operator<<(std::ostream& os, const t& x) {
  os << "Build{" << x.version << ", ";
  print_opt(os, x.build_type) << ", ";
  print_opt(os, x.time) << ", ";
  return print_opt(os, x.builder) << '}';
}
}  // namespace Build

namespace Part_number {
// "006-A0119-00" gives "006", "A0119" and "00". With "0061-A0119-00" the first set stops after
// three characters, and the literal '-' then meets the 1 and fails. "--" matches, with three empty
// parts.
t of_string(std::string_view s) {
  const auto in_set = [](char c) { return detail::is_digit(c) || detail::is_upper(c); };
  detail::scanner sc(s);
  t p;
  p.first = std::string(sc.set(3, in_set));
  sc.literal('-');
  p.middle = std::string(sc.set(5, in_set));
  sc.literal('-');
  p.last = std::string(sc.set(2, in_set));
  return p;
}
std::string to_string(const t& p) { return p.first + '-' + p.middle + '-' + p.last; }
std::ostream& operator<<(std::ostream& os, const t& p) { return os << to_string(p); }
}  // namespace Part_number

namespace Application {
t of_elem(Xml::node e) {
  t a;
  // The order of these reads decides which failure is raised when several children are faulty:
  // name, build, language, then part number.
  a.name = required_text(e, "Name");
  a.build = Build::of_elem(require(child_elem(e, "Build")));
  a.lang_id = required_text(e, "LangID");
  a.part_number = Part_number::of_string(require(child_pcdata(e, "PartNumber")));
  return a;
}
template <class W>
void write(W& w, std::string_view name, const t& a) {
  const std::string part = Part_number::to_string(a.part_number);
  const Xml::attribute attrs[] = {{"xsi:type", "Application_t"}};
  w.open(name, attrs);
  w.leaf("Name", a.name);
  Build::write(w, "Build", a.build);
  w.leaf("LangID", a.lang_id);
  w.leaf("PartNumber", part);
  w.close();
}
template void write(Xml::element_writer&, std::string_view, const t&);
template void write(Xml::text_writer&, std::string_view, const t&);
Xml::node to_elem(Xml::builder& b, std::string_view name, const t& a) {
  Xml::element_writer w(b);
  write(w, name, a);
  return w.result();
}
std::ostream& operator<<(std::ostream& os, const t& a) {
  return os << "Application{" << Errors::quoted(a.name) << ", " << a.build << ", "
            << Errors::quoted(a.lang_id) << ", " << a.part_number << '}';
}
}  // namespace Application

namespace Source {
t of_elem(Xml::node e) {
  // An absent attribute equals neither text and falls through to the tries. A recognized kind is
  // final: when its reader fails, that failure is raised and the other reader is not tried.
  const std::optional<std::string_view> kind = attrib(e, "xsi:type");
  if (kind == "Application_t") return Application::of_elem(e);
  if (kind == "Device_t") return Device::of_elem(e);
  // Without a kind, whatever reads first wins; the tries' own failures say
  // nothing useful about which kind was meant, so neither is reported.
  try {
    // The order matters for an element that would read both ways: it becomes an application.
    return Application::of_elem(e);
  } catch (...) {
  }
  try {
    return Device::of_elem(e);
  } catch (...) {
  }
  throw Errors::failure("Tcx.Source.of_elem");
}
template <class W>
void write(W& w, std::string_view name, const t& s) {
  // Each alternative's own write adds its "xsi:type", so a source that was read without a kind is
  // written with one and needs no tries the next time.
  std::visit(
      [&](const auto& x) {
        // The else branch stands for Application::t alone. A further alternative in the variant
        // needs a branch of its own here.
        if constexpr (std::is_same_v<std::decay_t<decltype(x)>, Device::t>)
          Device::write(w, name, x);
        else
          Application::write(w, name, x);
      },
      s);
}
// The document writer in tcx.cpp calls this template without seeing its body, so both
// instantiations must stay.
template void write(Xml::element_writer&, std::string_view, const t&);
template void write(Xml::text_writer&, std::string_view, const t&);
Xml::node to_elem(Xml::builder& b, std::string_view name, const t& s) {
  Xml::element_writer w(b);
  write(w, name, s);
  return w.result();
}
}  // namespace Source

}  // namespace Tcx
