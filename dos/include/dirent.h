// <dirent.h> for the DOS build: the entries of a folder, through DOS's
// find first / find next. One folder is read at a time.
#pragma once

extern "C" {
struct dirent {
  char d_name[13];  // an 8.3 name as DOS gives it, in upper case
};

typedef struct VorlanFolder DIR;

DIR* opendir(const char* path);
struct dirent* readdir(DIR* folder);
int closedir(DIR* folder);
}
