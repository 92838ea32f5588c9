/*
 * Converts between an activity element and its record. of_elem gathers the fields through the
 * lookup helpers and the readers of the nested types; write emits them in a fixed child order, and
 * both to_elem and PrintTo rely on it, so a new field is added in of_elem and write alone.
 */
#include "tcx/activity.hpp"

#include <ostream>
#include <utility>
#include <vector>

#include "tcx/element.hpp"

namespace Tcx::Activity {

t of_elem(Xml::node e) {
  // Last field first: with several faults, the last field's failure wins.
  std::optional<Source::t> creator;
  if (auto c = child_elem(e, "Creator")) creator = Source::of_elem(*c);
  std::optional<std::string> notes;
  if (auto s = child_pcdata(e, "Notes")) notes = std::string(*s);
  std::vector<Activity_lap::t> laps;
  for (Xml::node c : children(e, "Lap")) laps.push_back(Activity_lap::of_elem(c));
  auto lap_list = List_ext::Non_empty::of_list(std::move(laps));
  // A missing attribute fails, but an unknown sport does not: Sport::of_string turns it into
  // Other.
  const Sport::t sport = Sport::of_string(require(attrib(e, "Sport")));
  const Timestamp::t id = Timestamp::of_string(require(child_pcdata(e, "Id")));
  return t{id, sport, std::move(lap_list), std::move(notes), std::move(creator)};
}

template <class W>
void write(W& w, std::string_view name, const t& activity) {
  const Xml::attribute attrs[] = {{"Sport", Sport::to_string(activity.sport)}};
  w.open(name, attrs);
  w.leaf("Id", Timestamp::to_text(activity.id).view());
  for (const Activity_lap::t& lap : activity.laps) Activity_lap::write(w, "Lap", lap);
  if (activity.notes) w.leaf("Notes", *activity.notes);
  if (activity.creator) Source::write(w, "Creator", *activity.creator);
  w.close();
}

// The template body is visible only here, so other units link against these two instantiations; a
// further writer type needs its own line.
template void write(Xml::element_writer&, std::string_view, const t&);
template void write(Xml::text_writer&, std::string_view, const t&);

Xml::node to_elem(Xml::builder& b, std::string_view name, const t& activity) {
  Xml::element_writer w(b);
  write(w, name, activity);
  return w.result();
}

void PrintTo(const t& activity, std::ostream* os) {
  Xml::builder b;
  *os << Xml::to_string_fmt(to_elem(b, "Activity", activity));
}

}  // namespace Tcx::Activity
