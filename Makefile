# Front door. `make play` and `make test` work on a fresh Debian 12 machine.
BUILD      ?= build
ASAN_BUILD ?= build-asan
JOBS       ?= $(shell nproc)
CMAKE_ARGS ?=

.PHONY: all deps configure build play test bench test-asan screenshots transcripts format clean

all: build

deps:
	@scripts/install-deps

$(BUILD)/build.ninja:
	cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo $(CMAKE_ARGS)

build: deps $(BUILD)/build.ninja
	cmake --build $(BUILD) -j $(JOBS)

play: build
	$(BUILD)/src/app/mission-fps play $(ARGS)

test: build
	ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS)

bench: build
	@for b in $(BUILD)/bench/bench_*; do echo "== $$b"; $$b --benchmark_counters_tabular=true || exit 1; done

$(ASAN_BUILD)/build.ninja:
	cmake -S . -B $(ASAN_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Debug -DMFPS_SANITIZE=ON -DMFPS_BENCH=OFF $(CMAKE_ARGS)

test-asan: deps $(ASAN_BUILD)/build.ninja
	cmake --build $(ASAN_BUILD) -j $(JOBS)
	ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 ctest --test-dir $(ASAN_BUILD) --output-on-failure -j $(JOBS)

# Each fuzz harness for FUZZ_SECONDS (default 60) under ASan and UBSan; see scripts/fuzz.
fuzz: deps
	JOBS=$(JOBS) scripts/fuzz

# The saved progress against kills and full disks: TRIALS (default 1000) random kills, a kill at
# every file system call of a first run, and a full disk; see scripts/durability.
durability: build
	BUILD=$(BUILD) scripts/durability

screenshots: build
	BUILD=$(BUILD) scripts/screenshots $(TOPICS)

# Records tests/transcripts/ again (after a change of rules or content; say why in the commit).
transcripts: build
	BUILD=$(BUILD) scripts/record-transcripts

clean:
	rm -rf $(BUILD) $(ASAN_BUILD) build-fuzz

# Formats the C++ sources with .clang-format (`make test` checks them).
format:
	scripts/check-format --fix
