/*
 * Keeps one slot per key for texts and a typed number; both writers mark the slot as given, so
 * has() is true for either, while text() and text_or() fall back when no text is held.
 */
#include "humidgas/request/asked.h"

#include <utility>

namespace humidgas::request {

void Asked::Add(Key key, std::string text) {
  Slot& s = slot(key);
  s.given = true;
  s.texts.push_back(std::move(text));
}

void Asked::Set(Key key, double value) {
  Slot& s = slot(key);
  s.given = true;
  s.number = value;
}

void Asked::On(Key key) { Add(key, ""); }

const std::string& Asked::text(Key key) const {
  static const std::string none;
  const Slot& s = slot(key);
  return s.texts.empty() ? none : s.texts.front();
}

std::string Asked::text_or(Key key, const std::string& fallback) const {
  return has(key) && !texts(key).empty() ? texts(key).front() : fallback;
}

}  // namespace humidgas::request
