#include "cli/commands.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <optional>
#include <utility>
#include <vector>

#include <fmt/format.h>

#include "humidgas/api/solve.h"
#include "humidgas/internal/text.h"
#include "humidgas/request/state.h"

namespace humidgas::cli {
namespace {

// The error number is passed in, not read from errno here, because callers often make another call
// (close, unlink) between the failure and this report, and that call may change errno.
[[noreturn]] void CannotWrite(const std::string& path, int error) {
  throw OutputError(fmt::format("cannot write {}: {}", path, std::strerror(error)));
}

// Writes all of `text` to `fd`; false with errno set when it cannot.
bool WriteAll(int fd, const std::string& text) {
  std::size_t done = 0;
  // One write may accept only part of the text, so the loop resumes where it stopped: if 4 of 10
  // bytes are taken, the next call offers 6 bytes from offset 4. Empty text makes no call and
  // succeeds.
  while (done < text.size()) {
    const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
    // A signal came before any byte was written; `done` is unchanged, so the same bytes are
    // offered again.
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      // A write that returns 0 sets no errno, so a reason is supplied for the caller's message.
      // Counting 0 as a failure also keeps the loop from running forever without progress.
      if (n == 0) errno = EIO;
      return false;
    }
    done += static_cast<std::size_t>(n);
  }
  return true;
}

// Writes `text` to what is not a regular file (a device such as /dev/full,
// a pipe) directly.
void WriteDirectly(const std::string& path, const std::string& text) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd < 0) CannotWrite(path, errno);
  const bool written = WriteAll(fd, text);
  // Saved before close, which may overwrite errno.
  const int write_errno = errno;
  // close runs whether or not the write succeeded, so the descriptor is released on both paths. It
  // can report a delayed write error, but that counts only when the write itself succeeded;
  // otherwise the earlier error is the one to name.
  if (::close(fd) != 0 && written) CannotWrite(path, errno);
  if (!written) CannotWrite(path, write_errno);
}

}  // namespace

// Writes `text` to the file `path`. A regular file (or a new one) is written
// to a temporary file beside it that replaces it only once complete, so that a
// full disk leaves the old file as it was.
// @throws OutputError naming the file and the system's reason.
void WriteFile(const std::string& path, const std::string& text) {
  std::string target = path;
  struct stat link_info {};
  // lstat describes the link itself; stat would follow it, and S_ISLNK would never hold.
  if (::lstat(path.c_str(), &link_info) == 0 && S_ISLNK(link_info.st_mode)) {
    // Replace the file the link points to, not the link.
    if (char* resolved = ::realpath(path.c_str(), nullptr)) {
      target = resolved;
      // With a null buffer realpath allocates its result with malloc, so it is freed here once
      // `target` has its copy.
      std::free(resolved);
    }
  }
  struct stat info {};
  // stat follows links. When it fails, the target is treated as a new file and `info` is not read.
  const bool exists = ::stat(target.c_str(), &info) == 0;
  // A rename would put a regular file in place of a device or pipe, so these are opened and
  // written as they are. A directory also comes here and is refused by open.
  if (exists && !S_ISREG(info.st_mode)) return WriteDirectly(path, text);

  const auto slash = target.rfind('/');
  // `dir` keeps its trailing slash or is empty, so it can be joined without a separator:
  // "out/a.svg" gives "out/" and the template "out/.a.svg.XXXXXX", while "a.svg" gives
  // ".a.svg.XXXXXX". The temporary file has to share the target's directory because rename cannot
  // cross file systems.
  const std::string dir = slash == std::string::npos ? "" : target.substr(0, slash + 1);
  std::string temp = dir + "." + target.substr(dir.size()) + ".XXXXXX";
  // mkstemp creates the file exclusively and replaces the six X's in `temp` itself, so from here
  // on `temp` holds the real name that rename and unlink need.
  const int fd = ::mkstemp(temp.data());
  if (fd < 0) CannotWrite(path, errno);
  // The permissions the file has, or those a new file gets.
  mode_t mode = 0;
  if (exists) {
    // Keeps the permission, set-id and sticky bits and drops the file-type bits of st_mode.
    mode = info.st_mode & 07777;
  } else {
    // umask can be read only by setting it, so it is set to 0 and put back at once. A mask of 022
    // gives a new file 0644.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    mode = 0666 & ~mask;
  }
  // mkstemp makes the file readable by its owner only, so the mode has to be set explicitly. If
  // fchmod fails nothing is written, and its errno is reported as that of the write.
  const bool written = ::fchmod(fd, mode) == 0 && WriteAll(fd, text);
  const int write_errno = errno;
  // Closed before the rename, so that an error that only close reports still keeps the old file in
  // place.
  const bool closed = ::close(fd) == 0;
  const int close_errno = errno;
  // The order of the tests matters: rename is reached only when the text was fully written and the
  // file closed without error. It swaps the new file in as one step, so a reader of `target` sees
  // the old content or the new, not a mixture.
  if (!written || !closed || ::rename(temp.c_str(), target.c_str()) != 0) {
    // Names the first step that failed. errno is used only when the rename failed, and is copied
    // before unlink can change it.
    const int error = !written ? write_errno : !closed ? close_errno : errno;
    ::unlink(temp.c_str());
    CannotWrite(path, error);
  }
}

