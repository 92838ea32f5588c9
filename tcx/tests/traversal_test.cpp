/*
 * Checks the walks over a whole document: iter, fold, their reference forms and map. Small
 * builders make documents whose records carry labels, and name turns a visited item back into its
 * label, so a walk is recorded as a list of strings and compared with the expected order. iter and
 * fold go through the document in order, parents before children, while map visits the tail of a
 * non-empty list before its head. Further tests fix that map builds from what the callback
 * returns, gives equal results for copied and moved documents, and fails when an item comes back
 * as another kind.
 */
#include "tcx/traversal.hpp"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "errors/errors.hpp"
#include "tcx/tests/doc_support.hpp"

namespace {

using doc_test::expect_failure;
using doc_test::ts;
using calls = std::vector<std::string>;

// Points are named by their heart rate, tracks by the cadence of their
// points, laps and activities by their notes.
const std::map<int, std::string> point_names = {{1, "P1"},   {2, "P2"},   {3, "P3"},   {4, "Q1"},
                                                {5, "Q2"},   {11, "P11"}, {12, "P12"}, {21, "P21"},
                                                {22, "P22"}, {31, "P31"}, {32, "P32"}, {99, "X1"}};

// A track has no label of its own, so it borrows the cadence of its first point, which track()
// sets to the id. The calls to value() and at() throw on a missing field or an unlisted heart
// rate, so a new test document needs its rates added to point_names.
std::string name(const Tcx::item& i) {
  return std::visit(
      [](const auto& r) -> std::string {
        using T = std::decay_t<decltype(r)>;
        // Activities and laps share the last branch because both keep their label in notes; a
        // further kind of item without notes would not compile here.
        if constexpr (std::is_same_v<T, Tcx::Track_point::t>)
          return point_names.at(r.heart_rate.value());
        else if constexpr (std::is_same_v<T, Tcx::Track::t>)
          return "T" + std::to_string(r.points.head().cadence.value());
        else
          return r.notes.value();
      },
      i);
}

// The rates must not be empty, because Non_empty::of_list throws on an empty list.
Tcx::Track::t track(int id, std::vector<int> rates) {
  std::vector<Tcx::Track_point::t> points;
  for (int hr : rates) {
    Tcx::Track_point::t p = Tcx::Track_point::empty;
    p.time = ts("2014-05-01T10:00:00Z");
    p.heart_rate = hr;
    p.cadence = id;
    points.push_back(p);
  }
  return Tcx::Track::t{List_ext::Non_empty::of_list(std::move(points))};
}

Tcx::Activity_lap::t lap(std::string label, std::vector<Tcx::Track::t> tracks) {
  Tcx::Activity_lap::t l = Tcx::Activity_lap::empty;
  l.notes = std::move(label);
  l.tracks = std::move(tracks);
  return l;
}

Tcx::Activity::t activity(std::string label, std::vector<Tcx::Activity_lap::t> laps) {
  Tcx::Activity::t a = Tcx::Activity::empty;
  a.notes = std::move(label);
  // Unlike the tracks of a lap, the laps of an activity cannot be empty, which is why document B
  // holds a lap without tracks rather than no lap.
  a.laps = List_ext::Non_empty::of_list(std::move(laps));
  return a;
}

// The walks do not visit the author: it appears in no expected call list, and map has to carry it
// over by itself.
const Tcx::Source::t author = Tcx::Device::t{"Edge", 1, 2, {3, 4, std::nullopt, std::nullopt}};

// A: L1 holds T1 with P1 P2 P3, L2 holds T2 with Q1 Q2; B: LB without tracks.
Tcx::t two_laps() {
  return Tcx::t{{activity("A", {lap("L1", {track(1, {1, 2, 3})}), lap("L2", {track(2, {4, 5})})}),
                 activity("B", {lap("LB", {})})},
                author};
}

// A: Li holds Ti with Pi1 Pi2, for i = 1, 2, 3.
Tcx::t three_laps() {
  return Tcx::t{{activity("A", {lap("L1", {track(1, {11, 12})}), lap("L2", {track(2, {21, 22})}),
                                lap("L3", {track(3, {31, 32})})})},
                std::nullopt};
}

calls iter_calls(const Tcx::t& doc) {
  calls seen;
  Tcx::iter([&](const Tcx::item& i) { seen.push_back(name(i)); }, doc);
  return seen;
}

calls fold_calls(const Tcx::t& doc) {
  // The list travels through the calls as the accumulator, in by value and out as the result,
  // instead of being captured as in iter_calls.
  return Tcx::fold(
      [](calls acc, const Tcx::item& i) {
        acc.push_back(name(i));
        return acc;
      },
      calls{}, doc);
}

calls map_calls(const Tcx::t& doc) {
  calls seen;
  // The mapped document is discarded; the order of the calls is what is wanted here.
  Tcx::map(
      [&](Tcx::item i) {
        seen.push_back(name(i));
        return i;
      },
      doc);
  return seen;
}

std::string name(Tcx::item_ref i) {
  // Copies the record behind the pointer into an item, so both overloads give the same labels and
  // the call lists of the two forms can be compared directly.
  return std::visit([](const auto* r) { return name(Tcx::item(*r)); }, i);
}

calls iter_ref_calls(const Tcx::t& doc) {
  calls seen;
  Tcx::iter_ref([&](Tcx::item_ref i) { seen.push_back(name(i)); }, doc);
  return seen;
}

calls fold_ref_calls(const Tcx::t& doc) {
  return Tcx::fold_ref(
      [](calls acc, Tcx::item_ref i) {
        acc.push_back(name(i));
        return acc;
      },
      calls{}, doc);
}

// The map of a document given up by its owner.
calls consumed_map_calls(Tcx::t doc) {
  // The parameter is a copy, so moving from it leaves the caller's document intact, and CallOrders
  // can pass its const cases.
  calls seen;
  Tcx::map(
      [&](Tcx::item i) {
        seen.push_back(name(i));
        return i;
      },
      std::move(doc));
  return seen;
}

TEST(Traversal, CallOrders) {
  // The two orders differ inside the non-empty lists: T1 is mapped as P2, P3, P1, and the laps of
  // the second case as L2, L3, L1. The list of activities may be empty and keeps its order, so A
  // comes before B in both columns.
  const struct {
    Tcx::t doc;
    calls in_order;
    calls mapped;
  } cases[] = {
      {two_laps(),
       {"A", "L1", "T1", "P1", "P2", "P3", "L2", "T2", "Q1", "Q2", "B", "LB"},
       {"A", "L2", "T2", "Q2", "Q1", "L1", "T1", "P2", "P3", "P1", "B", "LB"}},
      {three_laps(),
       {"A", "L1", "T1", "P11", "P12", "L2", "T2", "P21", "P22", "L3", "T3", "P31", "P32"},
       {"A", "L2", "T2", "P22", "P21", "L3", "T3", "P32", "P31", "L1", "T1", "P12", "P11"}},
      {Tcx::t{{}, author}, {}, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.in_order));
    EXPECT_EQ(iter_calls(c.doc), c.in_order);
    EXPECT_EQ(fold_calls(c.doc), c.in_order);
    EXPECT_EQ(map_calls(c.doc), c.mapped);
    EXPECT_EQ(iter_ref_calls(c.doc), c.in_order);
    EXPECT_EQ(fold_ref_calls(c.doc), c.in_order);
    EXPECT_EQ(consumed_map_calls(c.doc), c.mapped);
  }
}

