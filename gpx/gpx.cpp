#include "gpx/gpx.hpp"

#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <ostream>
#include <span>

#include "errors/errors.hpp"
#include "iso8601/iso8601.hpp"
#include "memory/memory.hpp"
#include "numbers/numbers.hpp"

namespace Gpx {

namespace {

using Xml::node;

// ---------------------------------------------------------------------------
// Kept extensions.

// A copy of the subtree at `src` in `b`, made without recursion so that any
// depth is safe. Children waiting for their parent share one pool; the stack
// and the pool are the caller's, reused from copy to copy.
struct copy_frame {
  node n;
  // Index of the child to visit next; once it reaches the number of children, the element itself
  // can be built.
  std::size_t next;
  std::size_t start;  // the first of its children in the pool
};

// Goes depth first. An element gets a frame when it is met, its copied children gather at the
// pool's tail from `start`, and it is built after the last of them. For <a><b/>t</a>, b is pushed
// with start 0, built and pooled, the text t joins it, and a then takes both.
node copy_into(Xml::builder& b, node src, std::vector<copy_frame>& stack, std::vector<node>& pool) {
  if (src.is_pcdata()) return b.text(src.pcdata());
  stack.clear();
  pool.clear();
  stack.push_back({src, 0, 0});
  for (;;) {
    // This reference dangles once the stack grows or shrinks, so it is fetched anew on each turn
    // and not used after a push or pop.
    copy_frame& f = stack.back();
    const std::span<const node> kids = f.n.children();
    if (f.next < kids.size()) {
      const node k = kids[f.next++];
      if (k.is_pcdata())
        pool.push_back(b.text(k.pcdata()));
      else
        stack.push_back({k, 0, pool.size()});
      continue;
    }
    // The span looks into the pool, so the element has to be made before its children are erased
    // there.
    const node made =
        b.element(f.n.tag(), f.n.attributes(), std::span<const node>(pool).subspan(f.start));
    pool.erase(pool.begin() + static_cast<std::ptrdiff_t>(f.start), pool.end());
    stack.pop_back();
    if (stack.empty()) return made;
    pool.push_back(made);
  }
}

// Every kept-extensions slot of a record, in field order, which is the order
// the readers fill them in.
template <class F>
void each_extensions(metadata& m, F& f) {
  f(m.extensions);
}
template <class F>
void each_extensions(wpt& p, F& f) {
  f(p.extensions);
}
template <class F>
void each_extensions(rte& r, F& f) {
  f(r.extensions);
  for (wpt& p : r.rtept) f(p.extensions);
}
template <class F>
void each_extensions(trkseg& s, F& f) {
  // Points come first because read_trkseg reads the whole point list before the segment's own
  // extensions, wherever those stand in the document.
  for (wpt& p : s.trkpt) f(p.extensions);
  f(s.extensions);
}
template <class F>
void each_extensions(trk& t, F& f) {
  f(t.extensions);
  for (trkseg& s : t.trkseg) each_extensions(s, f);
}
template <class F>
void each_extensions(gpx& d, F& f) {
  // The order has to match read_gpx step by step. Copies are handed out by position alone, so a
  // mismatch would put extensions on the wrong records without an error.
  if (d.metadata) each_extensions(*d.metadata, f);
  for (wpt& p : d.wpt) f(p.extensions);
  for (rte& r : d.rte) each_extensions(r, f);
  for (trk& t : d.trk) each_extensions(t, f);
  f(d.extensions);
}

// Gives kept elements a lifetime. With the owning tree a kept element shares
// its arena. Without one, the readers get a stand-in and the elements are
// copied, all into one new arena, once the record is read. Or nothing is
// kept at all.
enum class keeping { share, copy, drop };

class keeper {
 public:
  // `owner` is used only under `share`; the other modes may pass null.
  keeper(keeping how, const Xml::tree* owner) : how_(how), owner_(owner) {}

  extensions_node keep(node e) {
    switch (how_) {
      case keeping::share:
        return owner_->sub(e);
      case keeping::copy:
        if (!stand_in_) {
          Xml::builder b;
          const node n = b.element("extensions", {});
          stand_in_ = std::move(b).finish(n);
        }
        sources_.push_back(e);
        return *stand_in_;
      case keeping::drop:
        return {};
    }
    return {};
  }

  template <class R>
  void settle(R& record) {
    // Nothing is waiting under `share` or `drop`, nor in a record without extensions, so no arena
    // is made.
    if (sources_.empty()) return;
    Xml::builder b;
    std::vector<node> copies;
    copies.reserve(sources_.size());
    std::vector<copy_frame> stack;
    std::vector<node> pool;
    for (const node& s : sources_) copies.push_back(copy_into(b, s, stack, pool));
    // finish() is given a single root, so the copies hang under a holder element, and sub() then
    // picks each of them out of the common tree.
    const node holder = b.element("kept", copies);
    const Xml::tree all = std::move(b).finish(holder);
    std::size_t i = 0;
    auto give = [&](extensions_node& slot) {
      // Empty slots are passed over without moving i: if only the third and seventh points have
      // extensions, they get copies 0 and 1. at() throws should the set slots ever outnumber the
      // sources.
      if (slot) *slot = all.sub(copies.at(i++));
    };
    each_extensions(record, give);
  }

