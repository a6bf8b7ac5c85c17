// A file that no one may write, or a folder in which no one may make,
// remove or rename a file, root included: the immutable flag of Linux file
// systems (chmod does not stop root); for any other user the mode.
#pragma once

#include <string>

// Sets or clears the flag; false when the file system cannot.
bool SetImmutable(const std::string& path, bool immutable);
