#include "launcher/map_hint.h"

#include <cstdio>
#include <cstring>

#include "console/files.h"
#include "launcher/message.h"
#include "toolkit/dtext.h"

namespace {

constexpr int kRowWidth = kMapHintBytes - 1;
// Room for "+N More" with any int N, and its terminator.
constexpr int kMoreBytes = 24;

// One row of text built piece by piece, each piece after one blank.
class HintLine {
 public:
  HintLine(char (&text)[kMapHintBytes], const char* lead) : text_(text) {
    std::snprintf(text_, kMapHintBytes, "%s", lead);
    length_ = static_cast<int>(std::strlen(text_));
  }

  // Whether the piece fits, with room left after it for the "+N More" of
  // the `after` things that would still be left out.
  bool fits(const char* piece, int after) const {
    const int more = after > 0 ? moreLength(after) : 0;
    return length_ + 1 + static_cast<int>(std::strlen(piece)) + more <= kRowWidth;
  }

  int length() const { return length_; }

  void append(const char* piece) {
    std::snprintf(text_ + length_, static_cast<std::size_t>(kMapHintBytes - length_), " %s", piece);
    length_ = static_cast<int>(std::strlen(text_));
  }

  void appendMore(int left) {
    char more[kMoreBytes];
    formatMore(left, more);
    append(more);
  }

 private:
  static void formatMore(int left, char (&more)[kMoreBytes]) {
    std::snprintf(more, sizeof more, "+%d More", left);
  }
  static int moreLength(int left) {
    char more[kMoreBytes];
    formatMore(left, more);
    return 1 + static_cast<int>(std::strlen(more));
  }

  char* text_;  // the row's text so far, terminated
  int length_;  // its length
};

// Appends the pieces that `pieces` gives, in order: all of them when they
// fit, else as many as fit with the rest told as "+N More", N the things
// they stand for. `pieces` fills a piece's text and gives how many things
// it stands for, 0 when no piece is left; a copy starts from the first.
template <typename Pieces>
void AppendPieces(HintLine& line, int things, Pieces pieces) {
  char piece[kMapHintBytes];
  Pieces measure = pieces;
  int length = 0;
  while (measure(piece) > 0) length += 1 + static_cast<int>(std::strlen(piece));
  const bool allFit = line.length() + length <= kRowWidth;
  int left = things;
  while (left > 0) {
    const int stands = pieces(piece);
    if (stands == 0 || (!allFit && !line.fits(piece, left - stands))) break;
    line.append(piece);
    left -= stands;
  }
  if (left > 0) line.appendMore(left);
}

// The names that cannot be opened, one piece each.
class UnopenedNames {
 public:
  explicit UnopenedNames(const WadMapSurvey& survey) : survey_(survey) {}

  int operator()(char (&piece)[kMapHintBytes]) {
    if (next_ >= survey_.unopenedCount) return 0;
    std::snprintf(piece, sizeof piece, "%s", survey_.unopened[next_++]);
    return 1;
  }

 private:
  const WadMapSurvey& survey_;
  int next_ = 0;  // the first name not yet given
};

// Whether map `next` follows map `code` in play: the next level of the same
// episode, or the next MAP number.
bool FollowsOn(int code, int next) {
  if (next != code + 1) return false;
  return code >= kFirstMapCode || next % 10 != 0;
}

// The maps in their order, a run of maps that follow on as one piece.
class MapRuns {
 public:
  explicit MapRuns(const WadMaps& maps) : maps_(maps) {}

  int operator()(char (&piece)[kMapHintBytes]) {
    if (next_ >= maps_.count) return 0;
    const int first = next_;
    while (next_ + 1 < maps_.count && FollowsOn(maps_.codes[next_], maps_.codes[next_ + 1])) {
      ++next_;
    }
    const int last = next_++;
    char firstName[6];
    char lastName[6];
    WadMapName(maps_.codes[first], firstName);
    WadMapName(maps_.codes[last], lastName);
    if (first == last) {
      std::snprintf(piece, sizeof piece, "%s", firstName);
    } else {
      std::snprintf(piece, sizeof piece, "%s-%s", firstName, lastName);
    }
    return last - first + 1;
  }

