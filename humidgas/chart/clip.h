#ifndef HUMIDGAS_CHART_CLIP_H_
#define HUMIDGAS_CHART_CLIP_H_

#include <algorithm>
#include <optional>

namespace humidgas::chart {

/// The part of the segment (ax, ay) + u (dx, dy), u in 0..1, that lies inside
/// the rectangle xlo..xhi by ylo..yhi, as its range of u (Liang-Barsky);
/// nothing when the segment misses the rectangle.
struct ClipRange {
  double u0, u1;
};
inline std::optional<ClipRange> ClipToRectangle(double ax, double ay, double dx, double dy,
                                                double xlo, double xhi, double ylo, double yhi) {
  const double p[4] = {-dx, dx, -dy, dy};
  const double q[4] = {ax - xlo, xhi - ax, ay - ylo, yhi - ay};
  double u0 = 0, u1 = 1;
  for (int i = 0; i < 4; ++i) {
    if (p[i] == 0) {
      if (q[i] < 0) return std::nullopt;
      continue;
    }
    const double u = q[i] / p[i];
    if (p[i] < 0) {
      u0 = std::max(u0, u);
    } else {
      u1 = std::min(u1, u);
    }
    if (u0 > u1) return std::nullopt;
  }
  return ClipRange{u0, u1};
}

}  // namespace humidgas::chart

#endif  // HUMIDGAS_CHART_CLIP_H_
