# Thin wrapper over CMake for the README's commands.
JOBS ?= $(shell nproc)
BUILD ?= build
ASAN_BUILD ?= build-asan
TSAN_BUILD ?= build-tsan
FUZZ_SECONDS ?= 20

.PHONY: all deps configure build demo test test-sanitize bench clean windows test-windows validate fuzz test-tsan test-x11 format format-check install-clap test-clap-host test-lv2 install-lv2

all: build

deps:
	@bash scripts/ensure-deps.sh

configure: deps
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo

build: configure
	cmake --build $(BUILD) -j $(JOBS)

# The main job: render the bundled example piece through the plug-in into a WAV file.
demo: build
	$(BUILD)/tools/render/orrelune-render --program "Better Grand" examples/variations.mid $(BUILD)/variations.wav

test: build
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

# The same tests under AddressSanitizer and UndefinedBehaviorSanitizer.
test-sanitize: deps
	cmake -S . -B $(ASAN_BUILD) -DCMAKE_BUILD_TYPE=Debug -DORRELUNE_SANITIZE=ON -DORRELUNE_BUILD_BENCH=OFF
	cmake --build $(ASAN_BUILD) -j $(JOBS)
	cd $(ASAN_BUILD) && ctest --output-on-failure -j $(JOBS)

# The plug-in validator's battery against the built library (ctest runs it too).
validate: build
	$(BUILD)/tools/validate/vst-validate $(BUILD)/instrument/Orrelune.so

# Each libFuzzer target for FUZZ_SECONDS seconds, built with clang.
fuzz: deps
	JOBS=$(JOBS) bash fuzz/run.sh $(FUZZ_SECONDS)

# The validator and the tests that run threads, under ThreadSanitizer.
TSAN_TARGETS = vst-validate orrelune faulty_instruments validate_tests orrelune_engine_tests clap_tests
TSAN_TESTS = vst_validate_orrelune|FaultyInstrument|FaultCorpus|ValidatorArguments|DenormalOutput|ConcurrentParameters|PanelEditQueue
test-tsan: deps
	cmake -S . -B $(TSAN_BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DORRELUNE_TSAN=ON -DORRELUNE_BUILD_BENCH=OFF
	cmake --build $(TSAN_BUILD) -j $(JOBS) --target $(TSAN_TARGETS)
	cd $(TSAN_BUILD) && ctest --output-on-failure -j $(JOBS) -R '$(TSAN_TESTS)'

# The Windows DLLs, cross-compiled with MinGW-w64 (installs the cross compilers
# and Wine on first use): build-win32/instrument/Orrelune.dll (32-bit),
# build-win64/instrument/Orrelune.dll (64-bit) and the 64-bit CLAP plug-in
# build-win64/formats/clap/Orrelune.clap.
windows:
	JOBS=$(JOBS) bash scripts/windows-checks.sh --build-only

# Both DLLs checked under Wine against the Linux build's sound and state.
test-windows: build
	JOBS=$(JOBS) BUILD=$(BUILD) bash scripts/windows-checks.sh

# The Linux editor in a real X server: the X11 tests in Xvfb, which plain
# `make test` skips for want of a display.
test-x11: build
	BUILD=$(BUILD) bash scripts/x11-checks.sh

# The CLAP plug-in where Linux CLAP hosts look for it (CLAP_DIR=... to change).
CLAP_DIR ?= $(HOME)/.clap
install-clap: build
	mkdir -p $(CLAP_DIR)
	cp $(BUILD)/formats/clap/Orrelune.clap $(CLAP_DIR)/
	@echo "installed $(CLAP_DIR)/Orrelune.clap"

# A real CLAP host reads the plug-in: Qtractor's plug-in scanner (installed
# on first use). Unlike ctest, which skips it without Qtractor, this fails.
test-clap-host: build
	bash scripts/ensure-deps.sh --clap-host
	bash tests/clap/qtractor_scan_check.sh --require $(BUILD)/formats/clap/Orrelune.clap
# The LV2 bundle in lv2info, lv2bench and a headless Ardour, compared with
# the VST 2.4 library.
test-lv2: build
	bash scripts/ensure-deps.sh --lv2-host
	BUILD=$(BUILD) bash scripts/lv2-checks.sh

# The LV2 bundle into the folder Linux LV2 hosts scan for the user.
LV2_DIR ?= $(HOME)/.lv2
install-lv2: build
	mkdir -p $(LV2_DIR)
	rm -rf $(LV2_DIR)/Orrelune.lv2
	cp -r $(BUILD)/lv2/Orrelune.lv2 $(LV2_DIR)/

bench: build
	$(BUILD)/bench/orrelune_bench --benchmark_counters_tabular=true

clean:
	rm -rf $(BUILD) $(ASAN_BUILD) $(TSAN_BUILD) build-fuzz build-win32 build-win64 build-win32-checks build-win64-checks

# The house style is the .clang-format at the root: `make format` applies it,
# `make format-check` (run by CI) fails on any file that does not follow it.
FORMAT_FILES = git ls-files '*.cpp' '*.h'
format: deps
	$(FORMAT_FILES) | xargs clang-format -i

format-check: deps
	$(FORMAT_FILES) | xargs clang-format --dry-run --Werror
