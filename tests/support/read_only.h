// A file that no one may write, root included: the immutable flag of
// Linux file systems (chmod does not stop root); for any other user the
// file's mode.
#pragma once

#include <string>

// Sets or clears the flag; false when the file system cannot.
bool SetImmutable(const std::string& path, bool immutable);
