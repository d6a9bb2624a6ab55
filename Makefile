# pptb: the two commands of the README, and the benchmarks.
#   make run    installs what is missing, builds, starts pptb in lab/
#   make test   the same set-up, a strict build, then every test
#   make bench  the timing benchmarks (printed figures)

JOBS ?= $(shell nproc 2>/dev/null || echo 2)
RELEASE := build/release
TEST := build/test

.PHONY: all setup setup-test build run test bench clean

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
	cd $(TEST) && ctest --output-on-failure -j $(JOBS)

bench: setup-test
	cmake -S . -B $(RELEASE) -DCMAKE_BUILD_TYPE=Release -DPPTB_TESTS=OFF -DPPTB_BENCH=ON
	cmake --build $(RELEASE) -j $(JOBS)
	@bash bench/run.sh $(RELEASE)

clean:
	rm -rf build
