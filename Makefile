# Set-up, build and test on a fresh Debian machine.
BUILD    ?= build
# The npm packages the checks run, installed by npm ci from tests/package-lock.json.
NODE_MODULES := tests/node_modules
# The same tests under AddressSanitizer and UndefinedBehaviorSanitizer, and
# the fuzz targets, which need clang: each in a build of its own.
ASAN_BUILD ?= build-asan
FUZZ_BUILD ?= build-fuzz
# Seconds each fuzz target runs: briefly in make test, long in make fuzz.
FUZZ_SMOKE_SECONDS ?= 25
FUZZ_SECONDS ?= 1800
# What the reader needs to be built: all that make run installs. zlib is
# for qvl, which the same configure step finds.
PACKAGES := g++ cmake make pkg-config libncurses-dev zlib1g-dev
# What the normal build's tests need besides, installed by make check:
# GoogleTest; libvterm, through which the terminal tests read the screen;
# strace; Google Benchmark, whose benchmarks are built with the tests; xmllint
# and rsvg-convert for the SVG and PNG pictures; python3 for the summary and a
# pseudo-terminal; a real xterm under a virtual X server, for the request that
# asks a small window to grow, with xdotool to type into it and xwd
# (x11-apps) to read its pixels; tmux, whose panes the strict terminal model
# is checked against, and GNU screen; FUSE and its Python binding, for a slow
# folder of the tests' own; clang-format, which checks the layout.
CHECK_PACKAGES := libgtest-dev libvterm-dev strace libbenchmark-dev libxml2-utils librsvg2-bin python3 \
                  xterm xvfb xfonts-base xdotool x11-apps tmux screen fuse3 python3-fusepy clang-format
# What make test needs on top: clang and its sanitizer run-time for the fuzz
# targets, and what builds and checks the Debian package.
TEST_PACKAGES = $(CHECK_PACKAGES) clang libclang-rt-dev build-essential debhelper lintian
SUDO     := $(shell [ "$$(id -u)" = 0 ] || echo sudo)
JOBS     := $(shell nproc 2>/dev/null || echo 2)
# Builds print only what went wrong; make's own directory lines go too.
MAKEFLAGS += --no-print-directory

.PHONY: all deps check-deps test-deps programs build run qvl test check clean magazine asan fuzz-build fuzz-smoke fuzz

all: build

# Installs what is missing, all at once; when that fails, one by one, so
# that one missing package keeps out only itself. apt's output goes to a log.
# Without root and without sudo it says what to run as root, and stops.
APT_LOG = $(BUILD)/packages.log
APT_INSTALL = $(SUDO) env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq
deps: LIST = $(PACKAGES)
check-deps: LIST = $(PACKAGES) $(CHECK_PACKAGES)
test-deps: LIST = $(PACKAGES) $(TEST_PACKAGES)
web-deps: LIST = $(WEB_PACKAGES)
deps check-deps test-deps web-deps:
	@missing=""; \
	for p in $(LIST); do \
	  dpkg-query -W -f='$${Status}' $$p 2>/dev/null | grep -q 'install ok installed' || missing="$$missing $$p"; \
	done; \
	[ -z "$$missing" ] && exit 0; \
	if [ -n "$(SUDO)" ] && ! command -v sudo >/dev/null 2>&1; then \
	  echo "Missing packages and no sudo to install them; as root, run: apt-get update && apt-get install$$missing"; \
	  exit 1; \
	fi; \
	echo "Installing missing packages:$$missing$(if $(SUDO), (through sudo))"; \
	mkdir -p $(dir $(APT_LOG)); \
	$(SUDO) apt-get update -qq >$(APT_LOG) 2>&1; \
	$(APT_INSTALL) $$missing >>$(APT_LOG) 2>&1 && exit 0; \
	failed=""; \
	for p in $$missing; do $(APT_INSTALL) $$p >>$(APT_LOG) 2>&1 || failed="$$failed $$p"; done; \
	[ -z "$$failed" ] && exit 0; \
	echo "Could not install:$$failed (apt-get's output: $(APT_LOG))"; \
	exit 1

# Runs command $(2) with its output in log $(1), shown only when it fails.
quietly = mkdir -p $(dir $(1)) && { $(2); } >$(1) 2>&1 || { tail -n 40 $(1); echo "(the whole log: $(1))"; exit 1; }

# The tests are configured in once GoogleTest and libvterm are there (make
# check and make test install them), so that make run needs only the
# reader's packages. OFF is given outright, never left empty.
TESTING = $(shell testing=ON; for p in libgtest-dev libvterm-dev; do \
            dpkg-query -W -f='$${Status}' $$p 2>/dev/null | grep -q 'install ok installed' || testing=OFF; \
          done; echo $$testing)
