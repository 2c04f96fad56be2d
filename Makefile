# Thin wrapper over CMake. `make run` builds and starts the engine; `make check` is the quick
# test while changing code; `make test` builds and runs every test, exactly what CI runs.
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
BUILD ?= build
PROGRAM := veskar-linux
PROGRAMS := $(PROGRAM) veskar-perft veskar-bench veskar-eval
SAN_BUILD ?= build-san
TSAN_BUILD ?= build-tsan
# The tests that run worker threads (and the tablebase probes they share), under ThreadSanitizer.
TSAN_TESTS ?= Platform|Thread|Worker|e2e\.test_search|e2e\.test_threads|e2e\.test_tablebases
FUZZ_BUILD ?= build-fuzz
# A build without tablebase support (VESKAR_TABLEBASES=OFF: no Fathom compiled or linked)
# and its tests: every unit and end-to-end test (the option list, the bench signature, the
# SyzygyPath answer with no table ever used; the cases that need tables skip) but the games
# of the short soak, whose engine is the release build's.
NOTB_BUILD ?= build-notb
NOTB_SKIP ?= e2e\.test_soak_short
# The quick path while changing code (make check): a plain optimised build, no profile
# training and no link-time optimisation, and every unit and end-to-end test against it.
CHECK_BUILD ?= build-check
# TABLEBASES=OFF: make build and make run without Fathom, for a system without Debian's
# libfathom-dev (or without Fathom at all).
TABLEBASES ?= ON
# Warnings as errors (VESKAR_WERROR) in the builds of the test targets, what CI runs; the
# plain build targets take the compiler's word as a warning (WERROR=ON for them too,
# WERROR=OFF to test with a compiler newer than CI's).
WERROR ?= OFF
werror_flag = -DVESKAR_WERROR=$(WERROR)
# MinGW's linker prints some warnings of its own (one while it reads the link-time
# optimiser's symbols) that -Wl,--fatal-warnings does not make errors: with WERROR=ON the
# Windows build fails on any warning of the linker in its output.
# $(call build_linker_checked,DIR): cmake --build DIR, its output shown and kept in DIR/build.log.
build_linker_checked = { cmake --build $(1) -j $(JOBS) 2>&1; echo $$? >$(1)/build.status; } | tee $(1)/build.log; \
	test "$$(cat $(1)/build.status)" = 0 || exit 1; \
	if [ "$(WERROR)" = ON ] && grep -E 'ld: .*warning: ' $(1)/build.log >/dev/null; then \
		echo "$(1): the linker warned (WERROR=ON)" >&2; exit 1; fi
# Fuzzing: `make fuzz TARGET=fen SECONDS=600` or `make fuzz-fen SECONDS=600`; `make fuzz-ci`
# runs every target briefly.
FUZZ_TARGETS := fen position go setoption book uci
TARGET ?= uci
SECONDS ?= 600
FUZZ_CI_SECONDS ?= 20

# Fathom's sources, for the builds that compile them (the Windows and ARM programs, make
# dist): Debian's source package, fetched once into FATHOM_DEPS by scripts/fathom-source.
FATHOM_DEPS ?= build-deps/fathom
# A recipe's shell command that sets $$fathom to the sources' src/ folder, or fails.
fathom_source = fathom=$$(scripts/fathom-source $(FATHOM_DEPS))

WIN_BUILD ?= build-windows
ARM_BUILD ?= build-arm
ARM64_BUILD ?= build-arm64
# Wine keeps its Windows installation in a prefix of the build's own; no display needed.
# The toolchain is chosen when a cross build folder is first configured, and kept; a
# folder configured with another toolchain (the 32-bit ARM build was once armhf) is
# configured afresh.
toolchain = $(if $(wildcard $(1)/CMakeCache.txt),$(if $(shell grep -qs '^CMAKE_TOOLCHAIN_FILE:.*toolchain-$(2)\.cmake$$' \
	$(1)/CMakeCache.txt && echo kept),,--fresh -DCMAKE_TOOLCHAIN_FILE=cmake/toolchain-$(2).cmake),\
	-DCMAKE_TOOLCHAIN_FILE=cmake/toolchain-$(2).cmake)
