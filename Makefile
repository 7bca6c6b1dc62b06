# The two commands a new user needs: `make demo` and `make test`; `make check`
# is the quick loop while changing the code.
# Each first installs the Debian packages it needs (tools/debian-packages.txt)
# when run as root, or stops and prints the apt-get line to run; PACKAGES=0
# skips that check.
BUILD ?= build
SAN_BUILD ?= build-sanitize
FUZZ_BUILD ?= build-fuzz
JOBS ?= 2
PREFIX ?= /usr/local
FUZZ_SECONDS ?= 300
CMAKE_FLAGS ?=
PACKAGES ?= 1

.PHONY: all build demo check test test-release test-sanitize examples fuzz bench install clean

# Installs the missing Debian packages of the groups given.
packages = $(if $(filter 0,$(PACKAGES)),true,bash tools/install-packages.sh $(1))
# Configures $(BUILD), the one folder of `make demo`, `make check` and
# `make test`, always with the same compiler flags: a change of flags
# recompiles everything, so the demo then the quick loop would build twice.
# Warnings are errors everywhere (WERROR=OFF for a newer compiler whose new
# warnings stop the build). The argument is ON for the tests or OFF; OFF
# leaves a folder that already has the tests as it is (their objects are
# kept, and the program's are the same either way), so `make demo` works
# without GoogleTest and in either order with `make check`.
WERROR ?= ON
configure = cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX=$(PREFIX) \
  $(if $(filter ON,$(1)),-DADDUCTPREP_TESTS=ON,$(if $(wildcard $(BUILD)/CMakeCache.txt),,-DADDUCTPREP_TESTS=OFF)) \
  -DADDUCTPREP_WERROR=$(WERROR) $(CMAKE_FLAGS)

all: build

# The program alone, $(BUILD)/adductprep.
build:
	@$(call packages,build)
	$(call configure,OFF)
	cmake --build $(BUILD) -j $(JOBS) --target adductprep

# Builds the program, runs the bundled formaldehyde example in a scratch folder and shows the job file.
demo: build
	rm -rf $(BUILD)/demo && mkdir -p $(BUILD)/demo
	cd $(BUILD)/demo && ../adductprep < ../../examples/formaldehyde_h.inp
	@echo "---- $(BUILD)/demo/formaldehyde_h.com ----"
	@cat $(BUILD)/demo/formaldehyde_h.com

# The quick loop: the release build, the unit tests and the fast command-line
# tests; no sanitizers, no fuzzing, none of the tests labelled slow,
# integration or cluster (tests/CMakeLists.txt says which those are). It
# builds what those tests run: the program (with its RDKit library) and the
# GoogleTests, not the helper programs of the integration tests.
check:
	@$(call packages,build test)
	$(call configure,ON)
	cmake --build $(BUILD) -j $(JOBS) --target adductprep adductprep_tests
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS) -LE 'slow|integration|cluster'

# Every test, in a release build and again under AddressSanitizer and UBSan.
test: test-release test-sanitize

test-release:
	@$(call packages,build test integration)
	$(call configure,ON)
	cmake --build $(BUILD) -j $(JOBS)
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

test-sanitize:
	@$(call packages,build test integration)
	cmake -S . -B $(SAN_BUILD) -DCMAKE_BUILD_TYPE=Debug -DADDUCTPREP_SANITIZE=ON -DADDUCTPREP_TESTS=ON \
	  -DADDUCTPREP_WERROR=ON $(CMAKE_FLAGS)
	cmake --build $(SAN_BUILD) -j $(JOBS)
	cd $(SAN_BUILD) && ASAN_OPTIONS=detect_leaks=1:detect_stack_use_after_return=1:check_initialization_order=1:strict_string_checks=1 \
	  UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 ctest --output-on-failure -j $(JOBS)

install: build
	cmake --install $(BUILD) --prefix $(PREFIX)

