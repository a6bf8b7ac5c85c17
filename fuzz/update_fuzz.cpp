// upDate and dateFormatCheck on arbitrary edit text, flags and validator
// verdicts. The result is one of the codes its type documents, the same as
// a model of the check computes; an accepted text is stored exactly as it
// reads (a date as its day, month and year, a float as the double rounded
// to nearest); a refusal or a pass without UD_WRITE stores nothing; the
// edit text and the flag bits above UD_WRITE change nothing; the screen
// changes only where the field's window is drawn again after a validator,
// and then shows the text.
#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <cerrno>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "console/console.h"
#include "console/memory/memory.h"
#include "fuzz/fuzz_console.h"
#include "toolkit/field.h"

namespace {

// Longest text a run uses. LLVMFuzzerTestOneInput cuts the input to it, because RunUpDate copies
// the text into the field's edit buffer without a length check of its own.
constexpr std::int16_t kMaxLength = 120;
constexpr std::int16_t kWidth = 10;  // the field's window, at the top-left corner
// One byte more than the longest text, so that an FT_STRING variable has room for its terminator.
constexpr std::size_t kVariableBytes = kMaxLength + 1;

// The validator's verdict for this input, and what it saw.
std::int16_t verdict = 0;
int validatorCalls = 0;
const char* validatorSaw = nullptr;

// Keeps the pointer rather than a copy of the text, so that RunUpDate can tell by address whether
// the field passed its own edit buffer.
std::int16_t ScriptedValidator(char* text) {
  ++validatorCalls;
  validatorSaw = text;
  return verdict;
}

// Aborting is what makes libFuzzer keep the input as a crash, so every failed expectation ends
// here and no caller handles a return.
[[noreturn]] void fail(const char* what, FieldType type, std::uint8_t flags, const std::string& text,
                       std::int16_t result) {
  std::fprintf(stderr, "upDate: %s\n  type %d flags %d result %d text \"%s\"\n", what, type, flags,
               result, text.c_str());
  std::abort();
}

// Day/month/year as the check reads them: the codes that depend only on
// where the separators are, and the three values when every part is short
// enough that its decimal value is beyond doubt.
struct DateReading {
  std::int16_t formatCode = 0;  // 1-4, or 0 when the form is right
  // False when a part has more than nine digits. The model then predicts no values, and
  // CheckResult only asks for a code from 0 to 7.
  bool valuesKnown = false;
  long day = 0, month = 0, year = 0;
};

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Every character that is not a digit counts as a separator, a sign or a blank too: "-1/2/3" has
// three of them and gets code 1.
DateReading ReadDate(const std::string& text) {
  DateReading reading;
  std::vector<std::size_t> separators;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (IsDigit(text[i])) continue;
    separators.push_back(i);
    if (separators.size() == 3) {
      reading.formatCode = 1;
      return reading;
    }
  }
  // The order decides texts with two faults: "//5" gives 2, not 3, and "1//" gives 3, not 4. The
  // count comes first because the later tests index both separators.
  if (separators.size() < 2) reading.formatCode = 1;
  else if (separators[0] == 0) reading.formatCode = 2;
  else if (separators[1] == separators[0] + 1) reading.formatCode = 3;
  else if (separators[1] == text.size() - 1) reading.formatCode = 4;
  if (reading.formatCode != 0) return reading;

  // For "12/3/1999" the separators are at 2 and 4: the day is the 2 characters from 0, the month
  // the 4 - 2 - 1 = 1 character from 3, the year the rest from 5.
  const std::string dayText = text.substr(0, separators[0]);
  const std::string monthText = text.substr(separators[0] + 1, separators[1] - separators[0] - 1);
  const std::string yearText = text.substr(separators[1] + 1);
  // Nine digits are at most 999999999, which fits a 32-bit long, so strtol below cannot overflow.
  reading.valuesKnown = dayText.size() <= 9 && monthText.size() <= 9 && yearText.size() <= 9;
  if (reading.valuesKnown) {
    reading.day = std::strtol(dayText.c_str(), nullptr, 10);
    reading.month = std::strtol(monthText.c_str(), nullptr, 10);
    reading.year = std::strtol(yearText.c_str(), nullptr, 10);
  }
  return reading;
}

