# Thin wrapper over the CMake presets. Each target first installs the Debian
# packages it needs that are missing (setup-TARGET: setup/need.sh, from the
# list setup/packages.txt), then configures and builds what it needs.
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
FUZZ_SECONDS ?= 5
# `make fuzz`: every fuzz target for FUZZ_LONG_SECONDS, all at once (one
# core each).
FUZZ_LONG_SECONDS ?= 600
FUZZ_PARALLEL ?=

# `make install PREFIX=...`: where the package goes.
PREFIX ?= /usr/local

.PHONY: all build package demo install test test-debug test-asan test-package test-fuzz test-windows test-fresh bench fuzz valgrind format clean

all: build

SETUP := setup-build setup-package setup-test setup-test-windows setup-bench \
	setup-fuzz setup-valgrind setup-format
.PHONY: $(SETUP)
$(SETUP): setup-%:
	@./setup/need.sh $*

build: setup-build
	cmake --preset debug
	cmake --build --preset debug -j $(JOBS)

# The libraries and brindle alone, optimised, without the test suites (and
# so without GoogleTest).
package: setup-package
	cmake --preset package
	cmake --build --preset package -j $(JOBS)

demo: package
	./build/package/bin/brindle demo

install: package
	cmake --install build/package --prefix $(PREFIX)

# Its steps (test-debug ... test-fuzz) expect what setup-test installed.
test: setup-test test-debug test-asan test-package test-fuzz

# The suites run twice: with the stand-in's list appending, and filling the
# first null position as a host's list may (BRINDLE_LIST_REUSES_POSITIONS).
test-debug:
	cmake --preset debug
	cmake --build --preset debug -j $(JOBS)
	ctest --preset debug -j $(JOBS)
	BRINDLE_LIST_REUSES_POSITIONS=1 ctest --preset debug -j $(JOBS)

test-asan:
	cmake --preset asan
	cmake --build --preset asan -j $(JOBS)
	ASAN_OPTIONS=detect_leaks=1 ctest --preset asan -j $(JOBS)
	BRINDLE_LIST_REUSES_POSITIONS=1 ASAN_OPTIONS=detect_leaks=1 ctest --preset asan -j $(JOBS)

# Installs the debug build into a temporary prefix and builds and runs the
# example module of examples/ against it.
test-package: test-debug
	./testing/check_package.sh build/debug

# Everything built for 64-bit Windows with mingw-w64 and the test suite run
# under Wine; then the demo's files of both systems compared and loaded
# across (needs the Linux debug build's brindle). Wine now and then fails to
# start a program when many start at once (no output at all): what failed
# runs once more, one at a time, and a real fault fails again.
test-windows: setup-test-windows
	cmake --preset windows
	cmake --build --preset windows -j $(JOBS)
	WINEDEBUG=-all wineboot --init >/dev/null 2>&1 || true
	WINEDEBUG=-all ctest --preset windows -j $(JOBS) || \
	  WINEDEBUG=-all ctest --preset windows --rerun-failed --output-on-failure
	cmake --preset debug
	cmake --build --preset debug -j $(JOBS) --target brindle InterfaceCreation
	./testing/check_windows_files.sh build/debug build/windows

# The fuzzers need clang's libFuzzer (make test and make fuzz install it);
# without clang this step says so and passes.
test-fuzz:
	@if command -v clang++ >/dev/null; then \
	  set -ex; \
	  cmake --preset fuzz; \
	  cmake --build --preset fuzz -j $(JOBS); \
	  ./fuzz/run.sh $(FUZZ_PARALLEL) build/fuzz/bin $(FUZZ_SECONDS); \
	else \
	  echo "clang++ not found: fuzz targets not built"; \
	fi

fuzz: setup-fuzz
	$(MAKE) test-fuzz FUZZ_SECONDS=$(FUZZ_LONG_SECONDS) FUZZ_PARALLEL=-p

bench: setup-bench
	cmake --preset release
	cmake --build --preset release -j $(JOBS)
	./bench/run.sh build/release/bin

# Saving and loading under valgrind: no saved byte may come from
# uninitialised memory. Not part of `make test` (it takes minutes).
VALGRIND_TESTS := channel_RoundTrip_test channel_InterfaceCreationPersistence_test \
	combination_InterfaceCombinationPersistence_test interface_InterfacePersistence_test \
	members_MemberInstance_test host_Zel_ChannelGroup_test
valgrind: setup-valgrind build
	for t in $(VALGRIND_TESTS); do \
	  valgrind --error-exitcode=9 -q ./build/debug/bin/$$t --gtest_brief=1 || exit 1; \
	done
	valgrind --error-exitcode=9 -q ./build/debug/bin/brindle demo > /dev/null

format: setup-format
	clang-format -i $$(git ls-files '*.h' '*.cpp')

# A minimal Debian root made with debootstrap, the checkout copied in and
# only make added, in which make demo and make test must install what they
# need and pass (setup/test_fresh.sh, which installs debootstrap itself when
# it is missing; as root).
test-fresh:
	JOBS=$(JOBS) ./setup/test_fresh.sh

clean:
	rm -rf build
