// The built program on hostile input files made here at test time: each run
// ends in its message and exit status, in bounded time, and a run that fails
// leaves the output file exactly as it was.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

extern char** environ;

namespace {

namespace fs = std::filesystem;

// Runs long enough for a 100 MB file under the sanitizers; a hang does not.
constexpr auto time_limit = std::chrono::seconds(300);

std::string read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

void write_file(const fs::path& path, std::string_view bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  ASSERT_TRUE(out.good()) << path;
}

struct outcome {
  int status = -1;  // exit status; -1 when killed by a signal or the time limit
  std::string out;
  std::string err;
};

// A fresh folder per test.
class Hostile : public testing::Test {
 protected:
  void SetUp() override {
    std::string tmpl = (fs::temp_directory_path() / "wendrel-hostile-XXXXXX").string();
    ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
    dir = tmpl;
  }
  void TearDown() override { fs::remove_all(dir); }

  outcome run(const std::vector<std::string>& args) {
    std::vector<char*> argv;
    std::string program = WENDREL_PROGRAM;
    argv.push_back(program.data());
    std::vector<std::string> copy = args;
    for (auto& a : copy) argv.push_back(a.data());
    argv.push_back(nullptr);
    const std::string out_path = (dir / "stdout").string();
    const std::string err_path = (dir / "stderr").string();
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0644);
    posix_spawn_file_actions_addopen(&actions, 2, err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0644);
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    outcome o;
    if (spawned != 0) {
      ADD_FAILURE() << "cannot start " << program;
      return o;
    }
    const auto deadline = std::chrono::steady_clock::now() + time_limit;
    int wstatus = 0;
    while (waitpid(pid, &wstatus, WNOHANG) == 0) {
      if (std::chrono::steady_clock::now() > deadline) {
        kill(pid, SIGKILL);
        waitpid(pid, &wstatus, 0);
        ADD_FAILURE() << "the run did not end within the time limit";
        return o;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    if (WIFEXITED(wstatus))
      o.status = WEXITSTATUS(wstatus);
    else
      ADD_FAILURE() << "the run ended by signal " << WTERMSIG(wstatus);
    o.out = read_file(out_path);
    o.err = read_file(err_path);
    return o;
  }

  // Runs on the two files with an existing output file and checks that the
  // run ended with `message` and status 1, leaving the output as it was.
  void expect_refused(std::string_view tcx, std::string_view gpx, const std::string& message) {
    const fs::path in = dir / "in.tcx", track = dir / "in.gpx", out = dir / "out.tcx";
    write_file(in, tcx);
    write_file(track, gpx);
    write_file(out, "keep\n");
    const outcome o =
        run({"-input", in.string(), "-track", track.string(), "-output", out.string()});
    EXPECT_EQ(o.status, 1);
    const std::string path = message == "TCX" ? in.string() : track.string();
    EXPECT_EQ(o.err, "Couldn't parse " + message + " file \"" + path + "\"\n");
    EXPECT_EQ(o.out, "");
    EXPECT_EQ(read_file(out), "keep\n");
  }

  // Runs on the two files and checks for a whole merged workout.
  std::string expect_merged(std::string_view tcx, std::string_view gpx) {
    const fs::path in = dir / "in.tcx", track = dir / "in.gpx", out = dir / "out.tcx";
    write_file(in, tcx);
    write_file(track, gpx);
    const outcome o =
        run({"-input", in.string(), "-track", track.string(), "-output", out.string()});
    EXPECT_EQ(o.status, 0) << o.err;
    const std::string text = read_file(out);
    EXPECT_EQ(text.rfind("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n", 0), 0u);
    EXPECT_TRUE(text.ends_with("</TrainingCenterDatabase>\n"));
    return text;
  }

  fs::path dir;
};

std::string stamp(int second) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "2024-06-01T06:%02d:%02dZ", second / 60 % 60, second % 60);
  return buf;
}

double terrain(double x) { return 420.0 + 30.0 * std::sin(x / 300.0) + 9.0 * std::sin(x / 41.0); }

