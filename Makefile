# make run   - installs missing packages, builds, starts the development server (when none runs)
#              and the app pointed at it (offscreen without a display). The server runs in a
#              session of its own: Ctrl+C ends the app, and the server keeps running for the next.
#              DEVSERVER_PORT=N picks another port than 8765 (the app is built again for it);
#              a port another program holds fails the run before anything is built.
# make test  - installs missing packages, builds, runs the whole test suite
BUILD_DIR ?= build
JOBS ?= $(shell nproc)
# `make run` builds the app in its own directory with the loopback development server as its
# platform and sync service, so the test build keeps the placeholder backend.
RUN_BUILD_DIR ?= build-run
DEFAULT_DEVSERVER_PORT = 8765
DEVSERVER_PORT ?= $(DEFAULT_DEVSERVER_PORT)
DEVSERVER_URL = http://127.0.0.1:$(DEVSERVER_PORT)
# The server's log: devserver.log on the usual port; a server on another port, which may run
# beside it over the same data file (each streams what the other writes), writes a log of its
# own (devserver-8766.log).
DEVSERVER_LOG = $(RUN_BUILD_DIR)/devserver$(if $(filter $(DEFAULT_DEVSERVER_PORT),$(DEVSERVER_PORT)),,-$(DEVSERVER_PORT)).log
# The cmake program that configures and builds build-run (a test puts a stand-in here).
RUN_CMAKE ?= cmake

.PHONY: deps configure build test run bench sanitize sanitize-thread clean

deps:
	./scripts/install-deps

# A build folder is configured once: afterwards the build itself re-runs cmake when a
# CMakeLists.txt changes, so a warm build starts at once. A fresh clone (CI) still configures.
configure: deps
	@[ -f $(BUILD_DIR)/build.ninja ] || \
	  cmake -S . -B $(BUILD_DIR) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo

build: configure
	cmake --build $(BUILD_DIR) -j $(JOBS)

# Builds the test programs (not the benchmarks) and runs every test once: a failure counts.
test: configure
	cmake --build $(BUILD_DIR) -j $(JOBS) --target dz_test_programs
	cd $(BUILD_DIR) && ctest --output-on-failure -j $(JOBS)

# The app calls the address compiled into it, so build-run is configured again whenever the
# address of DEVSERVER_PORT is not the one its cache holds (a warm run only reads the cache).
# A port held by another program fails the run before anything is configured or built for it.
# scripts/start-devserver starts the server unless one answers there; when none answers, it says
# why and fails, and no app starts.
run: deps
	@./scripts/start-devserver --check $(DEVSERVER_PORT)
	@cache=$(RUN_BUILD_DIR)/CMakeCache.txt; \
	compiled="$$(sed -n 's/^DZ_PLATFORM_BASE_URL:[A-Z]*=//p' $$cache 2>/dev/null)"; \
	sync="$$(sed -n 's/^DZ_SYNC_SERVICE_URL:[A-Z]*=//p' $$cache 2>/dev/null)"; \
	if [ ! -f $(RUN_BUILD_DIR)/build.ninja ] || [ "$$compiled" != $(DEVSERVER_URL) ] || \
	   [ "$$sync" != $(DEVSERVER_URL) ]; then \
	  [ ! -f $(RUN_BUILD_DIR)/build.ninja ] || [ -z "$$compiled" ] || \
	    echo "the app in $(RUN_BUILD_DIR) calls $$compiled: building it for $(DEVSERVER_URL)"; \
	  $(RUN_CMAKE) -S . -B $(RUN_BUILD_DIR) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	    -DDZ_PLATFORM_BASE_URL=$(DEVSERVER_URL) -DDZ_SYNC_SERVICE_URL=$(DEVSERVER_URL) || exit; \
	fi
	$(RUN_CMAKE) --build $(RUN_BUILD_DIR) -j $(JOBS) --target dazoru-commerce dazoru-devserver
	@./scripts/start-devserver $(RUN_BUILD_DIR)/tools/devserver/dazoru-devserver $(DEVSERVER_PORT) \
	  $(RUN_BUILD_DIR) $(DEVSERVER_LOG)
	./scripts/run-app $(RUN_BUILD_DIR)/app/dazoru-commerce $(RUN_BUILD_DIR)

# Runs every benchmark program, also after one fails; fails naming those that failed.
bench: build
	@failed=""; \
	for b in $(BUILD_DIR)/bench/bench_*; do \
	  [ -f "$$b" ] && [ -x "$$b" ] || continue; \
	  echo "$$b"; "$$b" || failed="$$failed $${b##*/}"; \
	done; \
	[ -z "$$failed" ] || { echo "make bench: failed:$$failed" >&2; exit 1; }

# make sanitize: every test program of the suite (each folder's, the development server's, the
# screens', the app's and its window tests, the rep's day) under the address and undefined-
# behaviour sanitizers. make sanitize-thread: the same programs under the thread sanitizer. Each
# builds in its own directory; any report fails the run, and each prints how long it took (build
# and tests).
ASAN_BUILD_DIR ?= build-asan
TSAN_BUILD_DIR ?= build-tsan
# Programs left out of `make sanitize`, each with its reason (none today).
SANITIZE_EXCLUDED_PROGRAMS =
# Programs left out of `make sanitize-thread`, each with its reason (none today). Nearly every
# program starts threads: the database's leases run on the blocking pool, so does everything that
# builds an app state (the screens, the app, its window tests, the rep's day); Qt Qml loads types
# on a thread of its own; the store, printing, the engine's status and log, the barcode reader and
# the Qt executor run work on threads of their own. The few that run one thread (the model, the
# SQLite core) are kept too: they cost only their build, and a program that starts its first
# thread later is then checked without anyone having to remember to add it here.
SANITIZE_THREAD_EXCLUDED_PROGRAMS =
empty :=
space := $(empty) $(empty)
# The ctest label expression that selects exactly the named programs' tests.
programs_label = '^($(subst $(space),|,$(strip $(1))))$$'
excluded_labels = $(if $(strip $(1)),-LE $(call programs_label,$(1)))
# Runs a command and prints how long it took, keeping its exit status.
timed = start=$$(date +%s); $(2); status=$$?; \
  echo "$(1): $$(( $$(date +%s) - start )) s (exit status $$status)"; exit $$status

sanitize: deps
	@$(call timed,make sanitize, \
	  cmake -S . -B $(ASAN_BUILD_DIR) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	    -DDZ_SANITIZE=address -DDZ_BUILD_BENCH=OFF && \
	  cmake --build $(ASAN_BUILD_DIR) -j $(JOBS) --target dz_test_programs && \
	  cd $(ASAN_BUILD_DIR) && ctest --output-on-failure -j $(JOBS) \
	    $(call excluded_labels,$(SANITIZE_EXCLUDED_PROGRAMS)))

sanitize-thread: deps
	@$(call timed,make sanitize-thread, \
	  cmake -S . -B $(TSAN_BUILD_DIR) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	    -DDZ_SANITIZE=thread -DDZ_BUILD_BENCH=OFF && \
	  cmake --build $(TSAN_BUILD_DIR) -j $(JOBS) --target dz_test_programs && \
	  cd $(TSAN_BUILD_DIR) && ctest --output-on-failure -j $(JOBS) \
	    $(call excluded_labels,$(SANITIZE_THREAD_EXCLUDED_PROGRAMS)))

clean:
	rm -rf $(BUILD_DIR) $(RUN_BUILD_DIR) $(ASAN_BUILD_DIR) $(TSAN_BUILD_DIR)
