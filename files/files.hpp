#pragma once
// Whole-file input and output by path.
//
// "/dev/fd/N" is served by the inherited descriptor N itself, never reopened:
// reopening /dev/fd/1 would truncate a file the shell opened for appending,
// and /dev/fd may be missing in a container.
#include <cstddef>
#include <string>
#include <string_view>

namespace Files {

// Reserves room for `bytes` in `s`. A long buffer is filled page by page
// once: where the system offers huge pages, its whole huge pages are marked
// for them, one fault per 2 MiB instead of 512.
void reserve(std::string& s, std::size_t bytes);

// The whole content of the file. Fails with Errors::unix_error.
std::string read_whole(const std::string& path);

// Writes the whole text: a path is created or truncated (mode 0666 before the
// umask); a descriptor gets the bytes where it stands. Every write and the
// close are checked; fails with Errors::unix_error.
void write_whole(const std::string& path, std::string_view text);

}  // namespace Files
