// Every exit code the program can end with, on both homes (on DOS the exit
// code is the errorlevel). Each layer names its codes from here, the DOS
// entry's assembly included, which sees only the macros below.
//
// The build checks the users' tables against this list
// (common/exit_code_tables.cmake): every code whose line ends with
// "// told: unix" is an entry of the host's usage and manual page, every one
// with "dos" an entry of DOS's usage and VORLAN.TXT, and the README's table
// lists both homes' codes; no table has an entry this list lacks.
#pragma once

// The codes that assembly reads, as plain numbers.
#define VORLAN_EXIT_OLD_PROCESSOR 9

#ifndef __ASSEMBLER__

namespace exitcode {

constexpr int kAccepted = 0;         // told: unix dos
constexpr int kCancelled = 1;        // told: unix dos
constexpr int kBatchNotWritten = 2;  // told: unix dos
constexpr int kNoConsole = 3;        // told: unix dos
constexpr int kNameDoesNotFit = 4;   // told: unix dos
constexpr int kUnknownOption = 5;    // told: unix dos
// --help or --version could not write its text (standard output closed or
// full).
constexpr int kTextNotWritten = 1;
// DOS gave the program less than a whole 64 KiB segment.
constexpr int kNoWholeSegment = 8;  // told: dos
// The processor is older than a 386.
constexpr int kOldProcessor = VORLAN_EXIT_OLD_PROCESSOR;  // told: dos
// Ended by signal N: this plus N, as shells report it.
constexpr int kEndedBySignal = 128;  // told: unix
// Ctrl-C or Ctrl-Break on DOS: the code a Ctrl-C's signal gives on Unix.
constexpr int kBreak = kEndedBySignal + 2;  // told: dos
// The DOS runtime found the program itself broken (a pure virtual call);
// no correct run ends so, and no table tells it.
constexpr int kRuntimeFault = 255;

}  // namespace exitcode

#endif