WINE_ENV = WINEPREFIX=$(abspath $(WIN_BUILD))/wineprefix WINEDEBUG=-all

.PHONY: all build run dist check test test-native test-release test-san test-tsan test-notb clean fuzz fuzz-build fuzz-ci $(addprefix fuzz-,$(FUZZ_TARGETS)) \
	windows arm arm64 test-windows test-arm test-arm64 test-platforms

all: build

# The programs of this machine: profile-guided, link-time optimised and, with NATIVE=1
# (scripts/pgo-build's default), compiled for this machine's processor. NATIVE=0 builds
# programs any processor of the architecture runs, as make dist does.
pgo_env = JOBS=$(JOBS) $(if $(NATIVE),NATIVE=$(NATIVE)) TABLEBASES=$(TABLEBASES) WERROR=$(WERROR)
build:
	$(pgo_env) scripts/pgo-build $(BUILD) -- $(PROGRAMS)

run:
	$(pgo_env) scripts/pgo-build $(BUILD) -- $(PROGRAM)
	./$(BUILD)/$(PROGRAM)

# The unit and end-to-end tests of a build quick to make (the engine behaves the same as
# the release build: only its speed differs); warnings are errors, as in CI.
check: WERROR = ON
check:
	cmake -S . -B $(CHECK_BUILD) -DCMAKE_BUILD_TYPE=Release -DVESKAR_LTO=OFF -DVESKAR_TABLEBASES=$(TABLEBASES) \
		$(werror_flag) >/dev/null
	cmake --build $(CHECK_BUILD) -j $(JOBS)
	cd $(CHECK_BUILD) && ctest --output-on-failure -j $(JOBS)

# Everything CI runs: the native builds' tests, a short run of every fuzz target, the
# Windows and ARM programs' tests under their emulators. Each of their builds fails on a
# warning (the builds they need inherit WERROR).
test: test-native fuzz-ci test-platforms

# The native builds only: release, sanitizers, ThreadSanitizer, without tablebases.
test-native: test-release test-san test-tsan test-notb

test test-native test-release test-san test-tsan test-notb fuzz-ci test-windows test-arm test-arm64 test-platforms: WERROR = ON

test-release: build
	cmake --build $(BUILD) -j $(JOBS)
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