// A sound workout of `n` points a second apart (n <= 3000); `point_extra`
// opens every track point, so its fields come first; `notes` go into the
// activity.
std::string workout(int n, std::string_view point_extra = "", std::string_view notes = "") {
  std::string s =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<TrainingCenterDatabase>\n<Activities>\n"
      "<Activity Sport=\"Biking\">\n<Id>2024-06-01T06:01:00Z</Id>\n"
      "<Lap StartTime=\"2024-06-01T06:01:00Z\">\n<TotalTimeSeconds>600</TotalTimeSeconds>\n"
      "<DistanceMeters>3000</DistanceMeters>\n<Calories>40</Calories>\n"
      "<Intensity>Active</Intensity>\n<TriggerMethod>Manual</TriggerMethod>\n<Track>\n";
  for (int i = 0; i < n; ++i) {
    s += "<Trackpoint>";
    s += point_extra;
    char buf[256];
    std::snprintf(buf, sizeof buf,
                  "<Time>%s</Time><AltitudeMeters>%.1f</AltitudeMeters>"
                  "<DistanceMeters>%d</DistanceMeters><HeartRateBpm><Value>%d</Value>"
                  "</HeartRateBpm><Cadence>80</Cadence>",
                  stamp(60 + i).c_str(), terrain(5.0 * i) + 12.0, 5 * i, 120 + i % 20);
    s += buf;
    s += "</Trackpoint>\n";
  }
  s += "</Track>\n</Lap>\n";
  if (!notes.empty()) s += "<Notes>" + std::string(notes) + "</Notes>\n";
  s += "</Activity>\n</Activities>\n</TrainingCenterDatabase>\n";
  return s;
}

// The GPS track of the same ride, its clock 7 s ahead.
std::string track(int n, std::string_view gpx_attrs = "") {
  std::string s = "<?xml version=\"1.0\"?>\n<gpx version=\"1.1\" creator=\"test\"";
  s += gpx_attrs;
  s += ">\n<trk><trkseg>\n";
  for (int i = -30; i < n + 30; ++i) {
    char buf[160];
    std::snprintf(buf, sizeof buf,
                  "<trkpt lat=\"%.6f\" lon=\"%.6f\"><ele>%.1f</ele><time>%s</time></trkpt>\n",
                  47.0 + 4e-5 * i, 8.0 + 1e-5 * i, terrain(5.0 * i), stamp(60 + i + 7).c_str());
    s += buf;
  }
  s += "</trkseg></trk>\n</gpx>\n";
  return s;
}

std::string repeat(std::string_view unit, std::size_t times) {
  std::string s;
  s.reserve(unit.size() * times);
  for (std::size_t i = 0; i < times; ++i) s += unit;
  return s;
}

constexpr std::size_t million = 1000000;

TEST_F(Hostile, SoundPairMerges) {
  // The baseline every other case departs from.
  const std::string text = expect_merged(workout(300), track(300));
  EXPECT_NE(text.find("<LatitudeDegrees>"), std::string::npos);
}

TEST_F(Hostile, NestedAMillionDeep) {
  // Closed: the activity lacks its Id; the whole tree must still be freed.
  expect_refused("<TrainingCenterDatabase><Activities>" + repeat("<Activity>", million) +
                     repeat("</Activity>", million) + "</Activities></TrainingCenterDatabase>",
                 track(10), "TCX");
  // Never closed.
  expect_refused("<TrainingCenterDatabase>" + repeat("<Activities>", million), track(10), "TCX");
  expect_refused(workout(10), "<gpx version=\"1.1\" creator=\"x\">" + repeat("<trk>", million),
                 "GPX");
  // Closed, inside what the GPX reader keeps whole without looking: a sound file.
  expect_merged(workout(10), "<gpx version=\"1.1\" creator=\"x\"><extensions>" +
                                 repeat("<e>", million) + repeat("</e>", million) +
                                 "</extensions></gpx>");
  // Closed, in elements the readers skip: sound as well.
  expect_merged(workout(1, repeat("<x>", million) + repeat("</x>", million)), track(10));
}

TEST_F(Hostile, TruncatedAtEveryTenth) {
  const std::string tcx = workout(100), gpx = track(100);
  for (int tenth = 0; tenth < 10; ++tenth) {
    SCOPED_TRACE(tenth);
    expect_refused(std::string_view(tcx).substr(0, tcx.size() * tenth / 10), gpx, "TCX");
    expect_refused(tcx, std::string_view(gpx).substr(0, gpx.size() * tenth / 10), "GPX");
  }
}

