// `humidgas chart`: a psychrometric chart of a gas, with its points and processes.
#include <array>
#include <fstream>
#include <istream>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "cli/commands.h"
#include "cli/options.h"
#include "humidgas/chart/chart.h"
#include "humidgas/chart/chart_render.h"
#include "humidgas/internal/text.h"
#include "humidgas/request/asked.h"
#include "humidgas/request/chart.h"
#include "humidgas/request/options.h"
#include "humidgas/request/refusal.h"

namespace humidgas::cli {
namespace {

using request::Key;
using request::OptionOf;

// CLI11 writes the parsed values straight into the members that Define binds, and Run reads them
// from there. The command object must therefore stay in place from Define until Run has finished.
class ChartCommand : public Command {
 public:
  const char* name() const override { return "chart"; }
  const char* summary() const override {
    return "a psychrometric chart as SVG, PNG or PDF: saturation, relative humidity, enthalpy, "
           "wet-bulb and specific-volume lines, with state points and processes";
  }
  void Define(CLI::App& app) override {
    AddSubstanceOptions(app, gas_, vapour_);
    Add(app, Key::kChartT, "RANGE");
    Add(app, Key::kChartP, "NUMBER");
    Add(app, Key::kChartX, "RANGE");
    Add(app, Key::kRange, "fitted|full");
    // One value for each --point, with all occurrences kept in their order: the points have to
    // stay in order because --process joins them.
    app.add_option(Names(Key::kPoint), points_, OptionOf(Key::kPoint).help)
        ->type_name("T,RH|T,INPUT=VALUE[,p=P]")
        ->expected(1)
        ->multi_option_policy(CLI::MultiOptionPolicy::TakeAll);
    AddSwitch(app, Key::kProcess);
    Add(app, Key::kSteps, "STEP,...");
    Add(app, Key::kProcessFile, "FILE|-");
    AddSwitch(app, Key::kMollier);
    Add(app, Key::kStyle, "default|handbook");
    AddUnitsOption(app, units_);
    AddIpDatumOption(app, ip_datum_);
    Add(app, Key::kOutput, "FILE");
    app.footer(
        "Without -t and --x, humid air from 0.9 to 1.1 bar is drawn over the handbook's field, "
        "0 to 50 °C and 0 to 30 g/kg (a point below 0 or above 50 °C gives the full extent, a "
        "moister one a higher humidity axis); --range full, and "
        "every other gas, gives -10:50 °C (water at 0.5 bar and above) or, where the vapour's "
        "saturation pressure at 50 °C is above a quarter of the total pressure (acetone, "
        "pentane, ...), the 60 K up to the warmest multiple of 5 °C at which it is not, and a "
        "humidity axis from 0 to a round value above the saturation curve (up to where the "
        "saturation pressure reaches half the total pressure) and above every point. A "
        "solvent gets a second axis of its mole fraction (ppmv, or vol % from a top of 10 000 "
        "ppmv) and, when flammable, its flammable range in air (lower to upper explosive "
        "limit) shaded. Without -t (or --x) the range widens, with a margin, to hold every point; with "
        "it, a point outside is refused with the range that would hold them all. -o - is "
        "standard output.\nLimits: " +
        humidgas::chart::ChartLimitsText() +
        ".\nExample: humidgas "
        "chart --gas nitrogen --vapour acetone --point 15,40 --point 5,90 --process -o "
        "acetone.png");
  }
  int Run(std::istream& in, std::ostream& out, std::ostream& err) override {
    static_cast<void>(err);
    // Reads the output option first, so that a file ending that cannot be drawn is refused before
    // the process file, or standard input, is read.
    request::Asked asked = AskedOf();
    const request::ChartOutput output = request::ReadOutput(asked);
    if (asked.has(Key::kProcessFile)) {
      // The options are gathered a second time with the file's content under the same key, so
      // ReadChart gets JSON and does no reading of files itself.
      const std::string json = ReadProcessFile(asked.text(Key::kProcessFile), in);
      asked = AskedOf(&json);
    }
    // The whole chart is drawn in memory first; a refusal thrown on the way leaves neither a
    // partial file nor partial output.
    const std::string bytes = request::DrawChart(request::ReadChart(asked), output.format);
    if (output.path.empty())
      out << bytes;
    else
      WriteFile(output.path, bytes);
    return 0;
  }

 private:
  // An option of the chart's rows of the option table, as text.
  void Add(CLI::App& app, Key key, const char* type) {
    // CLI11 keeps a reference to the string, so it has to be an element of a member array that
    // does not move. The option pointer is kept to tell later whether it was given.
    given_[static_cast<int>(key)] =
        app.add_option(Names(key), texts_[static_cast<int>(key)], OptionOf(key).help)
            ->type_name(type);
  }
  // A switch has no text to store; the option's count alone says that it is on.
  void AddSwitch(CLI::App& app, Key key) {
    given_[static_cast<int>(key)] = app.add_flag(Names(key), OptionOf(key).help);
  }

  // What was given, under the table's keys; `process_json` in place of the
  // process file's name.
  request::Asked AskedOf(const std::string* process_json = nullptr) const {
    request::Asked asked;
    // These four are passed on even when they hold their defaults, unlike the table's options
    // below, which are added when the user gave them.
    asked.Add(Key::kGas, gas_);
    asked.Add(Key::kVapour, vapour_);
    asked.Add(Key::kUnits, units_);
    asked.Add(Key::kIpDatum, ip_datum_);
    for (const std::string& point : points_) asked.Add(Key::kPoint, point);
    for (int i = 0; i < request::kKeyCount; ++i) {
      const CLI::Option* option = given_[i];
      // The pointer is null for a key that neither Add nor AddSwitch registered, such as the gas
      // or the points handled above, and the count is 0 for an option that was left out.
      if (option == nullptr || option->count() == 0) continue;
      const auto key = static_cast<Key>(i);
      if (OptionOf(key).kind == request::Kind::kSwitch)
        asked.On(key);
      else
        asked.Add(key, key == Key::kProcessFile && process_json ? *process_json : texts_[i]);
    }
    return asked;
  }

  // The file the process file option names, or `in` for -.
  static std::string ReadProcessFile(const std::string& path, std::istream& in) {
    std::ostringstream text;
    if (path == "-") {
      text << in.rdbuf();
    } else {
      // Opened in binary so that the bytes reach the JSON reader unchanged on every platform.
      std::ifstream file(path, std::ios::binary);
      if (!file)
        throw request::Refusal(
            Key::kProcessFile,
            fmt::format("{}: cannot read \"{}\"; give a JSON file a process command wrote, or - "
                        "for standard input",
                        request::Named(Key::kProcessFile), render::Echo(path)));
      text << file.rdbuf();
    }
    return text.str();
  }

  std::string gas_ = "air", vapour_ = "water", units_ = "si", ip_datum_ = "library";
  std::vector<std::string> points_;
  std::array<std::string, request::kKeyCount> texts_;
  // The braces set every pointer to null, which AskedOf relies on. The options belong to the
  // CLI::App, so they can be asked for their count no longer than it lives.
  std::array<CLI::Option*, request::kKeyCount> given_{};
};

// "-t,--temperature": an option's spellings for CLI11.
}  // namespace

std::unique_ptr<Command> MakeChartCommand() { return std::make_unique<ChartCommand>(); }

}  // namespace humidgas::cli
