#ifndef HUMIDGAS_TESTING_SPAWN_H_
#define HUMIDGAS_TESTING_SPAWN_H_

// Test support (test binaries only): other programs run from a test, either
// to their end (RunProgram) or beside it, read and signalled as they go (Child).
// Each starts with SIGPIPE at its default, as at a terminal, whatever the
// test runner does with it.

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "humidgas/testing/outcome.h"

extern char** environ;

namespace humidgas::testing {

struct RunOptions {
  std::string input;                  ///< its standard input (none: /dev/null)
  const char* stdout_file = nullptr;  ///< its standard output into this file, not read back
};

namespace spawn_detail {

inline std::string Slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// posix_spawnp with the file actions given; `pid` is 0 when it failed.
inline pid_t Start(const std::string& program, const std::vector<std::string>& args,
                   posix_spawn_file_actions_t* actions) {
  std::vector<std::string> words = {program};
  words.insert(words.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (std::string& w : words) argv.push_back(w.data());
  argv.push_back(nullptr);
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  sigset_t default_signals;
  sigemptyset(&default_signals);
  sigaddset(&default_signals, SIGPIPE);
  posix_spawnattr_setsigdefault(&attributes, &default_signals);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF);
  pid_t pid = 0;
  if (posix_spawnp(&pid, program.c_str(), actions, &attributes, argv.data(), environ) != 0)
    pid = 0;
  posix_spawnattr_destroy(&attributes);
  return pid;
}

// The status of a wait: the exit status, or 128 + the signal that ended it.
inline int StatusOf(int raw) { return WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + WTERMSIG(raw); }

}  // namespace spawn_detail

/// Runs `program` (a path, or a name looked up in PATH) with `args` to its
/// end. Its output is gathered in temporary files, so a program that writes
/// much before it reads cannot block on the test. `status` is -1 and
/// `signal` set when a signal ended it; `found` is false when it could not
/// be started.
inline Outcome RunProgram(const std::string& program, const std::vector<std::string>& args,
                   const RunOptions& options = {}) {
  Outcome run;
  char out_path[] = "/tmp/humidgas_run_out_XXXXXX";
  char err_path[] = "/tmp/humidgas_run_err_XXXXXX";
  char in_path[] = "/tmp/humidgas_run_in_XXXXXX";
  const bool reads = !options.input.empty();
  const int out_fd = options.stdout_file ? open(options.stdout_file, O_WRONLY) : mkstemp(out_path);
  const int err_fd = mkstemp(err_path);
  const int in_fd = reads ? mkstemp(in_path) : -1;
  bool ready = out_fd >= 0 && err_fd >= 0 && (!reads || in_fd >= 0);
  if (ready && reads) {
    ready = write(in_fd, options.input.data(), options.input.size()) ==
            static_cast<ssize_t>(options.input.size());
  }
  if (ready) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out_fd, STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, err_fd, STDERR_FILENO);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, reads ? in_path : "/dev/null",
                                     O_RDONLY, 0);
    const pid_t pid = spawn_detail::Start(program, args, &actions);
    posix_spawn_file_actions_destroy(&actions);
    if (pid > 0) {
      int raw = 0;
      pid_t waited = 0;
      do {
        waited = waitpid(pid, &raw, 0);
      } while (waited < 0 && errno == EINTR);
      if (waited == pid && WIFEXITED(raw)) {
        run.status = WEXITSTATUS(raw);
      } else if (waited == pid && WIFSIGNALED(raw)) {
        run.signal = WTERMSIG(raw);
      }
    } else {
      run.found = false;
    }
  } else {
    run.found = false;
    run.err = "no temporary files for the run";
  }
  for (const int fd : {out_fd, err_fd, in_fd}) {
    if (fd >= 0) close(fd);
  }
  if (!options.stdout_file && out_fd >= 0) {
    run.out = spawn_detail::Slurp(out_path);
    std::remove(out_path);
  }
  if (err_fd >= 0) {
    run.err = spawn_detail::Slurp(err_path);
    std::remove(err_path);
  }
  if (in_fd >= 0) std::remove(in_path);
  return run;
}

/// A program running beside the test, its standard output and error on
/// pipes the test reads as they come, its standard input /dev/null. Killed
/// and waited for when it goes out of scope still running.
class Child {
 public:
  using Clock = std::chrono::steady_clock;

  Child(const std::string& program, const std::vector<std::string>& args) {
    int out[2], err[2];
    if (::pipe(out) != 0) return;
    if (::pipe(err) != 0) {
      ::close(out[0]);
      ::close(out[1]);
      return;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, err[1], STDERR_FILENO);
    for (const int fd : {out[0], out[1], err[0], err[1]})
      posix_spawn_file_actions_addclose(&actions, fd);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    pid_ = spawn_detail::Start(program, args, &actions);
    posix_spawn_file_actions_destroy(&actions);
    ::close(out[1]);
    ::close(err[1]);
    out_ = out[0];
    err_ = err[0];
    if (pid_ <= 0) status_ = kNotStarted;
  }
  ~Child() {
    if (pid_ > 0 && status_ == kRunning) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
    }
    if (out_ >= 0) ::close(out_);
    if (err_ >= 0) ::close(err_);
  }
  Child(const Child&) = delete;
  Child& operator=(const Child&) = delete;

  bool started() const { return pid_ > 0; }
  void Signal(int sig) const {
    if (pid_ > 0 && status_ == kRunning) ::kill(pid_, sig);
  }
  /// Its standard output from where the last read stopped until `end` has
  /// been read (empty: until the output ends), the output ends, or `limit`
  /// passes.
  std::string ReadOutUntil(const std::string& end, std::chrono::milliseconds limit) {
    return ReadUntil(out_, end, limit);
  }
  /// Its standard error until it ends, or `limit` passes.
  std::string ReadErr(std::chrono::milliseconds limit) { return ReadUntil(err_, "", limit); }
  /// The exit status (128 + the signal for one that ended it), or -1 when
  /// it has not ended within `limit` (or never started).
  int Wait(std::chrono::milliseconds limit) {
    const auto stop = Clock::now() + limit;
    while (status_ == kRunning) {
      int raw = 0;
      if (::waitpid(pid_, &raw, WNOHANG) == pid_) {
        status_ = spawn_detail::StatusOf(raw);
      } else if (Clock::now() >= stop) {
        break;
      } else {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
      }
    }
    return status_ < 0 ? -1 : status_;
  }

 private:
  static constexpr int kRunning = -2;
  static constexpr int kNotStarted = -3;

  static std::string ReadUntil(int fd, const std::string& end, std::chrono::milliseconds limit) {
    std::string got;
    if (fd < 0) return got;
    const auto stop = Clock::now() + limit;
    char buf[4096];
    while (Clock::now() < stop && (end.empty() || got.find(end) == std::string::npos)) {
      pollfd p{fd, POLLIN, 0};
      if (::poll(&p, 1, 50) <= 0) continue;
      const ssize_t n = ::read(fd, buf, sizeof buf);
      if (n <= 0) break;
      got.append(buf, static_cast<std::size_t>(n));
    }
    return got;
  }

  pid_t pid_ = -1;
  int out_ = -1, err_ = -1;
  int status_ = kRunning;
};

}  // namespace humidgas::testing

#endif  // HUMIDGAS_TESTING_SPAWN_H_
