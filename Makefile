# SPDX-License-Identifier: GPL-3.0-or-later
BUILD_DIR ?= build
BUILD_TYPE ?= Release
JOBS ?= $(shell nproc)
PREFIX ?= /usr/local
FUZZ_SECONDS ?= 60

.PHONY: deps configure build test check run install uninstall package dist bench bench-run bench-window fuzz clean

deps:
	scripts/setup-deps

configure: deps
	cmake -S . -B $(BUILD_DIR) -G Ninja -DCMAKE_BUILD_TYPE=$(BUILD_TYPE) -DNORVEL_TESTS=ON

build: configure
	cmake --build $(BUILD_DIR) -j $(JOBS)

test: build
	cd $(BUILD_DIR) && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j $(JOBS)

# Every header of the layers compiled on its own, without the precompiled Qt
# header; only standard headers it includes anyway come precompiled.
check: configure
	cmake --build $(BUILD_DIR) -j $(JOBS) --target norvel-lone-headers

# Builds and starts the application: the default folder, or ARGS (folders
# and files to open); while one runs, a second start hands ARGS to it.
run: build
	$(BUILD_DIR)/App/norvel $(ARGS)

# Installs into PREFIX (under DESTDIR when set), the binaries stripped. The
# prefix is configured first, since the plugin guides name the installed
# program; only what ships is built (no tests or benchmarks), and nothing is
# installed with apt (`make deps` does that). The list of installed files
# is kept in BUILD_DIR/install-manifests/, one per DESTDIR and PREFIX, which
# `make uninstall` reads.
install:
	cmake -S . -B $(BUILD_DIR) -G Ninja -DCMAKE_BUILD_TYPE=$(BUILD_TYPE) -DCMAKE_INSTALL_PREFIX=$(PREFIX) -DNORVEL_TESTS=OFF
	cmake --build $(BUILD_DIR) -j $(JOBS)
	scripts/install $(BUILD_DIR) "$(PREFIX)" "$(DESTDIR)"

# Removes what `make install` installed into the same DESTDIR and PREFIX,
# then the folders it made that are left empty; never a file outside PREFIX.
uninstall:
	scripts/uninstall $(BUILD_DIR) "$(PREFIX)" "$(DESTDIR)"

# The Debian package (norvel_<version>_<architecture>.deb in BUILD_DIR) and
# its debug information (norvel-dbgsym_….ddeb: line tables, or all of it
# with BUILD_TYPE=RelWithDebInfo), for /usr; install it with
# `apt install ./build/norvel_*.deb`. Only what ships is
# built, and nothing is installed with apt. Its files are dated by the last
# commit (SOURCE_DATE_EPOCH, when not set), so that the same sources make
# the same package.
package:
	cmake -S . -B $(BUILD_DIR) -G Ninja -DCMAKE_BUILD_TYPE=$(BUILD_TYPE) -DCMAKE_INSTALL_PREFIX=/usr -DNORVEL_TESTS=OFF
	cmake --build $(BUILD_DIR) -j $(JOBS)
	cd $(BUILD_DIR) && SOURCE_DATE_EPOCH=$${SOURCE_DATE_EPOCH:-$$(git -C "$(CURDIR)" log -1 --format=%ct 2>/dev/null || stat -c %Y "$(CURDIR)/CMakeLists.txt")} cpack -G DEB

# The release tarball (BUILD_DIR/norvel-<version>.tar.gz): the committed
# sources and, in vendor/, the npm packages the lockfile pins (as an npm
# cache) and the QuickJS package, so that it builds with no network.
dist:
	scripts/make-dist $(BUILD_DIR)

# The parser benchmarks against md4c and cmark-gfm; not part of `test`.
# With xvfb-run, the open benchmark then starts the built norvel on a
# 10.5 MB note in a window.
bench: configure
	cmake --build $(BUILD_DIR) -j $(JOBS) --target norvel-bench
	cmake --build $(BUILD_DIR) -j $(JOBS) --target norvel norvel-open-bench

bench-run: bench
	$(BUILD_DIR)/bench/norvel-bench $(BENCH_ARGS)
	# Open Quickly's letters and Return again in a real window on an X server.
	if command -v xvfb-run >/dev/null 2>&1; then \
	  xvfb-run -a -s "-screen 0 1600x1000x24 -ardelay 60000" env QT_QPA_PLATFORM=xcb \
	    $(BUILD_DIR)/bench/norvel-bench --benchmark_filter='workspace/quickopen-return/' && \
	  xvfb-run -a -s "-screen 0 1600x1000x24 -ardelay 60000" $(BUILD_DIR)/bench/norvel-open-bench -- $(BUILD_DIR)/App/norvel && \
	  $(MAKE) bench-window; \
	fi

# Typing into the built norvel in a real window under xvfb-run; beside Kate
# when it is installed.
bench-window: configure
	cmake --build $(BUILD_DIR) -j $(JOBS) --target norvel-window-bench
	xvfb-run -a -s "-screen 0 1600x1000x24 -ardelay 60000" $(BUILD_DIR)/bench/norvel-window-bench \
	  --screenshots $(BUILD_DIR)/screenshots/window-bench $$(command -v kate >/dev/null && echo --reference kate)

# The randomized editing check of typed and saved text, then each fuzz
# target, each for FUZZ_SECONDS.
fuzz: build
	cd $(BUILD_DIR) && QT_QPA_PLATFORM=offscreen NORVEL_TYPING_FUZZ_SECONDS=$(FUZZ_SECONDS) \
	  tests/AppTests --gtest_filter='TypedTextRandomized.*'
	cmake --build $(BUILD_DIR) -j $(JOBS) --target norvel-fuzz
	for target in parse update; do \
	  fuzz/run-fuzzer $(BUILD_DIR)/fuzz/fuzz-$$target $(FUZZ_SECONDS) $(BUILD_DIR)/fuzz-runs/$$target \
	    "$$(sed -n 's/^NORVEL_CORPUS_DIR:PATH=//p' $(BUILD_DIR)/CMakeCache.txt)" || exit 1; \
	done
	fuzz/run-fuzzer $(BUILD_DIR)/fuzz/fuzz-wasmhost $(FUZZ_SECONDS) $(BUILD_DIR)/fuzz-runs/wasmhost \
	  $(BUILD_DIR)/tests/wasmhost-modules

clean:
	rm -rf $(BUILD_DIR)
