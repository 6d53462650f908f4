#include "humidgas/request/stream.h"

#include <vector>

#include <fmt/format.h>

#include "humidgas/internal/text.h"
#include "humidgas/render/flows.h"
#include "humidgas/request/refusal.h"

namespace humidgas::request {

StreamText ReadStream(std::string_view text, Units u, const StreamForm& form) {
  const auto refuse = [&](const std::string& problem) {
    throw Refusal(form.key, form.refusal(text, problem));
  };
  const auto number = [&](std::string_view part, const humidgas::InputInfo& in) {
    const render::Parsed parsed = render::TryParseNumber(part, in, u);
    if (!parsed.ok())
      refuse(fmt::format("has no valid {} ({})",
                         &in == &InputRow(Key::kP) ? form.pressure_label : in.label,
                         parsed.problem));
    return parsed.value;
  };
  std::vector<std::string_view> parts;
  for (std::size_t start = 0;;) {
    const auto comma = text.find(',', start);
    parts.push_back(text.substr(start, comma == std::string_view::npos ? comma : comma - start));
    if (comma == std::string_view::npos) break;
    start = comma + 1;
  }
  if (parts.size() < 2) refuse(fmt::format("is not a {}", form.noun));
  const bool takes_flow = form.flow;
  StreamText s;
  s.t = number(parts[0], InputRow(Key::kT));
  bool humidity = false;
  for (std::size_t i = 1; i < parts.size(); ++i) {
    const std::string_view part = parts[i];
    const auto equals = part.find('=');
    const std::string key = equals == std::string_view::npos
                                ? (i == 1 ? "rh" : "")
                                : humidgas::internal::Lower(part.substr(0, equals));
    const std::string_view value =
        equals == std::string_view::npos ? part : part.substr(equals + 1);
    if (takes_flow && key == "flow") {
      if (s.flow) refuse("gives flow twice");
      try {
        s.flow = render::ParseFlow(value, (Named(form.key) + " flow").c_str());
      } catch (const render::InputError& e) {
        throw Refusal(form.key, e.what());
      }
      continue;
    }
    if (key == "p") {
      if (s.p) refuse("gives p twice");
      s.p = number(value, InputRow(Key::kP));
      continue;
    }
    const std::optional<humidgas::Input> named = humidgas::FindInput(key);
    if (!named)
      refuse(fmt::format("names no humidity input{} (\"{}\")", takes_flow ? ", flow or p" : " or p",
                         render::Echo(part)));
    if (humidity) refuse("gives more than one humidity input");
    humidity = true;
    s.humidity = *named;
    s.value = number(value, humidgas::Info(s.humidity));
  }
  if (!humidity) refuse("has no humidity input");
  return s;
}

}  // namespace humidgas::request