 private:
  keeping how_;
  const Xml::tree* owner_;
  std::optional<Xml::tree> stand_in_;
  // Nodes of the caller's tree, which has to stay alive until settle() has copied them.
  std::vector<node> sources_;
};

// ---------------------------------------------------------------------------
// Reading.

struct reader {
  keeper kept;
  std::string scratch;  // joined multi-line texts
};

// The first child element named `name`, examining children in order up to it;
// a text examined on the way fails.
const node* opt_child(node e, std::string_view name) {
  // The search stops at the match, so a text behind it goes unnoticed here, while index_children
  // would fail on it.
  for (const node& c : e.children()) {
    if (!c.is_element()) throw Xml::Not_element();
    if (c.tag() == name) return &c;
  }
  return nullptr;
}

// For records with a list field every child gets examined, so one pass finds
// the first child of each name and counts them; any text fails.
template <std::size_t N>
struct child_index {
  // Both arrays run parallel to the names given to index_children; first[i] is null exactly when
  // count[i] is 0.
  std::array<const node*, N> first{};
  std::array<std::uint32_t, N> count{};
};

template <std::size_t N>
child_index<N> index_children(node e, const std::array<std::string_view, N>& names) {
  child_index<N> ix;
  for (const node& c : e.children()) {
    if (!c.is_element()) throw Xml::Not_element();
    const std::string_view tag = c.tag();
    // A name outside the list matches nothing and is skipped without an error.
    for (std::size_t i = 0; i < N; ++i)
      if (tag == names[i]) {
        // A repeated element only raises the count. Single fields take the first one, and list
        // fields use the count to reserve room.
        if (ix.count[i]++ == 0) ix.first[i] = &c;
        break;
      }
  }
  return ix;
}

// The text of an element: its children's texts joined by line feeds; an
// element among them fails.
std::string_view text_of(reader& r, node e) {
  const std::span<const node> kids = e.children();
  // An element without children gives an empty text, so <name/> reads as a string that is present
  // but empty.
  if (kids.empty()) return {};
  if (kids.size() == 1) return kids[0].pcdata();
  r.scratch.clear();
  for (std::size_t i = 0; i < kids.size(); ++i) {
    if (i) r.scratch += '\n';
    r.scratch += kids[i].pcdata();
  }
  // This view is good only until the next joined text of the same reader, so callers parse or copy
  // it at once.
  return r.scratch;
}

std::optional<std::string> opt_string(reader& r, const node* c) {
  if (!c) return std::nullopt;
  return std::string(text_of(r, *c));
}
std::optional<int> opt_int(reader& r, const node* c) {
  if (!c) return std::nullopt;
  return Numbers::int_of_string(text_of(r, *c));
}
// A time read straight into its record: one returned and copied in would be
// read back wider than it was written, a stall for each point.
void read_time(std::string_view text, date_time& out) {
  Iso8601::datetime_tz(text, out.unix_time, out.zone_offset);
}

std::optional<date_time> opt_time(reader& r, const node* c) {
  if (!c) return std::nullopt;
  return Of_xml::time_of_string(text_of(r, *c));
}
extensions_node opt_extensions(reader& r, const node* c) {
  if (!c) return std::nullopt;
  return r.kept.keep(*c);
}

double float_attrib(node e, std::string_view name) {
  return Numbers::float_of_string(e.attrib(name));
}

template <class T>
void reserve_room(std::vector<T>& v, std::size_t n) {
  Memory::reserve(v, n);
}
template <class List>
void reserve_room(List& l, std::size_t n) {
  l.reserve(n);
}

// Every child named `name` (all children are known to be elements), each
// read in place at the end of `out`.
template <class List, class Read>
void read_list(reader& r, node e, std::string_view name, std::uint32_t count, List& out,
               Read read) {
  reserve_room(out, count);
  if (count == 0) return;
  for (const node& c : e.children())
    if (c.tag() == name) read(r, c, out.emplace_back());
}

void read_link(reader& r, node e, link& out) {
  out.href = e.attrib("href");
  // Each search starts again at the first child, so the two elements may come in either order.
  out.text = opt_string(r, opt_child(e, "text"));
  out.type = opt_string(r, opt_child(e, "type"));
}

email read_email(node e) { return {std::string(e.attrib("id")), std::string(e.attrib("domain"))}; }

void read_person(reader& r, node e, person& out) {
  out.name = opt_string(r, opt_child(e, "name"));
  if (const node* c = opt_child(e, "email")) out.email = read_email(*c);
  if (const node* c = opt_child(e, "link")) read_link(r, *c, out.link.emplace());
}

void read_copyright(reader& r, node e, copyright& out) {
  out.author = e.attrib("author");
  out.year = opt_int(r, opt_child(e, "year"));
  out.license = opt_string(r, opt_child(e, "license"));
}

bounds read_bounds(node e) {
  // Braced values are evaluated from left to right, so of several bad attributes minlat is the
  // first to fail.
  return {float_attrib(e, "minlat"), float_attrib(e, "minlon"), float_attrib(e, "maxlat"),
          float_attrib(e, "maxlon")};
}

void read_metadata(reader& r, node e, metadata& out) {
  static constexpr std::array<std::string_view, 9> names{
      "name", "desc", "author", "copyright", "link", "time", "keywords", "bounds", "extensions"};
  // The positions in `names` are the indices used below. A name inserted in the middle shifts the
  // ones after it.
  const auto ix = index_children(e, names);
  out.name = opt_string(r, ix.first[0]);
  out.desc = opt_string(r, ix.first[1]);
  if (ix.first[2]) read_person(r, *ix.first[2], out.author.emplace());
  if (ix.first[3]) read_copyright(r, *ix.first[3], out.copyright.emplace());
  read_list(r, e, names[4], ix.count[4], out.link, read_link);
  out.time = opt_time(r, ix.first[5]);
  out.keywords = opt_string(r, ix.first[6]);
  if (ix.first[7]) out.bounds = read_bounds(*ix.first[7]);
  out.extensions = opt_extensions(r, ix.first[8]);
}

// The fields of a point that a child element fills, in field order.
enum wpt_field : std::uint8_t {
  f_time,
  f_ele,
  f_magvar,
  f_geoidheight,
  f_name,
  f_cmt,
  f_desc,
  f_src,
  f_link,
  f_sym,
  f_type,
  f_fix,
  f_sat,
  f_vdop,
  f_hdop,
  f_pdop,
  f_ageofdgpsdata,
  f_dgpsid,
  f_extensions,
  // Its value is 19, so its bit still fits the 32-bit mask in read_wpt, and unknown names get a
  // slot there instead of a branch.
  f_count  // a name outside the model
};

// A point child's field by its name: one switch on the length, then a few
// fixed compares, as each point has several children.
wpt_field wpt_field_of(std::string_view tag) {
  // Only called once the length is known to be the name's.
  const auto is = [&]<std::size_t N>(const char(&name)[N]) {
    // N counts the literal's closing zero, hence N - 1: three bytes for "ele".
    return std::memcmp(tag.data(), name, N - 1) == 0;
  };
  // "sat" has length 3 and starts with 's', so it is compared with src, sym and sat and with
  // nothing else. Case matters here, unlike for the attributes lat and lon: "Ele" is a name
  // outside the model.
  switch (tag.size()) {
    case 3:
      switch (tag[0]) {
        case 'e':
          return is("ele") ? f_ele : f_count;
        case 'c':
          return is("cmt") ? f_cmt : f_count;
        case 's':
          return is("src") ? f_src : is("sym") ? f_sym : is("sat") ? f_sat : f_count;
        case 'f':
          return is("fix") ? f_fix : f_count;
        default:
          return f_count;
      }
    case 4:
      switch (tag[0]) {
        case 't':
          return is("time") ? f_time : is("type") ? f_type : f_count;
        case 'n':
          return is("name") ? f_name : f_count;
        case 'd':
          return is("desc") ? f_desc : f_count;
        case 'l':
          return is("link") ? f_link : f_count;
        case 'v':
          return is("vdop") ? f_vdop : f_count;
        case 'h':
          return is("hdop") ? f_hdop : f_count;
        case 'p':
          return is("pdop") ? f_pdop : f_count;
        default:
          return f_count;
      }
    case 6:
      return is("magvar") ? f_magvar : is("dgpsid") ? f_dgpsid : f_count;
    case 10:
      return is("extensions") ? f_extensions : f_count;
    case 11:
      return is("geoidheight") ? f_geoidheight : f_count;
    case 13:
      return is("ageofdgpsdata") ? f_ageofdgpsdata : f_count;
    default:
      return f_count;
  }
}

// `name` (lower case letters) without regard to ASCII case.
bool names_match(std::string_view a, std::string_view lower) {
  if (a.size() != lower.size()) return false;
  // Setting bit 0x20 turns 'L' (0x4C) into 'l' (0x6C) and leaves 'l' as it is. Since `lower` holds
  // only letters, a byte that is not a letter cannot match by accident.
  for (std::size_t i = 0; i < a.size(); ++i)
    if ((a[i] | 0x20) != lower[i]) return false;
  return true;
}

void read_wpt(reader& r, node e, wpt& out) {
  // lat and lon in one pass over the attributes, the first match of each.
  const Xml::attribute* lat = nullptr;
  const Xml::attribute* lon = nullptr;
  for (const Xml::attribute& a : e.attributes()) {
    if (!lat && names_match(a.name, "lat"))
      lat = &a;
    else if (!lon && names_match(a.name, "lon"))
      lon = &a;
  }
  out.lat = Numbers::float_of_string(lat ? lat->value : e.attrib("lat"));
  out.lon = Numbers::float_of_string(lon ? lon->value : e.attrib("lon"));

  // The first child of each field. An entry is set only once `present` has
  // its bit: clearing the whole array for every point, a string store, cost
  // more than the pass that fills it.
  std::array<const node*, f_count + 1> first;
  std::uint32_t present = 0;
  std::uint32_t links = 0;
  for (const node& c : e.children()) {
    if (!c.is_element()) throw Xml::Not_element();
    const wpt_field f = wpt_field_of(c.tag());
    const std::uint32_t bit = 1u << f;
    if (!(present & bit)) first[f] = &c;
    present |= bit;
    if (f == f_link) ++links;
  }
  const auto has = [&](wpt_field f) { return (present & (1u << f)) != 0; };
  // `out` is fresh, so only the fields present are written; in field order,
  // which decides the failure of a point with several bad fields.
  const auto text = [&](wpt_field f, opt_text& to) {
    if (has(f)) to = std::string(text_of(r, *first[f]));
  };
  const auto number = [&](wpt_field f, std::optional<double>& to) {
    if (has(f)) to = Numbers::float_of_string(text_of(r, *first[f]));
  };
  const auto integer = [&](wpt_field f, std::optional<int>& to) {
    if (has(f)) to = Numbers::int_of_string(text_of(r, *first[f]));
  };
  if (has(f_time)) read_time(text_of(r, *first[f_time]), out.time.emplace());
  number(f_ele, out.ele);
  // A track point seldom has more.
  if ((present & ~((1u << f_time) | (1u << f_ele) | (1u << f_count))) == 0) return;
  number(f_magvar, out.magvar);
  number(f_geoidheight, out.geoidheight);
  text(f_name, out.name);
  text(f_cmt, out.cmt);
  text(f_desc, out.desc);
  text(f_src, out.src);
  read_list(r, e, "link", links, out.link, read_link);
  text(f_sym, out.sym);
  text(f_type, out.type);
  if (has(f_fix)) out.fix = Of_xml::fix_of_string(text_of(r, *first[f_fix]));
  integer(f_sat, out.sat);
  number(f_vdop, out.vdop);
  number(f_hdop, out.hdop);
  number(f_pdop, out.pdop);
  number(f_ageofdgpsdata, out.ageofdgpsdata);
  integer(f_dgpsid, out.dgpsid);
  if (has(f_extensions)) out.extensions = r.kept.keep(*first[f_extensions]);
}

// Routes and tracks share their first eight fields; `points` names the list
// child ("rtept" or "trkseg").
template <class R, class T, class Read>
void read_route_like(reader& r, node e, R& out, std::string_view points, std::vector<T>& list,
                     Read read) {
  // `points` takes index 8, so the same pass that finds the eight shared names also counts the
  // list.
  const std::array<std::string_view, 9> names{"name",   "cmt",  "desc",       "src", "link",
                                              "number", "type", "extensions", points};
  const auto ix = index_children(e, names);
  out.name = opt_string(r, ix.first[0]);
  out.cmt = opt_string(r, ix.first[1]);
  out.desc = opt_string(r, ix.first[2]);
  out.src = opt_string(r, ix.first[3]);
  read_list(r, e, names[4], ix.count[4], out.link, read_link);
  out.number = opt_int(r, ix.first[5]);
  out.type = opt_string(r, ix.first[6]);
  // Kept before the points are read, and each_extensions visits a route's or track's own slot
  // first to match. Moving this line below the list would give copied extensions to the wrong
  // owners.
  out.extensions = opt_extensions(r, ix.first[7]);
  read_list(r, e, points, ix.count[8], list, read);
}

void read_rte(reader& r, node e, rte& out) {
  read_route_like(r, e, out, "rtept", out.rtept, read_wpt);
}

// `tag` equals the literal `name`, compared at a length the compiler knows.
template <std::size_t N>
bool tag_is(std::string_view tag, const char (&name)[N]) {
  return tag.size() == N - 1 && std::memcmp(tag.data(), name, N - 1) == 0;
}

// The loop of a track's points: index_children and read_list in one pass,
// with the two names written out so that they compare inline.
void read_trkseg(reader& r, node e, trkseg& out) {
  const std::span<const node> kids = e.children();
  // Each point starts as a copy of a blank one: value-initialised in place,
  // its 248 bytes would be cleared with a string store that costs more.
  static const wpt blank{};
  const node* extensions = nullptr;
  std::size_t i = 0;
  try {
    // Room for every child: in a segment that reads they are points as a
    // rule, and a count by name would take a pass of its own.
    reserve_room(out.trkpt, kids.size());
    for (; i < kids.size(); ++i) {
      const node& c = kids[i];
      if (!c.is_element()) throw Xml::Not_element();
      const std::string_view tag = c.tag();
      if (tag_is(tag, "trkpt"))
        read_wpt(r, c, out.trkpt.emplace_back(blank));
      else if (!extensions && tag_is(tag, "extensions"))
        extensions = &c;
    }
  } catch (...) {
    // A text child fails the read whatever else does, as every child is
    // examined before any point is read.
    for (const node& c : kids.subspan(i))
      if (c.is_pcdata()) throw Xml::Not_element();
    throw;
  }
  out.extensions = opt_extensions(r, extensions);
}

void read_trk(reader& r, node e, trk& out) {
  read_route_like(r, e, out, "trkseg", out.trkseg, read_trkseg);
}

void read_gpx(reader& r, node e, gpx& out) {
  static constexpr std::array<std::string_view, 5> names{"metadata", "wpt", "rte", "trk",
                                                         "extensions"};
  out.version = e.attrib("version");
  out.creator = e.attrib("creator");
  const auto ix = index_children(e, names);
  if (ix.first[0]) read_metadata(r, *ix.first[0], out.metadata.emplace());
  read_list(r, e, names[1], ix.count[1], out.wpt, read_wpt);
  read_list(r, e, names[2], ix.count[2], out.rte, read_rte);
  read_list(r, e, names[3], ix.count[3], out.trk, read_trk);
  out.extensions = opt_extensions(r, ix.first[4]);
}

// Each call has its own reader, so no joined text or waiting extension passes from one record to
// the next. `read` fills a fresh record, and if it throws, nothing half read gets out.
template <class R, class Read>
R read_whole(const Xml::tree* owner, node e, Read read) {
  // Without an owner there is no arena to share, and the record may outlive the caller's tree, so
  // extensions have to be copied.
  reader r{keeper(owner ? keeping::share : keeping::copy, owner), {}};
  R out;
  read(r, e, out);
  r.kept.settle(out);
  return out;
}

}  // namespace

namespace Of_xml {

// The two overloads of each function differ only in what becomes of extensions: with the owning
// tree they share its arena, with the node alone they are copied. `e` has to belong to `owner`.
// None of these readers checks the name of `e` itself.
Gpx::gpx gpx(const Xml::tree& owner, node e) { return read_whole<Gpx::gpx>(&owner, e, read_gpx); }
Gpx::gpx gpx(node e) { return read_whole<Gpx::gpx>(nullptr, e, read_gpx); }
Gpx::rte rte(const Xml::tree& owner, node e) { return read_whole<Gpx::rte>(&owner, e, read_rte); }
Gpx::rte rte(node e) { return read_whole<Gpx::rte>(nullptr, e, read_rte); }
// A route point or track point is the same record as a waypoint, so the calls are simply passed
// on.
Gpx::wpt rtept(const Xml::tree& owner, node e) { return wpt(owner, e); }
Gpx::wpt rtept(node e) { return wpt(e); }
Gpx::trk trk(const Xml::tree& owner, node e) { return read_whole<Gpx::trk>(&owner, e, read_trk); }
Gpx::trk trk(node e) { return read_whole<Gpx::trk>(nullptr, e, read_trk); }
Gpx::wpt trkpt(const Xml::tree& owner, node e) { return wpt(owner, e); }
Gpx::wpt trkpt(node e) { return wpt(e); }
Gpx::trkseg trkseg(const Xml::tree& owner, node e) {
  return read_whole<Gpx::trkseg>(&owner, e, read_trkseg);
}
Gpx::trkseg trkseg(node e) { return read_whole<Gpx::trkseg>(nullptr, e, read_trkseg); }
Gpx::wpt wpt(const Xml::tree& owner, node e) { return read_whole<Gpx::wpt>(&owner, e, read_wpt); }
Gpx::wpt wpt(node e) { return read_whole<Gpx::wpt>(nullptr, e, read_wpt); }

Gpx::date_time time_of_string(std::string_view text) {
  const Iso8601::zoned z = Iso8601::datetime_tz(text);
  return {z.unix_time, z.offset};
}

Gpx::fix fix_of_string(std::string_view text) {
  if (text == "none") return fix::Fix_none;
  if (text == "2d") return fix::Fix_2d;
  if (text == "3d") return fix::Fix_3d;
  if (text == "dgps") return fix::Fix_dgps;
  if (text == "pps") return fix::Fix_pps;
  // The match is exact: "3D", or "3d" with a space around it, ends up here.
  throw Errors::not_found();
}

}  // namespace Of_xml

gpx of_xml(const Xml::tree& t) { return Of_xml::gpx(t, t.root()); }
gpx of_xml(node root) { return Of_xml::gpx(root); }

gpx of_xml_without_extensions(node root) {
  // There is no settle() below because `drop` leaves the slots empty and queues nothing to copy.
  reader r{keeper(keeping::drop, nullptr), {}};
  gpx out;
  read_gpx(r, root, out);
  return out;
}

// ---------------------------------------------------------------------------
// Writing.

namespace {

// Children of the elements being built wait in one pool: each element takes
// the pool's tail from where it began, so nesting needs no list of its own.
struct writer {
  Xml::builder& b;
  std::vector<node> pool;

