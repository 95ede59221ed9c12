# make run   installs what is missing, builds and starts Vortiq
# make test  installs what is missing, builds and runs every test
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
CMAKE_GEN  := -G Ninja

.PHONY: all deps build build-test run test test-sanitize bench soak fuzz package clean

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

# The Qt-free libraries' tests under AddressSanitizer and UndefinedBehaviorSanitizer.
test-sanitize: deps
	@cmake -S . -B $(SAN_BUILD) $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=Debug -DVORTIQ_QT=OFF \
	  -DVORTIQ_SANITIZE=ON -DVORTIQ_WERROR=ON -DVORTIQ_BENCH=OFF -DVORTIQ_ONLY_MODULES= >/dev/null
	@cmake --build $(SAN_BUILD)
	@cd $(SAN_BUILD) && ctest --output-on-failure -j2

# Every test; ends with ctest's summary of the full build.
test: test-sanitize build-test
	@cd $(TEST_BUILD) && ctest --output-on-failure -j2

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
	rm -rf $(BUILD) $(TEST_BUILD) $(SAN_BUILD)
