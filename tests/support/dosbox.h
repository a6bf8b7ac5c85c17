// DOSBox as a test machine: a scratch folder mounted as drive C:, a batch
// file run there by a headless DOSBox that ends by itself (or is killed
// when its time is up), and what the run left in the folder.
#pragma once

#include <optional>
#include <string>
#include <vector>

// The 4004 bytes SCRDUMP writes: the text page, then the cursor.
struct ScreenDump {
  std::string page;  // 4000 bytes: character and colour byte of each cell
  int row = -1;      // the cursor, from 0
  int column = -1;
  int firstLine = -1;  // its shape: first and last scan line
  int lastLine = -1;

  // The characters of row y (0-based), blanks at the end dropped.
  std::string rowText(int y) const;
};

class DosBox {
 public:
  // The folder of the DOS build (VORLAN.COM and the tools).
  static std::string BuildFolder();
  // Whether DOSBox and the DOS build are there; if not, why.
  static bool Ready(std::string& why);

  DosBox();
  ~DosBox();
  DosBox(const DosBox&) = delete;
  DosBox& operator=(const DosBox&) = delete;

  const std::string& folder() const { return folder_; }
  // A file of the folder, as the host names it.
  std::string path(const std::string& name) const;
  void putFile(const std::string& name, const std::string& bytes);
  // Copies NAME.COM of the DOS build into the folder.
  void putProgram(const std::string& name);
  // Makes a file of the folder unwritable even for root (the immutable
  // flag); undone when the folder goes.
  bool makeReadOnly(const std::string& name);

  // Runs the lines as RUN.BAT (after "@echo off") through CALL, then exits
  // DOSBox. False when DOSBox had to be killed or could not start.
  bool run(const std::vector<std::string>& lines, int seconds = 60);
  // The file a run left, found whatever its case (DOS upper-cases the
  // names it creates); none when there is no such file.
  std::optional<std::string> file(const std::string& name) const;
  std::optional<ScreenDump> screen(const std::string& name) const;
  // What DOSBox printed, for failure messages.
  std::string log() const;

  // Batch lines that write the errorlevel of the command before them into
  // FILE as a decimal number. Each call's labels are its own, so a batch
  // file may hold several.
  std::vector<std::string> saveErrorlevel(const std::string& file);

 private:
  std::string folder_;
  std::vector<std::string> immutable_;  // files to make writable again
  char ladder_ = 'A';                    // the first letter of the next errorlevel ladder's labels
};
