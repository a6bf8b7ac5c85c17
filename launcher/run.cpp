// One whole run: settings, the first form and the scan until a WAD file
// opens, the second form, then the batch file and the saved settings.
#include "launcher/run.h"

#include <cstdio>

#include "common/exit_codes.h"
#include "console/console.h"
#include "console/files.h"
#include "launcher/batch.h"
#include "launcher/forms.h"
#include "launcher/map_hint.h"
#include "launcher/message.h"
#include "launcher/record.h"
#include "launcher/scan.h"
#include "launcher/settings.h"
#include "launcher/vorlan.h"
#include "launcher/wait_notice.h"
#include "toolkit/field.h"

namespace {

constexpr const char* kDefaultDigit = "1";

// The first form and the scan, again while the WAD file cannot be opened.
// False when the run ends here: the form was cancelled, an Esc ended the
// scan, or episode and level cannot be had. The notice stays up after a
// scan, for the maps row's reads.
bool AskForWadAndScan(WadStuff& wad, WaitNotice& notice) {
  for (;;) {
    if (GetWadName(wad) == -1) {
      DropWadName(wad);
      ClearMessage();
      return false;
    }
    const std::int16_t result = SearchLevel(wad, &notice);
    if (result == kScanStopped) return false;
    if (result == kScanCannotOpen) {
      notice.erase();
      ShowMessage("Couldn't Open %s File!", wad.wadNames[0]);
      continue;
    }
    if (result == kScanNoCode) {
      ShowMessage("Couldn't Find Level Code. Set To Defaults Of E 1 M 1.");
      return SetDigitTexts(wad, kDefaultDigit, kDefaultDigit);
    }
    ClearMessage();
    return true;
  }
}

ConfigSave SettingsOf(const WadStuff& wad) {
  return ConfigSave{wad.comPort, wad.deathMatch, wad.skill, wad.useIpx, wad.ipxPlayers};
}

// Saves the settings beside the batch file being written. Where the two
// names are one file (a link from one to the other, both links to one
// file, a hard link), neither is written: the settings would land in the
// batch file or the line in the settings. (In a frame of its own, after the
// line is written: on DOS the stack's deepest use is the line's.)
[[gnu::noinline]] void SaveSettingsBeside(con::ReplacementFile& batch, const WadStuff& wad) {
  con::ReplacementFile settings;
  settings.start(PConfigName, "wb");
  if (batch.isSameFileAs(settings)) {
    batch.abandon();
    settings.abandon();
  }
  SaveConfigurationInto(settings, SettingsOf(wad));
}

// Writes "LoadWad.bat" and saves the settings, with the signals that end the
// program held off so neither file is left half written. Gives the length of
// the batch line, with bytes -1 when the batch file could not be written
// whole. Never part of RunLauncher's own frame, which stays on the stack
// through the forms, the DOS stack's deepest use.
[[gnu::noinline]] BatchLineLength WriteFiles(const WadStuff& wad) {
  con::CriticalSection noInterruption;
  con::ReplacementFile batch;
  batch.start(kBatchFileName, "w");
  BatchLineLength length{-1, -1};
  if (batch.stream() != nullptr) length = WriteBatchLine(batch.stream(), wad);
  SaveSettingsBeside(batch, wad);
  if (length.bytes >= 0 && !batch.commit()) length.bytes = -1;
  return length;
}

// What the end of an accepted run tells the user, and its exit code.
// The warning counts the line as DOS does, every byte the file holds; it
// is shown only when the cut takes more than the line's trailing blanks.
int ReportBatchFile(BatchLineLength length) {
  if (length.bytes < 0) {
    ShowMessage("Couldn't Write %s File!", kBatchFileName);
    return exitcode::kBatchNotWritten;
  }
  if (length.reach > kDosLineLimit) {
    ShowMessage("%s Line Is %ld Characters: DOS Cuts It At %ld!", kBatchFileName, length.bytes,
                kDosLineLimit);
  }
  return exitcode::kAccepted;
}

}  // namespace

int RunLauncher(int argc, char* argv[]) {
  con::clrscr();
  ConfigSave settings = kDefaultConfig;
  LoadConfiguration(settings);
  WadStuff wad = NewWadStuff(settings);
  TakeArguments(wad, argc, argv);

  // A second form that ends other than with Enter (it could not take its
  // fields) is cancelled too, so no line is written that the user never saw.
  // An Esc typed during the reads ends the run as Esc on a form does.
  WadMapSurvey maps;
  WaitNotice notice;
  bool namesAccepted = AskForWadAndScan(wad, notice);
  if (namesAccepted) {
    notice.startFile(0);
    SurveyWadMaps(wad, maps, &notice);
    namesAccepted = !notice.cancelled();
  }
  notice.erase();
  if (notice.cancelled()) ClearMessage();
  if (namesAccepted) ShowMapHint(maps);
  // The keys' hint goes on every way out: the last screen is the forms'.
  const bool accepted = namesAccepted && GetRestOfParameters(wad) == FK_ENTER;
  EraseKeyHint();
  if (!accepted) {
    cleanUp(wad);
    return exitcode::kCancelled;
  }
  ClearRefusal();
  const BatchLineLength length = WriteFiles(wad);
  // A batch file message, which says the line will not work, comes after.
  WarnIfMapMissing(maps, wad);
  const int code = ReportBatchFile(length);
  cleanUp(wad);
  return code;
}
