#include "humidgas/api/status.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace humidgas {
namespace {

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
