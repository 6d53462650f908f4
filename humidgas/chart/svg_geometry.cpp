#include "humidgas/chart/svg_geometry.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "humidgas/chart/clip.h"

namespace humidgas::chart {

double Distance(SvgPoint a, SvgPoint b) { return std::hypot(b.x - a.x, b.y - a.y); }

double DistanceToSegment(SvgPoint p, SvgPoint a, SvgPoint b) {
  const double dx = b.x - a.x, dy = b.y - a.y;
  const double len2 = dx * dx + dy * dy;
  if (len2 == 0) return Distance(p, a);
  const double u = std::clamp(((p.x - a.x) * dx + (p.y - a.y) * dy) / len2, 0.0, 1.0);
  return Distance(p, {a.x + u * dx, a.y + u * dy});
}

// Ramer-Douglas-Peucker, with a stack in place of recursion.
Points Simplify(const Points& points, double tolerance) {
  if (points.size() < 3) return points;
  std::vector<bool> keep(points.size(), false);
  keep.front() = keep.back() = true;
  std::vector<std::pair<std::size_t, std::size_t>> spans = {{0, points.size() - 1}};
  while (!spans.empty()) {
    const auto [a, b] = spans.back();
    spans.pop_back();
    double farthest = 0;
    std::size_t at = a;
    for (std::size_t i = a + 1; i < b; ++i) {
      const double d = DistanceToSegment(points[i], points[a], points[b]);
      if (d > farthest) farthest = d, at = i;
    }
    if (farthest > tolerance) {
      keep[at] = true;
      spans.push_back({a, at});
      spans.push_back({at, b});
    }
  }
  Points out;
  for (std::size_t i = 0; i < points.size(); ++i)
    if (keep[i]) out.push_back(points[i]);
  return out;
}

std::array<SvgPoint, 4> Corners(const Box& b) {
  const double c = std::cos(b.angle), s = std::sin(b.angle);
  std::array<SvgPoint, 4> out;
  const double signs[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
  for (int i = 0; i < 4; ++i) {
    const double u = signs[i][0] * b.hw, v = signs[i][1] * b.hh;
    out[i] = {b.cx + u * c - v * s, b.cy + u * s + v * c};
  }
  return out;
}

// Separating axes: the two boxes' own.
bool Overlap(const Box& a, const Box& b) {
  const auto ca = Corners(a), cb = Corners(b);
  for (double angle : {a.angle, a.angle + kPi / 2, b.angle, b.angle + kPi / 2}) {
    const double ax = std::cos(angle), ay = std::sin(angle);
    double amin = INFINITY, amax = -INFINITY, bmin = INFINITY, bmax = -INFINITY;
    for (const SvgPoint& p : ca) {
      const double d = p.x * ax + p.y * ay;
      amin = std::min(amin, d), amax = std::max(amax, d);
    }
    for (const SvgPoint& p : cb) {
      const double d = p.x * ax + p.y * ay;
      bmin = std::min(bmin, d), bmax = std::max(bmax, d);
    }
    if (amax < bmin || bmax < amin) return false;
  }
  return true;
}

// Whether segment a-b passes through the box: the segment in the box's own
// frame, clipped to it (Liang-Barsky).
bool SegmentCrosses(const Box& box, SvgPoint a, SvgPoint b) {
  const double c = std::cos(box.angle), s = std::sin(box.angle);
  const auto local = [&](SvgPoint p) {
    const double dx = p.x - box.cx, dy = p.y - box.cy;
    return SvgPoint{dx * c + dy * s, -dx * s + dy * c};
  };
  const SvgPoint la = local(a), lb = local(b);
  return ClipToRectangle(la.x, la.y, lb.x - la.x, lb.y - la.y, -box.hw, box.hw, -box.hh, box.hh)
      .has_value();
}

bool Crosses(const Box& box, const Points& line) {
  for (std::size_t i = 1; i < line.size(); ++i)
    if (SegmentCrosses(box, line[i - 1], line[i])) return true;
  return false;
}

Path::Path(const Points& points) : points_(points) {
  lengths_.push_back(0);
  for (std::size_t i = 1; i < points_.size(); ++i)
    lengths_.push_back(lengths_.back() + Distance(points_[i - 1], points_[i]));
}

SvgPoint Path::At(double s) const {
  s = std::clamp(s, 0.0, length());
  const std::size_t i = static_cast<std::size_t>(
      std::upper_bound(lengths_.begin(), lengths_.end(), s) - lengths_.begin());
  if (i >= points_.size()) return points_.back();
  const double piece = lengths_[i] - lengths_[i - 1];
  const double u = piece > 0 ? (s - lengths_[i - 1]) / piece : 0;
  return {points_[i - 1].x + u * (points_[i].x - points_[i - 1].x),
          points_[i - 1].y + u * (points_[i].y - points_[i - 1].y)};
}

double ReadableAngle(SvgPoint a, SvgPoint b) {
  double angle = std::atan2(b.y - a.y, b.x - a.x);
  if (angle > kPi / 2) angle -= kPi;
  if (angle < -kPi / 2) angle += kPi;
  return angle;
}

}  // namespace humidgas::chart
