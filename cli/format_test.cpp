#include "cli/format.h"

#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace humidgas::cli {
namespace {

using nlohmann::json;

TEST(TextNumber, WritesSixSignificantDigitsWithoutClutter) {
  const struct {
    double value;
    const char* text;
  } cases[] = {
      {0, "0"},
      {-0.0, "0"},
      {50, "50"},
      {1.01325, "1.01325"},
      {38548.8538397103, "38548.9"},
      {2490075, "2490075"},
      {0.025734196818864, "0.0257342"},
      {-9.049553, "-9.04955"},
      {99.9999996, "100"},
      {1.8106480254949997e-05, "1.81065e-05"},
      {1234567890, "1.23457e+09"},
  };
  for (const auto& c : cases) EXPECT_EQ(TextNumber(c.value), c.text) << c.value;
}

TEST(ParseFormat, AcceptsTheThreeFormatsInAnyCase) {
  EXPECT_EQ(ParseFormat("text"), Format::kText);
  EXPECT_EQ(ParseFormat("JSON"), Format::kJson);
  EXPECT_EQ(ParseFormat("Csv"), Format::kCsv);
  EXPECT_THROW(ParseFormat("xml"), InputError);
  EXPECT_THROW(ParseFormat(""), InputError);
}

// A report whose state lacks some numbers, as the library's sentinels leave it.
Report ReportWithGaps() {
  Calculator calc(*FindSubstance("air", Role::kCarrier), *FindSubstance("water", Role::kVapour));
  Report r = MakeReport(calc);
  for (double t : {20.0, 30.0}) {
    State s = calc.Compute({t, 1.01325, Input::kRh, 0});
    s.notes.push_back("a note, with a comma and a \"quote\"");
    r.states.push_back(s);
  }
  return r;
}

TEST(FormatState, JsonCarriesNumbersAsNumbersAndGapsAsNullWithAReason) {
  const json j = json::parse(FormatState(ReportWithGaps(), Format::kJson));
  EXPECT_EQ(j["inputs"]["t_C"], 20.0);
  EXPECT_EQ(j["inputs"]["rh_percent"], 0.0);
  const json& state = j["state"];
  for (int i = 0; i < kQuantityCount; ++i) {
    const char* key = Info(static_cast<Quantity>(i)).key;
    ASSERT_TRUE(state.contains(key)) << key;
    if (state[key].is_null())
      EXPECT_TRUE(state[std::string(key) + "_reason"].is_string()) << key;
    else
      EXPECT_TRUE(state[key].is_number()) << key;
  }
  EXPECT_EQ(state["dew_point_C_reason"], kNoDewPointText);
  EXPECT_TRUE(j["vapour"]["latent_heat_J_per_kg"].is_number());
  EXPECT_EQ(j["notes"].size(), 1u);
}

// Splits one CSV line into its fields, undoing the quoting.
std::vector<std::string> CsvFields(const std::string& line) {
  std::vector<std::string> fields(1);
  bool quoted = false;
  for (std::size_t i = 0; i < line.size(); ++i) {
    const char c = line[i];
    if (quoted && c == '"' && i + 1 < line.size() && line[i + 1] == '"') {
      fields.back() += '"';
      ++i;
    } else if (c == '"') {
      quoted = !quoted;
    } else if (c == ',' && !quoted) {
      fields.emplace_back();
    } else {
      fields.back() += c;
    }
  }
  return fields;
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

TEST(FormatTable, CsvHasOneHeaderRowAndAFieldPerColumnInEveryRow) {
  const Report r = ReportWithGaps();
  const std::vector<std::string> lines =
      Lines(FormatTable(r, {Input::kT, 20, 30, 10}, Format::kCsv));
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
    EXPECT_NE(row.back().find("a note, with a comma and a \"quote\""), std::string::npos);
  }
}

TEST(FormatTable, TextRowsLineUpUnderTheirHeadings) {
  const Report r = ReportWithGaps();
  const std::vector<std::string> lines =
      Lines(FormatTable(r, {Input::kT, 20, 30, 10}, Format::kText));
  ASSERT_EQ(lines.size(), 7u);  // heading, vapour, blank, two heading rows, two rows
  // The columns end where the heading row ends; the row's notes come after.
  auto width = [](const std::string& s) {
    std::size_t w = 0;
    for (char c : s) w += (c & 0xC0) != 0x80;
    return w;
  };
  const std::size_t columns = width(lines[3]);
  EXPECT_EQ(width(lines[4]), columns);
  for (std::size_t k = 5; k < 7; ++k) {
    const auto notes = lines[k].find("  t_dew: no dew point (practically no vapour)");
    ASSERT_NE(notes, std::string::npos) << lines[k];
    EXPECT_EQ(width(lines[k].substr(0, notes)), columns) << lines[k];
  }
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
  ASSERT_EQ(j["substances"].size(), Substances().size());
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
  EXPECT_EQ(csv.size(), Substances().size() + 1);
}

}  // namespace
}  // namespace humidgas::cli
