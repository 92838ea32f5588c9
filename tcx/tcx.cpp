#include "tcx/tcx.hpp"

#include <ostream>
#include <utility>

#include "files/files.hpp"
#include "memory/memory.hpp"
#include "tcx/element.hpp"

namespace Tcx {

namespace {

constexpr std::string_view declaration = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";

// Room for the printed text: generous, so the buffer is never regrown (an
// untouched reservation costs address space, not memory).
std::size_t text_estimate(const t& doc) {
  std::size_t n = 1024;
  auto source = [](const Source::t&) -> std::size_t { return 1024; };
  if (doc.author) n += source(*doc.author);
  for (const Activity::t& a : doc.activities) {
    n += 512 + (a.notes ? a.notes->size() * 6 : 0) + (a.creator ? source(*a.creator) : 0);
    for (const Activity_lap::t& lap : a.laps) {
      n += 1024 + (lap.notes ? lap.notes->size() * 6 : 0);
      // A point with every field and long numbers takes about 600 bytes.
      for (const Track::t& track : lap.tracks) n += 64 + 640 * track.points.size();
    }
  }
  return n;
}

}  // namespace

t of_xml(Xml::node root) {
  // The author first: when both are faulty, its failure is the one raised.
  std::optional<Source::t> author;
  if (auto a = child_elem(root, "Author")) author = Source::of_elem(*a);
  std::vector<Activity::t> activities;
  if (auto list = child_elem(root, "Activities"))
    for (Xml::node a : children(*list, "Activity")) activities.push_back(Activity::of_elem(a));
  return t{std::move(activities), std::move(author)};
}

namespace {

template <class W>
void write(W& w, const t& doc) {
  const Xml::attribute attrs[] = {{"xmlns", tcx_namespace}, {"xmlns:xsi", xsi_namespace}};
  w.open("TrainingCenterDatabase", attrs);
  w.open("Activities");
  for (const Activity::t& a : doc.activities) Activity::write(w, "Activity", a);
  w.close();
  if (doc.author) Source::write(w, "Author", *doc.author);
  w.close();
}

}  // namespace

Xml::node to_xml(Xml::builder& b, const t& doc) {
  Xml::element_writer w(b);
  write(w, doc);
  return w.result();
}

t of_string(std::string_view text) {
  Xml::tree tree = Xml::parse_string(text);
  return of_xml(tree.root());
}

std::string to_string(const t& doc) {
  std::string out;
  Memory::reserve(out, text_estimate(doc));
  out += declaration;
  Xml::text_writer w(out);
  write(w, doc);
  out += '\n';
  return out;
}

t parse_file(const std::string& path) {
  Xml::tree tree = Xml::parse_file(path);
  return of_xml(tree.root());
}

void format_file(const t& doc, const std::string& path) {
  const std::string text = to_string(doc);
  Files::write_whole(path, text);
}

void PrintTo(const t& doc, std::ostream* os) { *os << to_string(doc); }

}  // namespace Tcx
