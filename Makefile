# pptb: the two commands of the README, and the benchmarks.
#   make run    installs what is missing, builds, starts pptb in lab/
#   make test   the same set-up, a strict build, then every test
#   make bench  the timing benchmarks (printed figures)
#   make fuzz   every fuzz target for FUZZ_SECONDS (default 60), in parallel

JOBS ?= $(shell nproc 2>/dev/null || echo 2)
RELEASE := build/release
TEST := build/test
FUZZ := build/fuzz
FUZZ_SECONDS ?= 60

.PHONY: all setup setup-test build run test fuzz-build fuzz bench clean

all: build

setup:
	@bash tools/setup.sh run

setup-test:
	@bash tools/setup.sh test

build: setup
	cmake -S . -B $(RELEASE) -DCMAKE_BUILD_TYPE=Release -DPPTB_TESTS=OFF -DPPTB_BENCH=OFF
	cmake --build $(RELEASE) -j $(JOBS)

run: build
	@bash tools/run_lab.sh $(RELEASE)/pptb

test: setup-test
	cmake -S . -B $(TEST) -DCMAKE_BUILD_TYPE=Debug -DPPTB_WERROR=ON -DPPTB_SANITIZE=ON
	cmake --build $(TEST) -j $(JOBS)
	$(MAKE) --no-print-directory fuzz-build
	cd $(TEST) && ctest --output-on-failure -j $(JOBS)
	cd $(FUZZ) && ctest --output-on-failure -j $(JOBS)

# The fuzz targets: clang, libFuzzer, the same sanitizers (tests/fuzz/).
fuzz-build: setup-test
	cmake -S . -B $(FUZZ) -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=Debug -DPPTB_WERROR=ON \
		-DPPTB_SANITIZE=ON -DPPTB_FUZZ=ON -DPPTB_TESTS=OFF -DPPTB_BENCH=OFF
	cmake --build $(FUZZ) -j $(JOBS) --target pptb_fuzzers

fuzz: fuzz-build
	@bash tests/fuzz/run_all.sh $(FUZZ)/tests/fuzz $(FUZZ_SECONDS) $(JOBS)

bench: setup-test
	cmake -S . -B $(RELEASE) -DCMAKE_BUILD_TYPE=Release -DPPTB_TESTS=OFF -DPPTB_BENCH=ON
	cmake --build $(RELEASE) -j $(JOBS)
	@bash bench/run.sh $(RELEASE)

clean:
	rm -rf build
