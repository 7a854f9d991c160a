# The two set-up commands: `make run` and `make test`; then `make install` and `make package`.
BUILD ?= build
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
# `make test` runs twice as many tests at once as there are processors: most end-to-end tests
# spend most of their time waiting (for the window, an engine, a time limit), not computing.
TEST_JOBS ?= $(shell echo $$((2 * $(JOBS))))
PREFIX ?= /usr/local
# What `make run` builds: the game, the engine tool and the game's working folder.
GAME_TARGETS = quendar quendar-engine rundir

.PHONY: all run test test-long install package screenshot clean

all: run

# A build folder is configured once (Ninja, game only); later runs only build. A folder that
# `make test` configured keeps its tests: `make run` builds just the game's targets there.
CONFIGURE_GAME = cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Release -DQUENDAR_TESTS=OFF
$(BUILD)/CMakeCache.txt:
	$(CONFIGURE_GAME)

run:
	@if [ -z "$$DISPLAY" ] && [ -z "$$WAYLAND_DISPLAY" ]; then \
	    echo "quendar: no graphical display (DISPLAY is not set): start it from a desktop session" >&2; \
	    exit 1; \
	fi
	@$(MAKE) --no-print-directory $(BUILD)/.deps-run
	@[ -f $(BUILD)/CMakeCache.txt ] || $(CONFIGURE_GAME)
	@cmake --build $(BUILD) -j $(JOBS) --target $(GAME_TARGETS)
	cd $(BUILD)/run && ../quendar

# The package check runs again only when the system's package list has changed since.
$(BUILD)/.deps-run: /var/lib/dpkg/status
	@scripts/install-deps.sh run
	@mkdir -p $(BUILD) && touch $@

# `make test`: every kind of test, the fuzzers and the soak briefly, the matches short.
# `make test-long`: the fuzzers and the soak for their full lengths and the long matches
# (the tests labelled `long`, which also run only in the test configuration `Long`, so that a
# plain `ctest` in the build folder leaves them out).
test: test-build
	cd $(BUILD) && ctest --output-on-failure -j $(TEST_JOBS) -LE long

test-long: test-build
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS) -C Long -L long

.PHONY: test-build
test-build:
	@scripts/install-deps.sh test
	@if [ -f $(BUILD)/CMakeCache.txt ]; then \
	    cmake -S . -B $(BUILD) -DQUENDAR_TESTS=ON; \
	else \
	    cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Release -DQUENDAR_TESTS=ON; \
	fi
	cmake --build $(BUILD) -j $(JOBS)

# make install [PREFIX=/usr/local]: the game, its data, menu entry, icons and manual pages.
install:
	@scripts/install-deps.sh run
	@$(MAKE) --no-print-directory $(BUILD)/CMakeCache.txt
	cmake --build $(BUILD) -j $(JOBS) --target $(GAME_TARGETS) manpages
	cmake --install $(BUILD) --prefix $(PREFIX)

# make package: quendar_<version>_<arch>.deb in $(BUILD)/deb, from the build folder as it is
# (configured once, only what changed is compiled again; the package holds the game only).
package:
	@scripts/install-deps.sh package
	@$(MAKE) --no-print-directory $(BUILD)/CMakeCache.txt
	cmake --build $(BUILD) -j $(JOBS) --target $(GAME_TARGETS) manpages
	cd $(BUILD) && cpack -G DEB -B deb
	@ls -l $(BUILD)/deb/*.deb

screenshot:
	@scripts/install-deps.sh test
	@$(MAKE) --no-print-directory $(BUILD)/CMakeCache.txt
	cmake --build $(BUILD) -j $(JOBS) --target $(GAME_TARGETS)
	tools/screenshot.sh $(BUILD) screenshot.png

clean:
	rm -rf $(BUILD)
