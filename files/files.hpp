#pragma once
// Whole-file input and output by path.
//
// "/dev/fd/N" is served by the inherited descriptor N itself, never reopened:
// reopening /dev/fd/1 would truncate a file the shell opened for appending,
// and /dev/fd may be missing in a container.
#include <cstddef>
#include <string>
#include <string_view>
#include <utility>

namespace Files {

// The whole content of the file. Fails with Errors::unix_error.
std::string read_whole(const std::string& path);

// The whole content of a file, read-only, for as long as it is kept. A
// regular file opened by path is mapped, not copied: its bytes are the
// system's file cache itself, with nothing to allocate, clear or copy. (A
// mapped file cut short by another program while it is read ends the run
// with SIGBUS.) Anything else is read as by read_whole.
class contents {
 public:
  contents() = default;
  explicit contents(std::string text) noexcept : text_(std::move(text)) {}
  contents(contents&& other) noexcept;
  contents& operator=(contents&& other) noexcept;
  ~contents();

  const char* data() const noexcept { return map_ ? map_ : text_.data(); }
  std::size_t size() const noexcept { return map_ ? mapped_ : text_.size(); }
  std::string_view view() const noexcept { return {data(), size()}; }

 private:
  friend contents read_contents(const std::string& path);
  std::string text_;
  const char* map_ = nullptr;
  std::size_t mapped_ = 0;
};

// Fails with Errors::unix_error.
contents read_contents(const std::string& path);

// Writes the whole text: a path is created or truncated (mode 0666 before the
// umask); a descriptor gets the bytes where it stands. Every write and the
// close are checked; fails with Errors::unix_error.
void write_whole(const std::string& path, std::string_view text);

}  // namespace Files
