# The two everyday commands: `make run` and `make test`.
JOBS ?= $(shell nproc)
BUILD := build
ASAN_BUILD := build-asan
CMAKE_FLAGS ?=

.PHONY: all build build-asan test test-normal test-asan run install clean

all: build

build:
	@cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo $(CMAKE_FLAGS) >/dev/null
	@cmake --build $(BUILD) -j $(JOBS)

build-asan:
	@cmake -S . -B $(ASAN_BUILD) -DCMAKE_BUILD_TYPE=Debug -DVORLAN_SANITIZE=ON $(CMAKE_FLAGS) >/dev/null
	@cmake --build $(ASAN_BUILD) -j $(JOBS)

# Every test, in a normal build and in a sanitizer build.
test: test-normal test-asan

test-normal: build
	@echo "== tests: normal build =="
	@ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS)

test-asan: build-asan
	@echo "== tests: AddressSanitizer + UndefinedBehaviorSanitizer build =="
	@ctest --test-dir $(ASAN_BUILD) --output-on-failure -j $(JOBS)

run: build
	@if [ -x $(BUILD)/vorlan ]; then $(BUILD)/vorlan $(ARGS); \
	else echo "make run: the launcher is not built yet (no launcher/main.cpp)"; exit 1; fi

clean:
	rm -rf $(BUILD) $(ASAN_BUILD)
