# Set-up, build and test on a fresh Debian machine.
BUILD    ?= build
PACKAGES := g++ cmake make pkg-config libncurses-dev libgtest-dev libvterm-dev
SUDO     := $(shell [ "$$(id -u)" = 0 ] || echo sudo)
JOBS     := $(shell nproc 2>/dev/null || echo 2)

.PHONY: all deps build run test clean magazine

all: build

deps:
	@missing=""; \
	for p in $(PACKAGES); do \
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
	cd $(MAGAZINE) && exec ../$(BUILD)/quirevale

test: build
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

clean:
	rm -rf $(BUILD)
