// <sys/stat.h> for the DOS build: what an open handle is, as DOS tells it.
// DOS opens no folders, so a handle is a file or a character device.
#pragma once

#define S_IFMT 0170000
#define S_IFDIR 0040000
#define S_IFCHR 0020000
#define S_IFREG 0100000
#define S_ISDIR(mode) (((mode) & S_IFMT) == S_IFDIR)
#define S_ISCHR(mode) (((mode) & S_IFMT) == S_IFCHR)
#define S_ISREG(mode) (((mode) & S_IFMT) == S_IFREG)

extern "C" {
struct stat {
  unsigned int st_mode;  // the kind of file: S_IFREG or S_IFCHR
};

int fstat(int handle, struct stat* status);
}