TEST(Traversal, ItemRefsPointIntoTheDocument) {
  const Tcx::t doc = two_laps();
  std::vector<const void*> seen;
  // The pointers have different types, so they are stored as const void*. Equal addresses prove
  // what equal contents could not: the callback gets the document's own records, not copies.
  Tcx::iter_ref([&](Tcx::item_ref i) { std::visit([&](const auto* r) { seen.push_back(r); }, i); },
                doc);
  const Tcx::Activity::t& a = doc.activities[0];
  const Tcx::Activity_lap::t& l1 = a.laps.head();
  // Two activities, three laps, two tracks and five points make twelve. The fixed indexes below
  // rely on this count, with LB last at 11.
  ASSERT_EQ(seen.size(), 12u);
  EXPECT_EQ(seen[0], &a);
  EXPECT_EQ(seen[1], &l1);
  EXPECT_EQ(seen[2], &l1.tracks[0]);
  EXPECT_EQ(seen[3], &l1.tracks[0].points.head());
  EXPECT_EQ(seen[11], &doc.activities[1].laps.head());
}

TEST(Traversal, ParentItemsHoldTheirWholeRecord) {
  const Tcx::t doc = two_laps();
  std::vector<std::size_t> sizes;
  Tcx::iter(
      [&](const Tcx::item& i) {
        if (auto a = std::get_if<Tcx::Activity::t>(&i)) sizes.push_back(a->laps.size());
        if (auto l = std::get_if<Tcx::Activity_lap::t>(&i)) sizes.push_back(l->tracks.size());
        if (auto t = std::get_if<Tcx::Track::t>(&i)) sizes.push_back(t->points.size());
      },
      doc);
  // In visiting order: A has 2 laps, L1 has 1 track, T1 has 3 points, L2 has 1 track, T2 has 2
  // points, B has 1 lap and LB has no tracks.
  EXPECT_EQ(sizes, (std::vector<std::size_t>{2, 1, 3, 1, 2, 1, 0}));
}

