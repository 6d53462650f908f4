#include "humidgas/chart/svg_writer.h"

#include <cmath>
#include <stdexcept>

#include <fmt/format.h>

#include "humidgas/render/units.h"

namespace humidgas::chart {

std::string XmlEscape(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      case '\'':
        out += "&apos;";
        break;
      default:
        if (static_cast<unsigned char>(c) < 0x20 && c != '\t' && c != '\n' && c != '\r')
          out += "\xEF\xBF\xBD";  // U+FFFD
        else
          out += c;
    }
  }
  return out;
}

std::string SvgNumber(double v, int decimals) {
  if (!std::isfinite(v)) throw std::invalid_argument("a coordinate of the drawing is not finite");
  std::string text = render::FixedWithoutTrailingZeros(v, decimals);
  if (text == "-0") text = "0";
  return text;
}

std::string SvgPoints(const std::vector<SvgPoint>& points) {
  std::string out;
  for (const SvgPoint& p : points) {
    if (!out.empty()) out += ' ';
    out += SvgNumber(p.x);
    out += ',';
    out += SvgNumber(p.y);
  }
  return out;
}

SvgWriter::SvgWriter(double width, double height, const SvgAttributes& attributes) {
  out_ = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
  SvgAttributes root = {{"xmlns", "http://www.w3.org/2000/svg"},
                        {"width", width},
                        {"height", height},
                        {"viewBox", "0 0 " + SvgNumber(width) + " " + SvgNumber(height)}};
  root.insert(root.end(), attributes.begin(), attributes.end());
  Open("svg", root);
}

void SvgWriter::StartTag(std::string_view tag, const SvgAttributes& attributes) {
  out_.append(2 * open_.size(), ' ');
  out_ += '<';
  out_ += tag;
  for (const SvgAttribute& a : attributes) {
    out_ += ' ';
    out_ += a.name;
    out_ += "=\"";
    out_ += XmlEscape(a.value);
    out_ += '"';
  }
}

void SvgWriter::Open(std::string_view tag, const SvgAttributes& attributes) {
  StartTag(tag, attributes);
  out_ += ">\n";
  open_.emplace_back(tag);
}

void SvgWriter::Close() {
  if (open_.empty()) return;
  const std::string tag = std::move(open_.back());
  open_.pop_back();
  out_.append(2 * open_.size(), ' ');
  out_ += "</" + tag + ">\n";
}

void SvgWriter::Empty(std::string_view tag, const SvgAttributes& attributes) {
  StartTag(tag, attributes);
  out_ += "/>\n";
}

void SvgWriter::WithText(std::string_view tag, const SvgAttributes& attributes,
                         std::string_view text) {
  StartTag(tag, attributes);
  out_ += '>';
  out_ += XmlEscape(text);
  out_ += "</";
  out_ += tag;
  out_ += ">\n";
}

std::string SvgWriter::Finish() {
  while (!open_.empty()) Close();
  return std::move(out_);
}

}  // namespace humidgas::chart
