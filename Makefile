# The two commands a new user needs: `make demo` and `make test`.
BUILD ?= build
SAN_BUILD ?= build-sanitize
FUZZ_BUILD ?= build-fuzz
JOBS ?= 2
PREFIX ?= /usr/local
FUZZ_SECONDS ?= 300
CMAKE_FLAGS ?=

.PHONY: all build demo test test-release test-sanitize examples fuzz bench install clean

all: build

build:
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX=$(PREFIX) $(CMAKE_FLAGS)
	cmake --build $(BUILD) -j $(JOBS)

# Builds, runs the bundled formaldehyde example in a scratch folder and shows the job file.
demo: build
	rm -rf $(BUILD)/demo && mkdir -p $(BUILD)/demo
	cd $(BUILD)/demo && ../adductprep < ../../examples/formaldehyde_h.inp
	@echo "---- $(BUILD)/demo/formaldehyde_h.com ----"
	@cat $(BUILD)/demo/formaldehyde_h.com

# Every test, in a release build and again under AddressSanitizer and UBSan.
test: test-release test-sanitize

test-release: build
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

test-sanitize:
	cmake -S . -B $(SAN_BUILD) -DCMAKE_BUILD_TYPE=Debug -DADDUCTPREP_SANITIZE=ON $(CMAKE_FLAGS)
	cmake --build $(SAN_BUILD) -j $(JOBS)
	cd $(SAN_BUILD) && ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 ctest --output-on-failure -j $(JOBS)

install: build
	cmake --install $(BUILD) --prefix $(PREFIX)

clean:
	rm -rf $(BUILD) $(SAN_BUILD) $(FUZZ_BUILD) build-bench

# ---- fuzzing (libFuzzer, clang) ----
fuzz:
	@echo "fuzz target not built yet" && false

# ---- benchmarks ----
bench:
	@echo "benchmarks not built yet" && false

# ---- example job files ----
examples: build
	@echo "examples not built yet" && false
