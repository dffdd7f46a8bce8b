# The two commands a newcomer needs: `make run` and `make test`.
# Both install what is missing (scripts/install-deps.sh), configure and build.
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
RELEASE_DIR := build
TEST_DIR := build/asan

# make install: PREFIX is where the game goes, DESTDIR a staging root in front of it.
PREFIX ?= /usr/local

.PHONY: all deps deps-run deps-web release run test bench fuzz install uninstall package format \
  contact-sheet clean web web-data web-page web-serve web-test

all: release

# The packages to build and run the game, and those of the tests and tools.
deps-run:
	@bash scripts/install-deps.sh run

deps:
	@bash scripts/install-deps.sh test

deps-web:
	@bash scripts/install-deps.sh web

# The game only: no tests, no benchmarks.
release: deps-run
	cmake -S . -B $(RELEASE_DIR) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTUMBAROO_TESTS=OFF \
	  -DTUMBAROO_BENCH=OFF
	cmake --build $(RELEASE_DIR) -j$(JOBS)

# The game finds its data in the build tree, wherever it is started from.
run: release
	$(RELEASE_DIR)/tumbaroo

# The game, its helper, data, desktop entry, icons, metainfo and man page under
# $(PREFIX) (below $(DESTDIR) when given); nothing of the tests.
install: release
	DESTDIR="$(DESTDIR)" cmake --install $(RELEASE_DIR) --prefix "$(PREFIX)"

# Removes what `make install` put in place (the list CMake kept of it; give
# the same DESTDIR as to make install).
uninstall:
	@test -f $(RELEASE_DIR)/install_manifest.txt || { echo "nothing was installed from $(RELEASE_DIR)"; exit 1; }
	@while read -r f || [ -n "$$f" ]; do echo "rm $(DESTDIR)$$f"; rm -f -- "$(DESTDIR)$$f"; done < $(RELEASE_DIR)/install_manifest.txt
	@sed 's|/[^/]*$$||' $(RELEASE_DIR)/install_manifest.txt | sort -u | grep '/tumbaroo$$' | \
	  while read -r d || [ -n "$$d" ]; do rmdir --ignore-fail-on-non-empty "$(DESTDIR)$$d" 2>/dev/null || true; done

# The Debian package, in $(RELEASE_DIR) (installs to /usr).
package: deps release
	cd $(RELEASE_DIR) && cpack -G DEB

test: deps
	cmake -S . -B $(TEST_DIR) -DCMAKE_BUILD_TYPE=Debug -DTUMBAROO_SANITIZE=ON -DTUMBAROO_BENCH=OFF
	cmake --build $(TEST_DIR) -j$(JOBS)
	cd $(TEST_DIR) && ctest --output-on-failure -j$(JOBS) --timeout 600
	$(MAKE) --no-print-directory web-page WEB_DATA=$(TEST_DIR)/data
	$(MAKE) --no-print-directory web-test DESKTOP=$(TEST_DIR)/tumbaroo

# The browser version, in $(WEB_DIR)/page: the libraries are built once per
# machine (scripts/build-web-libs.sh), the data files come from the desktop
# build's generator.
WEB_DIR := build-web
WEB_DATA ?= $(RELEASE_DIR)/data
EMSCRIPTEN_ENV := NODE_PATH=/usr/share/nodejs
web: deps-web web-data
	$(MAKE) --no-print-directory web-page

web-data: deps-run
	cmake -S . -B $(RELEASE_DIR) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTUMBAROO_TESTS=OFF \
	  -DTUMBAROO_BENCH=OFF
	cmake --build $(RELEASE_DIR) --target tumbaroo_data -j$(JOBS)

web-page: deps-web
	@libs="$$(bash scripts/build-web-libs.sh)" && \
	  $(EMSCRIPTEN_ENV) emcmake cmake -S . -B $(WEB_DIR) -DCMAKE_BUILD_TYPE=Release \
	    -DTUMBAROO_CCACHE=TUMBAROO_CCACHE-NOTFOUND -DTUMBAROO_WEB_LIBS="$$libs" \
	    -DTUMBAROO_WEB_DATA="$(abspath $(WEB_DATA))"
	$(EMSCRIPTEN_ENV) cmake --build $(WEB_DIR) -j$(JOBS)

# Serves the page on 127.0.0.1 (WEB_PORT, default 8080) for trying it.
WEB_PORT ?= 8080
web-serve: web
	@echo "Tumbaroo in the browser: http://127.0.0.1:$(WEB_PORT)/"
	python3 -m http.server --bind 127.0.0.1 --directory $(WEB_DIR)/page $(WEB_PORT)

# The page in headless Chromium (tests/web): loads, plays, keeps its table
# across a reload, and replays the golden recordings, each compared with the
# desktop game's replay (DESKTOP) frame by frame and pixel by pixel.
DESKTOP ?= $(RELEASE_DIR)/tumbaroo
web-test: deps-web
	TUMBAROO_DESKTOP="$(abspath $(DESKTOP))" bash tests/web/run.sh $(WEB_DIR)/page

# Each fuzz target (tests/fuzz, clang's libFuzzer) for FUZZ_SECONDS, default 60.
fuzz: deps release
	bash scripts/run-fuzzers.sh

bench: deps
	cmake -S . -B $(RELEASE_DIR) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTUMBAROO_TESTS=OFF \
	  -DTUMBAROO_BENCH=ON
	cmake --build $(RELEASE_DIR) -j$(JOBS)
	bash scripts/run-benchmarks.sh $(RELEASE_DIR)

format:
	find src tests tools bench -name '*.cpp' -o -name '*.h' | xargs clang-format -i

contact-sheet: release
	bash scripts/contact-sheet.sh $(RELEASE_DIR)/data $(RELEASE_DIR)/contact-sheet.png

clean:
	rm -rf build $(WEB_DIR)
