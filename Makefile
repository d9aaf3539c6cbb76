# The two set-up commands of the README live here:
#   make run   installs what is missing, builds and starts the window
#   make test  installs what is missing, builds and runs every test
# Other targets: build, bench, sanitize (ASan/UBSan build of the non-GUI tests), fuzz, install,
# package (the Debian packages vantello and vantello-match, .deb files in $(BUILD)), clean.
BUILD ?= build
SAN_BUILD ?= build-asan
JOBS ?= $(shell nproc)
CMAKE_FLAGS ?=
# Options for `make bench`, e.g. BENCH_FLAGS="--quick --data DIR --data DIR2".
BENCH_FLAGS ?=

.PHONY: deps build run test sanitize bench fuzz install package clean

deps:
	@bash scripts/install-deps.sh build

$(BUILD)/CMakeCache.txt:
	cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo $(CMAKE_FLAGS)

build: deps $(BUILD)/CMakeCache.txt
	cmake --build $(BUILD) -j $(JOBS)

run:
	@bash scripts/install-deps.sh build run
	@$(MAKE) --no-print-directory build
	bash scripts/run-window.sh $(BUILD)/app/vantello

test: build
	cd $(BUILD) && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j $(JOBS)

sanitize: deps
	cmake -S . -B $(SAN_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Debug -DVANTELLO_SANITIZE=ON -DVANTELLO_GUI=OFF
	cmake --build $(SAN_BUILD) -j $(JOBS)
	cd $(SAN_BUILD) && ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 ctest --output-on-failure -j $(JOBS)

bench:
	@bash scripts/install-deps.sh build bench
	cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Release $(CMAKE_FLAGS)
	cmake --build $(BUILD) -j $(JOBS) --target vantello-bench
	$(BUILD)/bench/vantello-bench $(BENCH_FLAGS)

install: build
	cmake --install $(BUILD)

package: build
	@bash scripts/install-deps.sh build package
	cd $(BUILD) && cpack -G DEB

clean:
	rm -rf $(BUILD) $(SAN_BUILD)
