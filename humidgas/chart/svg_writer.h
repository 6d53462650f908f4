#ifndef HUMIDGAS_CHART_SVG_WRITER_H_
#define HUMIDGAS_CHART_SVG_WRITER_H_

#include <string>
#include <string_view>
#include <vector>

namespace humidgas::chart {

/// `text` fit for XML character data and attribute values: & < > " ' as
/// entities, and every character XML 1.0 forbids (the control characters
/// other than tab, line feed and carriage return) as U+FFFD.
std::string XmlEscape(std::string_view text);

/// `v` with at most `decimals` decimals, trailing zeros dropped and "." as the
/// point whatever the locale; "0" for a value that rounds to zero.
/// @throws std::invalid_argument for NaN or an infinity, which no drawing holds.
std::string SvgNumber(double v, int decimals = 2);

struct SvgAttribute {
  SvgAttribute(std::string_view name, std::string_view value) : name(name), value(value) {}
  SvgAttribute(std::string_view name, const char* value) : name(name), value(value) {}
  SvgAttribute(std::string_view name, const std::string& value) : name(name), value(value) {}
  SvgAttribute(std::string_view name, double value) : name(name), value(SvgNumber(value)) {}
  std::string name;
  std::string value;  ///< unescaped
};
using SvgAttributes = std::vector<SvgAttribute>;

struct SvgPoint {
  double x = 0, y = 0;
};

/// "x1,y1 x2,y2 ...", the value of a points attribute.
std::string SvgPoints(const std::vector<SvgPoint>& points);

/// Writes one SVG document, element by element, one element a line.
class SvgWriter {
 public:
  /// Starts a document `width` by `height` user units with a matching viewBox,
  /// so that it scales to any size; `attributes` go on the root element.
  SvgWriter(double width, double height, const SvgAttributes& attributes = {});

  /// Opens `tag`; Close ends the innermost open element.
  void Open(std::string_view tag, const SvgAttributes& attributes = {});
  void Close();
  /// An element without content: <tag .../>.
  void Empty(std::string_view tag, const SvgAttributes& attributes);
  /// An element holding `text` (escaped): <text ...>text</text>.
  void WithText(std::string_view tag, const SvgAttributes& attributes, std::string_view text);

  /// The document, every element still open closed.
  std::string Finish();

 private:
  void StartTag(std::string_view tag, const SvgAttributes& attributes);

  std::string out_;
  std::vector<std::string> open_;
};

}  // namespace humidgas::chart

#endif  // HUMIDGAS_CHART_SVG_WRITER_H_
