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
  const Sport::t sport = Sport::of_string(require(attrib(e, "Sport")));
  const Timestamp::t id = Timestamp::of_string(require(child_pcdata(e, "Id")));
  return t{id, sport, std::move(lap_list), std::move(notes), std::move(creator)};
}

Xml::node to_elem(Xml::builder& b, std::string_view name, const t& activity) {
  std::vector<Xml::node> kids;
  kids.reserve(activity.laps.size() + 3);
  kids.push_back(Tcx::to_elem(b, Timestamp::to_string, "Id", activity.id));
  for (const Activity_lap::t& lap : activity.laps)
    kids.push_back(Activity_lap::to_elem(b, "Lap", lap));
  push_elem_opt(kids, b, identity, "Notes", activity.notes);
  if (activity.creator) kids.push_back(Source::to_elem(b, "Creator", *activity.creator));
  const Xml::attribute attrs[] = {{"Sport", Sport::to_string(activity.sport)}};
  return b.element(name, attrs, kids);
}

void PrintTo(const t& activity, std::ostream* os) {
  Xml::builder b;
  *os << Xml::to_string_fmt(to_elem(b, "Activity", activity));
}

}  // namespace Tcx::Activity
