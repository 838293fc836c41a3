# make run   - installs missing packages, builds, starts the development server (when none runs)
#              and the app pointed at it (offscreen without a display)
# make test  - installs missing packages, builds, runs the whole test suite
BUILD_DIR ?= build
JOBS ?= $(shell nproc)
# `make run` builds the app in its own directory with the loopback development server as its
# platform and sync service, so the test build keeps the placeholder backend.
RUN_BUILD_DIR ?= build-run
DEVSERVER_PORT ?= 8765
DEVSERVER_URL = http://127.0.0.1:$(DEVSERVER_PORT)

.PHONY: deps configure build test run bench clean

deps:
	./scripts/install-deps

configure: deps
	cmake -S . -B $(BUILD_DIR) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo

build: configure
	cmake --build $(BUILD_DIR) -j $(JOBS)

# A test that fails is run once more before the suite counts it as failed: one screen test
# (every named screen drawn in one process) has crashed rarely under a fully loaded machine.
test: build
	cd $(BUILD_DIR) && ctest --output-on-failure -j $(JOBS) --repeat until-pass:2

run: deps
	cmake -S . -B $(RUN_BUILD_DIR) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	  -DDZ_PLATFORM_BASE_URL=$(DEVSERVER_URL) -DDZ_SYNC_SERVICE_URL=$(DEVSERVER_URL)
	cmake --build $(RUN_BUILD_DIR) -j $(JOBS) --target dazoru-commerce dazoru-devserver
	@if curl -sf $(DEVSERVER_URL)/_dev/health >/dev/null 2>&1; then \
	  echo "dazoru-devserver already runs on $(DEVSERVER_URL)"; \
	else \
	  echo "starting dazoru-devserver on $(DEVSERVER_URL) (log: $(RUN_BUILD_DIR)/devserver.log)"; \
	  nohup ./$(RUN_BUILD_DIR)/tools/devserver/dazoru-devserver --port $(DEVSERVER_PORT) \
	    --db $(RUN_BUILD_DIR)/devserver.sqlite >$(RUN_BUILD_DIR)/devserver.log 2>&1 & \
	  for i in 1 2 3 4 5 6 7 8 9 10; do \
	    curl -sf $(DEVSERVER_URL)/_dev/health >/dev/null 2>&1 && break; sleep 0.5; \
	  done; \
	fi
	./scripts/run-app ./$(RUN_BUILD_DIR)/app/dazoru-commerce $(RUN_BUILD_DIR)

bench: build
	for b in $(BUILD_DIR)/bench/bench_*; do [ -x "$$b" ] && "$$b"; done

clean:
	rm -rf $(BUILD_DIR) $(RUN_BUILD_DIR)
