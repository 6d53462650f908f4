#ifndef HUMIDGAS_API_STATUS_H_
#define HUMIDGAS_API_STATUS_H_

#include <cstdint>

#include "humidgas/module/export.h"

namespace humidgas {

/// Why a quantity has no number. One closed set shared by every interface
/// (calculator, batch, Python, web), a row each of status.def with its key
/// and its one reason text.
enum class Status : std::uint8_t {
#define HUMIDGAS_STATUS(id, ...) k##id,
#include "humidgas/api/status.def"
};
inline constexpr int kStatusCount = 0
#define HUMIDGAS_STATUS(...) +1
#include "humidgas/api/status.def"
    ;

/// The one reason text of `status` ("" for kOk), e.g. "no dew point
/// (practically no vapour)".
HUMIDGAS_API const char* ReasonText(Status status);

/// A short stable key of `status` for machine output: "ok", "not_available",
/// "no_physical_state", "no_dew_point", "outside_range", ...
HUMIDGAS_API const char* StatusKey(Status status);

/// A number in the unit its field names, or the status saying why there is
/// none (then `value` is 0 and means nothing).
struct Value {
  double value = 0;
  Status status = Status::kNotAvailable;

  constexpr bool ok() const { return status == Status::kOk; }
  static constexpr Value Of(double v) { return {v, Status::kOk}; }
  static constexpr Value None(Status s) { return {0, s}; }
};

/// The notes a state can carry: short sentences a user can act on, a row
/// each of notes.def.
enum class Note : std::uint8_t {
#define HUMIDGAS_NOTE(id, ...) k##id,
#include "humidgas/api/notes.def"
};
inline constexpr int kNoteCount = 0
#define HUMIDGAS_NOTE(...) +1
#include "humidgas/api/notes.def"
    ;
static_assert(kNoteCount <= 32, "a NoteSet holds 32 notes");

/// The general sentence of `note`, e.g. "the viscosity and conductivity are
/// the dry carrier's; the vapour does not change them". A state's own note,
/// with its size and reference, is humidgas::Describe(note, gas).
HUMIDGAS_API const char* NoteText(Note note);

/// A short stable key of `note` for machine output: "supercooled_water", ...
HUMIDGAS_API const char* NoteKey(Note note);

/// Where `note` is measured: a row of the accuracy page
/// ("docs/accuracy.md#water-supercooled"), or "not measured: " and why.
HUMIDGAS_API const char* NoteAccuracy(Note note);

/// A set of notes; iterate in the order of Note with Contains.
class NoteSet {
 public:
  constexpr void Add(Note n) { bits_ = static_cast<std::uint32_t>(bits_ | Bit(n)); }
  constexpr bool Contains(Note n) const { return (bits_ & Bit(n)) != 0; }
  constexpr bool empty() const { return bits_ == 0; }
  constexpr std::uint32_t bits() const { return bits_; }
  friend constexpr bool operator==(NoteSet a, NoteSet b) { return a.bits_ == b.bits_; }
  friend constexpr bool operator!=(NoteSet a, NoteSet b) { return a.bits_ != b.bits_; }

 private:
  static constexpr std::uint32_t Bit(Note n) { return std::uint32_t{1} << static_cast<int>(n); }
  std::uint32_t bits_ = 0;
};

}  // namespace humidgas

#endif  // HUMIDGAS_API_STATUS_H_