  // open() marks where the pool ends, the children are added behind the mark, and close() makes an
  // element of them. With 3 nodes waiting, open() gives 3; after two more are added, close(3)
  // takes those two and leaves the first 3. Elements must be closed in the reverse order of their
  // opening.
  std::size_t open() const { return pool.size(); }
  node close(std::size_t start, std::string_view name,
             std::span<const Xml::attribute> attributes = {}) {
    const node made = b.element(name, attributes, std::span<const node>(pool).subspan(start));
    pool.erase(pool.begin() + static_cast<std::ptrdiff_t>(start), pool.end());
    return made;
  }
  void add(node n) { pool.push_back(n); }

  void wrap_opt(std::string_view name, const std::optional<std::string>& s) {
    // An absent value writes no element, while a present but empty string still writes one, so the
    // two stay distinct.
    if (s) wrap_string(name, *s);
  }
  void wrap_opt(std::string_view name, const opt_text& s) {
    if (s) wrap_string(name, *s);
  }
  void wrap_string(std::string_view name, std::string_view s) { add(b.element(name, {b.text(s)})); }
  void wrap_int(std::string_view name, const std::optional<int>& v) {
    if (v) wrap_string(name, std::to_string(*v));
  }
  void wrap_float(std::string_view name, const std::optional<double>& v) {
    if (v) wrap_string(name, To_xml::string_of_float(*v));
  }
  void wrap_time(std::string_view name, const std::optional<date_time>& t) {
    if (t) wrap_string(name, To_xml::string_of_date_time(*t));
  }
  void extensions(const extensions_node& e) {
    // The kept node is the extensions element itself, so it gets no wrapper.
    if (e) add(b.adopt(*e));
  }

