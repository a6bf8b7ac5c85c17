# The two everyday commands: `make run` and `make test`. Each first checks
# the Debian packages it needs (setup/packages.txt) and installs what is
# missing; with everything there it calls no package tool. A plain `make`
# builds build/vorlan and nothing else.
.DEFAULT_GOAL := all
JOBS ?= $(shell nproc)
BUILD := build
ASAN_BUILD := build-asan
DOS_BUILD := build-dos
CMAKE_FLAGS ?=
# The builds show the compiler's warnings and errors, not the build tool's
# progress lines (see setup/build.sh).
BUILD_TOOL := sh setup/build.sh

.PHONY: all build build-asan dos test test-builds test-normal test-asan run install clean

# The check steps: each names the groups of setup/packages.txt that its
# command needs. `make test` also sets up the second DOS emulator, whose
# script installs it where the tests find it; where it cannot (no registry
# within reach), its one line says why and the DOSBox-X tests are skipped,
# each with that reason, while every other test runs.
NEEDS := setup/needs.sh
EMULATOR_SETUP ?= tests/dos/dosbox-x/install.sh
.PHONY: setup-run setup-dos setup-test setup-dos-package setup-deb setup-fuzz setup-bench
setup-run:
	@$(NEEDS) run
setup-dos:
	@$(NEEDS) run dos
setup-test:
	@$(NEEDS) run dos test dospkg deb
	@if [ -f $(EMULATOR_SETUP) ]; then sh $(EMULATOR_SETUP) || echo "setup: the DOSBox-X tests will be skipped"; fi
setup-dos-package:
	@$(NEEDS) run dos dospkg
setup-deb:
	@$(NEEDS) run dos deb
setup-fuzz:
	@$(NEEDS) run fuzz
setup-bench:
	@$(NEEDS) run bench

all: build-launcher

build:
	@cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVORLAN_TESTS=ON $(BENCH_FLAGS) $(CMAKE_FLAGS) >/dev/null
	@$(BUILD_TOOL) $(BUILD) -j $(JOBS)

build-asan:
	@cmake -S . -B $(ASAN_BUILD) -DCMAKE_BUILD_TYPE=Debug -DVORLAN_SANITIZE=ON $(CMAKE_FLAGS) >/dev/null
	@$(BUILD_TOOL) $(ASAN_BUILD) -j $(JOBS)

# VORLAN.COM for MS-DOS and its tools, built by clang for real mode with the
# runtime of dos/ (see dos/toolchain.cmake).
dos: setup-dos
	@cmake -S . -B $(DOS_BUILD) -DCMAKE_TOOLCHAIN_FILE=dos/toolchain.cmake >/dev/null
	@$(BUILD_TOOL) $(DOS_BUILD) -j $(JOBS)

# Every test, in a normal build and in a sanitizer build; both run the DOS
# build in DOSBox too, and take the DOS package apart; the normal build also
# installs the Debian package in a clean root.
test: setup-test
	@$(MAKE) --no-print-directory test-builds

test-builds: test-normal test-asan

# The normal build of the tests builds the benchmarks' tools too, so that a
# change that breaks them shows in `make test`, not first in `make bench`.
test-normal: BENCH_FLAGS := -DVORLAN_BENCH=ON
test-normal: build dos dos-package deb
	@echo "== tests: normal build =="
	@ctest --test-dir $(BUILD) --output-on-failure --progress -j $(JOBS)

test-asan: build-asan dos dos-package
	@echo "== tests: AddressSanitizer + UndefinedBehaviorSanitizer build =="
	@ctest --test-dir $(ASAN_BUILD) --output-on-failure --progress -j $(JOBS)

# The DOS package: build-pkg/vorlan.zip, laid out as DOS package managers
# install it (see packaging/dos_package.sh).
PACKAGE_DIR := build-pkg
.PHONY: dos-package
dos-package: setup-dos-package
	@$(MAKE) --no-print-directory dos
	@packaging/dos_package.sh $(DOS_BUILD) $(PACKAGE_DIR)/vorlan.zip

# The Debian package: build-deb/vorlan_VERSION_ARCH.deb, built by
# dpkg-buildpackage from a copy of the tracked files and checked by lintian
# (see packaging/deb.sh).
DEB_DIR := build-deb
.PHONY: deb
deb: setup-deb
	@JOBS=$(JOBS) packaging/deb.sh $(DEB_DIR)

# The launcher alone, for run and install.
.PHONY: build-launcher
# A first build/ made here leaves the tests out, so that running needs no
# test package; `make test` turns them on in the same folder.
build-launcher: setup-run
	@cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	  $(if $(wildcard $(BUILD)/CMakeCache.txt),,-DVORLAN_TESTS=OFF) $(CMAKE_FLAGS) >/dev/null
	@$(BUILD_TOOL) $(BUILD) -j $(JOBS) --target vorlan

