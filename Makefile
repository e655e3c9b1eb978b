# The two commands of the README:
#   make run    builds and runs the main job
#   make test   builds and runs the whole test suite
# Both first install the Debian packages of tools/packages.txt that are missing.
PRESET ?= default
JOBS ?= $(shell nproc)
WERROR ?= $(if $(CI),ON,OFF)

.PHONY: all deps configure build run test test-asan bench clean

all: build

deps:
	@tools/deps.sh

configure: deps
	@cmake --preset $(PRESET) -DQX_WERROR=$(WERROR) >/dev/null

build: configure
	@cmake --build --preset $(PRESET) -j $(JOBS)

# The main job needs its tools, the libraries they load and the example
# application, not the tests and benchmarks.
run: configure
	@cmake --build --preset $(PRESET) -j $(JOBS) --target qxinfo qxasm qxrun example_contacts
	@build/$(PRESET)/bin/qxinfo
	@build/$(PRESET)/bin/qxasm run examples/hello.qxa
	@mkdir -p build/$(PRESET)/screenshots
	@cd build/$(PRESET)/screenshots && $(CURDIR)/build/$(PRESET)/bin/qxrun \
		$(CURDIR)/build/$(PRESET)/examples/contacts/CONTACTS.QXP \
		--script $(CURDIR)/examples/contacts/contacts.qxs --screenshots .
	@echo "qxrun: the screens of examples/contacts are in build/$(PRESET)/screenshots (list.png, tabs.png, notes.png, end.png)"

test: build
	@ctest --preset $(PRESET) -j $(JOBS)

test-asan:
	@$(MAKE) --no-print-directory test PRESET=asan

bench: build
	@for b in build/$(PRESET)/bin/bench_*; do [ -x "$$b" ] && "$$b"; done; true

clean:
	rm -rf build
