# pptb: the two commands of the README, and the benchmarks.
#   make run    installs what is missing, builds, starts pptb in lab/
#   make test   the same set-up, a strict build, then every test
#   make bench  the timing check, pptb-bench of the build (BENCH="--quick",
#               "--load", "--load --realtime", "--part NAME" as pptb-bench takes)
#   make install   the program under PREFIX (/usr/local), DESTDIR honoured
#   make package   the Debian package build/package/pptb_VERSION_ARCH.deb
#                  (PPTB_MAINTAINER="Name <address>" for a lab's own)
#   make fuzz   every fuzz target for FUZZ_SECONDS (default 60), in parallel
#   make screens   draws docs/screens/*.png anew (make test compares with them)

JOBS ?= $(shell nproc 2>/dev/null || echo 2)
RELEASE := build/release
TEST := build/test
FUZZ := build/fuzz
FUZZ_SECONDS ?= 60
PACKAGE := build/package
# make run starts the program as installed here, beside its data.
RUN_ROOT := build/run
PREFIX ?= /usr/local
DESTDIR ?=
BENCH ?=

.PHONY: all setup setup-test build run install package test fuzz-build fuzz bench screens clean

all: build

setup:
	@bash tools/setup.sh run

setup-test:
	@bash tools/setup.sh test

# With the benchmarks: make install puts pptb-bench on the station too.
build: setup
	cmake -S . -B $(RELEASE) -DCMAKE_BUILD_TYPE=Release -DPPTB_TESTS=OFF -DPPTB_BENCH=ON \
	    -DCMAKE_INSTALL_PREFIX=$(PREFIX)
	cmake --build $(RELEASE) -j $(JOBS)

run: build
	@DESTDIR= cmake --install $(RELEASE) --prefix $(abspath $(RUN_ROOT)) >/dev/null
	@bash tools/run_lab.sh $(RUN_ROOT)/bin/pptb

install: build
	DESTDIR="$(DESTDIR)" cmake --install $(RELEASE) --prefix $(PREFIX)

# The package holds pptb-bench and its benchmark programs.
package: setup
	cmake -S . -B $(PACKAGE) -DCMAKE_BUILD_TYPE=Release -DPPTB_TESTS=OFF -DPPTB_BENCH=ON \
	    -DCMAKE_INSTALL_PREFIX=/usr $(if $(PPTB_MAINTAINER),"-DPPTB_MAINTAINER=$(PPTB_MAINTAINER)")
	cmake --build $(PACKAGE) -j $(JOBS)
	cd $(PACKAGE) && cpack -G DEB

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
	@bash bench/pptb_bench.sh --build $(RELEASE) $(BENCH)

# The screens of the documentation, which make test's golden_screens
# compares with what pptb_screens draws.
screens: build
	$(RELEASE)/pptb_screens docs/screens

clean:
	rm -rf build
