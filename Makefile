# Set-up, build and test on a fresh Debian machine.
BUILD    ?= build
# The same tests under AddressSanitizer and UndefinedBehaviorSanitizer, and
# the fuzz targets, which need clang: each in a build of its own.
ASAN_BUILD ?= build-asan
FUZZ_BUILD ?= build-fuzz
# Seconds each fuzz target runs: briefly in make test, long in make fuzz.
FUZZ_SMOKE_SECONDS ?= 25
FUZZ_SECONDS ?= 1800
PACKAGES := g++ cmake make pkg-config libncurses-dev libgtest-dev libvterm-dev \
            clang libclang-rt-14-dev strace libbenchmark-dev
# Only the tests use these: a real xterm under a virtual X server, for the
# request that asks a small window to grow.
TEST_PACKAGES := xterm xvfb xfonts-base
SUDO     := $(shell [ "$$(id -u)" = 0 ] || echo sudo)
JOBS     := $(shell nproc 2>/dev/null || echo 2)

.PHONY: all deps test-deps build run test clean magazine asan fuzz-build fuzz-smoke fuzz

all: build

deps test-deps: LIST = $(if $(filter test-deps,$@),$(TEST_PACKAGES),$(PACKAGES))
deps test-deps:
	@missing=""; \
	for p in $(LIST); do \
	  dpkg-query -W -f='$${Status}' $$p 2>/dev/null | grep -q 'install ok installed' || missing="$$missing $$p"; \
	done; \
	if [ -n "$$missing" ]; then \
	  echo "Installing missing packages:$$missing"; \
	  if [ -n "$(SUDO)" ]; then echo "(not root: using sudo for apt-get)"; fi; \
	  $(SUDO) apt-get update -qq && $(SUDO) env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq $$missing; \
	fi

build: deps
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
	cmake --build $(BUILD) -j $(JOBS)

# The bundled sample magazine: fourteen issue files written from the
# reader's own contents tables.
MAGAZINE := magazine

$(MAGAZINE)/QVL-14.TXT: | build
	$(BUILD)/make_magazine $(MAGAZINE)

magazine: $(MAGAZINE)/QVL-14.TXT

run: build magazine
	$(BUILD)/quirevale $(MAGAZINE)

test: build asan fuzz-build test-deps
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)
	cd $(ASAN_BUILD) && ctest --output-on-failure -j $(JOBS)
	tests/fuzz/run_fuzzers.sh $(FUZZ_BUILD) $(FUZZ_SMOKE_SECONDS)

asan: deps
	cmake -S . -B $(ASAN_BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUIREVALE_SANITIZE=ON >/dev/null
	cmake --build $(ASAN_BUILD) -j $(JOBS)

fuzz-build: deps
	cmake -S . -B $(FUZZ_BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ \
	  -DQUIREVALE_FUZZ=ON >/dev/null
	cmake --build $(FUZZ_BUILD) --target fuzz_targets -j $(JOBS)

fuzz-smoke: fuzz-build
	tests/fuzz/run_fuzzers.sh $(FUZZ_BUILD) $(FUZZ_SMOKE_SECONDS)

# Long runs; the corpora they grow stay in $(FUZZ_BUILD)/fuzz/corpus.
fuzz: fuzz-build
	tests/fuzz/run_fuzzers.sh $(FUZZ_BUILD) $(FUZZ_SECONDS)

clean:
	rm -rf $(BUILD) $(ASAN_BUILD) $(FUZZ_BUILD)

# make install [PREFIX=/usr/local] [DESTDIR=...]: both programs and their
# manual pages.
PREFIX  ?= /usr/local
BINDIR   = $(DESTDIR)$(PREFIX)/bin
MAN1DIR  = $(DESTDIR)$(PREFIX)/share/man/man1

# The README's pictures of the reader's screens, drawn by qvl from a fresh
# sample magazine.
PICTURES         := docs
PICTURE_MAGAZINE  = $(BUILD)/picture-magazine
SCREENSHOT        = $(BUILD)/qvl -C $(PICTURE_MAGAZINE) screenshot

.PHONY: install pictures

install: build
	install -d $(BINDIR) $(MAN1DIR)
	install -m 755 $(BUILD)/quirevale $(BUILD)/qvl $(BINDIR)
	install -m 644 man/quirevale.1 man/qvl.1 $(MAN1DIR)

pictures: build
	rm -rf $(PICTURE_MAGAZINE)
	$(BUILD)/make_magazine $(PICTURE_MAGAZINE)
	mkdir -p $(PICTURES)
	$(SCREENSHOT) -o $(PICTURES)/title-screen.svg
	$(SCREENSHOT) --keys "Space" -o $(PICTURES)/issue-selection.svg
	$(SCREENSHOT) --keys "b Down Down" -o $(PICTURES)/article-menu.svg
	$(SCREENSHOT) --keys "b Down Down Enter" -o $(PICTURES)/article-page.svg
	$(SCREENSHOT) --keys "n Down Down" -o $(PICTURES)/pick-list.svg

# Soaks: random keys and mouse events through every screen on the headless
# platform, SOAK_STEPS of them with the invariants checked after each; then
# SOAK_SECONDS of random input through the real binary, its memory sampled.
SOAK_STEPS   ?= 100000
SOAK_SECONDS ?= 60

.PHONY: soak

soak: build
	cmake --build $(BUILD) --target reader_memory_soak -j $(JOBS)
	QUIREVALE_SOAK_STEPS=$(SOAK_STEPS) $(BUILD)/tests/unit_tests --gtest_filter='ReaderSoak.*'
	QUIREVALE_SOAK_SECONDS=$(SOAK_SECONDS) $(BUILD)/tests/reader_memory_soak

# Benchmarks, in a Release build of their own: the reader against less in
# 80x25 pseudo-terminals, then the micro-benchmarks. The latest table goes
# into bench/README.md with the date; bench/README.md explains the method.
BENCH_BUILD ?= build-release

.PHONY: bench

bench: deps
	@command -v less >/dev/null 2>&1 || { echo "Installing missing packages: less"; \
	  $(SUDO) apt-get update -qq && $(SUDO) env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq less; }
	cmake -S . -B $(BENCH_BUILD) -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF >/dev/null
	cmake --build $(BENCH_BUILD) --target terminal_bench micro_bench -j $(JOBS)
	$(BENCH_BUILD)/bench/micro_bench --benchmark_out=$(BENCH_BUILD)/bench/micro.txt --benchmark_out_format=console
	$(BENCH_BUILD)/bench/terminal_bench --micro $(BENCH_BUILD)/bench/micro.txt --readme bench/README.md
