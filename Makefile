# Thin wrapper over CMake. `make run` builds and starts the engine; `make test` builds and runs every test.
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
BUILD ?= build
SAN_BUILD ?= build-san
FUZZ_BUILD ?= build-fuzz
# Fuzzing: `make fuzz TARGET=fen SECONDS=600` or `make fuzz-fen SECONDS=600`; `make fuzz-ci`
# runs every target briefly.
FUZZ_TARGETS := fen position go setoption book uci
TARGET ?= uci
SECONDS ?= 600
FUZZ_CI_SECONDS ?= 20

.PHONY: all build run test test-release test-san clean fuzz fuzz-build fuzz-ci $(addprefix fuzz-,$(FUZZ_TARGETS))

all: build

build:
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=Release >/dev/null
	cmake --build $(BUILD) -j $(JOBS)

run: build
	./$(BUILD)/veskar-linux

test: test-release test-san

test-release: build
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

test-san:
	cmake -S . -B $(SAN_BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVESKAR_SANITIZE=ON >/dev/null
	cmake --build $(SAN_BUILD) -j $(JOBS)
	cd $(SAN_BUILD) && ctest --output-on-failure -j $(JOBS)

fuzz-build:
	cmake -S . -B $(FUZZ_BUILD) -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVESKAR_FUZZ=ON >/dev/null
	cmake --build $(FUZZ_BUILD) -j $(JOBS)

fuzz: fuzz-build
	FUZZ_BUILD=$(FUZZ_BUILD) fuzz/run $(TARGET) $(SECONDS)

$(addprefix fuzz-,$(FUZZ_TARGETS)): fuzz-build
	FUZZ_BUILD=$(FUZZ_BUILD) fuzz/run $(@:fuzz-%=%) $(SECONDS)

fuzz-ci: fuzz-build
	for target in $(FUZZ_TARGETS); do FUZZ_BUILD=$(FUZZ_BUILD) fuzz/run $$target $(FUZZ_CI_SECONDS) || exit 1; done

clean:
	rm -rf $(BUILD) $(SAN_BUILD) $(FUZZ_BUILD)
