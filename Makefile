# Two commands on a fresh machine: `make demo` and `make test`.
BUILD ?= build
JOBS ?= $(shell nproc)
CMAKE_FLAGS ?=

.PHONY: all build test demo bench clean

all: build

$(BUILD)/CMakeCache.txt:
	cmake -S . -B $(BUILD) $(CMAKE_FLAGS)

build: $(BUILD)/CMakeCache.txt
	cmake --build $(BUILD) -j $(JOBS)

# Without GoogleTest the configuration builds the program alone; then no test is found and
# `make test` fails instead of passing with nothing run.
test: build
	cd $(BUILD) && ctest --output-on-failure --no-tests=error -j $(JOBS)

# The demo needs the program only, not the test programs.
demo: $(BUILD)/CMakeCache.txt
	cmake --build $(BUILD) -j $(JOBS) --target korvalin
	sh examples/run-demo.sh $(BUILD)/korvalin $(BUILD)/demo

bench: build
	cmake --build $(BUILD) -j $(JOBS) --target benchmarks
	sh bench/run.sh $(BUILD)

clean:
	rm -rf $(BUILD)
