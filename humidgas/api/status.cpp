#include "humidgas/api/status.h"

namespace humidgas {
namespace {

struct StatusRow {
  const char* key;
  const char* reason;
};

constexpr StatusRow kStatuses[] = {
#define HUMIDGAS_STATUS(id, key, reason) {key, reason},
#include "humidgas/api/status.def"
};

struct NoteRow {
  const char* key;
  const char* text;
  const char* accuracy;
};

constexpr NoteRow kNotes[] = {
#define HUMIDGAS_NOTE(id, key, text, accuracy) {key, text, accuracy},
#include "humidgas/api/notes.def"
};

}  // namespace

const char* ReasonText(Status status) { return kStatuses[static_cast<int>(status)].reason; }
const char* StatusKey(Status status) { return kStatuses[static_cast<int>(status)].key; }
const char* NoteText(Note note) { return kNotes[static_cast<int>(note)].text; }
const char* NoteKey(Note note) { return kNotes[static_cast<int>(note)].key; }
const char* NoteAccuracy(Note note) { return kNotes[static_cast<int>(note)].accuracy; }

}  // namespace humidgas
