#include "humidgas/render/report.h"

#include <algorithm>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "cli/csv.h"
#include "humidgas/render/inputs.h"
#include "humidgas/render/report.h"
#include "humidgas/request/state.h"
#include "humidgas/api/substances.h"
#include "humidgas/testing/text.h"

namespace humidgas::render {
namespace {

using nlohmann::json;

const humidgas::Gas& HumidAir() {
  static const humidgas::Gas gas("air", "water");
  return gas;
}

// A report whose states lack some numbers (a dry gas has no dew point), each
// with a note that holds a comma.
Report ReportWithGaps() {
  Report r{&HumidAir(), {}, {}};
  for (double t : {20.0, 30.0}) {
    Row row = request::ComputeRow(HumidAir(), {}, t, 1.01325, Input::kRh, 0);
    row.state.notes.Add(humidgas::Note::kLelHalf);
    r.rows.push_back(row);
  }
  return r;
}

const char* kNoDewPointText = "no dew point (practically no vapour)";

TEST(FormatState, JsonCarriesNumbersAsNumbersAndGapsAsNullWithAReason) {
  const json j = json::parse(FormatState(ReportWithGaps(), Format::kJson));
  EXPECT_EQ(j["inputs"]["t_C"], 20.0);
  EXPECT_EQ(j["inputs"]["rh_percent"], 0.0);
  const json& state = j["state"];
  ASSERT_EQ(state.size(), humidgas::kQuantityCount + 4u);  // four gaps with their reasons
  for (int i = 0; i < humidgas::kQuantityCount; ++i) {
    const char* key = humidgas::Info(static_cast<humidgas::Quantity>(i)).key;
    ASSERT_TRUE(state.contains(key)) << key;
    if (state[key].is_null())
      EXPECT_TRUE(state[std::string(key) + "_reason"].is_string()) << key;
    else
      EXPECT_TRUE(state[key].is_number()) << key;
  }
  EXPECT_EQ(state["dew_point_C_reason"], kNoDewPointText);
  EXPECT_TRUE(j["vapour"]["latent_heat_J_per_kg"].is_number());
  EXPECT_TRUE(j["vapour"]["lower_explosive_limit_vol_percent"].is_null());
  ASSERT_EQ(j["notes"].size(), 1u);
  EXPECT_EQ(j["notes"][0]["key"], "lel_half");
  EXPECT_EQ(j["notes"][0]["text"], humidgas::NoteText(humidgas::Note::kLelHalf));
}

// The inputs are converted on the way in and every number on the way out;
// the inputs are shown as given.
TEST(FormatState, IpStateIsTheSiStateConverted) {
  const Units ip{UnitSystem::kIp, false};
  Report si{&HumidAir(), {}, {request::ComputeRow(HumidAir(), {}, 20, 1.01325, Input::kDew, 10)}};
  Report in_ip{&HumidAir(), ip, {request::ComputeRow(HumidAir(), ip, 68, 14.6959487755, Input::kDew, 50)}};
  const json a = json::parse(FormatState(si, Format::kJson));
  const json b = json::parse(FormatState(in_ip, Format::kJson));
  EXPECT_EQ(b["inputs"], json::parse(R"({"t_F": 68, "p_psia": 14.6959487755, "dew_F": 50})"));
  EXPECT_NEAR(b["state"]["dew_point_F"].get<double>(), 50, 0.02);
  EXPECT_NEAR(b["state"]["absolute_humidity_gr_per_lb"].get<double>(),
              7 * a["state"]["absolute_humidity_g_per_kg"].get<double>(), 1e-6);
  EXPECT_NEAR(b["state"]["enthalpy_Btu_per_lb"].get<double>(),
              a["state"]["enthalpy_J_per_kg"].get<double>() / 2326, 1e-6);
  EXPECT_NEAR(b["state"]["relative_humidity_percent"].get<double>(),
              a["state"]["relative_humidity_percent"].get<double>(), 0.05);
  EXPECT_EQ(b["vapour"]["boiling_point_F"], 212);
  EXPECT_FALSE(b["state"].contains("dew_point_C"));
}

// Above saturation the note keeps the numbers the input was given with.
TEST(FormatState, AboveSaturationNoteNamesTheInput) {
  const struct {
    Input input;
    double value;
    Units units;
    const char* text;
  } cases[] = {
      {Input::kRh, 150, {}, "a relative humidity of 150 % is above saturation: answered at "
                            "saturation (100 %)"},
      {Input::kX, 50, {}, "x 50 g/kg means a relative humidity of 321.358 %"},
      {Input::kDew, 86, {UnitSystem::kIp, false}, "dew point 86 °F means a relative humidity of"},
  };
  for (const auto& c : cases) {
    const double t = c.units.ip() ? 68 : 20, p = c.units.ip() ? 14.7 : 1.01325;
    const Row row = request::ComputeRow(HumidAir(), c.units, t, p, c.input, c.value);
    const std::vector<NoteLine> notes = NotesOf(HumidAir(), row, c.units);
    // 14.7 psia lies a little above 1 atm: the note on air's specific heat at
    // pressure follows.
    const auto note = std::find_if(notes.begin(), notes.end(), [](const NoteLine& n) {
      return n.key == "answered_at_saturation";
    });
    ASSERT_NE(note, notes.end());
    EXPECT_NE(note->text.find(c.text), std::string::npos) << note->text;
  }
}

// Splits one CSV line into its fields, undoing the quoting, as batch reads it.
std::vector<std::string> CsvFields(const std::string& line) {
  std::vector<cli::CsvField> fields;
  cli::CsvRecord record;
  cli::SplitCsvRecord(line, true, fields, record);
  std::vector<std::string> out;
  std::string scratch;
  for (const cli::CsvField& f : fields) out.emplace_back(cli::CsvValue(f, scratch));
  return out;
}

using humidgas::testing::Lines;

TEST(FormatTable, CsvHasOneHeaderRowAndAFieldPerColumnInEveryRow) {
  const Report r = ReportWithGaps();
  const std::vector<std::string> lines =
      Lines(FormatTable(r, {&Info(Condition::kT), 20, 30, 10}, Format::kCsv));
  ASSERT_EQ(lines.size(), 3u);
  const std::vector<std::string> header = CsvFields(lines[0]);
  EXPECT_EQ(header.front(), "gas");
  EXPECT_EQ(header.back(), "notes");
  for (std::size_t k = 1; k < lines.size(); ++k) {
    const std::vector<std::string> row = CsvFields(lines[k]);
    ASSERT_EQ(row.size(), header.size()) << lines[k];
    // The empty dew point cell is explained in the notes, beside the note.
    EXPECT_NE(row.back().find("dew_point_C: no dew point (practically no vapour)"),
              std::string::npos);
    EXPECT_NE(row.back().find(humidgas::NoteText(humidgas::Note::kLelHalf)), std::string::npos);
  }
}

TEST(FormatTable, TextRowsLineUpUnderTheirHeadings) {
  // A dry row (no dew point, no wet bulb) and a humid one.
  Report r{&HumidAir(), {}, {}};
  for (double rh : {0.0, 50.0}) r.rows.push_back(request::ComputeRow(HumidAir(), {}, 20, 1.01325, Input::kRh, rh));
  const std::vector<std::string> lines =
      Lines(FormatTable(r, {&Info(Input::kRh), 0, 50, 50}, Format::kText));
  // Heading, vapour, blank, two heading rows, two rows, blank, then what both
  // rows share, written once: water has no LEL.
  ASSERT_EQ(lines.size(), 9u);
  EXPECT_EQ(lines[8], "every row: lel: water is not flammable");
  // The columns end where the heading row ends; the row's own reasons and
  // notes come after.
  auto width = [](const std::string& s) {
    std::size_t w = 0;
    for (char c : s) w += (c & 0xC0) != 0x80;
    return w;
  };
  const std::size_t columns = width(lines[3]);
  EXPECT_EQ(width(lines[4]), columns);
  const auto dry = lines[5].find("  t_dew t_frost: no dew point (practically no vapour); t_wb: ");
  ASSERT_NE(dry, std::string::npos) << lines[5];
  EXPECT_EQ(width(lines[5].substr(0, dry)), columns) << lines[5];
  // Its dew point is above freezing: no frost point.
  const std::string no_frost =
      humidgas::ReasonText(humidgas::Status::kDewPointNotBelowFreezing);
  const auto humid = lines[6].find("  t_frost: " + no_frost + "; " +
                                   humidgas::NoteText(humidgas::Note::kDryCarrierTransport));
  ASSERT_NE(humid, std::string::npos) << lines[6];
  EXPECT_EQ(width(lines[6].substr(0, humid)), columns) << lines[6];
}

TEST(TextColumns, AlignsByTerminalColumnsAndTrimsTheLineEnds) {
  const std::string text = TextColumns({{"name", "°C", "x"}, {"ab", "—", "12"}, {"abcdef"}},
                                       {Align::kLeft, Align::kRight, Align::kRight},
                                       {"", "a note", "another"});
  EXPECT_EQ(text,
            "name    °C   x\n"
            "ab       —  12  a note\n"
            "abcdef  another\n");
}

TEST(FormatList, NamesEverySubstanceOnce) {
  const json j = json::parse(FormatList(Format::kJson));
  ASSERT_EQ(j["substances"].size(), humidgas::Substances().size());
  for (const json& s : j["substances"]) {
    EXPECT_TRUE(s["molecular_weight_kg_per_kmol"].is_number()) << s;
    if (s["role"] == "vapour") {
      EXPECT_TRUE(s["boiling_point_C"].is_number()) << s;
    } else {
      EXPECT_TRUE(s["boiling_point_C"].is_null()) << s;
      EXPECT_TRUE(s["boiling_point_C_reason"].is_string()) << s;
    }
  }
  EXPECT_EQ(j["substances"][12]["name"], "acetone");
  EXPECT_EQ(j["substances"][12]["code"], 105);
  EXPECT_EQ(j["substances"][12]["description_number"], 52080);
  EXPECT_FALSE(j["substances"][5].contains("code"));  // water

  const std::vector<std::string> csv = Lines(FormatList(Format::kCsv));
  EXPECT_EQ(csv.size(), humidgas::Substances().size() + 1);
  // Water is the carrier's own vapour: no class of its own.
  EXPECT_FALSE(j["substances"][5].contains("class"));
  EXPECT_EQ(j["substances"][12]["lower_explosive_limit_vol_percent"], 2.5);
}

// The flammable range of each vapour, LEL to UEL, in every format; where the
// source has no limit the reason, never a number.
TEST(FormatList, ShowsTheLowerAndUpperExplosiveLimits) {
  const json j = json::parse(FormatList(Format::kJson));
  EXPECT_EQ(j["upper_explosive_limit_source"], humidgas::LelSource());
  const std::vector<std::string> text = Lines(FormatList(Format::kText));
  const std::vector<std::string> csv = Lines(FormatList(Format::kCsv));
  ASSERT_EQ(text.size(), humidgas::Substances().size() + 1);
  const auto ends_with = [](const std::string& line, const std::string& tail) {
    return line.size() >= tail.size() && line.compare(line.size() - tail.size(), tail.size(), tail) == 0;
  };
  EXPECT_TRUE(ends_with(text[0], "LEL (vol %)    UEL (vol %)")) << text[0];
  EXPECT_NE(csv[0].find(",lower_explosive_limit_vol_percent,upper_explosive_limit_vol_percent"),
            std::string::npos);
  for (std::size_t i = 0; i < humidgas::Substances().size(); ++i) {
    const humidgas::Substance& s = humidgas::Substances()[i];
    const json& row = j["substances"][i];
    const Value lel = s.lower_explosive_limit_vol_percent, uel = s.upper_explosive_limit_vol_percent;
    SCOPED_TRACE(s.name);
    EXPECT_EQ(lel.ok(), uel.ok());
    if (uel.ok()) {
      EXPECT_LT(lel.value, uel.value);
      EXPECT_EQ(row["lower_explosive_limit_vol_percent"], lel.value);
      EXPECT_EQ(row["upper_explosive_limit_vol_percent"], uel.value);
      EXPECT_TRUE(row["explosive_limits_entry"].is_string()) << row;
      std::istringstream words(text[i + 1]);
      std::vector<std::string> cells{std::istream_iterator<std::string>(words), {}};
      ASSERT_GE(cells.size(), 2u);
      EXPECT_EQ(cells[cells.size() - 2], TextNumber(lel.value)) << text[i + 1];
      EXPECT_EQ(cells.back(), TextNumber(uel.value)) << text[i + 1];
      EXPECT_TRUE(ends_with(csv[i + 1], fmt::format(",{},{}", lel.value, uel.value))) << csv[i + 1];
    } else {
      EXPECT_TRUE(row["upper_explosive_limit_vol_percent"].is_null()) << row;
      EXPECT_TRUE(row["upper_explosive_limit_vol_percent_reason"].is_string()) << row;
      EXPECT_TRUE(ends_with(csv[i + 1], ",,")) << csv[i + 1];
    }
  }
  EXPECT_EQ(j["substances"][12]["upper_explosive_limit_vol_percent"], 12.8);  // acetone
  EXPECT_TRUE(ends_with(text[14], "non-flammable  non-flammable")) << text[14];  // perchloroethylene
  EXPECT_TRUE(ends_with(text[18], "not listed     not listed")) << text[18];      // decalin
}

}  // namespace
}  // namespace humidgas::render
