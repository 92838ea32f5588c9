#pragma once
// A TCX document: its activities and its author, read from and written as
// Training Center Database v2 text.
#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tcx/activity.hpp"
#include "tcx/source.hpp"
#include "xml/xml.hpp"

namespace Tcx {

struct t {
  std::vector<Activity::t> activities;
  std::optional<Source::t> author;
  friend bool operator==(const t&, const t&) = default;
};

inline constexpr std::string_view tcx_namespace =
    "http://www.garmin.com/xmlschemas/TrainingCenterDatabase/v2";
inline constexpr std::string_view xsi_namespace = "http://www.w3.org/2001/XMLSchema-instance";

// Any root element: its first "Author", then the "Activity" children of its
// first "Activities".
t of_xml(Xml::node root);
// The "TrainingCenterDatabase" element of the document.
Xml::node to_xml(Xml::builder& b, const t& doc);

t of_string(std::string_view text);
// The declaration line, the indented tree and a final line feed.
std::string to_string(const t& doc);

t parse_file(const std::string& path);
// Builds the whole text before the file is opened, so a failure leaves an
// existing file as it was; the path may be the one the document was read from.
void format_file(const t& doc, const std::string& path);

void PrintTo(const t& doc, std::ostream* os);

}  // namespace Tcx
