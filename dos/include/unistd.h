// <unistd.h> for the DOS build: the handle operations the launcher uses.
#pragma once

extern "C" {
typedef long off_t;

int close(int handle);
// Cuts or extends the file to `length` bytes; the handle's position stays
// where it was. 0, or -1 with errno set.
int ftruncate(int handle, off_t length);
}
