# make run   installs what is missing, builds and starts Vortiq
# make test  installs what is missing, builds and runs every test, also
#            under AddressSanitizer/UndefinedBehaviorSanitizer and ThreadSanitizer
# make bench builds and runs the benchmarks
# make soak  runs the program for 10 minutes and 10 recordings, watching its memory
# make package builds the Debian package (build/vortiq_*.deb)
# make fuzz  runs every fuzz target for FUZZ_SECONDS seconds (default 60)
#
# The tests build in a folder of their own with warnings as errors; `make run`
# builds without, so a newer compiler's new warning never stops it. Two
# folders, so that alternating between the two never rebuilds everything.
BUILD      ?= build
TEST_BUILD ?= build-test
SAN_BUILD  ?= build-sanitize
ASAN_BUILD ?= build-asan
TSAN_BUILD ?= build-tsan
CMAKE_GEN  := -G Ninja

.PHONY: all deps build build-test run test test-sanitize test-release test-asan test-tsan bench soak fuzz package clean

all: build

deps:
	@scripts/install-deps.sh

build: deps
	@cmake -S . -B $(BUILD) $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=Release -DVORTIQ_WERROR=OFF -DVORTIQ_ONLY_MODULES= >/dev/null
	@cmake --build $(BUILD)

build-test: deps
	@cmake -S . -B $(TEST_BUILD) $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=Release -DVORTIQ_WERROR=ON -DVORTIQ_ONLY_MODULES= >/dev/null
	@cmake --build $(TEST_BUILD)

run: build
	@$(BUILD)/src/program/vortiq

# Sanitizer builds: Debug (assertions on) at -O1, no benchmarks; see
# cmake/Sanitizers.cmake and the suppressions in tests/sanitizers.
SAN_FLAGS := -DCMAKE_BUILD_TYPE=Debug -DVORTIQ_WERROR=ON -DVORTIQ_BENCH=OFF -DVORTIQ_ONLY_MODULES=

# The Qt-free libraries' tests under AddressSanitizer and UndefinedBehaviorSanitizer:
# a few minutes, so the commonest faults show first.
test-sanitize: deps
	@cmake -S . -B $(SAN_BUILD) $(CMAKE_GEN) $(SAN_FLAGS) -DVORTIQ_QT=OFF -DVORTIQ_SANITIZE=address >/dev/null
	@cmake --build $(SAN_BUILD)
	@cd $(SAN_BUILD) && ctest --output-on-failure -j2

# Every test on the Release build with warnings as errors.
test-release: build-test
	@cd $(TEST_BUILD) && ctest --output-on-failure -j2

# Every test, the Qt code included, under AddressSanitizer (leaks included)
# and UndefinedBehaviorSanitizer. The leak checker's tracer now and then
# crashes at the exit of a run whose tests all passed ("Tracer caught signal
# 11", a fault of the sanitizer runtime seen on loaded machines): a test that
# failed runs once more, alone, and must pass then; a fault of ours fails twice.
test-asan: deps
	@cmake -S . -B $(ASAN_BUILD) $(CMAKE_GEN) $(SAN_FLAGS) -DVORTIQ_SANITIZE=address >/dev/null
	@cmake --build $(ASAN_BUILD)
	@cd $(ASAN_BUILD) && { ctest --output-on-failure -j2 || { echo "Running the failed tests once more:"; ctest --output-on-failure --rerun-failed; }; }

# The tests in which our own threads run, under ThreadSanitizer.
test-tsan: deps
	@cmake -S . -B $(TSAN_BUILD) $(CMAKE_GEN) $(SAN_FLAGS) -DVORTIQ_SANITIZE=thread >/dev/null
	@cmake --build $(TSAN_BUILD) --target vortiq_threaded_tests
	@cd $(TSAN_BUILD) && ctest --output-on-failure -j2 -L threads

# Every test: the quick Qt-free sanitizer run and the Release build first, so
# the commonest faults show within minutes; then the whole program under
# ASan + UBSan and the tests where our threads run under TSan, the two long
# instrumented builds.
test: test-sanitize test-release test-asan test-tsan

bench: build
	@scripts/run-benchmarks.sh $(BUILD)

# The program under animation for SOAK_MINUTES (default 10), then
# SOAK_RECORDINGS recordings (default 10), its memory sampled throughout.
soak: build
	@scripts/with-xvfb.sh bench/main/soak.sh $(BUILD)/src/program/vortiq

fuzz: deps
	@FUZZ_SECONDS=$(or $(FUZZ_SECONDS),60) scripts/run-fuzz.sh

package: build
	@cd $(BUILD) && cpack

clean:
	rm -rf $(BUILD) $(TEST_BUILD) $(SAN_BUILD) $(ASAN_BUILD) $(TSAN_BUILD)
