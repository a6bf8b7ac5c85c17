// The string and memory functions of <cstring>, each with the C library's
// contract.
#pragma once

#include <cstddef>

namespace vrt {

// Looks at a machine word at a time once the bytes are aligned to one.
void* memchr(const void* bytes, int value, std::size_t count);
int memcmp(const void* left, const void* right, std::size_t count);
void* memcpy(void* destination, const void* source, std::size_t count);
void* memmove(void* destination, const void* source, std::size_t count);
void* memset(void* destination, int value, std::size_t count);
char* strchr(const char* text, int character);
int strcmp(const char* left, const char* right);
int strncmp(const char* left, const char* right, std::size_t count);
char* strcpy(char* destination, const char* source);
char* strncpy(char* destination, const char* source, std::size_t count);
char* strncat(char* destination, const char* source, std::size_t count);
std::size_t strlen(const char* text);
// Compares as if both texts were in lower case (ASCII letters only).
int strcasecmp(const char* left, const char* right);

}  // namespace vrt
