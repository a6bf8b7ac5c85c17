// <fcntl.h> for the DOS build: opening a file by name as a handle.
#pragma once

#define O_RDONLY 0x0000
#define O_WRONLY 0x0001
#define O_RDWR 0x0002
#define O_CREAT 0x0100
// DOS has no FIFOs to wait on and starts no program that inherits the
// launcher's handles: these two ask for nothing there.
#define O_NONBLOCK 0
#define O_CLOEXEC 0

extern "C" {
// Opens the file; with O_CREAT a missing one is created (empty). The
// handle, or -1 with errno set. The mode of a new file is not used: DOS
// files have no permission bits.
int open(const char* name, int flags, ...);
}
