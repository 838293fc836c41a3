# make run   - installs missing packages, builds, starts the app (offscreen without a display)
# make test  - installs missing packages, builds, runs the whole test suite
BUILD_DIR ?= build
JOBS ?= $(shell nproc)

.PHONY: deps configure build test run bench clean

deps:
	./scripts/install-deps

configure: deps
	cmake -S . -B $(BUILD_DIR) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo

build: configure
	cmake --build $(BUILD_DIR) -j $(JOBS)

test: build
	cd $(BUILD_DIR) && ctest --output-on-failure -j $(JOBS)

run: build
	./$(BUILD_DIR)/app/dazoru-commerce

bench: build
	for b in $(BUILD_DIR)/bench/bench_*; do [ -x "$$b" ] && "$$b"; done

clean:
	rm -rf $(BUILD_DIR)
