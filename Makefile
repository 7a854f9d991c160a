# The two set-up commands: `make run` and `make test`.
BUILD ?= build
JOBS ?= $(shell nproc 2>/dev/null || echo 2)

.PHONY: all deps build run test screenshot clean

all: build

deps:
	@scripts/install-deps.sh

build: deps
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=Release
	cmake --build $(BUILD) -j $(JOBS)

run: build
	@if [ -z "$$DISPLAY" ] && [ -z "$$WAYLAND_DISPLAY" ]; then \
	    echo "quendar: no graphical display (DISPLAY is not set): start it from a desktop session" >&2; \
	    exit 1; \
	fi
	cd $(BUILD)/run && ../quendar

test: build
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

screenshot: build
	tools/screenshot.sh $(BUILD) screenshot.png

clean:
	rm -rf $(BUILD)