 private:
  const WadMaps& maps_;
  int next_ = 0;  // the first map not yet given
};

bool HoldsEpisodeMap(const WadMaps& maps) {
  for (int k = 0; k < maps.count; ++k) {
    if (maps.codes[k] < kFirstMapCode) return true;
  }
  return false;
}

// The number a C program reads from the text: an optional sign, then the
// digits up to the first other character; 0 without digits. The texts are
// at most a few characters long, so the value cannot overflow.
int NumberRead(const char* text) {
  const bool negative = *text == '-';
  if (*text == '-' || *text == '+') ++text;
  int value = 0;
  for (; *text >= '0' && *text <= '9' && value < 10000; ++text) {
    value = value * 10 + (*text - '0');
  }
  return negative ? -value : value;
}

bool IsDigitValue(int value) { return value >= 0 && value <= 9; }

// Whether the open file is a main data file: its first bytes are "IWAD".
// Read from the stream the directory came from, never from the name again.
bool IsMainDataFile(std::FILE* file) {
  char magic[4];
  return std::fseek(file, 0, SEEK_SET) == 0 && std::fread(magic, 1, sizeof magic, file) == sizeof magic &&
         std::memcmp(magic, "IWAD", sizeof magic) == 0;
}

}  // namespace

void SurveyWadMaps(const WadStuff& wad, WadMapSurvey& survey, ReadWatch* watch) {
  survey = WadMapSurvey{};
  for (const char* name : wad.wadNames) {
    if (name == nullptr || *name == '\0') continue;
    std::FILE* file = con::OpenRegularFile(name, "rb");
    if (file == nullptr) {
      survey.unopened[survey.unopenedCount++] = name;
      continue;
    }
    if (ReadWadMaps(file, survey.maps, watch) && IsMainDataFile(file)) survey.holdsMainData = true;
    std::fclose(file);
  }
}

void MapHintText(const WadMapSurvey& survey, char (&text)[kMapHintBytes]) {
  text[0] = '\0';
  if (survey.unopenedCount > 0) {
    HintLine line(text, "Can't Open");
    AppendPieces(line, survey.unopenedCount, UnopenedNames(survey));
    return;
  }
  if (survey.maps.count == 0) return;
  HintLine line(text, "Maps In Wads:");
  AppendPieces(line, survey.maps.count, MapRuns(survey.maps));
}

void ShowMapHint(const WadMapSurvey& survey) {
  char text[kMapHintBytes];
  MapHintText(survey, text);
  if (text[0] == '\0') return;
  const bool failure = survey.unopenedCount > 0;
  OutString(0, kMapHintRow, text, failure ? ColBitsToByte(15, 4, 0) : ColBitsToByte(15, 1, 0));
}

void MapWarningText(const WadMapSurvey& survey, const char* episode, const char* level,
                    char (&text)[kMapHintBytes]) {
  text[0] = '\0';
  if (survey.unopenedCount > 0 || !HoldsEpisodeMap(survey.maps)) return;
  const int e = NumberRead(episode);
  const int m = NumberRead(level);
  const bool nameable = IsDigitValue(e) && IsDigitValue(m);
  if (nameable && survey.maps.held[e * 10 + m]) return;
  if (nameable && !survey.holdsMainData) {
    std::snprintf(text, kMapHintBytes, "E%dM%d Is Not In The Wads: The Game's Own Map Is Played",
                  e, m);
  } else {
    std::snprintf(text, kMapHintBytes, "E%dM%d Does Not Exist In The Wads Or The Game's Own Data!",
                  e, m);
  }
}

void WarnIfMapMissing(const WadMapSurvey& survey, const WadStuff& wad) {
  char text[kMapHintBytes];
  MapWarningText(survey, wad.episode, wad.level, text);
  if (text[0] != '\0') ShowMessage("%s", text);
}