namespace {

// The state or table `options` ask for, rendered as they ask.
std::string StateOrTable(const StateOptions& options, request::Sweeping sweeping) {
  const request::StateRequest r = request::ReadState(AskedOf(options), sweeping);
  const render::Report report = request::Answer(r);
  if (!r.swept) return render::FormatState(report, r.format);
  return render::FormatTable(
      report, {&request::InputRow(*r.swept), r.sweep.start, r.sweep.stop, r.sweep.step}, r.format);
}

// A request of --format alone, for the commands that take no other.
request::Asked FormatAsked(const std::string& format) {
  request::Asked asked;
  asked.Add(request::Key::kFormat, format);
  return asked;
}

// What state and table take beyond the shared options: two humidity inputs
// without -t, and --altitude.
void AddSolveOptions(CLI::App& app, StateOptions& o) {
  // Appends to the footer that AddStateOptions sets, so it has to be called after it; the other
  // way round this text would be replaced.
  app.footer(app.get_footer() +
             "\n\nWithout -t, two humidity inputs give the state that has both, for example "
             "--h 50000 --rh 40: t is found by a search, and the output says which input the "
             "state is computed from and how well it meets the other. Two that fix the same "
             "vapour content (any two of --x, --dew, --ppmv, --vol and --mg-Nm3) are refused.");
  AddAltitudeOption(app, o);
}

class StateCommand : public Command {
 public:
  const char* name() const override { return "state"; }
  const char* summary() const override {
    return "every quantity for one state (also what a bare humidgas does)";
  }
  void Define(CLI::App& app) override {
    AddStateOptions(app, options_, false);
    AddSolveOptions(app, options_);
  }
  std::string Text() override { return StateOrTable(options_, request::Sweeping::kNone); }

 private:
  StateOptions options_;
};

class TableCommand : public Command {
 public:
  const char* name() const override { return "table"; }
  const char* summary() const override {
    return "the same quantities over a sweep of one input given as start:stop:step";
  }
  void Define(CLI::App& app) override {
    AddStateOptions(app, options_, true);
    AddSolveOptions(app, options_);
    app.footer(app.get_footer() +
               "Exactly one input is a sweep start:stop:step, for example -t 0:100:10 or "
               "--rh 100:0:-10; at most 100000 rows.\n");
  }
  std::string Text() override { return StateOrTable(options_, request::Sweeping::kOne); }

 private:
  StateOptions options_;
};

class ListCommand : public Command {
 public:
  const char* name() const override { return "list"; }
  const char* summary() const override {
    return "the substances with their names, codes, description numbers, molecular weights and "
           "boiling points";
  }
  void Define(CLI::App& app) override { AddFormatOption(app, format_); }
  std::string Text() override {
    return render::FormatList(request::ReadFormat(FormatAsked(format_)));
  }

 private:
  // Parsing changes this only when --format is given, so the initial value is the default.
  std::string format_ = "text";
};

class RangesCommand : public Command {
 public:
  const char* name() const override { return "ranges"; }
  const char* summary() const override {
    return "the ranges of the correlations: where each formula is used, and where it was found "
           "within 5 % of an independent reference";
  }
  void Define(CLI::App& app) override {
    AddFormatOption(app, format_, "text (default) or json");
    AddVerboseOption(app, verbose_);
  }
  std::string Text() override {
    return render::FormatRanges(request::ReadFormat(FormatAsked(format_), name()), verbose_);
  }

 private:
  std::string format_ = "text";
  bool verbose_ = false;
};


}  // namespace

void AddStateCommands(std::vector<std::unique_ptr<Command>>& commands) {
  commands.push_back(std::make_unique<StateCommand>());
  commands.push_back(std::make_unique<TableCommand>());
  commands.push_back(std::make_unique<ListCommand>());
  commands.push_back(std::make_unique<RangesCommand>());
  commands.push_back(MakeChartCommand());
}

}  // namespace humidgas::cli