TEST_F(Hostile, RandomBytes) {
  std::mt19937 rng(8);
  std::string noise(1 << 20, '\0');
  for (auto& c : noise) c = static_cast<char>(rng());
  expect_refused(noise, track(10), "TCX");
  expect_refused(workout(10), noise, "GPX");
  // Noise after a sound start.
  expect_refused("<TrainingCenterDatabase>" + noise, track(10), "TCX");
  expect_refused(workout(10), "<gpx version=\"1.1\" creator=\"x\">" + noise, "GPX");
}

TEST_F(Hostile, NulAndInvalidUtf8) {
  using namespace std::string_literals;
  // In names: refused by the reader.
  const struct {
    std::string tcx_extra;
  } bad_names[] = {{"<Ca\0dence>1</Ca\0dence>"s}, {"<Ca\xff\xfe>1</Ca\xff\xfe>"s}, {"<\0/>"s}};
  for (const auto& c : bad_names) expect_refused(workout(10, c.tcx_extra), track(10), "TCX");
  expect_refused(workout(10), "<gpx version=\"1.1\" creator=\"x\"><tr\0k/></gpx>"s, "GPX");
  expect_refused(workout(10), "<gpx version=\"1.1\" creator=\"x\"><\xc3\xa9/></gpx>"s, "GPX");
  // In a number text: the whole text counts, not what stands before the NUL.
  expect_refused(workout(10,
                         "<Cadence>8\0"s
                         "0</Cadence>"s),
                 track(10), "TCX");
  expect_refused(workout(10),
                 "<gpx version=\"1.1\" creator=\"x\"><trk><trkseg>"
                 "<trkpt lat=\"1\" lon=\"2\"><ele>12\0"s
                 "5</ele></trkpt></trkseg></trk></gpx>"s,
                 "GPX");
  // In a free text: carried through byte for byte.
  const std::string notes = "a\0b \xff\xfe\xc3("s;
  const std::string text = expect_merged(workout(10, "", notes), track(10));
  EXPECT_NE(text.find("<Notes>" + notes + "</Notes>"), std::string::npos);
}

TEST_F(Hostile, HundredMegabyteAttribute) {
  const std::string huge = repeat("2", 100 * million);
  std::string tcx = workout(10);
  const std::string start = "StartTime=\"2024-06-01T06:01:00Z\"";
  tcx.replace(tcx.find(start), start.size(), "StartTime=\"" + huge + "\"");
  expect_refused(tcx, track(10), "TCX");
  // An attribute nothing reads: the file is sound.
  expect_merged(workout(10), track(10, " x=\"" + huge + "\""));
}

TEST_F(Hostile, TenThousandDigitNumbers) {
  const std::string digits = repeat("9", 10000);
  expect_refused(workout(10, "<Cadence>" + digits + "</Cadence>"), track(10), "TCX");
  // Leading zeros do not change the value.
  std::string gpx = track(10);
  for (std::size_t at = 0; (at = gpx.find("<ele>", at)) != std::string::npos; at += 5)
    gpx.insert(at + 5, repeat("0", 10000));
  std::string tcx = workout(10);
  for (std::size_t at = 0; (at = tcx.find("<DistanceMeters>", at)) != std::string::npos; at += 16)
    tcx.insert(at + 16, repeat("0", 10000));
  const std::string text = expect_merged(tcx, gpx);
  EXPECT_NE(text.find("<DistanceMeters>45.000000</DistanceMeters>"), std::string::npos);
}

TEST_F(Hostile, MillionPointsWithoutTime) {
  // Nothing to place on the GPS clock: the workout comes back without
  // positions and with its own altitudes.
  std::string gpx = "<gpx version=\"1.1\" creator=\"x\"><trk><trkseg>\n";
  gpx += repeat("<trkpt lat=\"47.1\" lon=\"8.2\"><ele>400.5</ele></trkpt>\n", million);
  gpx += "</trkseg></trk></gpx>\n";
  const std::string text = expect_merged(workout(10), gpx);
  EXPECT_EQ(text.find("<Position>"), std::string::npos);
  EXPECT_NE(text.find("<AltitudeMeters>432.000000</AltitudeMeters>"), std::string::npos);
}

}  // namespace