// Narrows through the unsigned types, keeping the low 8 or 16 bits: day 257 becomes 1, day 200
// becomes -56, year 40000 becomes -25536. ExpectedDateCode judges these wrapped values, not the
// digits typed.
date DateOf(const DateReading& reading) {
  date value{};
  value.year = static_cast<std::int16_t>(static_cast<std::uint16_t>(reading.year));
  value.day = static_cast<std::int8_t>(static_cast<std::uint8_t>(reading.day));
  value.month = static_cast<std::int8_t>(static_cast<std::uint8_t>(reading.month));
  return value;
}

// Works on a date whose form is already right, and without UD_CHECK accepts any values. With it,
// 31/2 gives 6 and 29/2/1999 gives 7 (1999 % 4 is 3), while 29/2/1900 passes, as only divisibility
// by 4 counts.
std::int16_t ExpectedDateCode(const date& value, std::uint8_t flags) {
  static constexpr int kDays[12] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if ((flags & UD_CHECK) == 0) return 0;
  // Must stay before the day test, which uses the month as an index into kDays.
  if (value.month < 1 || value.month > 12) return 5;
  if (value.day < 1 || value.day > kDays[value.month - 1]) return 6;
  if (value.day == 29 && value.month == 2 && value.year % 4 > 0) return 7;
  return 0;
}

// Zero is inside the range although it is below the lower bound. A NaN is inside too, since each
// comparison with it is false; an infinity is outside.
bool OutsideFloatRange(double value) {
  return std::fabs(value) > 3.37E+38 || (value != 0.0 && std::fabs(value) < 8.43E-37);
}

// Puts errno back after its own strtod, so that asking the question does not disturb the report
// RunUpDate is examining.
bool RefusedForMagnitude(const std::string& text) {
  const int saved = errno;
  const bool outside = OutsideFloatRange(std::strtod(text.c_str(), nullptr));
  errno = saved;
  return outside;
}

// The result of the floating-point check by the standard conversion.
std::int16_t ExpectedFloatingCode(const std::string& text, bool isFloat) {
  // strtod sets errno on a range error but does not clear it on success, so an old value would be
  // taken for this text's.
  errno = 0;
  char* stop = nullptr;
  const double value = std::strtod(text.c_str(), &stop);
  const bool rangeError = errno == ERANGE;
  errno = 0;
  // For a float the magnitude is judged before trailing characters: "1e39x" gives -2 as a float
  // but -1 as a double. The empty text converts to 0 with nothing left over, so it gives 0.
  if (isFloat && OutsideFloatRange(value)) return -2;
  if (*stop != '\0') return -1;
  return rangeError ? -2 : 0;
}

bool SameBits(const void* a, const void* b, std::size_t n) { return std::memcmp(a, b, n) == 0; }

// A double rounded to nearest as a float: beyond the largest float, the
// largest float below the point half its last place above it, infinity
// from there on.
float RoundedToFloat(double value) {
  // C++ leaves a conversion outside the float's range undefined, so only a NaN or a magnitude up
  // to FLT_MAX is cast; anything larger is decided by comparison.
  const double largest = FLT_MAX;
  if (std::isnan(value) || std::fabs(value) <= largest) return static_cast<float>(value);
  const double lastPlace = largest - static_cast<double>(std::nextafter(FLT_MAX, 0.0f));
  const float magnitude = std::fabs(value) < largest + lastPlace / 2 ? FLT_MAX : INFINITY;
  return std::signbit(value) ? -magnitude : magnitude;
}

struct Run {
  std::int16_t result;
  // Aligned for the widest type a field may store here, since the same bytes serve as a date, an
  // integer, a double or a string.
  alignas(8) std::uint8_t variable[kVariableBytes];
};