  node link(const Gpx::link& l) {
    const std::size_t start = open();
    wrap_opt("text", l.text);
    wrap_opt("type", l.type);
    const Xml::attribute attrs[] = {{"href", l.href}};
    return close(start, "link", attrs);
  }
  template <class List>
  void links(const List& ls) {
    // link() returns with the pool back at its former length, so add() puts only the finished node
    // there.
    for (const Gpx::link& l : ls) add(link(l));
  }

  node email(const Gpx::email& e) {
    const Xml::attribute attrs[] = {{"id", e.id}, {"domain", e.domain}};
    return b.element("email", attrs, {});
  }

  node author(const person& p) {
    const std::size_t start = open();
    wrap_opt("name", p.name);
    if (p.email) add(email(*p.email));
    if (p.link) add(link(*p.link));
    return close(start, "author");
  }

  node copyright(const Gpx::copyright& c) {
    const std::size_t start = open();
    wrap_int("year", c.year);
    wrap_opt("license", c.license);
    const Xml::attribute attrs[] = {{"author", c.author}};
    return close(start, "copyright", attrs);
  }

  node bounds(const Gpx::bounds& bd) {
    // Named strings keep the texts alive until the element is made, even if an attribute merely
    // points to them.
    const std::string minlat = To_xml::string_of_float(bd.minlat);
    const std::string minlon = To_xml::string_of_float(bd.minlon);
    const std::string maxlat = To_xml::string_of_float(bd.maxlat);
    const std::string maxlon = To_xml::string_of_float(bd.maxlon);
    const Xml::attribute attrs[] = {
        {"minlat", minlat}, {"minlon", minlon}, {"maxlat", maxlat}, {"maxlon", maxlon}};
    return b.element("bounds", attrs, {});
  }

