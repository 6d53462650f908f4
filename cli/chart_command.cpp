// `humidgas chart`: a psychrometric chart of a gas, with its points and processes.
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

#include <fmt/format.h>

#include "cli/commands.h"
#include "humidgas/chart/chart.h"
#include "humidgas/chart/chart_render.h"
#include "humidgas/internal/text.h"

namespace humidgas::cli {
namespace {

class ChartCommand : public Command {
 public:
  const char* name() const override { return "chart"; }
  const char* summary() const override {
    return "a psychrometric chart as SVG, PNG or PDF: saturation, relative humidity, enthalpy, "
           "wet-bulb and specific-volume lines, with state points and processes";
  }
  void Define(CLI::App& app) override {
    AddSubstanceOptions(app, o_.gas, o_.vapour);
    app.add_option("-t,--temperature", o_.temperature,
                   "dry-bulb range low:high, °C (°F with --units ip; default: see below)")
        ->type_name("RANGE");
    app.add_option("-p,--pressure", o_.pressure,
                   "total pressure, bar (psia with --units ip), above 0 (default 1.01325 bar)")
        ->type_name("NUMBER");
    app.add_option("--x", o_.x,
                   "absolute-humidity range low:high, g per kg of dry carrier (grains per "
                   "lb with --units ip; default fitted: see below)")
        ->type_name("RANGE");
    app.add_option("--range", o_.range,
                   "fitted (default: for humid air from 0.9 to 1.1 bar the handbook's 0 to 50 °C "
                   "and 0 to 30 g/kg) or full (as for other gases, up to the saturation curve's "
                   "readable top)")
        ->type_name("fitted|full");
    app.add_option("--point", o_.points,
                   "a state point T,RH (dry bulb, relative humidity 0 to 100 %) or T,INPUT=VALUE "
                   "with any humidity input (30,x=12  30,dew=10  30,wet_bulb=20  30,ppmv=5000), "
                   "either followed by ,p=P for a state at its own pressure (30,x=8,p=3), "
                   "marked and labelled with its dew point and wet bulb; repeatable, named A, "
                   "B, ...")
        ->type_name("T,RH|T,INPUT=VALUE[,p=P]")
        ->expected(1)
        ->multi_option_policy(CLI::MultiOptionPolicy::TakeAll);
    app.add_flag("--process", o_.process,
                 "join the points, in the order given, by straight process lines with arrows");
    app.add_option("--steps", o_.steps,
                   "with --process, the step each line is, comma apart (heat, cool, mix, "
                   "saturate, compress, humidify, line, or none to leave a line out): a cool "
                   "runs at constant humidity to the dew point, then along saturation; a "
                   "saturate at constant enthalpy; the others straight")
        ->type_name("STEP,...");
    app.add_option("--process-file", process_file_,
                   "draw the process a process command printed as JSON (its inlets, outlet and "
                   "the lines between them); - reads standard input")
        ->type_name("FILE|-");
    app.add_flag("--mollier", o_.mollier,
                 "the h-x (Mollier) form: absolute humidity across, temperature up, the "
                 "enthalpy lines slanted");
    app.add_option("--style", o_.style,
                   "default, or handbook: a handbook's line density on an A3 page (dry bulb "
                   "every 1 K, wet bulb every 1 K, specific volume every 0.01 m³/kg, an "
                   "enthalpy scale ticked every 1 kJ/kg, saturation temperatures along the "
                   "curve), legible printed in black and white")
        ->type_name("default|handbook");
    AddUnitsOption(app, o_.units);
    AddIpDatumOption(app, o_.ip_datum);
    output_option_ =
        app.add_option("-o,--output", output_,
                       "write the chart to FILE as SVG, PNG or PDF by its ending (.svg, .png, "
                       ".pdf; a name without one: SVG) (default: SVG on standard output)")
            ->type_name("FILE");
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
  std::string Text() override {
    using humidgas::chart::OutputFormat;
    if (output_option_->count() > 0 && output_.empty())
      throw InputError("-o: an empty file name; give a file to write, or - for standard output");
    humidgas::chart::ChartOptions options = o_;
    if (!process_file_.empty()) options.process_json = ReadProcessFile(process_file_);
    const bool to_stdout = output_.empty() || output_ == "-";
    const OutputFormat format =
        to_stdout ? OutputFormat::kSvg : humidgas::chart::FormatOfPath(output_);
    std::string bytes = humidgas::chart::RenderChart(options, format);
    if (to_stdout) return bytes;
    WriteFile(output_, bytes);
    return "";
  }

 private:
  static std::string ReadProcessFile(const std::string& path) {
    std::ostringstream text;
    if (path == "-") {
      text << std::cin.rdbuf();
    } else {
      std::ifstream in(path, std::ios::binary);
      if (!in)
        throw InputError(fmt::format("--process-file: cannot read \"{}\"; give a JSON file a "
                                     "process command wrote, or - for standard input",
                                     Echo(path)));
      text << in.rdbuf();
    }
    if (text.str().empty())
      throw InputError("--process-file: the input is empty; give the JSON a process command prints");
    return text.str();
  }

  humidgas::chart::ChartOptions o_;
  std::string output_, process_file_;
  CLI::Option* output_option_ = nullptr;
};

}  // namespace

std::unique_ptr<Command> MakeChartCommand() { return std::make_unique<ChartCommand>(); }

}  // namespace humidgas::cli
