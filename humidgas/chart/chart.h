#ifndef HUMIDGAS_CHART_CHART_H_
#define HUMIDGAS_CHART_CHART_H_

#include <cstdint>
#include <optional>
#include <utility>
#include <string>
#include <string_view>
#include <vector>

#include "humidgas/render/inputs.h"
#include "humidgas/render/units.h"
#include "humidgas/api/gas.h"

namespace humidgas::chart {

using render::Dimension;
using render::FromShown;
using render::InputError;
using render::ToShown;
using render::Units;

/// A closed interval of one axis, lo below hi.
struct Range {
  double lo = 0, hi = 0;
  double span() const { return hi - lo; }
  bool contains(double v) const { return v >= lo && v <= hi; }
};

/// The limits of a chart, where it stays readable and the library answers:
/// the dry-bulb bounds and span, the pressure band and the highest humidity.
/// The humidity range must also reach the gas's states: its low end below the
/// highest saturation humidity over the dry-bulb range.
inline constexpr Range kChartTemperatureBounds{-150, 350};  // °C
inline constexpr double kChartNarrowestTemperatureSpan = 1;  // K
inline constexpr double kChartWidestTemperatureSpan = 300;   // K
inline constexpr Range kChartPressureBand{0.01, 100};        // bar
inline constexpr double kChartHighestHumidity = 1e6;         // g/kg

/// The narrowest range a chart is drawn over, in the units it is given in
/// (°C or °F, g/kg or gr/lb), and relative to its ends, so that every step
/// across it is a distinct number.
inline constexpr double kNarrowestSpan = 0.01;
inline constexpr double kNarrowestRelativeSpan = 1e-6;

/// The limits above in words, for messages and the help.
std::string ChartLimitsText();

/// A state point: its dry bulb and one humidity input, in the library's
/// units, as given ("30,x=12") for messages.
struct PointSpec {
  double t = 0;      ///< °C
  double value = 0;  ///< in the library's unit of `humidity`
  Input humidity = Input::kRh;
  std::string text;  ///< as given, for messages
  std::string name;  ///< shown beside the point; empty: the next letter
  /// Given by --point (messages quote it so); else a state of a process,
  /// which messages call by its name.
  bool from_option = true;
  /// bar: a process's state at another pressure than the chart's (a
  /// compressor's inlet), drawn where its t and x lie and labelled with its
  /// own relative humidity, dew point and wet bulb; 0: at the chart's.
  double p = 0;
};

/// At most this many state points, named A to Z.
constexpr std::size_t kMaxPoints = 26;

/// How a process line runs from one state to the next, as the step it
/// draws runs.
enum class PathKind {
  kStraight,  ///< a straight line: heating (constant x), mixing, any other step
  /// Cooling, which may condense: to a saturated outlet, at constant
  /// humidity down to the dew point, then along the saturation curve; to an
  /// outlet short of saturation that condensed (a coil), the straight line
  /// from the inlet through the outlet, continued to the apparatus dew point.
  kCooling,
  /// Adiabatic saturation: along the line of the inlet's enthalpy.
  kConstantEnthalpy,
};

/// The path of the process step named `step` ("cool", "saturate", ...; as
/// humidgas::StepName names it); kStraight for any other name.
PathKind PathOfStep(std::string_view step);

/// The line density and page of the chart.
enum class ChartStyle {
  kDefault,
  /// A handbook's density, on an A3 page: dry bulb every 1 K (1 °F), relative
  /// humidity every 10 %, wet bulb every 1 K labelled every 5, specific volume
  /// every 0.01 m³/kg, an enthalpy scale outside the saturation curve ticked
  /// every 1 kJ/kg, and the saturation temperatures marked along the curve.
  kHandbook,
};

/// How a chart's refusals name the options a request came from: the
/// calculator's unless a reader gives its own.
struct OptionNames {
  std::string t = "-t", p = "-p", x = "--x", point = "--point";
};

/// What a refusal of BuildChart is about.
enum class Fault : std::uint8_t {
  kTemperature,  ///< the dry-bulb range
  kPressure,
  kHumidity,  ///< the absolute-humidity range
  kPoint,     ///< a point given as one
  kProcess,   ///< a process's state, pressure or lines
};

/// A chart BuildChart refuses: one line, naming options by the request's
/// OptionNames, and what it is about.
class ChartError : public InputError {
 public:
  ChartError(Fault about, const std::string& text) : InputError(text), about_(about) {}
  Fault about() const { return about_; }

