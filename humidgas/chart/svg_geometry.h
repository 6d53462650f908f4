#ifndef HUMIDGAS_CHART_SVG_GEOMETRY_H_
#define HUMIDGAS_CHART_SVG_GEOMETRY_H_

#include <array>
#include <vector>

#include "humidgas/chart/svg_writer.h"

namespace humidgas::chart {

inline constexpr double kPi = 3.14159265358979323846;

/// A polyline in SVG coordinates (y grows downward).
using Points = std::vector<SvgPoint>;

/// An upright rectangle, left below right and top below bottom.
struct Rect {
  double left = 0, top = 0, right = 0, bottom = 0;
};

/// A label's rectangle: centre, half width and half height, and its angle
/// in radians (clockwise, as y grows downward).
struct Box {
  double cx = 0, cy = 0, hw = 0, hh = 0, angle = 0;
};

double Distance(SvgPoint a, SvgPoint b);
/// The distance of `p` from the segment a-b.
double DistanceToSegment(SvgPoint p, SvgPoint a, SvgPoint b);

/// `points` without those closer than `tolerance` to the line through the
/// points kept around them (Ramer-Douglas-Peucker); both ends are kept.
Points Simplify(const Points& points, double tolerance);

/// The corners of `b`, in order around it.
std::array<SvgPoint, 4> Corners(const Box& b);
/// Whether two boxes share any point.
bool Overlap(const Box& a, const Box& b);
/// Whether the segment a-b passes through `box`.
bool SegmentCrosses(const Box& box, SvgPoint a, SvgPoint b);
/// Whether any segment of `line` passes through `box`.
bool Crosses(const Box& box, const Points& line);

/// The angle of a-b, turned by half a turn if need be so that text along it
/// reads left to right: within -pi/2..pi/2.
double ReadableAngle(SvgPoint a, SvgPoint b);

/// A polyline measured along its length. It refers to `points`, which must
/// outlive it.
class Path {
 public:
  explicit Path(const Points& points);
  double length() const { return lengths_.back(); }
  /// The point at the length `s` along the line, clamped to its ends.
  SvgPoint At(double s) const;

 private:
  const Points& points_;
  std::vector<double> lengths_;
};

}  // namespace humidgas::chart

#endif  // HUMIDGAS_CHART_SVG_GEOMETRY_H_
