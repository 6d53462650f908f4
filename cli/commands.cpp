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
#include "cli/process.h"
#include "cli/serve.h"
#include "humidgas/internal/text.h"
#include "humidgas/render/internal/factors.h"

namespace humidgas::cli {
namespace {

[[noreturn]] void CannotWrite(const std::string& path, int error) {
  throw OutputError(fmt::format("cannot write {}: {}", path, std::strerror(error)));
}

// Writes all of `text` to `fd`; false with errno set when it cannot.
bool WriteAll(int fd, const std::string& text) {
  std::size_t done = 0;
  while (done < text.size()) {
    const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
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
  const int write_errno = errno;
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
  if (::lstat(path.c_str(), &link_info) == 0 && S_ISLNK(link_info.st_mode)) {
    // Replace the file the link points to, not the link.
    if (char* resolved = ::realpath(path.c_str(), nullptr)) {
      target = resolved;
      std::free(resolved);
    }
  }
  struct stat info {};
  const bool exists = ::stat(target.c_str(), &info) == 0;
  if (exists && !S_ISREG(info.st_mode)) return WriteDirectly(path, text);

  const auto slash = target.rfind('/');
  const std::string dir = slash == std::string::npos ? "" : target.substr(0, slash + 1);
  std::string temp = dir + "." + target.substr(dir.size()) + ".XXXXXX";
  const int fd = ::mkstemp(temp.data());
  if (fd < 0) CannotWrite(path, errno);
  // The permissions the file has, or those a new file gets.
  mode_t mode = 0;
  if (exists) {
    mode = info.st_mode & 07777;
  } else {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    mode = 0666 & ~mask;
  }
  const bool written = ::fchmod(fd, mode) == 0 && WriteAll(fd, text);
  const int write_errno = errno;
  const bool closed = ::close(fd) == 0;
  const int close_errno = errno;
  if (!written || !closed || ::rename(temp.c_str(), target.c_str()) != 0) {
    const int error = !written ? write_errno : !closed ? close_errno : errno;
    ::unlink(temp.c_str());
    CannotWrite(path, error);
  }
}

namespace {

// What the calculator adds to an input's row of inputs.def: a long name, and
// its default or a word on its unit.
struct OptionExtra {
  const char* long_name;
  const char* more;
};

OptionExtra ExtraOf(Input in) {
  switch (in) {
    case Input::kT: return {"--temperature", "default 20 °C"};
    case Input::kP: return {"--pressure", "above 0; default 1.01325 bar"};
    case Input::kRh: return {nullptr, "the default humidity input, 50"};
    case Input::kH:
      return {nullptr,
              "kJ with --kj; zero for the dry carrier and liquid water at 0 °C, in IP with "
              "--ip-datum ashrae for dry air at 0 °F"};
    default: return {nullptr, nullptr};
  }
}

// "absolute humidity, g per kg of dry carrier (grains per lb of dry carrier
// with --units ip)", from the input's row and the calculator's extras.
std::string InputHelp(Input in) {
  const InputInfo& info = Info(in);
  const OptionExtra extra = ExtraOf(in);
  const std::string si = UnitWords(info.dimension, {}, info.si_words);
  const std::string ip = UnitWords(info.dimension, {UnitSystem::kIp, false}, info.si_words);
  std::vector<std::string> aside;
  if (ip != si) aside.push_back(ip + " with --units ip");
  if (extra.more) aside.push_back(extra.more);
  std::string help = fmt::format("{}, {}", info.label, si);
  if (!aside.empty()) help += fmt::format(" ({})", fmt::join(aside, "; "));
  return help;
}

// The inputs of one state in the units they are given in; the defaults
// (20 °C, 1.01325 bar, 50 %) converted to those units. Without t, two
// humidity inputs: `humidity` and `second`.
struct GivenInputs {
  double t, p, value;
  Input humidity;
  std::optional<Input> second{};
  double second_value = 0;
};

GivenInputs Defaults(const std::vector<Input>& humidities, Units u) {
  const humidgas::Conditions c;
  GivenInputs g{ToShown(Dimension::kTemperature, u, c.t), ToShown(Dimension::kPressureBar, u, c.p),
                c.value, humidities.front()};
  if (humidities.size() > 1) g.second = humidities[1];
  return g;
}

void Set(GivenInputs& g, Input in, double value) {
  if (in == Input::kT) {
    g.t = value;
  } else if (in == Input::kP) {
    g.p = value;
  } else if (g.second && in == *g.second) {
    g.second_value = value;
  } else {
    g.value = value;
  }
}

Row Compute(const humidgas::Gas& gas, Units u, const GivenInputs& g) {
  if (g.second)
    return ComputeSolvedRow(gas, u, g.p, g.humidity, g.value, *g.second, g.second_value);
  return ComputeRow(gas, u, g.t, g.p, g.humidity, g.value);
}

// The inputs that apply: t, p and the humidity inputs given.
std::vector<Input> Applicable(const std::vector<Input>& humidities) {
  std::vector<Input> out = {Input::kT, Input::kP};
  out.insert(out.end(), humidities.begin(), humidities.end());
  return out;
}

// The humidity inputs given.
std::vector<Input> GivenHumidities(const StateOptions& o) {
  std::vector<Input> given;
  for (int i = 0; i < kInputCount; ++i) {
    const auto in = static_cast<Input>(i);
    if (IsHumidity(in) && o.given(in)) given.push_back(in);
  }
  return CheckHumidities(given, o.given(Input::kT));
}

// What state and table take beyond the shared options: two humidity inputs
// without -t, and --altitude.
void AddSolveOptions(CLI::App& app, StateOptions& o) {
  app.footer(app.get_footer() +
             "\n\nWithout -t, two humidity inputs give the state that has both, for example "
             "--h 50000 --rh 40: t is found by a search, and the output says which input the "
             "state is computed from and how well it meets the other. Two that fix the same "
             "vapour content (any two of --x, --dew, --ppmv, --vol and --mg-Nm3) are refused.");
  AddAltitudeOption(app, o);
}

// Which of a row's t, p and humidity input were typed: a text header echoes
// those in full and the others in six digits.
void MarkGiven(Row& row, const StateOptions& options) {
  row.given = {options.given(Input::kT), options.given(Input::kP), options.given(row.humidity)};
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
  std::string Text() override {
    const Format format = ParseFormat(options_.format);
    const Units units = ParseUnits(options_.units, options_.kj, options_.ip_datum);
    const humidgas::Gas gas = MakeGas(options_.gas, options_.vapour);
    CheckIpDatum(units, gas.carrier().name, gas.vapour().name);
    const std::vector<Input> humidities = GivenHumidities(options_);
    GivenInputs given = Defaults(humidities, units);
    if (const std::optional<double> p = AltitudePressure(options_, units)) given.p = *p;
    for (Input in : Applicable(humidities)) {
      if (!options_.given(in)) continue;
      const std::string& text = options_.text(in);
      if (IsSweep(text))
        throw InputError(
            fmt::format("{}: \"{}\" is a sweep, which only table takes; give one "
                        "number, {}",
                        Info(in).option, Echo(text), Accepted(in, units)));
      Set(given, in, ParseNumber(text, in, units));
    }
    Report report{&gas, units, {}, options_.verbose};
    report.rows.push_back(Compute(gas, units, given));
    MarkGiven(report.rows.back(), options_);
    return FormatState(report, format);
  }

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
  std::string Text() override {
    const Format format = ParseFormat(options_.format);
    const Units units = ParseUnits(options_.units, options_.kj, options_.ip_datum);
    const humidgas::Gas gas = MakeGas(options_.gas, options_.vapour);
    CheckIpDatum(units, gas.carrier().name, gas.vapour().name);
    const std::vector<Input> humidities = GivenHumidities(options_);
    GivenInputs base = Defaults(humidities, units);
    if (const std::optional<double> p = AltitudePressure(options_, units)) base.p = *p;
    std::optional<std::pair<Input, Sweep>> sweep;
    for (Input in : Applicable(humidities)) {
      if (!options_.given(in)) continue;
      const std::string& text = options_.text(in);
      if (!IsSweep(text)) {
        Set(base, in, ParseNumber(text, in, units));
        continue;
      }
      if (sweep)
        throw InputError(
            fmt::format("{} and {} are both sweeps; a table sweeps one input, the "
                        "others take one number",
                        Info(sweep->first).option, Info(in).option));
      sweep.emplace(in, ParseSweep(text, in, units));
    }
    if (!sweep)
      throw InputError(fmt::format(
          "table needs one input given as start:stop:step, for example -t 0:100:10 "
          "(inputs: -t, -p, {})",
          HumidityOptions()));
    const auto& [swept, range] = *sweep;
    Report report{&gas, units, {}, options_.verbose};
    report.rows.reserve(range.points.size());
    // Without t a row Solve refuses says why in its place, as batch does, and
    // the table goes on; a table of refusals only is refused by its first.
    std::optional<std::string> first_refusal;
    for (double point : range.points) {
      GivenInputs g = base;
      Set(g, swept, point);
      try {
        report.rows.push_back(Compute(gas, units, g));
      } catch (const InputError& e) {
        const std::string at =
            fmt::format("at {} {}: {}", Info(swept).option, TextNumber(point), e.what());
        if (!g.second) throw InputError(at);
        if (!first_refusal) first_refusal = at;
        report.rows.push_back(RefusedSolvedRow(units, g.p, g.humidity, g.value, *g.second,
                                               g.second_value, e.what()));
      }
      MarkGiven(report.rows.back(), options_);
    }
    const auto answered = std::find_if(report.rows.begin(), report.rows.end(),
                                       [](const Row& row) { return row.refusal.empty(); });
    if (answered == report.rows.end() && first_refusal) throw InputError(*first_refusal);
    // Every row in the columns of the rows answered: the met input first.
    for (Row& row : report.rows) {
      if (row.refusal.empty() || row.humidity == answered->humidity) continue;
      const Input other = FromApi(*row.solved->other.input);
      const double other_value = ToShown(Info(other).dimension, units, row.solved->other.value);
      Row swapped = RefusedSolvedRow(units, row.p, other, other_value, row.humidity, row.value,
                                     std::move(row.refusal));
      swapped.given = row.given;
      row = std::move(swapped);
    }
    return FormatTable(report, {swept, range.start, range.stop, range.step}, format);
  }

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
  std::string Text() override { return FormatList(ParseFormat(format_)); }

 private:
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
    const Format format = ParseFormat(format_);
    if (format == Format::kCsv)
      throw InputError("--format: ranges prints text or json; give --format text or json");
    return FormatRanges(format, verbose_);
  }

 private:
  std::string format_ = "text";
  bool verbose_ = false;
};


}  // namespace

std::vector<std::unique_ptr<Command>> MakeCommands() {
  std::vector<std::unique_ptr<Command>> commands;
  commands.push_back(std::make_unique<StateCommand>());
  commands.push_back(std::make_unique<TableCommand>());
  commands.push_back(std::make_unique<ListCommand>());
  commands.push_back(std::make_unique<RangesCommand>());
  commands.push_back(MakeChartCommand());
  AddProcessCommands(commands);
  commands.push_back(MakeServeCommand());
  return commands;
}

void AddFormatOption(CLI::App& app, std::string& format, const char* accepted) {
  app.add_option("--format", format, std::string("output: ") + accepted)->type_name("FORMAT");
}

void AddVerboseOption(CLI::App& app, bool& verbose) {
  app.add_flag("--verbose", verbose,
               "also name the library class that answers (JSON always names it)");
}

std::string RangesPointer() {
  return "The ranges of the correlations, where each formula is used and where it was checked: "
         "humidgas ranges (--format json for a program).";
}

void AddUnitsOption(CLI::App& app, std::string& units) {
  app.add_option("--units", units,
                 "units of the inputs and outputs: si (default: °C, bar, g/kg, J/kg, ...) or ip "
                 "(°F, psia, grains per lb, Btu/lb, ...); concentrations are the same in both")
      ->type_name("SYSTEM");
}

void AddIpDatumOption(CLI::App& app, std::string& datum) {
  app.add_option("--ip-datum", datum,
                 "where IP enthalpies are zero: library (default: dry carrier and liquid at "
                 "32 °F, as in SI) or ashrae (dry air at 0 °F and liquid water at 32 °F, as the "
                 "ASHRAE IP tables; for air)")
      ->type_name("DATUM");
}

void AddSubstanceOptions(CLI::App& app, std::string& gas, std::string& vapour) {
  app.add_option("--gas", gas,
                 "carrier gas, by name or code (default air): " + AcceptedNames(Role::kCarrier))
      ->type_name("NAME");
  app.add_option("--vapour", vapour,
                 "vapour, by name or code (default water): " + AcceptedNames(Role::kVapour))
      ->type_name("NAME");
}

void AddStateOptions(CLI::App& app, StateOptions& options, bool sweepable, const char* formats) {
  AddSubstanceOptions(app, options.gas, options.vapour);
  for (int i = 0; i < kInputCount; ++i) {
    const auto in = static_cast<Input>(i);
    std::string help = InputHelp(in);
    if (sweepable) help += "; a number or start:stop:step";
    std::string names = Info(in).option;
    if (const char* long_name = ExtraOf(in).long_name) names += std::string(",") + long_name;
    options.options[i] = app.add_option(names, options.values[i], help)
                             ->type_name(sweepable ? "NUMBER|SWEEP" : "NUMBER");
  }
  AddFormatOption(app, options.format, formats);
  AddUnitsOption(app, options.units);
  AddIpDatumOption(app, options.ip_datum);
  app.add_flag("--kj", options.kj, "enthalpies per kg in kJ, --h included (SI only)");
  AddVerboseOption(app, options.verbose);
  app.footer(fmt::format(
      "At most one humidity input ({}) is accepted with -t. Names are case-insensitive; a "
      "mixture code names the same substance.\n{}\n",
      HumidityOptions(), RangesPointer()));
}

std::vector<Input> CheckHumidities(std::vector<Input> given, bool with_t) {
  if (given.size() > 2 || (given.size() == 2 && with_t)) {
    std::vector<std::string> names;
    if (with_t) names.emplace_back(Info(Input::kT).option);
    for (Input in : given) names.emplace_back(Info(in).option);
    throw InputError(fmt::format(
        "{} given; give -t with one humidity input, or two humidity inputs without -t: {}",
        fmt::join(names, ", "), HumidityOptions()));
  }
  if (given.empty()) given.push_back(Input::kRh);
  return given;
}

double PressureAtAltitude(const std::string& text, bool p_given, Units u) {
  if (p_given)
    throw InputError("--altitude and -p both given; give one: the altitude sets the total "
                     "pressure of the standard atmosphere");
  const double metres = u.ip() ? humidgas::internal::kFoot : 1;
  const char* unit = u.ip() ? "ft" : "m";
  const std::string accepted =
      fmt::format("give an altitude in {} from {} to {}", unit,
                  TextNumber(humidgas::kLowestAltitude / metres),
                  TextNumber(humidgas::kHighestAltitude / metres));
  const humidgas::internal::NumberRead read = humidgas::internal::ReadFinite(text);
  if (!read.ok())
    throw InputError(fmt::format(
        "--altitude: {}; {}",
        humidgas::internal::NumberProblemText(read.problem, "\"" + Echo(text) + "\""), accepted));
  double z = read.value * metres;
  // A bound as the message prints it stands for that bound, though in feet
  // its six digits lie a little beyond it.
  for (double bound : {humidgas::kLowestAltitude, humidgas::kHighestAltitude})
    if (read.value == std::strtod(TextNumber(bound / metres).c_str(), nullptr)) z = bound;
  const std::optional<double> p = humidgas::PressureAtAltitude(z);
  if (!p)
    throw InputError(fmt::format("--altitude: {} {} lies outside the standard atmosphere; {}",
                                 Echo(text), unit, accepted));
  return ToShown(Dimension::kPressureBar, u, *p);
}

humidgas::Gas MakeGas(const std::string& carrier, const std::string& vapour) {
  const Substance& c = ResolveSubstance(carrier, Role::kCarrier);
  const Substance& v = ResolveSubstance(vapour, Role::kVapour);
  CheckPair(c, v);
  return humidgas::Gas(c, v);
}

Input ChosenHumidity(const StateOptions& options) {
  std::optional<Input> chosen;
  for (int i = 0; i < kInputCount; ++i) {
    const auto in = static_cast<Input>(i);
    if (!IsHumidity(in) || !options.given(in)) continue;
    if (chosen)
      throw InputError(
          fmt::format("{} and {} both given; give at most one humidity input: {}",
                      Info(*chosen).option, Info(in).option, HumidityOptions()));
    chosen = in;
  }
  return chosen.value_or(Input::kRh);
}

void AddAltitudeOption(CLI::App& app, StateOptions& o) {
  o.altitude_option =
      app.add_option("--altitude", o.altitude,
                     "altitude above sea level, m (ft with --units ip): the total pressure of "
                     "the standard atmosphere there (ASHRAE Handbook); instead of -p")
          ->type_name("NUMBER");
}

std::optional<double> AltitudePressure(const StateOptions& o, Units u) {
  if (!o.given_altitude()) return std::nullopt;
  return PressureAtAltitude(o.altitude, o.given(Input::kP), u);
}

}  // namespace humidgas::cli