TEST(Traversal, FoldOfNothingIsTheInitialValue) {
  // A single call would turn 42 into 0, so getting 42 back shows that the callback did not run,
  // even with an author present.
  EXPECT_EQ(Tcx::fold([](int, const Tcx::item&) { return 0; }, 42, Tcx::t{{}, author}), 42);
  // One activity, three laps, three tracks and six points give 13.
  EXPECT_EQ(Tcx::fold([](int n, const Tcx::item&) { return n + 1; }, 0, three_laps()), 13);
}

TEST(Traversal, MapKeepsTheAuthorAndTheUnchangedDocument) {
  for (const Tcx::t& doc : {two_laps(), three_laps(), Tcx::t{{}, author}}) {
    const Tcx::t mapped = Tcx::map([](Tcx::item i) { return i; }, doc);
    // Although map calls the tail before the head, it must put the results back in document order,
    // or this comparison would fail.
    EXPECT_EQ(mapped, doc);
    EXPECT_EQ(mapped.author, doc.author);
    // A copy is given up, so doc stays usable as the expected value.
    Tcx::t given_up = doc;
    EXPECT_EQ(Tcx::map([](Tcx::item i) { return i; }, std::move(given_up)), doc);
  }
}

TEST(Traversal, MapBuildsFromTheReturnedRecords) {
  // Every point's heart rate is raised; the activity's laps are replaced by
  // one lap, whose children are then walked.
  calls seen;
  const Tcx::t mapped = Tcx::map(
      [&](Tcx::item i) -> Tcx::item {
        // The name is taken before any change, and parents are handled before their children, so
        // the track is still T9 when it is named although its point gets cadence 7 later.
        seen.push_back(name(i));
        if (auto a = std::get_if<Tcx::Activity::t>(&i); a && a->notes == "A") {
          a->laps = List_ext::Non_empty::of_list(std::vector{lap("LX", {track(9, {99})})});
          a->sport = Tcx::Sport::t::Biking;
        }
        if (auto p = std::get_if<Tcx::Track_point::t>(&i)) {
          if (*p->heart_rate == 99) p->cadence = 7;
          p->time = ts("2014-05-01T10:00:30Z");
        }
        if (auto l = std::get_if<Tcx::Activity_lap::t>(&i)) l->calories = 5;
        return i;
      },
      two_laps());
  // L1, L2 and what they held are missing because map goes down into the laps the callback
  // returned, not into those of the source document.
  EXPECT_EQ(seen, (calls{"A", "LX", "T9", "X1", "B", "LB"}));
  ASSERT_EQ(mapped.activities.size(), 2u);
  const Tcx::Activity::t& a = mapped.activities[0];
  EXPECT_EQ(a.sport, Tcx::Sport::t::Biking);
  ASSERT_EQ(a.laps.size(), 1u);
  EXPECT_EQ(a.laps.head().calories, 5);
  const Tcx::Track_point::t& p = a.laps.head().tracks.at(0).points.head();
  EXPECT_EQ(p.cadence, 7);
  EXPECT_EQ(p.time, ts("2014-05-01T10:00:30Z"));
  EXPECT_EQ(mapped.activities[1].laps.head().calories, 5);
  EXPECT_EQ(mapped.author, author);
}

