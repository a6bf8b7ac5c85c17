// Runs a batch file in DOSBox-X, the WebAssembly build that the npm package
// `emulators` ships, headless under Node, for the DOS tests:
//
//   node run.js IMAGE MACHINE CPUTYPE [KEYS [MEDIUM]]
//
// IMAGE is a FAT floppy image that becomes drive C:; RUN.BAT on it is run
// with CALL, and once it has ended the image, as DOS left it, is written
// back to the same file. MACHINE and CPUTYPE are DOSBox-X's [dosbox]
// machine= and [cpu] cputype=. KEYS, if given, is a file of key codes, one a
// line, as the console reads them (a character's code, or 0 minus the scan
// code of an extended key): each is typed as real key events, pressed and
// released, while the batch runs. MEDIUM, if given, is a second FAT floppy
// image mounted read-only as drive E:, and written back as C: is, so that
// what DOS managed to write on it shows.
//
// Exit status: 0 the batch ended and the image was written back; 2 the
// arguments or a key could not be used; 3 the emulator trapped (a
// WebAssembly trap, such as "unreachable", which a run of the same case
// does not repeat); 4 the emulator stopped before the batch ended.
"use strict";

const fs = require("fs");
const path = require("path");

const kTrapStatus = 3;
const kStoppedStatus = 4;
const kEndMark = "VORLAN-TEST-BATCH-ENDED";

function fail(status, message) {
  process.stderr.write("run.js: " + message + "\n");
  process.exit(status);
}

// A WebAssembly trap surfaces as an uncaught RuntimeError.
function exitOnTrap(error) {
  const trapped = error instanceof WebAssembly.RuntimeError;
  fail(trapped ? kTrapStatus : 1, (trapped ? "emulator trap: " : "") + (error && error.stack || error));
}
process.on("uncaughtException", exitOnTrap);
process.on("unhandledRejection", exitOnTrap);

function loadEmulators() {
  const where = process.env.VORLAN_DOSBOX_X_MODULES || path.join(__dirname, "node_modules");
  const dist = path.join(where, "emulators", "dist");
  require(path.join(dist, "emulators.js"));
  const emulators = globalThis.emulators;
  emulators.pathPrefix = dist + "/";
  return emulators;
}

// The tests run at cycles=max on a floppy image; the benchmarks set
// VORLAN_DOSBOX_X_CYCLES (DOSBox-X's default is auto) and, for files larger
// than a floppy, VORLAN_DOSBOX_X_DISK=hdd (an image with a partition table)
// or VORLAN_DOSBOX_X_FOLDER, a folder whose files join the emulator's own
// folder, drive D:, where DOSBox-X reads them as it reads a folder of the
// host's that it mounts.
function configuration(machine, cpuType, medium) {
  const cycles = process.env.VORLAN_DOSBOX_X_CYCLES || "max";
  const disk = process.env.VORLAN_DOSBOX_X_DISK || "floppy";
  return [
    "[sdl]", "output=surface",
    "[dosbox]", "machine=" + machine,
    "[cpu]", "cputype=" + cpuType, "cycles=" + cycles,
    "[mixer]", "nosound=true",
    "[autoexec]",
    "mount d .",
    "imgmount c D:\\C.IMG -t " + disk,
    ...(medium ? ["imgmount e D:\\E.IMG -t floppy -ro"] : []),
    "c:",
    "CALL RUN.BAT",
    "echo " + kEndMark,
    "",
  ].join("\n");
}

// The emulator's key codes: a key of the US keyboard, and whether Shift
// or Ctrl is held with it.
const kEnter = 257;
const kEscape = 256;
const kTab = 258;
const kBackspace = 259;
const kShift = 340;
const kCtrl = 341;
const kExtended = {
  15: [kTab, kShift], 71: [268], 72: [265], 73: [266], 75: [263], 77: [262],
  79: [269], 80: [264], 81: [267], 82: [260], 83: [261],
};
const kShifted = {
  "!": "1", "@": "2", "#": "3", "$": "4", "%": "5", "^": "6", "&": "7", "*": "8",
  "(": "9", ")": "0", "_": "-", "+": "=", "{": "[", "}": "]", "|": "\\", ":": ";",
  "\"": "'", "<": ",", ">": ".", "?": "/", "~": "`",
};
const kPlain = " ',-./0123456789;=[\\]`";