  node metadata(const Gpx::metadata& m) {
    const std::size_t start = open();
    // The calls follow the sequence the GPX 1.1 schema sets for these children, as do those in the
    // other elements, so they must not be reordered.
    wrap_opt("name", m.name);
    wrap_opt("desc", m.desc);
    if (m.author) add(author(*m.author));
    if (m.copyright) add(copyright(*m.copyright));
    links(m.link);
    wrap_time("time", m.time);
    wrap_opt("keywords", m.keywords);
    if (m.bounds) add(bounds(*m.bounds));
    extensions(m.extensions);
    return close(start, "metadata");
  }

  node point(std::string_view name, const wpt& p) {
    const std::size_t start = open();
    // The schema has ele before time and hdop before vdop, the reverse of the reader's field
    // order. That does no harm to reading, which finds children by name.
    wrap_float("ele", p.ele);
    wrap_time("time", p.time);
    wrap_float("magvar", p.magvar);
    wrap_float("geoidheight", p.geoidheight);
    wrap_opt("name", p.name);
    wrap_opt("cmt", p.cmt);
    wrap_opt("desc", p.desc);
    wrap_opt("src", p.src);
    links(p.link);
    wrap_opt("sym", p.sym);
    wrap_opt("type", p.type);
    if (p.fix) wrap_string("fix", To_xml::string_of_fix(*p.fix));
    wrap_int("sat", p.sat);
    wrap_float("hdop", p.hdop);
    wrap_float("vdop", p.vdop);
    wrap_float("pdop", p.pdop);
    wrap_float("ageofdgpsdata", p.ageofdgpsdata);
    wrap_int("dgpsid", p.dgpsid);
    extensions(p.extensions);
    const std::string lat = To_xml::string_of_float(p.lat);
    const std::string lon = To_xml::string_of_float(p.lon);
    const Xml::attribute attrs[] = {{"lat", lat}, {"lon", lon}};
    return close(start, name, attrs);
  }

