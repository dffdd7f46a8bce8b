# The two commands a newcomer needs: `make run` and `make test`.
# Both install what is missing (scripts/install-deps.sh), configure and build.
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
RELEASE_DIR := build
TEST_DIR := build/asan

# make install: PREFIX is where the game goes, DESTDIR a staging root in front of it.
PREFIX ?= /usr/local

.PHONY: all deps deps-run release run test bench install package format contact-sheet clean

all: release

# The packages to build and run the game, and those of the tests and tools.
deps-run:
	@bash scripts/install-deps.sh run

deps:
	@bash scripts/install-deps.sh test

# The game only: no tests, no benchmarks.
release: deps-run
	cmake -S . -B $(RELEASE_DIR) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTUMBAROO_TESTS=OFF \
	  -DTUMBAROO_BENCH=OFF
	cmake --build $(RELEASE_DIR) -j$(JOBS)

run: release
	cd $(RELEASE_DIR)/data && ../tumbaroo

test: deps
	cmake -S . -B $(TEST_DIR) -DCMAKE_BUILD_TYPE=Debug -DTUMBAROO_SANITIZE=ON -DTUMBAROO_BENCH=OFF
	cmake --build $(TEST_DIR) -j$(JOBS)
	cd $(TEST_DIR) && ctest --output-on-failure -j$(JOBS) --timeout 600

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
	rm -rf build