test-san:
	cmake -S . -B $(SAN_BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVESKAR_SANITIZE=ON $(werror_flag) >/dev/null
	cmake --build $(SAN_BUILD) -j $(JOBS)
	cd $(SAN_BUILD) && ctest --output-on-failure -j $(JOBS)

test-tsan:
	cmake -S . -B $(TSAN_BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVESKAR_TSAN=ON $(werror_flag) >/dev/null
	cmake --build $(TSAN_BUILD) -j $(JOBS)
	cd $(TSAN_BUILD) && ctest --output-on-failure -j $(JOBS) -R '$(TSAN_TESTS)'

# Without Fathom: the plain optimised build (no profile, no link-time optimisation: the
# engine's behaviour is the same, and the build is quicker) and the tests above.
test-notb:
	cmake -S . -B $(NOTB_BUILD) -DCMAKE_BUILD_TYPE=Release -DVESKAR_TABLEBASES=OFF -DVESKAR_LTO=OFF $(werror_flag) >/dev/null
	cmake --build $(NOTB_BUILD) -j $(JOBS)
	@# Fathom's symbols (tb_init, tb_probe_wdl, TB_LARGEST, ...), defined or wanted: none,
	@# in a symbol table that holds the program's own (main).
	@nm $(NOTB_BUILD)/$(PROGRAM) >$(NOTB_BUILD)/symbols.txt && grep -q ' T main$$' $(NOTB_BUILD)/symbols.txt
	@if grep -E ' (tb|TB)_[A-Za-z0-9_]+$$' $(NOTB_BUILD)/symbols.txt; then \
		echo "test-notb: Fathom's symbols in $(NOTB_BUILD)/$(PROGRAM)" >&2; exit 1; fi
	cd $(NOTB_BUILD) && ctest --output-on-failure -j $(JOBS) -E '$(NOTB_SKIP)'

fuzz-build:
	cmake -S . -B $(FUZZ_BUILD) -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVESKAR_FUZZ=ON $(werror_flag) >/dev/null
	cmake --build $(FUZZ_BUILD) -j $(JOBS)

fuzz: fuzz-build
	FUZZ_BUILD=$(FUZZ_BUILD) fuzz/run $(TARGET) $(SECONDS)

$(addprefix fuzz-,$(FUZZ_TARGETS)): fuzz-build
	FUZZ_BUILD=$(FUZZ_BUILD) fuzz/run $(@:fuzz-%=%) $(SECONDS)

fuzz-ci: fuzz-build
	for target in $(FUZZ_TARGETS); do FUZZ_BUILD=$(FUZZ_BUILD) fuzz/run $$target $(FUZZ_CI_SECONDS) || exit 1; done

# The Windows program (veskar-windows.exe), its tools and the test launcher, cross-compiled
# with MinGW-w64; tested under wine.
windows:
	$(fathom_source) && cmake -S . -B $(WIN_BUILD) $(call toolchain,$(WIN_BUILD),mingw64) -DCMAKE_BUILD_TYPE=Release \
		-DVESKAR_FATHOM_SOURCE="$$fathom" $(werror_flag) >/dev/null
	$(call build_linker_checked,$(WIN_BUILD))

test-windows: windows
	@test -d $(WIN_BUILD)/wineprefix || $(WINE_ENV) wineboot -i </dev/null >/dev/null 2>&1
	cd $(WIN_BUILD) && $(WINE_ENV) ctest --output-on-failure -j $(JOBS)

# The Linux program for 32-bit ARM from ARMv6 on and its tools; tested under qemu-arm as
# an ARM1176 (a Raspberry Pi 1 or Zero), the oldest processor it is for.
arm:
	$(fathom_source) && cmake -S . -B $(ARM_BUILD) $(call toolchain,$(ARM_BUILD),armv6) -DCMAKE_BUILD_TYPE=Release \
		-DVESKAR_FATHOM_SOURCE="$$fathom" $(werror_flag) >/dev/null
	cmake --build $(ARM_BUILD) -j $(JOBS)

test-arm: arm
	cd $(ARM_BUILD) && ctest --output-on-failure -j $(JOBS)

# The Linux program for 64-bit ARM (aarch64) and its tools; tested under qemu-aarch64 as
# a Cortex-A53 (a Raspberry Pi 3), the oldest processor it is for.
arm64:
	$(fathom_source) && cmake -S . -B $(ARM64_BUILD) $(call toolchain,$(ARM64_BUILD),aarch64) -DCMAKE_BUILD_TYPE=Release \
		-DVESKAR_FATHOM_SOURCE="$$fathom" $(werror_flag) >/dev/null
	cmake --build $(ARM64_BUILD) -j $(JOBS)

test-arm64: arm64
	cd $(ARM64_BUILD) && ctest --output-on-failure -j $(JOBS)

test-platforms: test-windows test-arm test-arm64

# The release programs for Linux x86-64, 32-bit ARM (ARMv6 on) and 64-bit ARM, and Windows,
# in dist/ (scripts/make-dist).
dist:
	JOBS=$(JOBS) FATHOM_DEPS=$(FATHOM_DEPS) scripts/make-dist

clean:
	rm -rf dist dist.new build-dist-linux build-dist-pgo build-dist-arm build-dist-arm64 build-dist-windows $(BUILD) build-pgo \
		$(CHECK_BUILD) $(SAN_BUILD) $(TSAN_BUILD) $(NOTB_BUILD) $(FUZZ_BUILD) $(WIN_BUILD) $(ARM_BUILD) $(ARM64_BUILD)
