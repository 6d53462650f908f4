// humidgas batch: its options and help, and the command.
#include "cli/batch.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <fmt/format.h>
#include <CLI/CLI.hpp>

#include "cli/batch_rows.h"
#include "cli/commands.h"
#include "cli/csv.h"
#include "humidgas/api/gas.h"
#include "humidgas/api/substances.h"
#include "humidgas/batch/batch.h"
#include "humidgas/internal/text.h"
#include "humidgas/render/inputs.h"
#include "humidgas/render/units.h"
#include "humidgas/request/row.h"

namespace humidgas::cli {
namespace {

using humidgas::internal::Lower;
using humidgas::internal::Trim;
using render::InputError;

// Exit status for output that cannot be flushed or a file that cannot be opened. Refused arguments
// do not use it: they leave this code as an InputError.
constexpr int kFailed = 1;
// The bound is inclusive: 1024 is accepted, 1025 refused.
constexpr int kMaxThreads = 1024;

// The result of Lower is compared, so JSONL and jsonl are the same choice, while the message
// echoes the text as it was given.
BatchFormat ParseFormat(const std::string& text) {
  const std::string lower = Lower(text);
  if (lower == "csv") return BatchFormat::kCsv;
  if (lower == "jsonl") return BatchFormat::kJsonl;
  throw InputError(fmt::format("--format: unknown format {}; give csv or jsonl", batch::Echo(text)));
}

// Takes the whole text as one decimal int from 0 to kMaxThreads. 0 is returned unchanged and
// stands for every core; it is not resolved to a count here.
int ParseThreads(const std::string& text) {
  int n = 0;
  const char* end = text.data() + text.size();
  // On overflow from_chars leaves n at 0 and reports it only through ec. Without the test of ec,
  // 99999999999 would pass as 0, every core.
  const auto [ptr, ec] = std::from_chars(text.data(), end, n);
  // ptr must reach the end, or "4x" would count as 4. "+4" and " 4" fail as well, because
  // from_chars takes neither a plus sign nor leading space; "-1" parses and is stopped by n < 0.
  if (text.empty() || ptr != end || ec != std::errc() || n < 0 || n > kMaxThreads)
    throw InputError(fmt::format(
        "--threads: {} is not a number of threads; give a whole number from 1 to {}, or 0 for "
        "every core (the default, {} here)",
        batch::Echo(text), kMaxThreads, DefaultBatchThreads()));
  return n;
}

// Every key --columns takes: the state's quantities, then the vapour's
// constants.
std::string ColumnKeys() {
  std::string out;
  // Relies on the enumerators of Quantity running from 0 to kQuantityCount - 1 without gaps;
  // ParseColumns relies on the same.
  for (int q = 0; q < kQuantityCount; ++q)
    out += fmt::format("{}{}", q == 0 ? "" : ", ", Info(static_cast<Quantity>(q)).key);
  // Each key here brings its comma in front, which reads correctly because the state's keys
  // already stand before it.
  for (int q = 0; q < kVapourQuantityCount; ++q)
    out += fmt::format(", {}", Info(static_cast<VapourQuantity>(q)).key);
  return out;
}

// Cuts the text at its commas and looks each key up, ignoring case and the space around it. The
// result keeps the order given and is never empty, which matters because an empty
// BatchOptions::columns means every column.
std::vector<BatchColumn> ParseColumns(const std::string& text) {
  std::vector<BatchColumn> columns;
  std::string_view rest = text;
  for (;;) {
    const std::size_t comma = rest.find(',');
    // For the last key comma is npos, and substr(0, npos) yields all that is left, so one key
    // alone needs no case of its own.
    const std::string_view item = Trim(rest.substr(0, comma));
    const std::string key = Lower(item);
    std::optional<BatchColumn> found;
    // The search ends at the first match, and the vapour's constants are tried only when no
    // quantity of the state matched. A key present in both would therefore mean the state's.
    for (int q = 0; q < kQuantityCount && !found; ++q)
      if (key == Lower(Info(static_cast<Quantity>(q)).key)) found = BatchColumn{false, q};
    for (int q = 0; q < kVapourQuantityCount && !found; ++q)
      if (key == Lower(Info(static_cast<VapourQuantity>(q)).key)) found = BatchColumn{true, q};
    // Empty keys end here too: "", "a,,b" and "a," each yield an empty item, the last because the
    // loop runs once more on what follows the comma.
    if (!found)
      throw InputError(fmt::format("--columns: {} {}; give keys separated by commas, of: {}",
                                        item.empty() ? "an empty key" : "unknown key",
                                        item.empty() ? "" : batch::Echo(item), ColumnKeys()));
    // Both fields are compared because the two enums number from 0 separately: index 0 with vapour
    // false and index 0 with vapour true are different columns. Comparing the match rather than
    // the text also catches one key repeated in another case.
    for (const BatchColumn& c : columns)
      if (c.vapour == found->vapour && c.index == found->index)
        throw InputError(
            fmt::format("--columns: {} is named twice; name each column once", batch::Echo(item)));
    columns.push_back(*found);
    if (comma == std::string_view::npos) break;
    rest.remove_prefix(comma + 1);
  }
  return columns;
}

// Never returns kDefault. That value remains only when --notes is absent, and leaves the choice to
// depend on whether columns were named.
BatchNotes ParseNotes(const std::string& text) {
  const std::string lower = Lower(text);
  if (lower == "keys") return BatchNotes::kKeys;
  if (lower == "text") return BatchNotes::kText;
  if (lower == "none") return BatchNotes::kNone;
  throw InputError(fmt::format(
      "--notes: unknown choice {}; give keys, text or none", batch::Echo(text)));
}

// The arguments as given, each checked by batch itself once CLI11 has
// placed them.
struct BatchArguments {
  BatchOptions options;  // the file, --gas and --vapour as given
  // Raw text of the options that need parsing. Each string means something only when its option
  // below has a count above 0; otherwise the default in `options` stands.
  std::string format, threads, columns, notes, altitude;
  // The five pointers are set by DefineBatchOptions and belong to the CLI::App, so they may be
  // used only after that call and while the app lives.
  CLI::Option* altitude_option = nullptr;
  CLI::Option* format_option = nullptr;
  CLI::Option* threads_option = nullptr;
  CLI::Option* columns_option = nullptr;
  CLI::Option* notes_option = nullptr;
};

// Joins the keys in the order of the Input enum, for the help's line on humidity inputs.
std::string InputKeys() {
  std::string out;
  for (int i = 0; i < humidgas::kInputCount; ++i)
    out += fmt::format("{}{}", i == 0 ? "" : ", ", Info(static_cast<humidgas::Input>(i)).key);
  return out;
}

// The text is a format string: its three {} take the arguments at the end in order, the default
// pressure, the column names and the input keys. A literal brace added to it would have to be
// doubled.
std::string BatchDetails() {
  return fmt::format(
      "The first line names the columns, in any order and case; these alone are read:\n"
      "  t        dry bulb, °C (also t_C)\n"
      "  p        total pressure, bar (empty or absent: {}; also p_bar)\n"
      "  {}\n"
      "           one humidity input a row, exactly one of these fields non-empty\n"
      "           (also by their keys: {})\n"
      "           Without a t column, two a row (h and rh, wet_bulb and rh): t is found\n"
      "           by a search, as state finds it from two, and the output's first\n"
      "           columns are t_C, met (the input the state is computed from),\n"
      "           missed_relative (how far it misses the other) and t_tolerance_K;\n"
      "           the notes (text) begin with how t was found, jsonl has it in solve.\n"
      "  gas, vapour   the carrier and vapour of the row (empty or absent: --gas, --vapour),\n"
      "           by name or code (2 or 2.0)\n"
      "No unit is converted: a column named as an input in another unit (p_kPa,\n"
      "p_psia, t_F, pressure) is refused. Any other column (a timestamp, a tag, the\n"
      "state's columns of an earlier run) passes through untouched; one named like a\n"
      "column this run writes (error, notes, dew_point_C, t_C of a run without t) is\n"
      "written as input_NAME. So batch's own CSV output, in every mode, and the\n"
      "input columns of table --format csv are read back as they are.\n"
      "A row needs every field of the header. A missing reading (empty, NaN, NA,\n"
      "N/A, null, None) is no refusal: each quantity it leaves without a number is\n"
      "empty with the status not_given. 0 is a reading. A last line on stderr\n"
      "counts the rows refused and those with a reading not given.\n"
      "\n"
      "Output (csv): the input's columns as read, then the state's columns, notes, and\n"
      "error, empty when the row was answered: the state's columns as table --format\n"
      "csv names and prints them, then the vapour's constants. With --columns, only\n"
      "those, in that order, and only their searches are made (the wet bulb's, the\n"
      "dew point's). notes: the sentences (text, the default of the full output), or\n"
      "keys separated by ; (keys, the default with --columns): QUANTITY:STATUS where\n"
      "a number is missing, then the notes' keys; a row carries the notes of the\n"
      "columns written and of the state as a whole. --legend lists every key with\n"
      "its sentence (JSON lines with --format jsonl). jsonl: one JSON object a line,\n"
      "the state as state --format json prints it (with --columns, those\n"
      "quantities), with the row's number (row), its columns as read (columns),\n"
      "not_given (the readings missing) and error; a number the state has none for\n"
      "is an empty cell in csv, null in jsonl. A row that cannot be answered is written\n"
      "in its place with the reason in error; one whose quote never closes ends with\n"
      "the line the quote opened on. Rows are answered as they come.\n"
      "\n"
      "Exit status: 0 every row answered (a reading not given included), 2 a row,\n"
      "the arguments or the input refused, 1 the input could not be read (no such\n"
      "file) or the output written.",
      kStandardPressure, request::ColumnNames(), InputKeys());
}

// Declares batch's options on `app`, read into `a`. Given twice, an
// option's last value counts.
void DefineBatchOptions(CLI::App& app, BatchArguments& a) {
  // The app keeps references to the fields of `a`, so `a` must stay at its address until parsing
  // is over.
  app.description(
      "The state of every row of a CSV file (standard input without FILE, or with -),\n"
      "streamed: memory stays the same however many rows come.");
  // A name without dashes makes this a positional, with neither short nor long names. IsOptionOf
  // and OptionNames recognise it by that and skip it.
  app.add_option("FILE", a.options.input, "the CSV file to read; - or none: the standard input")
      ->type_name("");
  app.add_option("--gas", a.options.gas,
                 "carrier of rows without one, by name or code (default air): " +
                     AcceptedNames(Role::kCarrier))
      ->type_name("NAME");
  app.add_option("--vapour", a.options.vapour,
                 "vapour of rows without one, by name or code (default water): " +
                     AcceptedNames(Role::kVapour))
      ->type_name("NAME");
  // The pointer is kept so that ReadArguments can tell an option that was given from one left out,
  // by its count.
  a.format_option = app.add_option("--format", a.format, "csv (default) or jsonl")
                        ->type_name("FORMAT");
  a.threads_option =
      app.add_option("--threads", a.threads,
                     fmt::format("threads computing, and as many formatting the output "
                                 "(0, the default: every core, {} here)",
                                 DefaultBatchThreads()))
          ->type_name("N");
  a.columns_option =
      app.add_option("--columns", a.columns,
                     "write only these columns of the state, keys separated by commas "
                     "(dew_point_C,absolute_humidity_g_per_kg), and compute only those")
          ->type_name("KEY,...");
  a.notes_option = app.add_option("--notes", a.notes,
                                  "the notes as keys, text or none (default: text, or keys "
                                  "with --columns)")
                       ->type_name("WHAT");
  a.altitude_option =
      app.add_option("--altitude", a.altitude,
                     "altitude above sea level, m: the rows without a p are at the total "
                     "pressure of the standard atmosphere there (ASHRAE Handbook)")
          ->type_name("M");
  // A flag expects no value, so its maximum of items is 0. The loop below and ValueOptionOf use
  // that to pass over it.
  app.add_flag("--legend", a.options.legend,
               "print every status and note key with its sentence, as CSV (or JSON lines "
               "with --format jsonl), and end");
  // CLI11 would otherwise refuse a repeated option; with TakeLast, --threads 2 --threads 4 gives
  // 4. The loop sees only options already declared, so a new one belongs above it.
  for (CLI::Option* opt : app.get_options())
    if (opt->get_items_expected_max() > 0)
      opt->multi_option_policy(CLI::MultiOptionPolicy::TakeLast);
  app.footer(BatchDetails());
  // Arguments that CLI11 cannot place are collected instead of thrown, and ReadArguments refuses
  // them with batch's own messages.
  app.allow_extras();
}

// The option of `app` that takes a value and that `arg` names, as --name
// or --name=value; nullptr for any other argument.
const CLI::Option* ValueOptionOf(const CLI::App& app, const std::string& arg) {
  // Only long names count: -h, a plain word and a bare "--" give nullptr.
  if (arg.rfind("--", 0) != 0 || arg.size() == 2) return nullptr;
  // Without an equals sign find returns npos and the whole argument is the name; "--threads=4"
  // gives "--threads".
  const std::string name = arg.substr(0, arg.find('='));
  for (const CLI::Option* opt : app.get_options())
    if (opt->check_name(name) && opt->get_items_expected_max() > 0) return opt;
  return nullptr;
}

// Unlike ValueOptionOf this also accepts flags and short names, so Scan sees that in "--gas
// --legend" or "--gas -h" the value is missing.
bool IsOptionOf(const CLI::App& app, const std::string& arg) {
  const std::string name = arg.substr(0, arg.find('='));
  // The positional is left out because check_name would match it against the plain word FILE, and
  // a value spelled that way would then be taken for an option.
  for (const CLI::Option* opt : app.get_options())
    if (!opt->get_lnames().empty() || !opt->get_snames().empty())
      if (opt->check_name(name)) return true;
  return false;
}

// CLI11 reads "--threads -1" as an option without its value followed by an
// unknown option. A value option followed by anything that is not itself
// an option of batch is joined to it ("--threads=-1"), so that every value
// reaches batch's own checks; one followed by another option, by nothing,
// or given as "--gas=", has no value.
std::vector<std::string> Scan(const CLI::App& app, const std::vector<std::string>& args) {
  std::vector<std::string> out;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    // From "--" on, the arguments are copied as they are: none is joined to its neighbour or
    // checked for a missing value.
    if (arg == "--") {
      out.insert(out.end(), args.begin() + static_cast<std::ptrdiff_t>(i), args.end());
      break;
    }
    const CLI::Option* opt = ValueOptionOf(app, arg);
    if (opt) {
      const auto equals = arg.find('=');
      // Keeps args[i + 1] from being read past the end.
      const bool last = i + 1 == args.size();
      const bool next_is_option =
          !last && (args[i + 1] == "--" || IsOptionOf(app, args[i + 1]));
      // Refuses "--gas=", "--gas" at the end and "--gas --legend". Without an equals sign, equals
      // + 1 wraps round to 0, which cannot be the size of an argument that names an option, so the
      // first test is then false.
      if (equals + 1 == arg.size() || (equals == std::string::npos && (last || next_is_option)))
        throw InputError(fmt::format("{} needs a value: {}", opt->get_name(false, true),
                                          opt->get_description()));
      // The check above has thrown if nothing follows, so args[i + 1] exists here. A lone "-" and
      // values without a leading dash stay separate arguments.
      if (equals == std::string::npos && args[i + 1].size() > 1 && args[i + 1][0] == '-') {
        // {"--threads", "-1"} becomes "--threads=-1"; the increment skips the value, so the loop
        // does not meet it again as an argument.
        out.push_back(arg + "=" + args[++i]);
        continue;
      }
    }
    out.push_back(arg);
  }
  return out;
}

// "--gas, --vapour, --format, --threads, -h/--help".
std::string OptionNames(const CLI::App& app) {
  std::vector<std::string> names;
  std::string help;
  for (const CLI::Option* opt : app.get_options()) {
    std::vector<std::string> spellings;
    for (const std::string& s : opt->get_snames()) spellings.push_back("-" + s);
    for (const std::string& l : opt->get_lnames()) spellings.push_back("--" + l);
    if (spellings.empty()) continue;  // the file
    const std::string name = fmt::format("{}", fmt::join(spellings, "/"));
    // Help is set aside so that it comes last, wherever CLI11 keeps it among the options.
    if (opt == app.get_help_ptr())
      help = name;
    else
      names.push_back(name);
  }
  if (!help.empty()) names.push_back(help);
  return fmt::format("{}", fmt::join(names, ", "));
}

// Reads `args` into `a` with `app`, the subcommand DefineBatchOptions
// declared `a` on, parsed through its parent; sets `help` for --help.
// @throws InputError for arguments it refuses.
BatchOptions ReadArguments(CLI::App& app, BatchArguments& a, const std::vector<std::string>& args,
                           bool& help) {
  help = false;
  std::vector<std::string> scanned = Scan(app, args);
  // Parsing starts at the parent, which finds the subcommand by its name. {"data.csv",
  // "--threads", "4"} gets "batch" in front and, reversed, ends as {"4", "--threads", "data.csv",
  // "batch"}.
  scanned.insert(scanned.begin(), app.get_name());
  std::reverse(scanned.begin(), scanned.end());  // CLI11 takes the arguments last first
  try {
    app.get_parent()->parse(scanned);
  } catch (const CLI::CallForHelp&) {
    // CallForHelp derives from ParseError, so its handler has to come first. Reading goes on after
    // it, and the refusals below still apply beside --help.
    help = true;
  } catch (const CLI::ParseError& e) {
    // What Scan does not foresee; CLI11's message spans lines.
    std::string text = e.what();
    // Keeps the refusal on one line.
    std::replace(text.begin(), text.end(), '\n', ' ');
    throw InputError(fmt::format("{} (see humidgas batch --help)", text));
  }
  const std::vector<std::string> extras = app.remaining();
  // An unknown option first: the arguments after it may be its values.
  for (const std::string& arg : extras)
    if (arg.size() > 1 && arg[0] == '-')
      throw InputError(fmt::format(
          "unknown option {} for batch; accepted: {}",
          batch::Echo(arg.rfind("--", 0) == 0 ? arg.substr(0, arg.find('=')) : arg), OptionNames(app)));
  // Reached only when no extra looks like an option, so the first one is a plain word or a lone
  // "-": for "a.csv b.csv" it is b.csv.
  if (!extras.empty())
    throw InputError(fmt::format(
        "unexpected argument {}: batch reads one file (or - for the standard input)",
        batch::Echo(extras.front())));

  // The file, gas, vapour and legend are already in place; the rest is parsed only where given, so
  // the defaults survive. Of several bad values, the first in the order below is the one reported.
  BatchOptions o = a.options;
  if (a.format_option->count() > 0) o.format = ParseFormat(a.format);
  if (a.threads_option->count() > 0) o.threads = ParseThreads(a.threads);
  if (a.columns_option->count() > 0) o.columns = ParseColumns(a.columns);
  if (a.notes_option->count() > 0) o.notes = ParseNotes(a.notes);
  // The altitude itself is not kept: it is turned into the pressure for rows without a p, in place
  // of the standard one.
  if (a.altitude_option->count() > 0) o.default_p = request::ReadRowsAltitude(a.altitude);
  return o;
}

// The calculator's app, holding batch's subcommand.
struct BatchApp {
  // Members are initialised in declaration order, so app must stay declared before batch, which is
  // made from it. `arguments` is complete by the time the body binds the options to it.
  BatchApp() : batch(app.add_subcommand("batch")) { DefineBatchOptions(*batch, arguments); }
  CLI::App app{"", "humidgas"};
  // Owned by `app`, not by this struct.
  CLI::App* batch;
  BatchArguments arguments;
};

// The command: reads FILE, or the command's input for "-" or none; the
// progress line only when the standard error is a terminal.
class BatchCommand : public Command {
 public:
  const char* name() const override { return "batch"; }
  const char* summary() const override { return "the state of every row of a CSV file"; }
  bool Listed() const override { return false; }
  // Must come before Parse, which reads the option pointers set here. The app then refers to
  // arguments_, so the command has to outlive the parsing.
  void Define(CLI::App& app) override { DefineBatchOptions(app, arguments_); }
  // Refused arguments leave as an InputError, not as a false result.
  bool Parse(CLI::App& app, const std::vector<std::string>& args) override {
    options_ = ReadArguments(app, arguments_, args, help_);
    // The text is made now because Run is not given the app.
    if (help_) help_text_ = app.help(app.get_parent()->get_name());
    return true;
  }

