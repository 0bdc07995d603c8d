# The two commands of the README, and their helpers. Everything real is CMake.
#   make play   build and run the demo title
#   make play-dev  run the demo's sources as a development folder (compiled at start,
#               restarted when a script changes, E shows the error dialog's Edit)
#   make test   build and run every test (unit, sanitizers, short fuzz runs)
#   make bench  build and run the benchmarks (JSON under build/bench/)

BUILD      ?= build
JOBS       ?= $(shell nproc)
FUZZ_TIME  ?= 5
CMAKE_GEN   = -G Ninja
DEMO_DIR    = $(BUILD)/demo-title
PLAY_FRAMES ?= 1600

.PHONY: all deps build build-san build-fuzz build-bench play play-dev test test-unit test-san test-fuzz bench clean

all: build

deps:
	@scripts/install-deps.sh --check || scripts/install-deps.sh

build: deps
	cmake -S . -B $(BUILD)/release $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=RelWithDebInfo
	cmake --build $(BUILD)/release -j $(JOBS)

build-san: deps
	cmake -S . -B $(BUILD)/sanitize $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=Sanitize
	cmake --build $(BUILD)/sanitize -j $(JOBS)

build-fuzz: deps
	CC=clang CXX=clang++ cmake -S . -B $(BUILD)/fuzz $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=Debug \
	  -DMOVANE_FUZZ=ON -DMOVANE_TESTS=OFF
	cmake --build $(BUILD)/fuzz -j $(JOBS) --target fuzz_all

build-bench: deps
	cmake -S . -B $(BUILD)/bench-build $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=Release -DMOVANE_BENCH=ON -DMOVANE_TESTS=OFF
	cmake --build $(BUILD)/bench-build -j $(JOBS)

test: test-unit test-san test-fuzz
	@echo "make test: all passed"

test-unit: build
	cd $(BUILD)/release && ctest --output-on-failure -j $(JOBS)

test-san: build-san
	cd $(BUILD)/sanitize && ASAN_OPTIONS=detect_leaks=1 ctest --output-on-failure -j $(JOBS) -LE nosan

test-fuzz: build-fuzz
	scripts/run-fuzz.sh $(BUILD)/fuzz/bin $(FUZZ_TIME)

bench: build-bench
	scripts/run-bench.sh $(BUILD)/bench-build/bin $(BUILD)/bench

play: build
	scripts/play.sh $(BUILD)/release $(PLAY_FRAMES)

play-dev: build
	scripts/play-dev.sh $(BUILD)/release $(PLAY_FRAMES)

clean:
	rm -rf $(BUILD)
