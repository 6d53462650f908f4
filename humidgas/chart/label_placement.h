#ifndef HUMIDGAS_CHART_LABEL_PLACEMENT_H_
#define HUMIDGAS_CHART_LABEL_PLACEMENT_H_

#include <cmath>
#include <optional>
#include <vector>

#include "humidgas/chart/svg_geometry.h"

namespace humidgas::chart {

/// Positions along a line of `length` for a label `width` long, from
/// `preferred` outward in both directions, 6 units apart; none when the
/// label is longer than the line.
std::vector<double> Around(double preferred, double length, double width);

/// Boxes of `width` by `height` centred on `line` (or `offset` off it, on its
/// upper side for a negative offset), turned along it, from the length
/// `preferred` along the line outward; only those within `window` of it.
std::vector<Box> AlongLine(const Points& line, double width, double height, double preferred,
                           double window = INFINITY, double offset = 0);

/// Boxes beside the start `a` of a line that runs on toward `b`, on the
/// line's extension backward, lifted more and more off it on its upper side.
std::vector<Box> BeyondStart(SvgPoint a, SvgPoint b, double width, double height);

/// Level boxes above the point `a`, to its left and to its right.
std::vector<Box> Above(SvgPoint a, double width, double height);

/// The least space between two labels' boxes, so that their texts, with the
/// halos drawn around them, do not run together.
inline constexpr double kLabelGap = 3;

/// `b` grown by `by` on every side.
inline Box Grown(const Box& b, double by) { return {b.cx, b.cy, b.hw + by, b.hh + by, b.angle}; }

/// Where labels go: inside an area, clear of every label already placed and
/// of the lines each candidate is asked to avoid. It refers to the lines it
/// is given, which must outlive it.
class Layout {
 public:
  explicit Layout(const Rect& area) : area_(area) {}

  /// Whether `b` lies inside the area, 4 units off its edges.
  bool Inside(const Box& b) const;
  /// Whether `b` is inside, keeps kLabelGap off every box taken and crosses
  /// neither a line of `avoid` nor a blocked one.
  bool Free(const Box& b, const std::vector<const Points*>& avoid) const;
  void Take(const Box& b) { taken_.push_back(b); }
  /// A line no label may cross.
  void Block(const Points& line) { blocked_.push_back(&line); }

  /// Candidate boxes, with the lines they must keep off.
  struct Group {
    std::vector<Box> boxes;
    std::vector<const Points*> avoid;
  };
  /// Takes and returns the first free box of `groups`, in order; none when
  /// none is free.
  std::optional<Box> First(const std::vector<Group>& groups);
  /// Takes and returns the first box of `boxes` inside the area that
  /// overlaps no box taken, whatever lines it crosses; none when there is none.
  std::optional<Box> FirstApart(const std::vector<Box>& boxes);

 private:
  Rect area_;
  std::vector<Box> taken_;
  std::vector<const Points*> blocked_;
};

}  // namespace humidgas::chart

#endif  // HUMIDGAS_CHART_LABEL_PLACEMENT_H_