CONFIGURE = cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUIREVALE_WERROR=ON

# The reader and the sample magazine's writer only, for make run.
programs: deps
	@echo "Building quirevale and make_magazine in $(BUILD)/"
	@$(call quietly,$(BUILD)/configure.log,$(CONFIGURE) -DBUILD_TESTING=$(TESTING))
	@$(call quietly,$(BUILD)/build.log,cmake --build $(BUILD) --target quirevale make_magazine -j $(JOBS))

# Everything, the tests too.
build: check-deps $(NODE_MODULES)/.package-lock.json
	@echo "Building in $(BUILD)/"
	@$(call quietly,$(BUILD)/configure.log,$(CONFIGURE) -DBUILD_TESTING=ON)
	@$(call quietly,$(BUILD)/build.log,cmake --build $(BUILD) -j $(JOBS))

# The bundled sample magazine: fourteen issue files written from the
# reader's own contents tables, again whenever make_magazine, which carries
# them, has changed. The folder is make's own, so --force.
MAGAZINE := magazine

$(MAGAZINE)/QVL-14.TXT: $(BUILD)/make_magazine
	@echo "Writing the sample magazine into $(MAGAZINE)/"
	@$(BUILD)/make_magazine --force $(MAGAZINE)

# Made by the programs' build; the empty recipe makes make look again at its
# time after that build.
$(BUILD)/make_magazine: programs ;

magazine: $(MAGAZINE)/QVL-14.TXT

run: programs magazine
	$(BUILD)/quirevale $(MAGAZINE)

# qvl alone, and the sample magazine that the README's examples read: they
# run from the checkout after it, as build/qvl -C magazine ...
qvl: deps
	@echo "Building qvl in $(BUILD)/"
	@$(call quietly,$(BUILD)/configure.log,$(CONFIGURE) -DBUILD_TESTING=$(TESTING))
	@$(call quietly,$(BUILD)/build.log,cmake --build $(BUILD) --target qvl make_magazine -j $(JOBS))
	@[ $(MAGAZINE)/QVL-14.TXT -nt $(BUILD)/make_magazine ] || \
	  { echo "Writing the sample magazine into $(MAGAZINE)/"; $(BUILD)/make_magazine --force $(MAGAZINE); }

# Every stage (packages, the three builds, their tests, the fuzz targets and
# the Debian package), a summary and one closing line: N passed, M failed.
test:
	@BUILD=$(BUILD) ASAN_BUILD=$(ASAN_BUILD) FUZZ_BUILD=$(FUZZ_BUILD) JOBS=$(JOBS) \
	  FUZZ_SMOKE_SECONDS=$(FUZZ_SMOKE_SECONDS) MAKE="$(MAKE)" tests/run_test_stages.sh all

# The normal build's tests only, for the edit-test loop.
check:
	@BUILD=$(BUILD) JOBS=$(JOBS) MAKE="$(MAKE)" tests/run_test_stages.sh check

