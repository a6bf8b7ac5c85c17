// The hint under the second form: the maps the WAD and its add-ons hold,
// or the add-ons that cannot be opened; and the warning when the episode
// and level chosen name a map that none of them holds.
#pragma once

#include "launcher/vorlan.h"
#include "launcher/wad_directory.h"

// The screen row of the hint (0-based), below the second form and above
// the message line.
constexpr int kMapHintRow = 19;
// Room for one screen row of text and its terminator.
constexpr int kMapHintBytes = 81;

// What the named WAD files tell of their maps.
struct WadMapSurvey {
  WadMaps maps;                // every map of every file, in directory order, the WAD's first
  const char* unopened[4];     // the names that cannot be opened, in their order
  int unopenedCount;           // how many of `unopened` are set
};

// Opens each named file in turn (blank add-ons are passed over) and
// gathers its maps into the survey; the watch is asked between the blocks
// of each directory.
void SurveyWadMaps(const WadStuff& wad, WadMapSurvey& survey, ReadWatch* watch = nullptr);

// The hint's text: "Can't Open " and the names that cannot be opened, else
// "Maps In Wads: " and the maps with runs folded ("E1M1-E1M9"), cut with
// "+N More" to fit the row. Empty when no map was found.
void MapHintText(const WadMapSurvey& survey, char (&text)[kMapHintBytes]);

// Draws the hint on its row, the maps in the prompts' white on blue, the
// names that cannot be opened in the message line's white on red.
void ShowMapHint(const WadMapSurvey& survey);

// Whether episode and level (the record's texts) name no E<digit>M<digit>
// map that the files hold, while they hold some and all of them opened.
bool IsMapMissing(const WadMapSurvey& survey, const char* episode, const char* level);

// Says on the message line that the chosen map is in none of the files
// ("E4M1 Is Not In The Wads!"), when it is missing.
void WarnIfMapMissing(const WadMapSurvey& survey, const WadStuff& wad);
