/*
 * Composes the lines that refuse a request. Named writes a key into a text as a marked number, and
 * Refusal keeps that raw text so that it can be spelled again for another interface. The other
 * refusals take a finished spelling and come back as a plain InputError for the caller to throw.
 */
#include "humidgas/request/refusal.h"

#include <utility>

#include <fmt/format.h>

namespace humidgas::request {

// The base is initialised before text_, so Spelled reads `text` before it is moved from.
Refusal::Refusal(Key key, std::string text)
    : render::InputError(Spelled(text, [](Key k) { return Spelling(k, Interface::kCalculator); })),
      key_(key),
      text_(std::move(text)) {}

std::string Refusal::Text(Interface interface) const {
  return Spelled(text_, [interface](Key k) { return Spelling(k, interface); });
}

std::string Named(Key key) { return fmt::format("\x01{}\x02", static_cast<int>(key)); }

std::string NamedHumidities() {
  std::vector<std::string> names;
  for (int i = 0; i < kKeyCount; ++i)
    if (IsHumidity(static_cast<Key>(i))) names.push_back(Named(static_cast<Key>(i)));
  // Copied, because pop_back destroys the element that back() refers to.
  const std::string last = names.back();
  names.pop_back();
  return fmt::format("{} or {}", fmt::join(names, ", "), last);
}

render::InputError GivenTwice(std::string_view spelling, std::string_view help) {
  return render::InputError(
      fmt::format("{} given more than once; give it once: {}", spelling, help));
}

render::InputError NeedsValue(std::string_view spelling, std::string_view help) {
  return render::InputError(fmt::format("{} needs a value: {}", spelling, help));
}

render::InputError Unknown(std::string_view kind, std::string_view name, std::string_view where,
                           std::string_view accepted) {
  return render::InputError(
      fmt::format("unknown {} \"{}\" for {}; accepted: {}", kind, name, where, accepted));
}

}  // namespace humidgas::request