# The benchmarks are left out: they measure, and the sanitizers would only
# slow the build.
asan: test-deps
	@echo "Building with the sanitizers in $(ASAN_BUILD)/"
	@$(call quietly,$(ASAN_BUILD)/configure.log,cmake -S . -B $(ASAN_BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	  -DQUIREVALE_WERROR=ON -DQUIREVALE_SANITIZE=ON -DQUIREVALE_BENCHMARKS=OFF)
	@$(call quietly,$(ASAN_BUILD)/build.log,cmake --build $(ASAN_BUILD) -j $(JOBS))

fuzz-build: test-deps
	@echo "Building the fuzz targets in $(FUZZ_BUILD)/"
	@$(call quietly,$(FUZZ_BUILD)/configure.log,cmake -S . -B $(FUZZ_BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	  -DCMAKE_CXX_COMPILER=clang++ -DQUIREVALE_WERROR=ON -DQUIREVALE_FUZZ=ON)
	@$(call quietly,$(FUZZ_BUILD)/build.log,cmake --build $(FUZZ_BUILD) --target fuzz_targets -j $(JOBS))

fuzz-smoke: fuzz-build
	tests/fuzz/run_fuzzers.sh $(FUZZ_BUILD) $(FUZZ_SMOKE_SECONDS)

# Long runs on every core: the five targets at once, each with its share of
# the cores as workers; the corpora they grow stay in $(FUZZ_BUILD)/fuzz/corpus.
FUZZ_WORKERS ?= $(shell n=$$(( $(JOBS) / 5 )); [ $$n -ge 1 ] && echo $$n || echo 1)
fuzz: fuzz-build
	tests/fuzz/run_fuzzers.sh $(FUZZ_BUILD) $(FUZZ_SECONDS) $(FUZZ_WORKERS)

clean:
	rm -rf $(BUILD) $(ASAN_BUILD) $(FUZZ_BUILD) $(WEB_BUILD)

# make install [PREFIX=/usr/local] [DESTDIR=...]: CMake's install rules,
# stripped: both programs, their manual pages and bash completions, and the
# sample magazine in share/quirevale/sample; folders 755 and files 644
# whatever the umask. make uninstall removes the files of the last install
# and the folders it made, as $(INSTALLED)/ records them.
PREFIX  ?= /usr/local
INSTALLED = $(BUILD)/installed

# The README's pictures of the reader's screens, drawn by qvl from a fresh
# sample magazine.
PICTURES         := docs
PICTURE_MAGAZINE  = $(BUILD)/picture-magazine
SCREENSHOT        = $(BUILD)/qvl -C $(PICTURE_MAGAZINE) screenshot

.PHONY: install uninstall pictures

# Built as the user; put in place through sudo where the user may not write.
INSTALL_AS = $(shell d="$(DESTDIR)$(PREFIX)"; while [ ! -e "$$d" ]; do d=$$(dirname "$$d"); done; \
               [ -w "$$d" ] || echo "$(SUDO)")

install: programs
	@$(call quietly,$(BUILD)/build.log,cmake --build $(BUILD) --target qvl sample_magazine -j $(JOBS))
	@mkdir -p $(INSTALLED)
	@$(INSTALL_AS) tools/install_files.sh install $(BUILD) $(INSTALLED) "$(PREFIX)" "$(DESTDIR)"

# The record's paths leave out DESTDIR: give the same one as to install.
uninstall:
	@$(INSTALL_AS) tools/install_files.sh uninstall $(INSTALLED) "$(DESTDIR)"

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

# Benchmarks, in a Release build of their own: the reader against the pagers
# a reader would use instead (less, most, vim, mcview) in 80x25
# pseudo-terminals, then the micro-benchmarks. The latest table goes into
# bench/README.md with the date; bench/README.md explains the method.
BENCH_BUILD ?= build-release
BENCH_PACKAGES := less most vim mc

.PHONY: bench

bench: test-deps
	@missing=""; for p in $(BENCH_PACKAGES); do \
	  dpkg-query -W -f='$${Status}' $$p 2>/dev/null | grep -q 'install ok installed' || missing="$$missing $$p"; \
	done; \
	[ -z "$$missing" ] || { echo "Installing missing packages:$$missing"; \
	  $(SUDO) apt-get update -qq && $(SUDO) env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq $$missing; }
	cmake -S . -B $(BENCH_BUILD) -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF >/dev/null
	cmake --build $(BENCH_BUILD) --target terminal_bench micro_bench -j $(JOBS)
	$(BENCH_BUILD)/bench/micro_bench --benchmark_out=$(BENCH_BUILD)/bench/micro.txt --benchmark_out_format=console
	$(MAKE) web
	/usr/bin/python3 bench/web_start_time.py $(WEB_BUILD) 5 --figures $(BENCH_BUILD)/bench/web.txt
	$(BENCH_BUILD)/bench/terminal_bench --micro $(BENCH_BUILD)/bench/micro.txt --web $(BENCH_BUILD)/bench/web.txt \
	  --readme bench/README.md

# ---------------------------------------------------------------------------
# qvl export: the web site's pictures for the README, drawn from a fresh
# sample magazine exported by qvl and three of its pages rendered by headless
# Chromium in the dark scheme (the reader's own colours).
# The export's tests: every page strict-parsed as HTML5, the book checked by
# epubcheck, the site opened in headless Chromium.
CHECK_PACKAGES += chromium epubcheck python3-html5lib

WEB_PICTURE_SITE = $(abspath $(BUILD)/web-picture-site)
WEB_SHOT = chromium --headless --disable-gpu --no-first-run --disable-background-networking \
           --disable-component-update --disable-sync $(if $(SUDO),,--no-sandbox) \
           --force-dark-mode --window-size=800,600 --hide-scrollbars

.PHONY: web-pictures

web-pictures: build
	@command -v chromium >/dev/null 2>&1 || { echo "Installing missing packages: chromium"; \
	  $(SUDO) apt-get update -qq && $(SUDO) env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq chromium; }
	rm -rf $(PICTURE_MAGAZINE) $(WEB_PICTURE_SITE)
	$(BUILD)/make_magazine $(PICTURE_MAGAZINE)
	$(BUILD)/qvl -C $(PICTURE_MAGAZINE) export html $(WEB_PICTURE_SITE) --quiet
	mkdir -p $(PICTURES)
	for shot in site-index:index site-issue:issue-02 site-article:issue-02-01; do \
	  profile=$$(mktemp -d) || exit 1; \
	  $(WEB_SHOT) --user-data-dir=$$profile --screenshot=$(abspath $(PICTURES))/$${shot%%:*}.png \
	    file://$(WEB_PICTURE_SITE)/$${shot#*:}.html 2>/dev/null; \
	  status=$$?; rm -rf $$profile; [ $$status = 0 ] || exit $$status; \
	done

# ---------------------------------------------------------------------------
# The reader in a web browser: build-web/quirevale.html and the one script
# beside it, which carries the WebAssembly and the sample magazine, so that
# the page works opened from a file. Built by Debian's emscripten, whose
# system libraries come prebuilt; its linker runs on node and needs acorn.
WEB_BUILD ?= build-web
WEB_PACKAGES := emscripten node-acorn
# The web tests drive headless Chromium over the DevTools protocol.
CHECK_PACKAGES += $(WEB_PACKAGES) python3-websocket
# The checkers from the npm registry, pinned in tests/package-lock.json: the
# accessibility check for the web reader and the HTML checker for the site,
# which runs on Java. npm is Debian's unless a node of its own brought one.
CHECK_PACKAGES += default-jre-headless
WEB_ENV = NODE_PATH=/usr/share/nodejs

.PHONY: web web-deps web-reader-picture web-phone-pictures

# npm ci installs exactly what the lock file names, again when it changes.
$(NODE_MODULES)/.package-lock.json: tests/package.json tests/package-lock.json
	@command -v npm >/dev/null 2>&1 || { echo "Installing missing packages: npm"; \
	  $(SUDO) apt-get update -qq && $(SUDO) env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq npm; }
	@echo "Installing the checkers from tests/package-lock.json"
	@$(call quietly,$(BUILD)/npm.log,(cd tests && npm ci --ignore-scripts --no-audit --no-fund))

web: web-deps magazine
	@echo "Building the web reader in $(WEB_BUILD)/"
	@# A build configured from web/ alone, as it once was, starts afresh from the top.
	@[ ! -f $(WEB_BUILD)/CMakeCache.txt ] || grep -qx 'CMAKE_HOME_DIRECTORY:INTERNAL=$(CURDIR)' $(WEB_BUILD)/CMakeCache.txt || \
	  rm -rf $(WEB_BUILD)/CMakeCache.txt $(WEB_BUILD)/CMakeFiles
	@$(call quietly,$(WEB_BUILD)/configure.log,$(WEB_ENV) emcmake cmake -S . -B $(WEB_BUILD) \
	  -DCMAKE_BUILD_TYPE=Release -DQUIREVALE_WERROR=ON -DQUIREVALE_MAGAZINE=$(abspath $(MAGAZINE)))
	@$(call quietly,$(WEB_BUILD)/build.log,$(WEB_ENV) cmake --build $(WEB_BUILD) -j $(JOBS))
	@echo "Open $(WEB_BUILD)/quirevale.html in a browser"

# The README's picture of the web reader: the page in headless Chromium at
# issue 2's article menu (docs/web-reader.png).
web-reader-picture: web
	@command -v chromium >/dev/null 2>&1 && /usr/bin/python3 -c 'import websocket' 2>/dev/null || { \
	  echo "Installing missing packages: chromium python3-websocket"; \
	  $(SUDO) apt-get update -qq && $(SUDO) env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq chromium python3-websocket; }
	mkdir -p $(PICTURES)
	/usr/bin/python3 tests/web/web_picture.py $(WEB_BUILD) $(PICTURES)/web-reader.png 1000 640

# The README's pictures of the web reader on phones, upright and on its side
# (docs/web-phone-*.png), taken by the phone test.
web-phone-pictures: web build
	mkdir -p $(PICTURES)
	/usr/bin/python3 tests/web/web_screen_test.py $(WEB_BUILD) $(BUILD)/tests/web_headless_steps $(BUILD)/sample \
	  phones $(abspath $(PICTURES))

# ---------------------------------------------------------------------------
# The mutation check: each fault of tests/mutants/ planted alone in a scratch
# copy of the tree ($(MUTANTS_WORK)/tree, built incrementally), and the tests
# it names run; fails naming every fault that no test caught, and every one
# that no longer applies to the tree. Not part of make test. MUTANTS=NAME...
# plants only those; make mutants-apply only tells whether each still applies.
MUTANTS_WORK ?= $(BUILD)/mutants

.PHONY: mutants mutants-apply

mutants: test-deps
	@/usr/bin/python3 tests/mutants/run_mutants.py . $(MUTANTS_WORK) --jobs $(JOBS) $(if $(MUTANTS),--only $(MUTANTS))

mutants-apply:
	@/usr/bin/python3 tests/mutants/run_mutants.py . $(MUTANTS_WORK) --check
