/*
 * Reads and writes whole files through plain system calls. The three entry points first ask
 * whether the path names an inherited descriptor, which is used as it stands and left open for its
 * owner; otherwise they open the path under a guard that closes it on return or throw.
 * read_contents maps regular files that have bytes and falls back to the read loop behind
 * read_whole. A failed open, read, write or final close ends in fail, which takes its code from
 * errno and so must run before another call changes it.
 */
#include "files/files.hpp"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <optional>
#include <utility>

#include "errors/errors.hpp"
#include "memory/memory.hpp"

namespace Files {
namespace {

[[noreturn]] void fail(const char* operation, const std::string& path) {
  throw Errors::unix_error(Errors::errno_name(errno), operation, path);
}

// The descriptor N of a path "/dev/fd/N".
std::optional<int> inherited_descriptor(const std::string& path) {
  constexpr std::string_view prefix = "/dev/fd/";
  if (path.size() <= prefix.size() || path.compare(0, prefix.size(), prefix) != 0)
    return std::nullopt;
  int fd = 0;
  const char* first = path.data() + prefix.size();
  const char* last = path.data() + path.size();
  auto [end, ec] = std::from_chars(first, last, fd);
  // The rest of the path must be one non-negative int: "/dev/fd/3" gives 3, while "/dev/fd/3x",
  // "/dev/fd/-1" or an overflowing number is treated as an ordinary path.
  if (ec != std::errc() || end != last || fd < 0) return std::nullopt;
  return fd;
}

class descriptor {
 public:
  explicit descriptor(int fd) : fd_(fd) {}
  descriptor(const descriptor&) = delete;
  descriptor& operator=(const descriptor&) = delete;
  ~descriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  int get() const noexcept { return fd_; }
  int release() noexcept { return std::exchange(fd_, -1); }

 private:
  int fd_;
};

std::string read_all(int fd, const std::string& path) {
  std::string out;
  struct stat st {};
  if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0)
    Memory::reserve(out, static_cast<std::size_t>(st.st_size) + 1);
  std::size_t chunk = 1 << 16;
  for (;;) {
    if (out.capacity() - out.size() < chunk) {
      // Probe before growing: a file read whole at its known size must not
      // cost a second, doubled buffer.
      char probe[4096];
      ssize_t n = ::read(fd, probe, sizeof probe);
      if (n < 0) {
        if (errno == EINTR) continue;
        fail("read", path);
      }
      if (n == 0) return out;
      out.append(probe, static_cast<std::size_t>(n));
      // After a first probe of 4,096 bytes this asks for room for 73,728, leaving 69,632 free;
      // that is above the chunk, so the next turn reads straight into the string.
      Memory::reserve(out, out.size() * 2 + chunk);
    }
    std::size_t room = out.capacity() - out.size();
    std::size_t old = out.size();
    out.resize(old + room);
    ssize_t n = ::read(fd, out.data() + old, room);
    if (n < 0) {
      // Takes back the zero bytes resize added; a retry would otherwise leave them inside the
      // text.
      out.resize(old);
      if (errno == EINTR) continue;
      fail("read", path);
    }
    out.resize(old + static_cast<std::size_t>(n));
    if (n == 0) return out;
  }
}

void write_all(int fd, std::string_view text, const std::string& path) {
  while (!text.empty()) {
    ssize_t n = ::write(fd, text.data(), text.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      fail("write", path);
    }
    // A write may take only part: if 4 of 10 bytes go out, the next turn sends the other 6.
    text.remove_prefix(static_cast<std::size_t>(n));
  }
}

}  // namespace

contents::contents(contents&& other) noexcept
    : text_(std::move(other.text_)),
      map_(std::exchange(other.map_, nullptr)),
      mapped_(std::exchange(other.mapped_, 0)) {}

contents& contents::operator=(contents&& other) noexcept {
  if (this != &other) {
    // Takes over the old mapping, which is unmapped when the block ends instead of being lost as
    // map_ is overwritten.
    contents old(std::move(*this));
    text_ = std::move(other.text_);
    map_ = std::exchange(other.map_, nullptr);
    mapped_ = std::exchange(other.mapped_, 0);
  }
  return *this;
}

contents::~contents() {
  if (map_) ::munmap(const_cast<char*>(map_), mapped_);
}

contents read_contents(const std::string& path) {
  // An inherited descriptor is read from where it stands, which a mapping
  // from the start would not respect.
  if (auto fd = inherited_descriptor(path)) return contents(read_all(*fd, path));
  descriptor fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
  if (fd.get() < 0) fail("open", path);
  struct stat st {};
  // mmap refuses a length of zero, and /proc files report size 0 though they have text, so both go
  // to the read loop.
  if (::fstat(fd.get(), &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0) {
    const auto bytes = static_cast<std::size_t>(st.st_size);
    void* m = ::mmap(nullptr, bytes, PROT_READ, MAP_PRIVATE | MAP_POPULATE, fd.get(), 0);
    if (m != MAP_FAILED) {
      contents c;
      c.map_ = static_cast<const char*>(m);
      c.mapped_ = bytes;
      // The descriptor closes on return; the mapping stays valid without it.
      return c;
    }
  }
  return contents(read_all(fd.get(), path));
}

std::string read_whole(const std::string& path) {
  if (auto fd = inherited_descriptor(path)) return read_all(*fd, path);
  descriptor fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
  if (fd.get() < 0) fail("open", path);
  return read_all(fd.get(), path);
}

void write_whole(const std::string& path, std::string_view text) {
  if (auto fd = inherited_descriptor(path)) {
    write_all(*fd, text, path);
    return;
  }
  descriptor fd(::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666));
  if (fd.get() < 0) fail("open", path);
  write_all(fd.get(), text, path);
  // Releasing first keeps the guard from closing a second time; closing by hand lets an error that
  // shows only at close reach the caller.
  if (::close(fd.release()) != 0) fail("close", path);
}

}  // namespace Files
