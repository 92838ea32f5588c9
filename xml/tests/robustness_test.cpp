// Inputs far beyond any workout: none of them may crash, and nothing may
// recurse on the depth of a tree.
#include <pthread.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>

#include "xml/tests/xml_test_util.hpp"

namespace {

// Runs `f` on a thread with a small stack, so that recursion on depth would
// overflow it.
void on_small_stack(std::function<void()> f) {
  // The stack size must be set in `attr` before pthread_create reads it. With 512 KiB, a recursion
  // through a million levels would have about half a byte for each level.
  pthread_attr_t attr;
  pthread_attr_init(&attr);
  pthread_attr_setstacksize(&attr, 512 * 1024);
  pthread_t thread;
  auto run = [](void* p) -> void* {
    // An exception leaving the thread's start function would end the whole program, so it is
    // turned into a failure of the running test. The join below also keeps `f` alive for as long
    // as the thread uses its address.
    try {
      (*static_cast<std::function<void()>*>(p))();
    } catch (const std::exception& e) {
      ADD_FAILURE() << "uncaught: " << e.what();
    }
    return nullptr;
  };
  ASSERT_EQ(pthread_create(&thread, &attr, run, &f), 0);
  pthread_join(thread, nullptr);
  pthread_attr_destroy(&attr);
}

std::string repeat(std::string_view s, std::size_t n) {
  std::string out;
  out.reserve(s.size() * n);
  for (std::size_t i = 0; i < n; ++i) out += s;
  return out;
}

constexpr std::size_t deep = 1'000'000;

TEST(Robustness, MillionDeepDocument) {
  on_small_stack([] {
    std::string doc = repeat("<a>", deep) + "x" + repeat("</a>", deep);
    {
      Xml::tree t = Xml::parse_string(doc);
      std::size_t depth = 0;
      Xml::node n = t.root();
      // The walk ends at the innermost text, the first node that is not an element. Asserting one
      // child per level keeps children()[0] in range.
      while (n.is_element()) {
        ++depth;
        ASSERT_EQ(n.children().size(), 1u);
        n = n.children()[0];
      }
      EXPECT_EQ(depth, deep);
      EXPECT_EQ(n.pcdata(), "x");

      Xml::tree same = Xml::parse_string(doc);
      EXPECT_TRUE(t.root() == same.root());
      // Offset 3 * deep is the single x, right after a million start tags of three bytes. `doc` is
      // overwritten in place while `t` lives, so the check would also fail if `t` still viewed the
      // caller's string.
      doc[3 * deep] = 'y';
      EXPECT_FALSE(t.root() == Xml::parse_string(doc).root());

      // The same chain built bottom-up.
      Xml::builder b;
      Xml::node built = b.text("x");
      for (std::size_t i = 0; i < deep; ++i) built = b.element("a", {built});
      EXPECT_TRUE(std::move(b).finish(built).root() == same.root());
    }
    // All start tags stand on one line of 3,000,000 bytes, so the end of input and the wrong end
    // tag are both reported at column 3000001.
    std::string open = repeat("<a>", deep);
    EXPECT_THROW_MSG(Xml::parse_string(open), Xml::Error,
                     "end of input inside element <a> at line 1, column 3000001");
    EXPECT_THROW_MSG(Xml::parse_string(open + "</b>"), Xml::Error,
                     "end tag </b> does not match start tag <a> at line 1, column 3000001");
  });
}

TEST(Robustness, DeepTreePrintsWithoutRecursion) {
  on_small_stack([] {
    // Indentation grows with the square of the depth: 3000 levels already print about 18 MB of
    // blanks, and a million would print terabytes.
    constexpr std::size_t depth = 3000;
    Xml::tree t = Xml::parse_string(repeat("<a>", depth) + "x" + repeat("</a>", depth));
    std::string out = Xml::to_string_fmt(t.root());
    EXPECT_EQ(out.substr(0, 12), "<a>\n  <a>\n  ");
    EXPECT_EQ(out.substr(out.size() - 11), "  </a>\n</a>");
    // The trees are equal only if the reader drops the blanks and line feeds that the printer put
    // between the tags.
    EXPECT_TRUE(Xml::parse_string(out).root() == t.root());
  });
}

TEST(Robustness, LongChainOfAdoptedTrees) {
  on_small_stack([] {
    Xml::builder first;
    Xml::tree t = std::move(first).finish(first.text("leaf"));
    for (int i = 0; i < 20000; ++i) {
      Xml::builder b;
      // std::move is only a cast, so adopt and element still work on `b` before finish takes its
      // arena. Each new arena keeps the previous one alive, and the last `t` ends up holding a
      // chain of 20001 arenas that its destruction must unwind.
      t = std::move(b).finish(b.element("a", {b.adopt(t)}));
    }
    EXPECT_EQ(t.root().tag(), "a");
  });
}

TEST(Robustness, HundredMegabyteText) {
  constexpr std::size_t size = 100'000'000;
  std::string doc = "<a>" + std::string(size, 'x') + "</a>";
  {
    Xml::tree t = Xml::parse_string(doc);
    EXPECT_EQ(t.root().children()[0].pcdata().size(), size);
    std::string out = Xml::to_string_fmt(t.root());
    EXPECT_EQ(out.size(), doc.size());
  }
  // Lines with references: the joined, decoded text is one copy.
  std::string line = std::string(95, 'y') + "&lt;\n";
  // Each line is 95 + 4 + 1 = 100 bytes, so a million of them fit. Decoding turns "&lt;" into one
  // byte, leaving 97 per line, and the reader drops the final line feed: 97,000,000 - 1.
  doc = "<a>" + repeat(line, size / line.size()) + "</a>";
  Xml::tree t = Xml::parse_string(doc);
  std::string_view text = t.root().children()[0].pcdata();
  EXPECT_EQ(text.size(), size / line.size() * 97 - 1);
  EXPECT_EQ(text.substr(0, 98), std::string(95, 'y') + "<\ny");
}

TEST(Robustness, MillionSiblings) {
  // The input is already laid out as the printer would do it. Only the quotes differ, and they are
  // one byte either way, so the sizes must match.
  std::string doc = "<r>\n" + repeat("  <p v='1'>2</p>\n", deep) + "</r>";
  Xml::tree t = Xml::parse_string(doc);
  ASSERT_EQ(t.root().children().size(), deep);
  EXPECT_EQ(t.root().children()[deep - 1].attrib("v"), "1");
  EXPECT_EQ(Xml::to_string_fmt(t.root()).size(), doc.size());
}

// Every prefix of a document (every `step` bytes) either fails with
// Xml::Error or reads.
void every_prefix(std::string_view doc, std::size_t step) {
  // The whole document is left out, and `step` must not be 0 or the loop would never end. An
  // exception of another type is not caught here and fails the calling test.
  for (std::size_t n = 0; n < doc.size(); n += step) {
    SCOPED_TRACE(n);
    try {
      Xml::parse_string(doc.substr(0, n));
    } catch (const Xml::Error& e) {
      // A reported position may be the end of the prefix but not beyond it.
      EXPECT_LE(e.offset, n);
    }
  }
}

TEST(Robustness, TruncatedDocuments) {
  std::string_view doc =
      "\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"
      "<!-- a workout -->\r\n"
      "<TrainingCenterDatabase xmlns=\"urn:x\" xmlns:xsi='urn:y'>\r\n"
      "  <Activities>\r\n"
      "    <Activity Sport=\"Running\">\r\n"
      "      <Id>2014-05-01T10:00:00Z</Id>\r\n"
      "      <Notes>a &amp; b &#169;\r\n second line</Notes>\r\n"
      "      <Extra><![CDATA[ <raw> ]]></Extra>\r\n"
      "      <Creator xsi:type=\"Device_t\"><Name>d\\\"</Name></Creator>\r\n"
      "    </Activity>\r\n"
      "  </Activities>\r\n"
      "</TrainingCenterDatabase>\r\n";
  every_prefix(doc, 1);
  EXPECT_EQ(Xml::parse_string(doc).root().tag(), "TrainingCenterDatabase");
  // The cut leaves 'ur at the end of the input. Column 49 is the opening quote, so the error
  // points to where the value starts and not to where the input ran out.
  EXPECT_THROW_MSG(Xml::parse_string(doc.substr(0, doc.find("'urn:y'") + 3)), Xml::Error,
                   "unterminated attribute value at line 3, column 49");
}

TEST(Robustness, RealRecordings) {
  namespace fs = std::filesystem;
  fs::path root = fs::path(WENDREL_SHARED_DIR) / "realdata";
  if (!fs::exists(root)) GTEST_SKIP() << "no recordings at " << root;
  for (const char* kind : {"tcx", "gpx"}) {
    for (const auto& entry : fs::directory_iterator(root / kind)) {
      SCOPED_TRACE(entry.path().string());
      // Some recordings hold hexadecimal references, which the reader refuses.
      try {
        Xml::tree t = Xml::parse_file(entry.path().string());
        std::string printed = Xml::to_string_fmt(t.root());
        EXPECT_TRUE(Xml::parse_string(printed).root() == t.root());
      } catch (const Xml::Error& e) {
        // `reason` is the message without its position, so one comparison fits every recording.
        // Other reader failures fail the test.
        EXPECT_EQ(e.reason, "malformed character reference");
      }
      std::string bytes;
      {
        std::ifstream in(entry.path(), std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(in), {});
      }
      // Adding 1 keeps the step above 0 for files under 7 bytes and gives at most 7 prefixes: 700
      // bytes make a step of 101 and the lengths 0, 101, up to 606.
      every_prefix(bytes, bytes.size() / 7 + 1);
    }
  }
}

}  // namespace