  // The fields routes and tracks share, up to their extensions.
  template <class R>
  void route_head(const R& r) {
    wrap_opt("name", r.name);
    wrap_opt("cmt", r.cmt);
    wrap_opt("desc", r.desc);
    wrap_opt("src", r.src);
    links(r.link);
    wrap_int("number", r.number);
    wrap_opt("type", r.type);
    extensions(r.extensions);
  }

  node rte(const Gpx::rte& r) {
    const std::size_t start = open();
    route_head(r);
    for (const wpt& p : r.rtept) add(point("rtept", p));
    return close(start, "rte");
  }

  node trkseg(const Gpx::trkseg& s) {
    const std::size_t start = open();
    for (const wpt& p : s.trkpt) add(point("trkpt", p));
    // A segment's extensions stand after its points, whereas routes and tracks have theirs before
    // the list, in route_head.
    extensions(s.extensions);
    return close(start, "trkseg");
  }

  node trk(const Gpx::trk& t) {
    const std::size_t start = open();
    route_head(t);
    for (const Gpx::trkseg& s : t.trkseg) add(trkseg(s));
    return close(start, "trk");
  }

  node document(const Gpx::gpx& d) {
    // While a track point is being built, the pool holds the finished nodes of the levels still
    // open: top-level elements, then the track's earlier children, then the segment's earlier
    // points. Each close() cuts it back to its own mark.
    const std::size_t start = open();
    if (d.metadata) add(metadata(*d.metadata));
    for (const wpt& p : d.wpt) add(point("wpt", p));
    for (const Gpx::rte& r : d.rte) add(rte(r));
    for (const Gpx::trk& t : d.trk) add(trk(t));
    extensions(d.extensions);
    const Xml::attribute attrs[] = {{"version", d.version}, {"creator", d.creator}};
    return close(start, "gpx", attrs);
  }
};

// Days since 1970-01-01 to a proleptic Gregorian date.
struct civil {
  std::int64_t year;
  unsigned month, day;
};

// Day 19861 shows the steps: z becomes 739329, era 5 and doe 8844; yoe is 8838 / 365 = 24 and doy
// 78; mp is 392 / 153 = 2, d is 78 - 61 + 1 = 18 and m is 5, which gives 2024-05-18.
civil civil_from_days(std::int64_t z) {
  // Moves day 0 to 0000-03-01. In years that begin in March the leap day comes last, so it does
  // not disturb the lengths of the months before it.
  z += 719468;
  // An era is 400 years, always 146097 days. Division truncates towards zero, so a negative z is
  // lowered first to round down: -1 gives era -1 and doe 146096, the last day of that era.
  const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const auto doe = static_cast<unsigned>(z - era * 146097);
  // Takes the leap days out of doe before dividing by 365, which gives a year from 0 to 399.
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  // Counts months from March as 0 to February as 11. Five months in a row from March have 153
  // days, and the same pattern of lengths then repeats.
  const unsigned mp = (5 * doy + 2) / 153;
  const unsigned d = doy - (153 * mp + 2) / 5 + 1;
  const unsigned m = mp < 10 ? mp + 3 : mp - 9;
  // January and February close a year that began in March, so they belong to the next calendar
  // year.
  return {static_cast<std::int64_t>(yoe) + era * 400 + (m <= 2), m, d};
}

}  // namespace

namespace To_xml {

// Each call starts a writer with an empty pool. The node returned is made in `b`, and finishing
// the tree is left to the caller.
Xml::node gpx(Xml::builder& b, const Gpx::gpx& doc) { return writer{b, {}}.document(doc); }
Xml::node rte(Xml::builder& b, const Gpx::rte& r) { return writer{b, {}}.rte(r); }
Xml::node rtept(Xml::builder& b, const Gpx::wpt& p) { return writer{b, {}}.point("rtept", p); }
Xml::node trk(Xml::builder& b, const Gpx::trk& t) { return writer{b, {}}.trk(t); }
Xml::node trkpt(Xml::builder& b, const Gpx::wpt& p) { return writer{b, {}}.point("trkpt", p); }
Xml::node trkseg(Xml::builder& b, const Gpx::trkseg& s) { return writer{b, {}}.trkseg(s); }
Xml::node wpt(Xml::builder& b, const Gpx::wpt& p) { return writer{b, {}}.point("wpt", p); }

std::string string_of_float(double x) {
  char buf[40];
  // The longest results, such as -1.23456789012e-308 with 19 characters, fit the buffer, so n is
  // the full length.
  const int n = std::snprintf(buf, sizeof buf, "%.12g", x);
  std::string s(buf, static_cast<std::size_t>(n));
  // A text of digits and minus signs alone gets a closing point: 5 becomes "5.", while 1e20 stays
  // "1e+20" and 46.25 stays "46.25".
  if (s.find_first_not_of("0123456789-") == std::string::npos) s += '.';
  return s;
}

std::string_view string_of_fix(Gpx::fix f) {
  switch (f) {
    case fix::Fix_none:
      return "none";
    case fix::Fix_2d:
      return "2d";
    case fix::Fix_3d:
      return "3d";
    case fix::Fix_dgps:
      return "dgps";
    case fix::Fix_pps:
      return "pps";
  }
  return "none";
}

std::string string_of_date_time(const Gpx::date_time& t) {
  // The clock time shown is that of the zone: 1716018130 with an offset of 7200 prints as
  // 2024-05-18T09:42:10+02:00. Without a zone the digits are UTC and nothing follows them.
  const double local = t.unix_time + t.zone_offset.value_or(0.0);
  // Beyond any calendar the breakdown below can hold: the number itself.
  if (!std::isfinite(local) || std::fabs(local) >= 1e17) return string_of_float(local);
  // The limit above keeps this cast in range and the year within ten digits, so `buf` has room.
  // The fraction is dropped: 10.9 prints as second 10.
  const auto whole = static_cast<std::int64_t>(std::trunc(local));
  std::int64_t days = whole / 86400;
  std::int64_t secs = whole % 86400;
  // A remainder takes the sign of the dividend. For -1 the division gives day 0 and -1 seconds,
  // corrected here to day -1 and 86399, which is 1969-12-31T23:59:59.
  if (secs < 0) {
    secs += 86400;
    --days;
  }
  const civil c = civil_from_days(days);
  char buf[96];
  int n =
      std::snprintf(buf, sizeof buf, "%04lld-%02u-%02uT%02d:%02d:%02d",
                    static_cast<long long>(c.year), c.month, c.day, static_cast<int>(secs / 3600),
                    static_cast<int>(secs / 60 % 60), static_cast<int>(secs % 60));
  std::string s(buf, static_cast<std::size_t>(n));
  if (t.zone_offset) {
    const double z = *t.zone_offset;
    // The sign is printed apart and the parts are taken from the absolute value: -12600 gives 3
    // hours and 30 minutes, so "-03:30", where rounding -3.5 down would give -4. An offset of 0
    // prints as "+00:00".
    const double a = std::fabs(z);
    const double hours = std::floor(a / 3600);
    const double minutes = std::floor((a - hours * 3600) / 60);
    n = std::snprintf(buf, sizeof buf, "%c%02.0f:%02.0f", z >= 0 ? '+' : '-', hours, minutes);
    s.append(buf, static_cast<std::size_t>(n));
  }
  return s;
}

}  // namespace To_xml

Xml::tree to_xml(const gpx& doc) {
  Xml::builder b;
  const node root = To_xml::gpx(b, doc);
  return std::move(b).finish(root);
}

// ---------------------------------------------------------------------------
// Printing, for test failures: the written tree, plus exact times.

namespace {

template <class Make>
void print_written(std::ostream* os, Make make) {
  // The builder lives only for this call, so the node is printed before returning and not handed
  // out.
  Xml::builder b;
  writer w{b, {}};
  const node n = make(w);
  *os << Xml::to_string_fmt(n);
}

}  // namespace

void PrintTo(const opt_text& t, std::ostream* os) {
  // GoogleTest looks for functions of this name and signature when it shows values. The quotes
  // tell an empty text from an absent one.
  if (t)
    *os << '"' << *t << '"';
  else
    *os << "(nullopt)";
}
void PrintTo(const extensions_node& e, std::ostream* os) {
  if (e)
    *os << Xml::to_string_fmt(e->root());
  else
    *os << "(nullopt)";
}
void PrintTo(const date_time& t, std::ostream* os) {
  Iso8601::PrintTo(Iso8601::zoned{t.unix_time, t.zone_offset}, os);
}
void PrintTo(fix f, std::ostream* os) { *os << To_xml::string_of_fix(f); }
void PrintTo(const link& l, std::ostream* os) {
  print_written(os, [&](writer& w) { return w.link(l); });
}
void PrintTo(const email& e, std::ostream* os) {
  print_written(os, [&](writer& w) { return w.email(e); });
}
void PrintTo(const person& p, std::ostream* os) {
  // A person has no element name of its own and is shown as the author it is in metadata.
  print_written(os, [&](writer& w) { return w.author(p); });
}
void PrintTo(const copyright& c, std::ostream* os) {
  print_written(os, [&](writer& w) { return w.copyright(c); });
}
void PrintTo(const bounds& bd, std::ostream* os) {
  print_written(os, [&](writer& w) { return w.bounds(bd); });
}
void PrintTo(const metadata& m, std::ostream* os) {
  print_written(os, [&](writer& w) { return w.metadata(m); });
}
void PrintTo(const wpt& p, std::ostream* os) {
  // Shown as a waypoint, also when the record came from a route or a track.
  print_written(os, [&](writer& w) { return w.point("wpt", p); });
  // The XML leaves out fractions of a second, so two points that differ only there would look the
  // same without this.
  if (p.time) {
    *os << " time ";
    PrintTo(*p.time, os);
  }
}
void PrintTo(const rte& r, std::ostream* os) {
  print_written(os, [&](writer& w) { return w.rte(r); });
}
void PrintTo(const trkseg& s, std::ostream* os) {
  print_written(os, [&](writer& w) { return w.trkseg(s); });
}
void PrintTo(const trk& t, std::ostream* os) {
  print_written(os, [&](writer& w) { return w.trk(t); });
}
void PrintTo(const gpx& doc, std::ostream* os) {
  print_written(os, [&](writer& w) { return w.document(doc); });
}

}  // namespace Gpx
