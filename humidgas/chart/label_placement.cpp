#include "humidgas/chart/label_placement.h"

#include <algorithm>

namespace humidgas::chart {

std::vector<double> Around(double preferred, double length, double width) {
  constexpr double kStep = 6;
  const double lo = width / 2, hi = length - width / 2;
  std::vector<double> out;
  if (hi < lo) return out;
  preferred = std::clamp(preferred, lo, hi);
  out.push_back(preferred);
  // Candidates at fixed steps, not a search (the layout takes the first free
  // one); counted, so that it ends whatever the length.
  for (int i = 1; i < 2000; ++i) {
    const double up = preferred + kStep * i, down = preferred - kStep * i;
    if (up > hi && down < lo) break;
    if (up <= hi) out.push_back(up);
    if (down >= lo) out.push_back(down);
  }
  return out;
}

std::vector<Box> AlongLine(const Points& line, double width, double height, double preferred,
                           double window, double offset) {
  const Path path(line);
  std::vector<Box> out;
  const std::vector<double> positions = Around(preferred, path.length(), width);
  for (double s : positions) {
    if (std::fabs(s - positions.front()) > window) break;
    const SvgPoint centre = path.At(s);
    const double angle = ReadableAngle(path.At(s - width / 2), path.At(s + width / 2));
    out.push_back({centre.x - offset * std::sin(angle), centre.y + offset * std::cos(angle),
                   width / 2 + 2, height / 2 + 0.5, angle});
  }
  return out;
}

std::vector<Box> BeyondStart(SvgPoint a, SvgPoint b, double width, double height) {
  std::vector<Box> out;
  const double len = Distance(a, b);
  if (!(len > 0)) return out;
  const double ux = (b.x - a.x) / len, uy = (b.y - a.y) / len;
  // The normal on the upper side, where saturation leaves room.
  const bool turn_left = ux > 0;
  const double nx = turn_left ? uy : -uy, ny = turn_left ? -ux : ux;
  const double hw = width / 2 + 2, hh = height / 2 + 0.5;
  for (double lift : {0.0, 3.0, 6.0, 9.0, 12.0})
    for (int k = 0; k < 16; ++k) {
      const double back = hw + 3 + 4 * k;
      out.push_back(
          {a.x - ux * back + nx * lift, a.y - uy * back + ny * lift, hw, hh, ReadableAngle(a, b)});
    }
  return out;
}

std::vector<Box> Above(SvgPoint a, double width, double height) {
  std::vector<Box> out;
  const double hw = width / 2 + 2, hh = height / 2 + 0.5;
  for (int lift = 2; lift <= 20; lift += 3) {
    out.push_back({a.x - 2 - hw, a.y - lift - hh, hw, hh, 0});
    out.push_back({a.x + 2 + hw, a.y - lift - hh, hw, hh, 0});
  }
  return out;
}

bool Layout::Inside(const Box& b) const {
  // Clear of the frame by more than the halo around a label's text.
  constexpr double kMargin = 4;
  for (const SvgPoint& p : Corners(b))
    if (p.x < area_.left + kMargin || p.x > area_.right - kMargin || p.y < area_.top + kMargin ||
        p.y > area_.bottom - kMargin)
      return false;
  return true;
}

bool Layout::Free(const Box& b, const std::vector<const Points*>& avoid) const {
  if (!Inside(b)) return false;
  const Box apart = Grown(b, kLabelGap);
  for (const Box& taken : taken_)
    if (Overlap(apart, taken) || Overlap(b, Grown(taken, kLabelGap))) return false;
  for (const Points* line : avoid)
    if (Crosses(b, *line)) return false;
  for (const Points* line : blocked_)
    if (Crosses(b, *line)) return false;
  return true;
}

std::optional<Box> Layout::First(const std::vector<Group>& groups) {
  for (const Group& g : groups)
    for (const Box& b : g.boxes)
      if (Free(b, g.avoid)) {
        Take(b);
        return b;
      }
  return std::nullopt;
}

std::optional<Box> Layout::FirstApart(const std::vector<Box>& boxes) {
  for (const Box& b : boxes)
    if (Inside(b) && std::none_of(taken_.begin(), taken_.end(),
                                  [&](const Box& t) { return Overlap(b, t); })) {
      Take(b);
      return b;
    }
  return std::nullopt;
}

}  // namespace humidgas::chart
