// Text to double as the C library's strtod gives it: correctly rounded
// (half to even) from decimal or hexadecimal text, "inf", "infinity" and
// "nan" in any case, with the end pointer and ERANGE in errno.
#pragma once

namespace vrt {

double strtod(const char* text, char** end);

}  // namespace vrt
