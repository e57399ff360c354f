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

test: build
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

demo: build
	sh examples/run-demo.sh $(BUILD)/korvalin $(BUILD)/demo

bench: build
	cmake --build $(BUILD) -j $(JOBS) --target benchmarks
	sh bench/run.sh $(BUILD)

clean:
	rm -rf $(BUILD)