 private:
  Fault about_;
};

struct ChartRequest {
  const Substance* gas = nullptr;
  const Substance* vapour = nullptr;
  Units units;             ///< of the axes and labels; every range here is in °C and g/kg
  double p = 1.01325;      ///< bar
  /// The pressure is a process's, not given by -p (messages say so).
  bool p_of_process = false;
  /// °C; when not given, 0 to 50 °C for humid air from 0.9 to 1.1 bar with
  /// every point inside (and --x then 0 to 30 g/kg, raised for a point near
  /// its top), else DefaultTemperatureRange; either widened to hold every
  /// point with 5 % of its span to spare, its widened ends on multiples of 5
  /// °C (or °F).
  std::optional<Range> t;
  /// g/kg; when not given, fitted to the saturation curve over the range the
  /// chart would have without its points, and to the points with a margin.
  std::optional<Range> x;
  std::vector<PointSpec> points;
  bool process = false;  ///< join the points by process lines
  /// The process lines, each from one point to another by index; empty with
  /// `process`: each point to the next.
  std::vector<std::pair<std::size_t, std::size_t>> links;
  /// How each line of `links` runs; a line without an entry runs straight.
  std::vector<PathKind> paths;
  /// The extent of the chart before the handbook's field was the default for
  /// humid air near atmospheric pressure.
  bool full_range = false;
  bool mollier = false;  ///< humidity across, temperature up
  ChartStyle style = ChartStyle::kDefault;
  OptionNames names;  ///< of the options, in refusals
};

/// A point of the chart's data space.
struct DataPoint {
  double t = 0;  ///< dry bulb, °C
  double x = 0;  ///< absolute humidity, g per kg of dry carrier
};
using Polyline = std::vector<DataPoint>;

enum class CurveKind { kRelativeHumidity, kEnthalpy, kWetBulb, kSpecificVolume };

struct Curve {
  CurveKind kind = CurveKind::kRelativeHumidity;
  /// Relative humidity in % (100 is the saturation curve), enthalpy in J per
  /// kg of dry carrier, wet-bulb temperature in °C, or specific volume in m³
  /// per kg of dry carrier.
  double value = 0;
  /// The parts of the curve inside the chart's ranges, each of two points or
  /// more, in order of rising dry bulb.
  std::vector<Polyline> pieces;
};

struct ChartState {
  std::string name;  ///< "A", "B", ...
  double t = 0, rh = 0, x = 0;
  humidgas::Value dew_point, wet_bulb;  ///< °C
  double p = 0;  ///< bar, where not the chart's (PointSpec::p); else 0
};

/// A tick of an axis or a line of a family: where it lies in the library's
/// units, and the round value it shows in the chart's units.
struct Tick {
  double at = 0;
  double shown = 0;
};

/// A tick of the enthalpy scale: its enthalpy, and where its line leaves the
/// chart's unsaturated field.
struct ScaleTick {
  Tick value;
  DataPoint at;
  /// A point further down the same line, so that the scale can continue it
  /// outward.
  DataPoint inward;
};

/// Everything a chart shows, in data space; every number comes from the
/// library's component for the chosen carrier and vapour.
struct Chart {
  const Substance* gas = nullptr;
  const Substance* vapour = nullptr;
  std::string component;  ///< the class that answers
  double p = 0;           ///< bar
  Units units;            ///< of the axes and labels
  Range t, x;
  /// Tick spacing of the axes, and spacing of the enthalpy and wet-bulb
  /// lines, in the chart's units (°C or °F, g/kg or gr/lb, J/kg or Btu/lb).
  double t_step = 0, x_step = 0;
  /// The axes' ticks that are multiples of these (in the chart's units)
  /// carry a number; 0: every tick.
  double t_label_step = 0, x_label_step = 0;
  double h_step = 0;
  double tw_step = 0;
  double v_step = 0;
  std::vector<Tick> t_ticks, x_ticks;
  /// Relative humidity from 10 to 100 % (saturation last), then enthalpy
  /// lines, then wet-bulb lines; a line with no part inside the ranges is left out.
  std::vector<Curve> curves;
  /// Grid lines at the ticks, each ending at the saturation curve.
  std::vector<Polyline> grid;
  std::vector<ChartState> points;
  bool process = false;
  std::vector<std::pair<std::size_t, std::size_t>> links;  ///< process lines, by point
  /// The line of each link in data space, from its first point to its second,
  /// as the step runs (see PathKind), a coil's continued past its second to
  /// the apparatus dew point; it may leave the chart only where a point or
  /// that continuation does.
  std::vector<Polyline> paths;
  /// Each coil's line continued past its outlet (the last point of its path):
  /// the link it continues, and the apparatus dew point it ends on.
  struct CoilExtension {
    std::size_t link = 0;
    DataPoint apparatus_dew_point;
  };
  std::vector<CoilExtension> coil_extensions;
  bool mollier = false;
  ChartStyle style = ChartStyle::kDefault;
  /// Wet-bulb lines whose value is a multiple of this (in the chart's units)
  /// carry a label; 0: every line.
  double tw_label_step = 0;
  /// The handbook's enthalpy scale: ticks every h_scale_step (the chart's
  /// units, J/kg or Btu/lb), each where its enthalpy line meets the
  /// saturation curve, or the chart's left or top edge; empty otherwise.
  double h_scale_step = 0;
  std::vector<ScaleTick> h_scale;
  /// The handbook's marks of the saturation temperature along the curve, at
  /// the dry-bulb ticks inside the chart (`inward`: a point further along
  /// the curve, for its direction); empty otherwise.
  std::vector<ScaleTick> saturation_marks;
  /// For a flammable vapour: the absolute humidities at its lower and upper
  /// explosive limits (the upper one the highest humidity the chart reaches
  /// where the source lists none), and the polygon of that band below
  /// saturation inside the chart (empty when the band lies outside it).
  std::optional<Range> lel_band;
  Polyline lel_polygon;
  /// A secondary axis of the vapour's mole fraction: in ppmv, or in vol %
  /// when its top is 10 000 ppmv or more; ticks at absolute humidities.
  bool fraction_axis = false;
  bool fraction_in_percent = false;
  double fraction_step = 0;
  std::vector<Tick> fraction_ticks;
};

/// @throws ChartError for ranges or a pressure outside the chart's limits, a
/// humidity range above every state, a carrier that cannot carry the vapour, a state
/// point outside a range asked for (naming the range that would hold every
/// point) or the chart's limits, or without a state, or no saturation
/// humidity to fit the humidity axis to.
Chart BuildChart(const ChartRequest& request);

/// -10:50 °C, or, where the vapour's saturation pressure at 50 °C is above a
/// quarter of the total pressure `p`, the 60 K up to the highest multiple of
/// 5 °C at which it is not: the saturation humidity then stays readable.
Range DefaultTemperatureRange(CGas& component, double p);

/// The smallest step of 1, 2 or 5 times a power of ten that divides `span`
/// into at most `most` parts.
double NiceStep(double span, int most);

/// The multiples of `step` within `range`, at most 1000 of them.
std::vector<double> Ticks(Range range, double step);

/// The ticks of `range` (in the library's units of `d`) at the multiples of
/// `step` in the units `u`.
std::vector<Tick> ShownTicks(Range range, Dimension d, Units u, double step);
/// The range of `d` in `u`, with its ends in order.
Range Shown(Range range, Dimension d, Units u);

/// The parts of `line` inside the rectangle `t` by `x`; where the line
/// crosses an edge, the crossing point is interpolated onto it.
std::vector<Polyline> ClipPolyline(const Polyline& line, Range t, Range x);

}  // namespace humidgas::chart

#endif  // HUMIDGAS_CHART_CHART_H_
