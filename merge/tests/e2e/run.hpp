#pragma once
// Runs the built program as a child process and collects what it did.
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace E2e {

struct outcome {
  int status = -1;  // exit status; -1 when killed by a signal
  std::string out;  // standard output (unless redirected elsewhere)
  std::string err;
};

inline std::string slurp(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

inline void spit(const std::filesystem::path& p, const std::string& text) {
  std::ofstream out(p, std::ios::binary | std::ios::trunc);
  out << text;
}

struct invocation {
  std::vector<std::string> args = {};                     // after the program name
  std::filesystem::path dir = {};                         // working directory
  std::optional<std::filesystem::path> stdin_file = {};   // else /dev/null
  std::optional<std::filesystem::path> stdout_file = {};  // else captured
  bool stdout_append = false;  // open stdout_file with O_APPEND, as ">>" does
  std::string argv0 = WENDREL_BINARY;
};

inline outcome run(const invocation& inv) {
  namespace fs = std::filesystem;
  static int counter = 0;
  fs::path tmp = fs::temp_directory_path() /
                 ("wendrel_e2e_" + std::to_string(::getpid()) + "_" + std::to_string(++counter));
  fs::create_directories(tmp);
  fs::path out_path = inv.stdout_file.value_or(tmp / "stdout");
  fs::path err_path = tmp / "stderr";
  pid_t pid = ::fork();
  if (pid < 0) {
    // No child ran: status -1, never a status 0 read from a failed wait.
    fs::remove_all(tmp);
    return {};
  }
  if (pid == 0) {
    if (!inv.dir.empty() && ::chdir(inv.dir.c_str()) != 0) ::_exit(127);
    std::string in = inv.stdin_file ? inv.stdin_file->string() : "/dev/null";
    int fd0 = ::open(in.c_str(), O_RDONLY);
    int flags = O_WRONLY | O_CREAT | (inv.stdout_append ? O_APPEND : O_TRUNC);
    int fd1 = ::open(out_path.c_str(), flags, 0666);
    int fd2 = ::open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
    if (fd0 < 0 || fd1 < 0 || fd2 < 0) ::_exit(127);
    ::dup2(fd0, 0);
    ::dup2(fd1, 1);
    ::dup2(fd2, 2);
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(inv.argv0.c_str()));
    for (const auto& a : inv.args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    ::execv(WENDREL_BINARY, argv.data());
    ::_exit(127);
  }
  int wstatus = 0;
  ::waitpid(pid, &wstatus, 0);
  outcome o;
  o.status = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : -1;
  if (!inv.stdout_file) o.out = slurp(out_path);
  o.err = slurp(err_path);
  fs::remove_all(tmp);
  return o;
}

// A fresh empty directory for one test.
inline std::filesystem::path scratch(const std::string& name) {
  auto d = std::filesystem::temp_directory_path() /
           ("wendrel_e2e_" + std::to_string(::getpid()) + "_" + name);
  std::filesystem::remove_all(d);
  std::filesystem::create_directories(d);
  return d;
}

}  // namespace E2e