  // Help goes before the legend and both before any input: with either, no file is opened and
  // nothing is read.
  int Run(std::istream& in, std::ostream& out, std::ostream& err) override {
    if (help_) {
      out << help_text_;
      // Flushing before choosing the status brings out a failed write, such as one to a full disk.
      // A failure of the output just above stays set in the stream and counts too.
      return out.flush() ? 0 : kFailed;
    }
    if (options_.legend) {
      out << BatchLegend(options_.format);
      return out.flush() ? 0 : kFailed;
    }
    // The terminal test concerns descriptor 2 only, so it says something about `err` only if that
    // is std::cerr; a string stream passed by a caller gets no progress line.
    options_.progress = isatty(STDERR_FILENO) == 1 && &err == &std::cerr;
    if (options_.input == "-") {
      // A stream supplied by the caller is read directly; only std::cin is replaced by its
      // descriptor. Text already buffered in std::cin would be missed, so nothing may be read from
      // it beforehand.
      if (&in != &std::cin) return RunBatch(options_, in, out, err);
      // The descriptor itself, so that rows are read as they arrive.
      FdStreamBuf buffer(STDIN_FILENO);
      std::istream stdin_stream(&buffer);
      return RunBatch(options_, stdin_stream, out, err);
    }
    // O_CLOEXEC keeps the descriptor from being inherited by a program started with exec.
    const int fd = ::open(options_.input.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
      err << fmt::format("humidgas: cannot open {}: {}; give a readable CSV file, or - for the "
                         "standard input\n",
                         batch::Echo(options_.input), std::strerror(errno));
      return kFailed;
    }
    FdStreamBuf buffer(fd);
    std::istream file(&buffer);
    // The status is held in a variable so that the descriptor is closed only after the whole run
    // has finished with it.
    const int status = RunBatch(options_, file, out, err);
    ::close(fd);
    return status;
  }

 private:
  // The raw texts that the app writes into; options_ is the parsed result made from them by Parse,
  // with progress added by Run.
  BatchArguments arguments_;
  BatchOptions options_;
  bool help_ = false;
  std::string help_text_;
};

}  // namespace

// The app lives for this call only; the options are returned by value, so nothing in them refers
// to it. `progress` keeps its default of false here.
BatchOptions ParseBatchArguments(const std::vector<std::string>& args, bool& help) {
  BatchApp app;
  return ReadArguments(*app.batch, app.arguments, args, help);
}

// Needs no parsing: declaring the options is enough for CLI11 to print them, with the app's name
// in front of the subcommand's.
std::string BatchHelp() {
  BatchApp app;
  return app.batch->help(app.app.get_name());
}

std::unique_ptr<Command> MakeBatchCommand() { return std::make_unique<BatchCommand>(); }

}  // namespace humidgas::cli
