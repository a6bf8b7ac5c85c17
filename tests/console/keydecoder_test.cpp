/*
 * Checks how bytes from a terminal become key codes, first with plain byte strings and then
 * against a clock. The string tests list rows of bytes and expected codes, and feed them through
 * Decode, whose flag says whether the Esc delay runs out after the bytes. The later tests drive
 * TimedKeyDecoder, which reads the time from testNow through TestClock, so no test has to sleep.
 * There expire must be called before each feed, because a held Esc has to come out before the next
 * byte can join it.
 */
#include "console/keydecoder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/decode_keys.h"

namespace {

struct SequenceCase {
  const char* name;
  // A std::string, so that a row can hold a zero byte; such a row must give its length, since a
  // bare literal would end at the zero.
  std::string bytes;
  // The keys in the order they come out: negative for extended keys such as -72 for Up, empty
  // where the bytes give no key.
  Codes codes;
};

// EXPECT rather than ASSERT lets the remaining rows run after a failure, and the row's name tells
// which one it was.
void ExpectDecoded(const std::vector<SequenceCase>& cases) {
  for (const SequenceCase& c : cases) EXPECT_EQ(Decode(c.bytes), c.codes) << c.name;
}

TEST(KeyDecoder, OrdinaryKeys) {
  ExpectDecoded({
      {"letter", "a", {'a'}},
      {"text", "A1 ~", {'A', '1', ' ', '~'}},
      {"Backspace as DEL", "\x7f", {8}},
      {"Backspace as BS", "\x08", {8}},
      {"Enter as CR", "\r", {13}},
      {"Enter as LF", "\n", {13}},
      {"Tab", "\t", {9}},
      {"Ctrl-A", "\x01", {1}},
      {"Ctrl-Space gives nothing", std::string(1, '\0'), {}},
  });
}

// An ESC that arrives together with the next byte is a meta (Alt) prefix:
// it never counts as the Esc key, which would cancel the whole form.
TEST(KeyDecoder, EscapeAloneIsToldFromAMetaPrefix) {
  // The x in the last row shows that the prefix swallows one byte only: Ctrl-A goes, the next key
  // stays.
  ExpectDecoded({
      {"Esc, then silence", "\x1b", {27}},
      {"Alt-Esc: one Esc", "\x1b\x1b", {27}},
      {"Alt-Tab, the Linux console's Shift-Tab", "\x1b\t", {-15}},
      {"Alt-Enter is ignored", "\x1b\r", {}},
      {"Alt-Backspace is ignored", "\x1b\x7f", {}},
      {"Alt-Up is Up", "\x1b\x1b[A", {-72}},
      {"Alt-Ctrl-A is ignored", "\x1b\x01x", {'x'}},
  });
}

// Strings a terminal sends of its own (a title, a colour reply, a device
// report) and mouse reports are swallowed whole, not typed into a field.
TEST(KeyDecoder, TerminalStringsAndMouseReportsAreSwallowedWhole) {
  // The trailing x proves that swallowing stops at the right byte. An X10 report has exactly three
  // bytes after the M, whatever their values: FF C3 A9 must not leave C3 A9 to be read as an e
  // acute.
  ExpectDecoded({
      {"OSC ended by BEL", "\x1b]0;title\x07x", {'x'}},
      {"OSC ended by ESC backslash", "\x1b]11;rgb:0000/0000/0000\x1b\\x", {'x'}},
      {"DCS", "\x1bP1$r0m\x1b\\x", {'x'}},
      {"APC", "\x1b_Gi=1;OK\x1b\\x", {'x'}},
      {"PM", "\x1b^private\x1b\\x", {'x'}},
      {"SOS", "\x1bXstring\x07x", {'x'}},
      {"a string cut by a new sequence", "\x1b]0;ti\x1b[A", {-72}},
      {"X10 mouse report", "\x1b[M !!x", {'x'}},
      {"X10 mouse report with high bytes", "\x1b[M\xff\xc3\xa9x", {'x'}},
      {"SGR mouse report", "\x1b[<0;10;5Mx", {'x'}},
      {"urxvt mouse report", "\x1b[32;10;5Mx", {'x'}},
  });
  con::KeyDecoder decoder;
  EXPECT_EQ(Decode(decoder, "\x1b]0;never ended", true), Codes{});
  EXPECT_EQ(Decode(decoder, "x", false), Codes{'x'}) << "the delay ends a string that never ends";
}

// In a one-byte character set the typed byte maps through the table.
TEST(KeyDecoder, OneByteCharacterSets) {
  // The table starts at byte 0x80, so E9 is entry 0x69. Entries left at zero give no key, which is
  // why A4 vanishes below, while bytes under 0x80 such as 'a' bypass the table.
  std::uint8_t latin1[128] = {};
  latin1[0xE9 - 0x80] = 0x82;  // e acute
  con::KeyDecoder decoder;
  decoder.useOneByteCharacters(latin1);
  // The literal is split because \xe9a would be read as a single hex escape.
  EXPECT_EQ(Decode(decoder, "\xe9" "a" "\xa4", true), (Codes{0x82, 'a'}));
  EXPECT_EQ(Decode(decoder, "\x1b[B", true), Codes{-80});
}

TEST(KeyDecoder, AnEscapeWaitsForTheDelayBeforeItCounts) {
  con::KeyDecoder decoder;
  EXPECT_EQ(Decode(decoder, "\x1b", false), Codes{});
  EXPECT_TRUE(decoder.pending());
  EXPECT_EQ(Decode(decoder, "", true), Codes{27});
  EXPECT_FALSE(decoder.pending());
  // The sequence is cut between two calls: the decoder holds ESC [ without giving a key, and the B
  // completes it as Down.
  EXPECT_EQ(Decode(decoder, "\x1b[", false), Codes{});
  EXPECT_TRUE(decoder.pending());
  EXPECT_EQ(Decode(decoder, "B", false), Codes{-80});
  EXPECT_FALSE(decoder.pending());
}

TEST(KeyDecoder, CursorKeysInEveryCommonForm) {
  // Terminals spell one key in several ways, and each spelling must give the same code: Home has
  // four here, all -71.
  ExpectDecoded({
      {"CSI A", "\x1b[A", {-72}},      {"CSI B", "\x1b[B", {-80}},
      {"CSI C", "\x1b[C", {-77}},      {"CSI D", "\x1b[D", {-75}},
      {"SS3 A", "\x1bOA", {-72}},      {"SS3 B", "\x1bOB", {-80}},
      {"SS3 C", "\x1bOC", {-77}},      {"SS3 D", "\x1bOD", {-75}},
      {"CSI H", "\x1b[H", {-71}},      {"SS3 H", "\x1bOH", {-71}},
      {"CSI 1~", "\x1b[1~", {-71}},    {"CSI 7~", "\x1b[7~", {-71}},
      {"CSI F", "\x1b[F", {-79}},      {"SS3 F", "\x1bOF", {-79}},
      {"CSI 4~", "\x1b[4~", {-79}},    {"CSI 8~", "\x1b[8~", {-79}},
      {"Insert", "\x1b[2~", {-82}},    {"Delete", "\x1b[3~", {-83}},
      {"Page Up", "\x1b[5~", {-73}},   {"Page Down", "\x1b[6~", {-81}},
      {"Shift-Tab", "\x1b[Z", {-15}},
  });
}

TEST(KeyDecoder, ModifiersAreTolerated) {
  // A modifier is dropped, not reported: 1;5C gives the same -77 as a plain C.
  ExpectDecoded({
      {"Ctrl-Right", "\x1b[1;5C", {-77}},
      {"Shift-Home", "\x1b[1;2H", {-71}},
      {"Ctrl-Delete", "\x1b[3;5~", {-83}},
      {"Alt-Page Down", "\x1b[6;3~", {-81}},
      {"Ctrl-Up, SS3 with a modifier", "\x1bO5A", {-72}},
      {"rxvt Shift-Up", "\x1b[a", {-72}},
      {"rxvt Ctrl-Left", "\x1bOd", {-75}},
      {"rxvt Ctrl-Home", "\x1b[7^", {-71}},
      {"rxvt Shift-Delete", "\x1b[3@", {-83}},
  });
}

TEST(KeyDecoder, FunctionKeys) {
  // Neither side is evenly numbered, so one offset cannot serve: F5 is 15 but F6 is 17, and the
  // codes jump from -68 for F10 to -133 for F11.
  ExpectDecoded({
      {"F1 as SS3 P", "\x1bOP", {-59}},      {"F4 as SS3 S", "\x1bOS", {-62}},
      {"F1 as CSI 11~", "\x1b[11~", {-59}},  {"F5", "\x1b[15~", {-63}},
      {"F6", "\x1b[17~", {-64}},             {"F10", "\x1b[21~", {-68}},
      {"F11", "\x1b[23~", {-133}},           {"F12", "\x1b[24~", {-134}},
      {"Linux console F1", "\x1b[[A", {-59}}, {"Linux console F5", "\x1b[[E", {-63}},
      {"Shift-F1", "\x1b[1;2P", {-59}},
      {"rxvt F2 as CSI 12~", "\x1b[12~", {-60}},
      {"F7", "\x1b[18~", {-65}},
  });
}

TEST(KeyDecoder, TheKeypadInApplicationMode) {
  // Most finals lie 0x40 above their character, as p (0x70) does for 0 (0x30); X for the equals
  // sign does not.
  ExpectDecoded({
      {"keypad Enter", "\x1bOM", {13}},
      {"keypad 0 and 9", "\x1bOp\x1bOy", {'0', '9'}},
      {"keypad minus", "\x1bOm", {'-'}},
      {"keypad star and equals", "\x1bOj\x1bOX", {'*', '='}},
  });
}

// Nothing of a sequence we do not know comes out as keys, and the key after
// it is read as itself.
TEST(KeyDecoder, UnknownSequencesAreSwallowedWhole) {
  // The long row holds later parameters such as 3 and 5 that would name Delete and Page Up if they
  // stood first. The huge number exceeds 64 bits and must still not turn into a known key.
  ExpectDecoded({
      {"CSI 99~", "\x1b[99~x", {'x'}},
      {"CSI without a number", "\x1b[~x", {'x'}},
      {"a private reply", "\x1b[?1;2cx", {'x'}},
      {"an intermediate byte", "\x1b[2 qx", {'x'}},
      {"an unknown final", "\x1b[5Gx", {'x'}},
      {"many parameters", "\x1b[99;2;3;4;5;6;7;8;9;10;11;12;13;14;15;16;17;18~x", {'x'}},
      {"a huge number", "\x1b[99999999999999999999~x", {'x'}},
      {"unknown SS3", "\x1bOzx", {'x'}},
      {"an rxvt Ctrl final after SS3", "\x1bO^x", {'x'}},
      {"Alt-a", "\x1b" "ax", {'x'}},
      {"Alt-Ctrl-Space", std::string("\x1b\0x", 3), {'x'}},
      {"Linux console, unknown", "\x1b[[Zx", {'x'}},
      {"bracketed paste marker", "\x1b[200~x", {'x'}},
  });
}

TEST(KeyDecoder, ASequenceCutShortIsDropped) {
  ExpectDecoded({
      {"CSI, then silence", "\x1b[", {}},
      {"CSI 1;, then silence", "\x1b[1;", {}},
      {"SS3, then silence", "\x1bO", {}},
      {"a new Esc ends an unfinished CSI", "\x1b[1\x1b[A", {-72}},
      {"a control byte ends an unfinished CSI", "\x1b[1\r", {13}},
  });
  // With the unfinished CSI still held, x would be taken as its final byte and lost.
  con::KeyDecoder decoder;
  EXPECT_EQ(Decode(decoder, "\x1b[", true), Codes{});
  EXPECT_EQ(Decode(decoder, "x", false), Codes{'x'}) << "the decoder starts afresh";
}

TEST(KeyDecoder, Utf8CharactersOfCodePage437) {
  // Code page bytes stay positive, up to 0xFF, so they cannot be mistaken for the negative
  // extended keys. The left arrow gives nothing, since its byte 0x1B is 27, the Esc key.
  ExpectDecoded({
      {"e acute", "\xc3\xa9", {0x82}},
      {"right guillemet", "\xc2\xbb", {0xAF}},
      {"full block", "\xe2\x96\x88", {0xDB}},
      {"no-break space", "\xc2\xa0", {0xFF}},
      {"two in a row", "\xc3\xa9\xc3\xa0", {0x82, 0x85}},
      {"a picture of a control code", "\xe2\x86\x90", {}},  // left arrow, byte 0x1B
      {"the euro sign, not in the code page", "\xe2\x82\xac", {}},
      {"four bytes", "\xf0\x9f\x98\x80", {}},
      {"a stray continuation byte", "\x80x", {'x'}},
      {"no UTF-8 lead byte", "\xffx", {'x'}},
      {"a character cut short", "\xc3x", {'x'}},
  });
}

// The Esc delay on a clock of the test's own: each byte comes at its time,
// and where the delay runs out before the next byte the terminal's wait
// ends there, as the terminal backend waits.
std::int64_t testNow = 0;  // nanoseconds
std::int64_t TestClock() { return testNow; }

struct TimedByte {
  // Counted from the start of the row, not from the previous byte, so the times must rise along
  // the row.
  std::int64_t atMicroseconds;
  char byte;
};

struct DelayCase {
  const char* name;
  int delayMs;
  std::vector<TimedByte> bytes;
  Codes codes;
};

Codes DecodeInTime(const DelayCase& c) {
  con::TimedKeyDecoder decoder(TestClock, c.delayMs);
  Codes codes;
  // Both expire and feed return kNone when no key is complete, and that is not a key to record.
  auto take = [&codes](std::int16_t key) {
    if (key != con::key::kNone) codes.push_back(key);
  };
  testNow = 0;
  for (const TimedByte& timed : c.bytes) {
    testNow = timed.atMicroseconds * 1000;
    take(decoder.expire());  // the wait ended at the delay, before this byte
    take(decoder.feed(static_cast<std::uint8_t>(timed.byte)));
  }
  // One full delay after the last byte releases an Esc still held. The 64-bit factor keeps the
  // product from overflowing int for delays above 2147 ms.
  testNow += std::int64_t{c.delayMs} * 1000000;
  take(decoder.expire());
  return codes;
}

TEST(TimedKeyDecoder, ASequenceSplitWithinTheDelayIsItsKey) {
  // The limit itself counts as run out: at 299999 microseconds the '[' still joins the Esc, at
  // 300000 the Esc comes out first and '[' and B are typed as text. The Home row lasts 750 ms in
  // all but passes, as no gap exceeds 250 ms.
  const DelayCase cases[] = {
      {"Down, split 100 ms", 300, {{0, '\x1b'}, {100000, '['}, {100001, 'B'}}, {-80}},
      {"Down, split just inside the delay", 300, {{0, '\x1b'}, {299999, '['}, {300000, 'B'}}, {-80}},
      {"Down, split at the delay", 300, {{0, '\x1b'}, {300000, '['}, {300001, 'B'}}, {27, '[', 'B'}},
      {"Up, split 600 ms", 300, {{0, '\x1b'}, {600000, '['}, {600001, 'A'}}, {27, '[', 'A'}},
      {"Up, split 600 ms with 1500 ms", 1500, {{0, '\x1b'}, {600000, '['}, {600001, 'A'}}, {-72}},
      {"the delay counts from the last byte", 300,
       {{0, '\x1b'}, {250000, '['}, {500000, '1'}, {750000, '~'}}, {-71}},
      {"a lone Esc once the delay ran out", 300, {{0, '\x1b'}}, {27}},
      {"no delay at all", 0, {{0, '\x1b'}, {1, '['}, {2, 'B'}}, {27, '[', 'B'}},
  };
  for (const DelayCase& c : cases) EXPECT_EQ(DecodeInTime(c), c.codes) << c.name;
}

TEST(TimedKeyDecoder, TheWaitLastsWhatIsLeftOfTheDelayRoundedUp) {
  con::TimedKeyDecoder decoder(TestClock, 300);
  testNow = 5000000000;
  EXPECT_EQ(decoder.waitLimitMs(), -1) << "nothing held back: no limit";
  decoder.feed(0x1B);
  EXPECT_EQ(decoder.waitLimitMs(), 300);
  // 100.5 ms have passed, so 199.5 are left and the wait is 200; rounding down would end it before
  // the delay.
  testNow += 100500000;
  EXPECT_EQ(decoder.waitLimitMs(), 200);
  EXPECT_EQ(decoder.expire(), con::key::kNone) << "the delay has not run out";
  // Now 299999999 ns have passed. The single nanosecond left still asks for 1 ms, as 0 would mean
  // the delay is over.
  testNow += 199499999;
  EXPECT_EQ(decoder.waitLimitMs(), 1);
  testNow += 1;
  EXPECT_EQ(decoder.waitLimitMs(), 0);
  EXPECT_EQ(decoder.expire(), con::key::kEscape);
  EXPECT_EQ(decoder.waitLimitMs(), -1);
}

}  // namespace
