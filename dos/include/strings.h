// <strings.h> for the DOS build.
#pragma once

extern "C" int strcasecmp(const char* left, const char* right);
