/*
 * Checks Files against the real file system: bytes and mode bits written, the code and path a
 * failure carries, descriptor paths, and contents mapped or read. Each test works in a scratch
 * folder that is removed when the test leaves, also through a failed ASSERT. The system must
 * provide /dev/full and /proc.
 */
#include "files/files.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "errors/errors.hpp"

namespace {

namespace fs = std::filesystem;

// The process id keeps test programs running at the same time out of each other's folder; tests in
// one process reuse the name one after another.
struct scratch {
  fs::path dir = fs::temp_directory_path() / ("wendrel_files_" + std::to_string(::getpid()));
  scratch() { fs::create_directories(dir); }
  ~scratch() { fs::remove_all(dir); }
};

// Reads through the standard library, so that a mistake in reading by Files cannot hide one in its
// writing.
std::string content(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

TEST(Files, WritesCreatesOrTruncatesThenReadsBack) {
  scratch s;
  const std::string path = (s.dir / "out.tcx").string();
  Files::write_whole(path, std::string(10000, 'x'));
  // Puts 6 bytes over 10,000: without truncation 9,994 old ones would follow.
  Files::write_whole(path, "short\n");
  EXPECT_EQ(content(path), "short\n");
  EXPECT_EQ(Files::read_whole(path), "short\n");

  // The umask decides the final mode: 0666 without the bits of 022 is 0644. It belongs to the
  // whole process, so it is put back before an ASSERT can leave the test.
  const mode_t old = ::umask(022);
  const std::string fresh = (s.dir / "fresh.tcx").string();
  Files::write_whole(fresh, "");
  ::umask(old);
  struct stat st {};
  ASSERT_EQ(::stat(fresh.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0644u);
}

TEST(Files, FailuresAreSystemErrorsNamingTheFile) {
  scratch s;
  const struct {
    const char* what;
    std::string path;
    bool write;
    const char* code;
  } cases[] = {
      {"missing file", (s.dir / "none.gpx").string(), false, "ENOENT"},
      {"missing folder", (s.dir / "no" / "out.tcx").string(), true, "ENOENT"},
      {"full device", "/dev/full", true, "ENOSPC"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    try {
      if (c.write)
        Files::write_whole(c.path, "text");
      else
        Files::read_whole(c.path);
      ADD_FAILURE() << "no failure";
    } catch (const Errors::unix_error& e) {
      EXPECT_EQ(e.code, c.code);
      EXPECT_EQ(e.argument, c.path);
    }
  }
  // The failed write must not have created the missing folder.
  EXPECT_FALSE(fs::exists(s.dir / "no"));
}

TEST(Files, DescriptorPathsUseTheInheritedDescriptorWithoutTruncating) {
  scratch s;
  const std::string path = (s.dir / "log").string();
  // A descriptor opened for appending, as a shell's ">>" opens it.
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(::write(fd, "kept\n", 5), 5);
  Files::write_whole("/dev/fd/" + std::to_string(fd), "added\n");
  ::close(fd);
  EXPECT_EQ(content(path), "kept\nadded\n");

  const int in = ::open(path.c_str(), O_RDONLY);
  ASSERT_GE(in, 0);
  EXPECT_EQ(Files::read_whole("/dev/fd/" + std::to_string(in)), "kept\nadded\n");
  // Read from where the descriptor stands, not from the start of the file.
  ASSERT_EQ(::lseek(in, 5, SEEK_SET), 5);
  // Offset 5 is just past "kept\n", so only the second line is left. The seek before it also shows
  // that read_whole did not close the descriptor.
  EXPECT_EQ(Files::read_contents("/dev/fd/" + std::to_string(in)).view(), "added\n");
  ::close(in);
}

TEST(Files, ContentsHoldTheWholeFileWhateverItsKind) {
  scratch s;
  const std::string big = (s.dir / "big").string();
  std::string text;
  for (int i = 0; text.size() < (3u << 20); ++i) text += std::to_string(i) + '\n';
  Files::write_whole(big, text);
  const std::string empty = (s.dir / "empty").string();
  Files::write_whole(empty, "");

  Files::contents mapped = Files::read_contents(big);
  EXPECT_EQ(mapped.view(), text);
  // Moved, the bytes stay where they are and the source is empty.
  const char* at = mapped.data();
  Files::contents moved = std::move(mapped);
  EXPECT_EQ(moved.data(), at);
  EXPECT_EQ(moved.size(), text.size());
  // Reading the moved-from object is intended: the move sets map_ to null and mapped_ to 0, and
  // text_ was empty for a mapped file.
  EXPECT_EQ(mapped.size(), 0u);
  // Assigning over a mapped object releases its mapping; the empty file is then held as an empty
  // string.
  moved = Files::read_contents(empty);
  EXPECT_EQ(moved.view(), "");
  // A /proc file shows no size: it is read, not mapped.
  EXPECT_FALSE(Files::read_contents("/proc/self/comm").view().empty());

  try {
    Files::read_contents((s.dir / "none").string());
    ADD_FAILURE() << "no failure";
  } catch (const Errors::unix_error& e) {
    EXPECT_EQ(e.code, "ENOENT");
  }
}

}  // namespace
