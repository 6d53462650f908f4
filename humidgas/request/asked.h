#ifndef HUMIDGAS_REQUEST_ASKED_H_
#define HUMIDGAS_REQUEST_ASKED_H_

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "humidgas/request/options.h"

namespace humidgas::request {

/// What an interface received, under the keys of the option table: the
/// texts of each option given (a switch that is on holds one empty text), or
/// a typed number from a caller that has one (Python). The readers decide
/// what it means.
class Asked {
 public:
  /// Adds a text to `key`, after those it holds.
  void Add(Key key, std::string text);
  /// Gives `key` the number `value` (a typed caller's, in the request's units).
  void Set(Key key, double value);
  /// Turns the switch `key` on.
  void On(Key key);

  /// Whether `key` was given at all.
  bool has(Key key) const { return slot(key).given; }
  /// The texts of `key`, in the order given; empty for a typed number.
  const std::vector<std::string>& texts(Key key) const { return slot(key).texts; }
  /// The first text of `key`, or "" when it has none.
  const std::string& text(Key key) const;
  /// The first text of `key`, or `fallback` when it was not given.
  std::string text_or(Key key, const std::string& fallback) const;
  /// The typed number of `key`, if a caller set one.
  std::optional<double> number(Key key) const { return slot(key).number; }

 private:
  struct Slot {
    bool given = false;
    std::vector<std::string> texts;
    std::optional<double> number;
  };
  const Slot& slot(Key key) const { return slots_[static_cast<int>(key)]; }
  Slot& slot(Key key) { return slots_[static_cast<int>(key)]; }
  std::array<Slot, kKeyCount> slots_{};
};

}  // namespace humidgas::request

#endif  // HUMIDGAS_REQUEST_ASKED_H_
