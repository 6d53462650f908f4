#ifndef HUMIDGAS_REQUEST_REFUSAL_H_
#define HUMIDGAS_REQUEST_REFUSAL_H_

#include <string>
#include <string_view>
#include <vector>

#include "humidgas/render/inputs.h"
#include "humidgas/request/options.h"

namespace humidgas::request {

/// A request refused, about the option `key`: one line that names the problem
/// and what is accepted. Its text names options by their keys, so that each
/// interface spells them its own way (--to-rh, rh=, a label); what() is the
/// calculator's. Being an InputError, a caller that knows nothing of keys
/// still prints the calculator's line.
class Refusal : public render::InputError {
 public:
  /// `text` names options by Named(key).
  Refusal(Key key, std::string text);
  Key key() const { return key_; }
  /// The line with every option spelled as `interface` spells it.
  std::string Text(Interface interface) const;
  /// The line with every option spelled by `spell`.
  template <typename Spell>
  std::string Text(Spell spell) const {
    return Spelled(text_, [&](Key k) { return std::string(spell(k)); });
  }

 private:
  template <typename Spell>
  static std::string Spelled(const std::string& text, Spell spell);
  Key key_;
  std::string text_;
};

/// How a refusal's text names `key`, for Refusal::Text to spell.
std::string Named(Key key);
/// The humidity inputs, named for a refusal: "--rh, --x, ... or --mg-m3".
std::string NamedHumidities();

/// Refusals of how a request is written, before what it asks is read; each
/// interface passes its own spelling of the option or parameter and its help.
/// "--rh given more than once; give it once: relative humidity, %"
render::InputError GivenTwice(std::string_view spelling, std::string_view help);
/// "--rh needs a value: relative humidity, %"
render::InputError NeedsValue(std::string_view spelling, std::string_view help);
/// "unknown option \"--hr\" for state; accepted: ...", where `kind` is
/// "option" or "parameter" and `where` the command or endpoint.
render::InputError Unknown(std::string_view kind, std::string_view name, std::string_view where,
                           std::string_view accepted);

template <typename Spell>
std::string Refusal::Spelled(const std::string& text, Spell spell) {
  // A name is "\x01" + the key's number + "\x02"; user text in a refusal is
  // echoed with its control characters escaped, so it holds neither.
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    std::size_t end = i + 1;
    int n = 0;
    while (text[i] == '\x01' && end < text.size() && end - i < 4 && text[end] >= '0' &&
           text[end] <= '9')
      n = n * 10 + (text[end++] - '0');
    if (end == i + 1 || end >= text.size() || text[end] != '\x02' || n >= kKeyCount) {
      out += text[i];
      continue;
    }
    out += spell(static_cast<Key>(n));
    i = end;
  }
  return out;
}

}  // namespace humidgas::request

#endif  // HUMIDGAS_REQUEST_REFUSAL_H_
