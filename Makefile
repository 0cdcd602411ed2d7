BUILD_DIR ?= build
BUILD_TYPE ?= RelWithDebInfo
JOBS ?= $(shell nproc)

.PHONY: deps configure build test bench bench-run clean

deps:
	scripts/setup-deps

configure: deps
	cmake -S . -B $(BUILD_DIR) -G Ninja -DCMAKE_BUILD_TYPE=$(BUILD_TYPE)

build: configure
	cmake --build $(BUILD_DIR) -j $(JOBS)

test: build
	cd $(BUILD_DIR) && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j $(JOBS)

# The parser benchmarks against md4c and cmark-gfm; not part of `test`.
bench: configure
	cmake --build $(BUILD_DIR) -j $(JOBS) --target norvel-bench

bench-run: bench
	$(BUILD_DIR)/bench/norvel-bench $(BENCH_ARGS)

clean:
	rm -rf $(BUILD_DIR)