TEST(Traversal, MapOfAGivenUpDocumentBuildsTheSame) {
  // A callback that changes records, replaces an activity's laps and drops
  // a lap's tracks: both forms hand over the same items and build the same.
  const auto changes = [](calls& seen) {
    // The returned lambda keeps a reference to the list, which must therefore outlive it; both
    // forms below record into lists of their own so that the calls can be compared.
    return [&seen](Tcx::item i) -> Tcx::item {
      seen.push_back(name(i));
      if (auto a = std::get_if<Tcx::Activity::t>(&i); a && a->notes == "A")
        a->laps =
            List_ext::Non_empty::of_list(std::vector{lap("LX", {track(9, {99})}), lap("L2", {})});
      if (auto l = std::get_if<Tcx::Activity_lap::t>(&i); l && l->notes == "LB") l->tracks.clear();
      if (auto p = std::get_if<Tcx::Track_point::t>(&i)) p->distance = *p->heart_rate * 2.0;
      return i;
    };
  };
  for (const Tcx::t& doc : {two_laps(), three_laps()}) {
    calls copied_calls, consumed_calls;
    const Tcx::t copied = Tcx::map(changes(copied_calls), doc);
    Tcx::t given_up = doc;
    const Tcx::t consumed = Tcx::map(changes(consumed_calls), std::move(given_up));
    EXPECT_EQ(consumed, copied);
    EXPECT_EQ(consumed_calls, copied_calls);
  }
  Tcx::t given_up = two_laps();
  std::size_t seen = 0;
  expect_failure<Errors::failure>(
      [&] {
        Tcx::map(
            [&](Tcx::item i) -> Tcx::item {
              ++seen;
              // Index 3 is a point. The items arrive as A, L2, T2, Q2, so the first point is the
              // fourth call and the walk ends there.
              return i.index() == 3 ? Tcx::item(track(5, {1})) : i;
            },
            std::move(given_up));
      },
      "Tcx.map");
  EXPECT_EQ(seen, 4u);
}

TEST(Traversal, MapFailsWhenTheKindChanges) {
  const Tcx::item a_track = track(5, {1});
  const Tcx::item a_lap = lap("L", {});
  const struct {
    std::size_t index;  // the first item of this kind gets `answer`, of another kind
    Tcx::item answer;
  } cases[] = {{3, a_track}, {0, a_lap}, {1, a_track}, {2, a_lap}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.index);
    std::size_t seen = 0;
    expect_failure<Errors::failure>(
        [&] {
          Tcx::map(
              [&](Tcx::item i) -> Tcx::item {
                ++seen;
                // The index counts activity 0, lap 1, track 2, point 3, in step with the nesting.
                // Reordering the variant's alternatives would upset both this choice and the count
                // expected below.
                return i.index() == c.index ? c.answer : i;
              },
              two_laps());
        },
        "Tcx.map");
    // The walk stops at the first wrong answer; the map order is A, L2, T2, Q2.
    EXPECT_EQ(seen, c.index + 1);
  }
}

TEST(Traversal, CallbackFailuresEndTheWalk) {
  std::size_t seen = 0;
  expect_failure<Errors::failure>(
      [&] {
        Tcx::fold(
            [&](int n, const Tcx::item& i) {
              ++seen;
              if (std::holds_alternative<Tcx::Track_point::t>(i)) throw Errors::failure("stop");
              return n;
            },
            0, three_laps());
      },
      "stop");
  // A, L1, T1 and P11 are visited; the exception thrown at P11 leaves fold with its own message,
  // and P12 is not reached.
  EXPECT_EQ(seen, 4u);
}

}  // namespace
