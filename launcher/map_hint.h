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
  // Whether one of the files is a main data file ("IWAD") whose directory
  // was read: then every map the game can load is among `maps`.
  bool holdsMainData;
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

// The warning for the episode and level texts the batch line hands the
// setup program, which reads each as a decimal number ("02" is 2): empty
// while the files hold the map, hold no E<digit>M<digit> map at all, or
// one of them could not be opened. Otherwise, as the game always loads its
// own main data file beneath the named ones, "E4M1 Is Not In The Wads: The
// Game's Own Map Is Played"; but when one of the files is itself a main
// data file, or the numbers name no map a file could hold (a level of 12),
// "E4M1 Does Not Exist In The Wads Or The Game's Own Data!".
void MapWarningText(const WadMapSurvey& survey, const char* episode, const char* level,
                    char (&text)[kMapHintBytes]);

// Shows the warning for the record's episode and level on the message
// line, when there is one.
void WarnIfMapMissing(const WadMapSurvey& survey, const WadStuff& wad);
