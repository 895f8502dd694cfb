# Thin wrapper over the CMake presets. Each target configures and builds what
# it needs first.
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
CLANG := $(shell command -v clang++ 2>/dev/null)
FUZZ_SECONDS ?= 5

.PHONY: all build demo test test-debug test-asan test-fuzz bench fuzz format clean

all: build

build:
	cmake --preset debug
	cmake --build --preset debug -j $(JOBS)

demo: build
	./build/debug/bin/brindle demo

test: test-debug test-asan test-fuzz

test-debug:
	cmake --preset debug
	cmake --build --preset debug -j $(JOBS)
	ctest --preset debug -j $(JOBS)

test-asan:
	cmake --preset asan
	cmake --build --preset asan -j $(JOBS)
	ASAN_OPTIONS=detect_leaks=1 ctest --preset asan -j $(JOBS)

# The fuzzers need clang's libFuzzer; without clang this step says so and passes.
test-fuzz:
ifeq ($(CLANG),)
	@echo "clang++ not found: fuzz targets not built"
else
	cmake --preset fuzz
	cmake --build --preset fuzz -j $(JOBS)
	./fuzz/run.sh build/fuzz/bin $(FUZZ_SECONDS)
endif

fuzz:
	$(MAKE) test-fuzz FUZZ_SECONDS=300

bench:
	cmake --preset release
	cmake --build --preset release -j $(JOBS)
	./bench/run.sh build/release/bin

format:
	clang-format -i $$(git ls-files '*.h' '*.cpp')

clean:
	rm -rf build
