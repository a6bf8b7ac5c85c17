// The DOS runtime's "%G"-family output and strtod beside glibc's. The
// input's first 8 bytes are a double, the next 2 choose the conversion,
// its flags and precision; the rest is a text for strtod. Any difference
// in text, length, value, end or range error is a finding.
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "dos/lib/convert.h"
#include "dos/lib/format.h"

namespace {

[[noreturn]] void Differ(const char* what, const std::string& detail) {
  std::fprintf(stderr, "dos runtime differs from glibc in %s: %s\n", what, detail.c_str());
  std::abort();
}

// The significant digits of a formatted number (all its digits for 0).
int SignificantDigits(const char* text) {
  int significant = 0;
  int digits = 0;
  for (const char* p = text; *p != '\0' && *p != 'e' && *p != 'E'; ++p) {
    if (*p < '0' || *p > '9') continue;
    ++digits;
    if (significant > 0 || *p != '0') ++significant;
  }
  return significant > 0 ? significant : digits;
}

// glibc drops the zeros that '#' keeps when "%#g" rounds up to the next
// power of ten ("1.E+06" for 999999.5, where the C standard asks for all
// six digits); there only the runtime's digit count is checked.
bool GlibcDropsAlternateZeros(char conversion, bool alternate, int precision, const char* glibc,
                              const char* ours) {
  if (!alternate || (conversion != 'g' && conversion != 'G')) return false;
  const int wanted = precision < 0 ? 6 : (precision == 0 ? 1 : precision);
  return SignificantDigits(glibc) < wanted && SignificantDigits(ours) == wanted;
}

void CompareFormat(double value, std::uint8_t choice, std::uint8_t precision) {
  static const char kConversions[] = {'G', 'g', 'E', 'e', 'f', 'F'};
  std::string format = "%";
  if (choice & 0x08) format += '#';
  if (choice & 0x10) format += '+';
  if (choice & 0x20) format += ' ';
  if (choice & 0x40) format += '-';
  if (choice & 0x80) format += "012";
  const char conversion = kConversions[(choice & 0x07) % 6];
  // Fixed notation of large values is long; keep it to what fits the buffer.
  if ((conversion == 'f' || conversion == 'F') && std::fabs(value) > 1e300) return;
  const int shownPrecision = precision == 0xFF ? -1 : precision % 60;
  if (shownPrecision >= 0) format += "." + std::to_string(shownPrecision);
  format += conversion;
  char ours[1024];
  char glibc[1024];
  const int ourLength = vrt::snprintf(ours, sizeof ours, format.c_str(), value);
  const int glibcLength = std::snprintf(glibc, sizeof glibc, format.c_str(), value);
  if (ourLength == glibcLength && std::strcmp(ours, glibc) == 0) return;
  if (GlibcDropsAlternateZeros(conversion, (choice & 0x08) != 0, shownPrecision, glibc, ours)) return;
  Differ("formatting", format + ": ours \"" + ours + "\", glibc \"" + glibc + "\"");
}

void CompareStrtod(const std::string& text) {
  errno = 0;
  char* ourEnd = nullptr;
  const double ours = vrt::strtod(text.c_str(), &ourEnd);
  const bool ourRange = errno == ERANGE;
  errno = 0;
  char* glibcEnd = nullptr;
  const double glibc = std::strtod(text.c_str(), &glibcEnd);
  const bool glibcRange = errno == ERANGE;
  const bool sameValue = std::isnan(ours) ? std::isnan(glibc) && std::signbit(ours) == std::signbit(glibc)
                                          : std::memcmp(&ours, &glibc, sizeof ours) == 0;
  // The meaning of "nan(n-char-sequence)" is the implementation's: glibc
  // reads the sequence as a number and reports ERANGE when it overflows,
  // which says nothing of the NaN; the runtime does not, so for a NaN the
  // range report is not compared.
  const bool sameRange = ourRange == glibcRange || (std::isnan(ours) && std::isnan(glibc));
  if (sameValue && ourEnd == glibcEnd && sameRange) return;
  char detail[128];
  std::snprintf(detail, sizeof detail, "ours %a end %td range %d, glibc %a end %td range %d", ours,
                ourEnd - text.c_str(), ourRange, glibc, glibcEnd - text.c_str(), glibcRange);
  Differ("strtod", "\"" + text + "\": " + detail);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 10) return 0;
  double value = 0;
  std::memcpy(&value, data, sizeof value);
  CompareFormat(value, data[8], data[9]);
  CompareStrtod(std::string(reinterpret_cast<const char*>(data + 10), size - 10).c_str());
  return 0;
}