clean:
	rm -rf $(BUILD) $(SAN_BUILD) $(FUZZ_BUILD) build-bench

# ---- fuzzing (libFuzzer, clang) ----
# Runs whole decks from fuzzed standard input for FUZZ_SECONDS (clang, libFuzzer,
# ASan and UBSan); replays the saved findings in tests/fuzz/regressions first.
fuzz:
	@$(call packages,build fuzz)
	cmake -S . -B $(FUZZ_BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ \
	  -DADDUCTPREP_FUZZ=ON -DADDUCTPREP_TESTS=OFF -DADDUCTPREP_WERROR=ON $(CMAKE_FLAGS)
	cmake --build $(FUZZ_BUILD) -j $(JOBS) --target adductprep_fuzz
	bash tests/fuzz/run.sh $(FUZZ_BUILD)/tests/fuzz/adductprep_fuzz $(FUZZ_SECONDS)

# ---- benchmarks ----
# A Release build in $(BENCH_BUILD) (generated decks go there too): adductprep
# timed against `cat deck > file` on the formaldehyde example and on grids of
# 10,000 to 1,000,000 atoms, then the microbenchmarks (BENCH_MICRO=0 skips
# them). Timings only: nothing here is a test.
BENCH_BUILD ?= build-bench
BENCH_MICRO ?= 1
bench:
	@$(call packages,build bench)
	cmake -S . -B $(BENCH_BUILD) -DCMAKE_BUILD_TYPE=Release -DADDUCTPREP_BENCH=ON -DADDUCTPREP_TESTS=OFF $(CMAKE_FLAGS)
	cmake --build $(BENCH_BUILD) -j $(JOBS)
	bash bench/run_bench.sh $(BENCH_BUILD) .
	bash bench/scan_bench.sh $(BENCH_BUILD)/adductprep . $(BENCH_BUILD)/scan-bench
	bash bench/big_molecule_bench.sh $(BENCH_BUILD)/adductprep . $(BENCH_BUILD)/big-molecule-bench
	bash bench/relax_bench.sh $(BENCH_BUILD)/adductprep . $(BENCH_BUILD)/relax-bench
	bash bench/conformer_bench.sh $(BENCH_BUILD)/adductprep $(BENCH_BUILD)/conformer-bench
	bash bench/report_bench.sh $(BENCH_BUILD)/adductprep . $(BENCH_BUILD)/report-bench
	bash bench/collect_bench.sh $(BENCH_BUILD)/adductprep . $(BENCH_BUILD)/collect-bench
	if [ "$(BENCH_MICRO)" = 1 ]; then $(BENCH_BUILD)/bench/adductprep_micro_bench --benchmark_min_time=0.2; fi

# ---- example job files ----
# Runs every examples/*.inp in its own folder $(BUILD)/examples/<name>/ and
# lists the job files written; fails when an example prints a message, ends
# with a non-zero status or writes no job file.
EXAMPLES_DIR = $(abspath $(BUILD))/examples
examples: build
	@rm -rf $(EXAMPLES_DIR) && mkdir -p $(EXAMPLES_DIR)
	@failed=0; \
	for deck in $(CURDIR)/examples/*.inp; do \
	  name=$$(basename "$$deck" .inp); dir=$(EXAMPLES_DIR)/$$name; mkdir -p "$$dir"; \
	  messages=$$(cd "$$dir" && $(abspath $(BUILD))/adductprep < "$$deck" 2>&1); status=$$?; \
	  written=$$(cd "$$dir" && ls -A); \
	  if [ $$status -ne 0 ] || [ -n "$$messages" ] || [ -z "$$written" ] || [ -e "$$dir/error.dat" ]; then \
	    echo "FAILED examples/$$name.inp (status $$status)"; [ -z "$$messages" ] || echo "$$messages"; \
	    failed=1; \
	  else \
	    for f in $$written; do echo "$$dir/$$f"; done; \
	  fi; \
	done; \
	exit $$failed