function keyEvents(code) {
  if (code < 0) {
    const key = kExtended[-code];
    if (key === undefined) fail(2, "no key event for the extended key " + -code);
    return key;
  }
  if (code === 13) return [kEnter];
  if (code === 27) return [kEscape];
  if (code === 9) return [kTab];
  if (code === 8) return [kBackspace];
  if (code === 3) return [67, kCtrl];
  const c = String.fromCharCode(code);
  if (c >= "a" && c <= "z") return [c.toUpperCase().charCodeAt(0)];
  if (c >= "A" && c <= "Z") return [code, kShift];
  if (kPlain.includes(c)) return [code];
  if (kShifted[c] !== undefined) return [kShifted[c].charCodeAt(0), kShift];
  return fail(2, "no key event for the character " + code);
}

// Key events, each a given stretch of the emulator's own time after the
// one before: the program sees every press and release as a keyboard does,
// however fast or slow the host runs the emulator. That time is counted in
// the sound samples the emulator's mixer makes, which it makes as its
// clock runs.
class Typist {
  constructor(ci, codes) {
    this.ci = ci;
    this.events = [];
    for (const code of codes) {
      const [key, modifier] = keyEvents(code);
      if (modifier !== undefined) this.events.push([modifier, true]);
      this.events.push([key, true], [key, false]);
      if (modifier !== undefined) this.events.push([modifier, false]);
    }
    this.started = false;
    this.samplesToWait = 0;
  }

  start() { this.started = true; }

  onSamples(count) {
    if (!this.started || this.events.length === 0) return;
    this.samplesToWait -= count;
    if (this.samplesToWait > 0) return;
    const [key, pressed] = this.events.shift();
    this.ci.sendKeyEvent(key, pressed);
    const kGapSeconds = 0.03;
    this.samplesToWait = Math.max(1, Math.round((this.ci.soundFrequency() || 44100) * kGapSeconds));
  }
}

function folderFiles(folder) {
  if (!folder) return [];
  return fs.readdirSync(folder).filter((name) => fs.statSync(path.join(folder, name)).isFile())
    .map((name) => ({ path: name, contents: new Uint8Array(fs.readFileSync(path.join(folder, name))) }));
}

async function main() {
  const [image, machine, cpuType, keysFile, medium] = process.argv.slice(2);
  if (!image || !machine || !cpuType) fail(2, "usage: node run.js IMAGE MACHINE CPUTYPE [KEYS [MEDIUM]]");
  const codes = keysFile ? fs.readFileSync(keysFile, "utf8").split("\n").filter((line) => line.trim() !== "")
    .map(Number) : [];
  const emulators = loadEmulators();
  const files = [
    configuration(machine, cpuType, medium),
    { path: "C.IMG", contents: new Uint8Array(fs.readFileSync(image)) },
    ...folderFiles(process.env.VORLAN_DOSBOX_X_FOLDER),
  ];
  if (medium) files.push({ path: "E.IMG", contents: new Uint8Array(fs.readFileSync(medium)) });
  const ci = await emulators.dosboxXNode(files);
  const typist = new Typist(ci, codes);
  ci.events().onSoundPush((samples) => typist.onSamples(samples.length));
  ci.events().onExit(() => fail(kStoppedStatus, "the emulator stopped before the batch ended"));
  let shown = "";
  let ending = false;
  ci.events().onStdout(async (text) => {
    process.stdout.write(text);
    shown += text;
    // DOSBox-X takes key events only once its shell runs.
    if (shown.includes("CALL RUN.BAT")) typist.start();
    if (ending || !shown.split(/\r?\n/).includes(kEndMark)) return;
    ending = true;
    fs.writeFileSync(image, await ci.fsReadFile("C.IMG"));
    if (medium) fs.writeFileSync(medium, await ci.fsReadFile("E.IMG"));
    process.exit(0);
  });
}

main().catch(exitOnTrap);