// Runs upDate once on a fresh field and checks what holds for any type: edit text, screen,
// validator calls and errno. The result and the variable go back to the caller for CheckResult and
// CheckStored. The text must be at most kMaxLength characters without a NUL.
Run RunUpDate(FieldType type, const std::string& text, std::uint8_t flags,
              const std::uint8_t* startBytes, bool withValidator) {
  Run run{};
  std::memcpy(run.variable, startBytes, kVariableBytes);
  run.variable[kVariableBytes - 1] = 0;
  Field field;
  if (field.setUp(run.variable, 0, 0, kWidth, kMaxLength, 15, 1, type,
                  withValidator ? ScriptedValidator : nullptr) != 0) {
    fail("setUp failed", type, flags, text, -99);
  }
  std::memcpy(field.editBuffer, text.c_str(), text.size() + 1);
  // Copied after setUp, so that only what upDate itself changes on the screen counts.
  std::vector<std::uint8_t> screen(con::TextBuffer, con::TextBuffer + con::kBufferBytes);
  validatorCalls = 0;
  validatorSaw = nullptr;
  run.result = field.upDate(flags);
  if (text != field.editBuffer) fail("the edit text changed", type, flags, text, run.result);
  const bool validated = withValidator && (flags & UD_CHECK) != 0;
  if (validated) {
    // The window, drawn again from the validator's text: the first cells.
    for (int cell = 0; cell < kWidth; ++cell) {
      const char shown = cell < static_cast<int>(text.size()) ? text[cell] : ' ';
      if (con::MemoryConsole::charAt(cell, 0) != shown)
        fail("the window does not show the text after the validator", type, flags, text,
             run.result);
      // Takes the redrawn cell, character and attribute, into the copy. The comparison of the
      // whole buffer below then still catches a change in any cell outside the window.
      screen[cell * 2] = con::TextBuffer[cell * 2];
      screen[cell * 2 + 1] = con::TextBuffer[cell * 2 + 1];
    }
  }
  if (!SameBits(screen.data(), con::TextBuffer, screen.size()))
    fail("the screen changed", type, flags, text, run.result);
  if (validated) {
    if (validatorCalls != 1 || validatorSaw != field.editBuffer)
      fail("the validator was not called once with the edit text", type, flags, text, run.result);
  } else if (validatorCalls != 0) {
    fail("the validator ran without UD_CHECK", type, flags, text, run.result);
  }
  // Left out when the validator refused, because upDate's result is then the verdict and not a
  // date code.
  if (type == FT_DATE && !(withValidator && verdict != 0 && (flags & UD_CHECK) != 0)) {
    date record{};
    std::memcpy(&record, startBytes, sizeof record);
    const date before = record;
    const std::int16_t direct = field.dateFormatCheck(record, flags);
    if (direct != run.result) fail("dateFormatCheck differs from upDate", type, flags, text, direct);
    if (direct != 0 || (flags & UD_WRITE) == 0) {
      if (!SameBits(&record, &before, sizeof record))
        fail("dateFormatCheck stored without accepting and writing", type, flags, text, direct);
    }
  }
  // The range error is reset where the conversion's report refused the text
  // (a float refused for its magnitude leaves the report as it stands).
  if ((type == FT_FLOAT || type == FT_DOUBLE) && run.result == -2 && errno != 0 &&
      !(type == FT_FLOAT && RefusedForMagnitude(text))) {
    fail("a range error was left reported", type, flags, text, run.result);
  }
  return run;
}

void CheckStored(FieldType type, const std::string& text, std::uint8_t flags, const Run& run,
                 const std::uint8_t* startBytes) {
  const bool stored = run.result == 0 && (flags & UD_WRITE) != 0;
  if (!stored) {
    // Leaves out the last byte, which RunUpDate sets to zero itself.
    if (!SameBits(run.variable, startBytes, kVariableBytes - 1))
      fail("the variable changed without an accepted write", type, flags, text, run.result);
    return;
  }
  switch (type) {
    case FT_DATE: {
      const DateReading reading = ReadDate(text);
      if (!reading.valuesKnown) return;
      date expected = DateOf(reading);
      date got{};
      std::memcpy(&got, run.variable, sizeof got);
      if (got.year != expected.year || got.day != expected.day || got.month != expected.month)
        fail("the stored date is not the text's", type, flags, text, run.result);
      return;
    }
    case FT_INT:
    case FT_LONG: {
      errno = 0;
      const long value = std::strtol(text.c_str(), nullptr, 10);
      // Where long has 64 bits, strtol accepts values that a 32-bit long cannot hold; for those no
      // stored value is predicted.
      const bool fits = errno == 0 && value >= INT32_MIN && value <= INT32_MAX;
      errno = 0;
      if (!fits) return;
      if (type == FT_INT) {
        std::int16_t got;
        std::memcpy(&got, run.variable, sizeof got);
        // For example, "70000" must be stored as 70000 - 65536 = 4464.
        if (got != static_cast<std::int16_t>(static_cast<std::uint16_t>(value)))
          fail("the stored int is not the low 16 bits of the text's value", type, flags, text, 0);
      } else {
        std::int32_t got;
        std::memcpy(&got, run.variable, sizeof got);
        if (got != value) fail("the stored long is not the text's value", type, flags, text, 0);
      }
      return;
    }
    case FT_FLOAT:
    case FT_DOUBLE: {
      const double value = std::strtod(text.c_str(), nullptr);
      errno = 0;
      if (type == FT_FLOAT) {
        float got;
        std::memcpy(&got, run.variable, sizeof got);
        const float expected = RoundedToFloat(value);
        // A NaN is unequal even to itself, so two NaNs are matched separately.
        if (!(got == expected || (std::isnan(got) && std::isnan(expected))))
          fail("the stored float is not the text's value", type, flags, text, 0);
      } else {
        double got;
        std::memcpy(&got, run.variable, sizeof got);
        if (!(got == value || (std::isnan(got) && std::isnan(value))))
          fail("the stored double is not the text's value", type, flags, text, 0);
      }
      return;
    }
    case FT_STRING:
      if (text != reinterpret_cast<const char*>(run.variable))
        fail("the stored string is not the text", type, flags, text, 0);
      return;
  }
}