# `make run` starts the launcher in the scratch folder build/run/, so that
# LoadWad.bat and Pelvorn.CFG never land in the source tree, on a sample WAD
# made there; ARGS="..." names other WAD files instead. Names relative to the
# folder make was started in are rewritten to be found from build/run/: their
# folder only, so a name that is a symbolic link stays the link's name.
RUN_DIR := $(BUILD)/run
START_DIR := $(if $(wildcard $(PWD)/.),$(PWD),$(CURDIR))
SAMPLE_WAD := SAMPLE.WAD
# A PWAD with one lump, the map marker E2M4: the 12-byte header ("PWAD", one
# lump, the directory at offset 12) and its one 16-byte directory entry.
SAMPLE_BYTES := PWAD\001\000\000\000\014\000\000\000\014\000\000\000\000\000\000\000E2M4\000\000\000\000

# The names and folders reach the recipe's shell through its environment,
# never as its text, so no character of a name is taken as shell syntax;
# the names are split at blanks only.
run: export VORLAN_RUN_ARGS := $(value ARGS)
run: export VORLAN_RUN_DIR := $(abspath $(RUN_DIR))
run: export VORLAN_START_DIR := $(START_DIR)
run: build-launcher
	@mkdir -p $(RUN_DIR)
	@printf '$(SAMPLE_BYTES)' >$(RUN_DIR)/$(SAMPLE_WAD)
	@set -f; set -- $$VORLAN_RUN_ARGS; \
	for name do \
	  case "$$name" in \
	    /*) ;; \
	    *) folder=$$(dirname -- "$$name"); last=$$(basename -- "$$name"); \
	       folder=$$(realpath -m --relative-to="$$VORLAN_RUN_DIR" "$$VORLAN_START_DIR/$$folder" 2>/dev/null \
	                 || printf '%s' "$$VORLAN_START_DIR/$$folder"); \
	       [ "$$folder" = . ] && name=$$last || name=$$folder/$$last ;; \
	  esac; \
	  set -- "$$@" "$$name"; shift; \
	done; \
	[ $$# -gt 0 ] || set -- $(SAMPLE_WAD); \
	cd "$$VORLAN_RUN_DIR" && ../vorlan "$$@"; code=$$?; \
	case $$code in \
	  0) echo "vorlan: accepted; LoadWad.bat and Pelvorn.CFG are in $(RUN_DIR)/" ;; \
	  1) echo "vorlan: cancelled; no file written" ;; \
	  *) echo "vorlan: exit code $$code"; exit $$code ;; \
	esac

# Installs the launcher and its manual page under $(DESTDIR)$(PREFIX).
PREFIX ?= /usr/local
install: build-launcher
	install -d $(DESTDIR)$(PREFIX)/bin $(DESTDIR)$(PREFIX)/share/man/man1
	install -m 755 $(BUILD)/vorlan $(DESTDIR)$(PREFIX)/bin/vorlan
	install -m 644 launcher/vorlan.1 $(DESTDIR)$(PREFIX)/share/man/man1/vorlan.1

clean:
	rm -rf $(BUILD) $(ASAN_BUILD) $(DOS_BUILD) $(PACKAGE_DIR) $(DEB_DIR) build-fuzz build-bench build-valgrind

# Proof beyond the tests: fuzzing (clang's libFuzzer with ASan + UBSan) and the
# benchmarks against peers. `make fuzz` runs every fuzz target for
# FUZZ_SECONDS in FUZZ_PROCESSES processes each; `make fuzz-smoke` is the
# short bounded run that CI makes.
FUZZ_BUILD := build-fuzz
FUZZ_SECONDS ?= 300
FUZZ_PROCESSES ?= 1
FUZZ_CXX ?= clang++

.PHONY: build-fuzz fuzz fuzz-smoke bench

build-fuzz: setup-fuzz
	@cmake -S . -B $(FUZZ_BUILD) -DCMAKE_CXX_COMPILER=$(FUZZ_CXX) -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	  -DVORLAN_FUZZ=ON -DVORLAN_TESTS=OFF $(CMAKE_FLAGS) >/dev/null
	@$(BUILD_TOOL) $(FUZZ_BUILD) -j $(JOBS) --target fuzz_targets

fuzz: build-fuzz
	@fuzz/run.sh $(FUZZ_BUILD) $(FUZZ_SECONDS) $(FUZZ_PROCESSES)

fuzz-smoke: build-fuzz
	@echo "== fuzz smoke: every target for 20 s =="
	@fuzz/run.sh $(FUZZ_BUILD) 20 1

# Scan throughput, idle processor time, terminal bytes, start time and
# memory, each beside its peer in the same run; see PERFORMANCE.md.
bench: setup-bench
	@bench/run.sh
