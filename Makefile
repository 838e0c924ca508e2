# Thin wrapper around CMake. `make run` builds and starts the program,
# `make test` builds and runs every test, each test binary once more with
# its cases shuffled, then the tests again under AddressSanitizer and
# UndefinedBehaviorSanitizer, and the fuzz targets for a few seconds each.
# `make fuzz` builds the libFuzzer targets with clang and runs each for
# FUZZ_SECONDS; `make bench` runs the benchmarks on a Release build.
# `make install` installs the Release build (PREFIX, default /usr/local;
# DESTDIR stages it), and `make package` builds the Debian package in the
# build directory.
BUILD ?= build
ASAN_BUILD ?= build-asan
FUZZ_BUILD ?= build-fuzz
FUZZ_SECONDS ?= 60
FUZZ_JOBS ?= 1
BENCH_BUILD ?= build-bench
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
ARGS ?=
PREFIX ?= /usr/local

.PHONY: all deps test-deps run install package test test-plain test-asan test-fuzz-smoke bench fuzz clean

all: deps
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=Release
	cmake --build $(BUILD) -j $(JOBS)

deps:
	@bash scripts/install-deps.sh build

test-deps:
	@bash scripts/install-deps.sh test

run: all
	./$(BUILD)/nevrath $(ARGS)

install: all
	cmake --install $(BUILD) --prefix $(PREFIX)

package: all
	cmake --build $(BUILD) --target package

test: test-deps test-plain test-asan test-fuzz-smoke

test-plain:
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=Release
	cmake --build $(BUILD) -j $(JOBS)
	ctest --test-dir $(BUILD) -j $(JOBS) --output-on-failure
	bash scripts/shuffled-tests.sh $(BUILD)

test-asan:
	cmake -S . -B $(ASAN_BUILD) -DCMAKE_BUILD_TYPE=Debug -DNEVRATH_SANITIZE=ON
	cmake --build $(ASAN_BUILD) -j $(JOBS)
	ASAN_OPTIONS=detect_leaks=1:abort_on_error=0 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
	  ctest --test-dir $(ASAN_BUILD) -j $(JOBS) --output-on-failure -LE 'real-terminal|gimp'

# The fuzz targets build with clang from the same sources and run briefly,
# so a change that clang or the harness rejects shows in every test run.
test-fuzz-smoke:
	$(MAKE) fuzz FUZZ_SECONDS=10 FUZZ_JOBS=1

fuzz:
	@bash scripts/install-deps.sh fuzz
	cmake -S . -B $(FUZZ_BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ \
	  -DNEVRATH_FUZZ=ON -DNEVRATH_TESTS=OFF
	cmake --build $(FUZZ_BUILD) -j $(JOBS)
	bash fuzz/run_fuzz.sh $(FUZZ_BUILD) $(FUZZ_SECONDS) $(FUZZ_JOBS)

bench:
	@bash scripts/install-deps.sh bench
	bash bench/run_all.sh $(BENCH_BUILD)

clean:
	rm -rf $(BUILD) $(ASAN_BUILD) $(FUZZ_BUILD) $(BENCH_BUILD)
