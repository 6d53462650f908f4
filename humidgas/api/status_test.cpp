#include "humidgas/api/status.h"

#include <gtest/gtest.h>

#include <cctype>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace humidgas {
namespace {

// "WetBulbBelowSearch" as a key: "wet_bulb_below_search".
std::string SnakeCase(std::string_view id) {
  std::string out;
  for (char c : id) {
    if (std::isupper(static_cast<unsigned char>(c))) {
      if (!out.empty()) out += '_';
      c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    out += c;
  }
  return out;
}

struct Row {
  std::string id, key, text;
  int value;
};

// Each row of the tables, as read back through the functions, beside the
// row itself: a row out of step with its enumerator shows here.
TEST(Tables, EveryRowIsItsEnumeratorsNameKeyAndText) {
  int i = 0;
  const std::vector<Row> statuses = {
#define HUMIDGAS_STATUS(id, key, reason) {#id, key, reason, i++},
#include "humidgas/api/status.def"
  };
  ASSERT_EQ(statuses.size(), static_cast<std::size_t>(kStatusCount));
  const std::vector<Status> numbers = {
#define HUMIDGAS_STATUS(id, ...) Status::k##id,
#include "humidgas/api/status.def"
  };
  for (std::size_t k = 0; k < statuses.size(); ++k) {
    const Row& row = statuses[k];
    SCOPED_TRACE(row.id);
    EXPECT_EQ(static_cast<int>(numbers[k]), row.value);
    EXPECT_EQ(row.key, SnakeCase(row.id));
    EXPECT_EQ(StatusKey(static_cast<Status>(row.value)), row.key);
    EXPECT_EQ(ReasonText(static_cast<Status>(row.value)), row.text);
  }
  i = 0;
  const std::vector<Row> notes = {
#define HUMIDGAS_NOTE(id, key, text, accuracy) {#id, key, text, i++},
#include "humidgas/api/notes.def"
  };
  ASSERT_EQ(notes.size(), static_cast<std::size_t>(kNoteCount));
  const std::vector<Note> note_numbers = {
#define HUMIDGAS_NOTE(id, ...) Note::k##id,
#include "humidgas/api/notes.def"
  };
  for (std::size_t k = 0; k < notes.size(); ++k) {
    const Row& row = notes[k];
    SCOPED_TRACE(row.id);
    EXPECT_EQ(static_cast<int>(note_numbers[k]), row.value);
    EXPECT_EQ(row.key, SnakeCase(row.id));
    EXPECT_EQ(NoteKey(static_cast<Note>(row.value)), row.key);
    EXPECT_EQ(NoteText(static_cast<Note>(row.value)), row.text);
  }
}

// Hosts and Python carry the numbers: a row moved or put in between changes
// them.
TEST(Tables, NumbersStayWhereHostsHaveThem) {
  EXPECT_EQ(static_cast<int>(Status::kNotAvailable), 1);
  EXPECT_EQ(static_cast<int>(Status::kNotComputed), 12);
  EXPECT_EQ(static_cast<int>(Status::kLatentHeatFarOff), 18);
  EXPECT_EQ(static_cast<int>(Note::kAnsweredAtSaturation), 11);
  EXPECT_EQ(static_cast<int>(Note::kSpecificHeatPressureSwitch), 20);
}

TEST(Statuses, EachCodeHasOneReasonAndKeyOfItsOwn) {
  std::set<std::string> reasons, keys;
  for (int i = 0; i < kStatusCount; ++i) {
    const auto s = static_cast<Status>(i);
    SCOPED_TRACE(StatusKey(s));
    EXPECT_EQ(std::string(ReasonText(s)).empty(), s == Status::kOk);
    EXPECT_TRUE(reasons.insert(ReasonText(s)).second);
    EXPECT_TRUE(keys.insert(StatusKey(s)).second);
  }
}

TEST(Notes, EachNoteHasOneSentenceAndKeyOfItsOwn) {
  std::set<std::string> texts, keys;
  for (int i = 0; i < kNoteCount; ++i) {
    const auto n = static_cast<Note>(i);
    SCOPED_TRACE(NoteKey(n));
    EXPECT_FALSE(std::string(NoteText(n)).empty());
    EXPECT_TRUE(texts.insert(NoteText(n)).second);
    EXPECT_TRUE(keys.insert(NoteKey(n)).second);
  }
}

// Each note points at a row of the accuracy page that exists, or says why
// nothing measures it.
TEST(Notes, EachNamesItsRowOfTheAccuracyPage) {
  std::ifstream file(HUMIDGAS_SOURCE_DIR "/docs/accuracy.md");
  ASSERT_TRUE(file) << "docs/accuracy.md not found";
  std::stringstream page;
  page << file.rdbuf();
  const std::string prefix = "docs/accuracy.md#";
  for (int i = 0; i < kNoteCount; ++i) {
    const auto n = static_cast<Note>(i);
    SCOPED_TRACE(NoteKey(n));
    const std::string where = NoteAccuracy(n);
    if (where.rfind(prefix, 0) == 0) {
      const std::string anchor = "id=\"" + where.substr(prefix.size()) + "\"";
      EXPECT_NE(page.str().find(anchor), std::string::npos) << where;
    } else {
      EXPECT_EQ(where.rfind("not measured: ", 0), 0u) << where;
    }
  }
}

TEST(Notes, SetHoldsWhatWasAddedOnly) {
  NoteSet set;
  EXPECT_TRUE(set.empty());
  set.Add(Note::kInertCarrier);
  set.Add(Note::kInertCarrier);
  set.Add(Note::kSupercooledWater);
  for (int i = 0; i < kNoteCount; ++i) {
    const auto n = static_cast<Note>(i);
    EXPECT_EQ(set.Contains(n), n == Note::kInertCarrier || n == Note::kSupercooledWater);
  }
}

}  // namespace
}  // namespace humidgas