// A refusal by the validator comes before any check of the text. Otherwise the model expects 0 for
// integers and strings, a date's form code whatever the flags, and a floating-point code only with
// UD_CHECK.
void CheckResult(FieldType type, const std::string& text, std::uint8_t flags, bool withValidator,
                 std::int16_t result) {
  if (withValidator && verdict != 0 && (flags & UD_CHECK) != 0) {
    if (result != verdict) fail("the validator's refusal was not passed on", type, flags, text, result);
    return;
  }
  std::int16_t expected = 0;
  bool known = true;
  switch (type) {
    case FT_DATE: {
      const DateReading reading = ReadDate(text);
      if (reading.formatCode != 0) {
        expected = reading.formatCode;
      } else if (reading.valuesKnown) {
        expected = ExpectedDateCode(DateOf(reading), flags);
      } else {
        known = false;
        if (result < 0 || result > 7) fail("a date code outside 0-7", type, flags, text, result);
      }
      break;
    }
    case FT_FLOAT:
    case FT_DOUBLE:
      if ((flags & UD_CHECK) != 0) expected = ExpectedFloatingCode(text, type == FT_FLOAT);
      break;
    default:
      break;
  }
  if (known && result != expected) fail("not the documented result", type, flags, text, result);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider input(data, size);
  FuzzConsole console;

  // The order of these Consume calls fixes what each input byte means; changing it gives saved
  // inputs another meaning.
  const auto type = static_cast<FieldType>(input.ConsumeIntegralInRange<int>(FT_DATE, FT_STRING));
  const auto flags = input.ConsumeIntegral<std::uint8_t>();
  const bool withValidator = input.ConsumeBool();
  verdict = input.ConsumeBool() ? input.ConsumeIntegral<std::int16_t>() : 0;
  std::uint8_t startBytes[kVariableBytes] = {};
  const std::vector<std::uint8_t> start = input.ConsumeBytes<std::uint8_t>(8);
  // A short input can yield fewer than 8 bytes or none; the rest of startBytes stays zero.
  if (!start.empty()) std::memcpy(startBytes, start.data(), start.size());
  std::string text = input.ConsumeRemainingBytesAsString();
  // Cuts at the first NUL or at 120 characters, whichever comes first; without a NUL, find returns
  // npos and the limit wins.
  text = text.substr(0, std::min(text.find('\0'), static_cast<std::size_t>(kMaxLength)));

  // RunUpDate takes a leftover errno for one that upDate left, so it must be zero before each run.
  errno = 0;
  const Run run = RunUpDate(type, text, flags, startBytes, withValidator);
  CheckResult(type, text, flags, withValidator, run.result);
  CheckStored(type, text, flags, run, startBytes);

  errno = 0;
  // The same input again with only the two known flags: result and variable, to the last byte,
  // must match the first run.
  const Run plain = RunUpDate(type, text, static_cast<std::uint8_t>(flags & (UD_CHECK | UD_WRITE)),
                              startBytes, withValidator);
  if (plain.result != run.result || !SameBits(plain.variable, run.variable, kVariableBytes))
    fail("flag bits above UD_WRITE changed the outcome", type, flags, text, plain.result);
  return 0;
}
