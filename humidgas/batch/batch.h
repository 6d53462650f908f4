#ifndef HUMIDGAS_BATCH_BATCH_H_
#define HUMIDGAS_BATCH_BATCH_H_

#include <array>
#include <cstddef>
#include <string>
#include <vector>

#include "humidgas/api/gas.h"
#include "humidgas/api/solve.h"
#include "humidgas/api/status.h"
#include "humidgas/module/export.h"

namespace humidgas {

/// One input column of a batch: a value per row (a pointer and a length), or
/// one value for every row.
class Column {
 public:
  /// No values: a batch of any rows refuses it.
  constexpr Column() = default;
  /// `value` for every row.
  constexpr Column(double value) : value_(value), uniform_(true) {}  // NOLINT: implicit on purpose
  /// `size` values at `data`, the value of row i at data[i].
  constexpr Column(const double* data, std::size_t size) : data_(data), size_(size) {}
  Column(const std::vector<double>& values)  // NOLINT: implicit on purpose
      : data_(values.data()), size_(values.size()) {}
  template <std::size_t N>
  constexpr Column(const double (&values)[N])  // NOLINT: implicit on purpose
      : data_(values), size_(N) {}

  constexpr bool uniform() const { return uniform_; }
  /// Values held (0 for a uniform column, which serves any number of rows).
  constexpr std::size_t size() const { return size_; }
  constexpr const double* data() const { return data_; }
  constexpr double operator[](std::size_t row) const { return uniform_ ? value_ : data_[row]; }

 private:
  const double* data_ = nullptr;
  std::size_t size_ = 0;
  double value_ = 0;
  bool uniform_ = false;
};

/// The inputs of a batch: the columns of Conditions.
struct BatchInput {
  Column t;                      ///< dry bulb, °C
  Column p = kStandardPressure;  ///< total pressure, bar
  Input input = Input::kRh;      ///< the humidity input of every row
  Column value;                  ///< the humidity input, in the unit of `input`
};

/// Where a batch writes: `rows` entries at each pointer that is not null
/// (leave null what is not wanted). Row i of every column is the state at
/// row i of the inputs. Only the quantities of `quantities` with a value or a
/// status column are computed (Gas::At with those wanted), so a search no
/// column needs is not made, and the notes are those of the wanted quantities
/// and of the state as a whole.
struct BatchOutput {
  std::size_t rows = 0;
  /// The quantities computed (Gas::At with a QuantitySet): the searches of
  /// the others are not made, their columns get NaN and kNotComputed, and
  /// the notes are those that apply to these.
  QuantitySet quantities = QuantitySet::All();
  /// The value of each quantity, in the unit Info(Quantity) names; a quiet
  /// NaN where the quantity has none (its status says why).
  std::array<double*, kQuantityCount> values{};
  std::array<Status*, kQuantityCount> statuses{};
  /// State::requested_relative_humidity, %, as a value and a status.
  double* requested_relative_humidity = nullptr;
  Status* requested_relative_humidity_status = nullptr;
  NoteSet* notes = nullptr;

  /// Points the columns of `q` at `values` and `statuses` (either may be null).
  void Set(Quantity q, double* values_of_q, Status* statuses_of_q) {
    values[static_cast<int>(q)] = values_of_q;
    statuses[static_cast<int>(q)] = statuses_of_q;
  }
};

/// Threads a batch uses when none are given: the hardware's (1 when the
/// standard library cannot tell).
HUMIDGAS_API int DefaultBatchThreads();

/// Fills `out` with the state of `gas` at every row of `in`: row i holds
/// exactly what gas.At(Conditions{t[i], p[i], in.input, value[i]}, wanted)
/// gives, wanted the quantities of out.quantities that `out` has columns of,
/// to the last bit, whatever the number of threads, but for a row with a
/// NaN input (a missing reading: an empty field, NA): there each wanted
/// quantity At leaves without a number has Status::kNotGiven, so that
/// missing readings are counted apart from bad ones (a quantity the other
/// inputs fix, the saturation pressure of a row without its humidity, keeps
/// its number). Any other value, 0 included, is a reading.
///
/// The rows are split over `threads` threads (0: DefaultBatchThreads()), the
/// calling thread one of them; fewer are started for a small batch, and if
/// the system refuses a thread the others do its share. The call allocates
/// only the threads it starts, nothing per row; with one thread, nothing.
///
/// @throws std::invalid_argument, before computing anything, for a column
///         that is neither uniform nor `out.rows` long (the message names the
///         column and both lengths), a column of values at a null pointer,
///         or a negative `threads`.
HUMIDGAS_API void ComputeBatch(const Gas& gas, const BatchInput& in, const BatchOutput& out,
                               int threads = 0);

/// The notes of a state computed from a missing reading (a NaN input, as a
/// reader writes an empty field or NA): without the range note, which only
/// its quantities that are not given would raise.
inline NoteSet NotesOfAMissingReading(NoteSet notes) {
  NoteSet kept;
  for (int n = 0; n < kNoteCount; ++n)
    if (notes.Contains(static_cast<Note>(n)) && static_cast<Note>(n) != Note::kOutsideRange)
      kept.Add(static_cast<Note>(n));
  return kept;
}

/// The inputs of a batch of states from two humidity inputs and no t: each
/// row is Solve's state.
struct SolveBatchInput {
  Column p = kStandardPressure;  ///< total pressure, bar
  Input a = Input::kH;           ///< the first humidity input of every row
  Column a_value;                ///< in the unit of `a`
  Input b = Input::kRh;          ///< the second
  Column b_value;                ///< in the unit of `b`
};

/// How each row of a solving batch was found (leave null what is not
/// wanted); a refused row has NaN numbers and Solve's message.
struct SolveBatchOutput {
  double* t = nullptr;      ///< the dry bulb found, °C
  Input* met = nullptr;     ///< Solved::met: the input the state is computed from
  double* other_in_state = nullptr;   ///< Solved::other_value, in the other input's unit
  double* missed_relative = nullptr;  ///< Solved::missed_relative
  double* t_tolerance_K = nullptr;    ///< Solved::t_tolerance_K
  double* x_tolerance_g_per_kg = nullptr;  ///< Solved::x_tolerance_g_per_kg
  std::string* text = nullptr;        ///< Solved::text
  std::string* error = nullptr;       ///< empty; Solve's one line for a refused row
};

/// Fills `out` and `solved` with Solve(gas, With(a, a_value[i]), With(b,
/// b_value[i]), p[i]) at every row i, to the last bit, whatever the number
/// of threads; the state's columns hold what its State holds for the
/// quantities of out.quantities (the others NaN and kNotComputed). A row
/// with a NaN p or value is a missing reading, as in ComputeBatch: each
/// quantity of out.quantities without a number is kNotGiven, whatever Solve
/// answered (it refuses a NaN, with its message in solved.error). A row
/// Solve refuses gets NaN, kNotComputed, no notes and the message in
/// solved.error (or, with no error column, the refusal's message is lost:
/// its t is NaN). Threads as ComputeBatch; the call allocates per row only
/// what Solve and its messages do.
///
/// @throws std::invalid_argument, before computing anything, as
///         ComputeBatch does, and for `a` equal to `b`.
HUMIDGAS_API void SolveBatch(const Gas& gas, const SolveBatchInput& in, const BatchOutput& out,
                             const SolveBatchOutput& solved, int threads = 0);

}  // namespace humidgas

#endif  // HUMIDGAS_BATCH_BATCH_H_
