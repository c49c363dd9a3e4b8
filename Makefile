# The entry points of the project; each sets up a fresh machine first.
BUILD ?= build
JOBS ?= $(shell nproc)
FUZZ_SECONDS ?= 60
# Extra cmake arguments of every build (CI turns debug information off, which
# the sanitizer builds ignore, and warnings into errors).
KORIM_CMAKE_ARGS ?=

.PHONY: deps configure build test asan-test tsan-test fuzz service run demo bench format format-check clean

deps:
	scripts/install-deps

configure: deps
	cmake -S . -B $(BUILD) -G Ninja $(KORIM_CMAKE_ARGS)

build: configure
	cmake --build $(BUILD) -j $(JOBS)

test: build
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

# Non-GUI libraries and their tests under AddressSanitizer and UBSan, with the
# fuzz targets replaying their corpus and a seeded number of mutations.
asan-test: deps
	cmake -S . -B $(BUILD)-asan -G Ninja -DKORIM_GUI=OFF -DKORIM_SANITIZE=address -DCMAKE_BUILD_TYPE=Debug $(KORIM_CMAKE_ARGS)
	cmake --build $(BUILD)-asan -j $(JOBS)
	cd $(BUILD)-asan && ctest --output-on-failure -j $(JOBS)

# Non-GUI libraries and the tests that run more than one thread, under ThreadSanitizer.
tsan-test: deps
	cmake -S . -B $(BUILD)-tsan -G Ninja -DKORIM_GUI=OFF -DKORIM_SANITIZE=thread -DCMAKE_BUILD_TYPE=Debug $(KORIM_CMAKE_ARGS)
	cmake --build $(BUILD)-tsan -j $(JOBS)
	cd $(BUILD)-tsan && ctest --output-on-failure -j $(JOBS)

# Every fuzz target under clang's libFuzzer for FUZZ_SECONDS each (skipped without clang).
fuzz: deps
	FUZZ_SECONDS=$(FUZZ_SECONDS) JOBS=$(JOBS) scripts/run-fuzz $(BUILD)-fuzz

# Runs the stand-in service and mail server on the ports the client's default hosts name.
service: build
	$(BUILD)/testservice/testservice --port 8731 --smtp-port 8725

# Runs the client's window on the stand-in service, which stops when the window
# closes. The embedded browser refuses to run as root inside its sandbox.
run: build
	@$(BUILD)/testservice/testservice --port 8731 > $(BUILD)/testservice.out & svc=$$!; \
	trap 'kill $$svc 2>/dev/null' EXIT; \
	for i in $$(seq 50); do [ -s $(BUILD)/testservice.out ] && break; sleep 0.1; done; \
	kill -0 $$svc 2>/dev/null || { echo "the stand-in service did not start"; exit 1; }; \
	if [ "$$(id -u)" = 0 ]; then export QTWEBENGINE_DISABLE_SANDBOX=1; fi; \
	$(BUILD)/app/korim

# Batch mode on the stand-in service: the sample job file (two topic reports,
# one web page saved as MHT, one Word document) run by korim with its window
# hidden, in a program folder of its own under the build folder.
DEMO = $(BUILD)/demo
demo: build
	@rm -rf $(DEMO) && mkdir -p $(DEMO)/program $(DEMO)/reports
	@cp -r $(BUILD)/bin/. $(DEMO)/program/ && cp $(BUILD)/app/korim $(DEMO)/program/
	@sed 's|@SAVEPATH@|$(abspath $(DEMO))/reports/|' resources/batch/DemoJobs.xml > $(DEMO)/jobs.xml
	@$(BUILD)/testservice/testservice --port 8731 > $(DEMO)/testservice.out & svc=$$!; \
	trap 'kill $$svc 2>/dev/null' EXIT; \
	for i in $$(seq 50); do [ -s $(DEMO)/testservice.out ] && break; sleep 0.1; done; \
	kill -0 $$svc 2>/dev/null || { echo "the stand-in service did not start"; exit 1; }; \
	if [ "$$(id -u)" = 0 ]; then export QTWEBENGINE_DISABLE_SANDBOX=1; fi; \
	QT_QPA_PLATFORM=offscreen timeout 120 $(DEMO)/program/korim QR $(abspath $(DEMO))/jobs.xml; \
	code=$$?; echo "korim ended with exit status $$code; reports written:"; \
	find $(abspath $(DEMO))/reports -type f; \
	[ $$code = 0 ] && [ $$(find $(DEMO)/reports -type f | wc -l) = 2 ]

# Throughput of the hot paths and the timing of a batch report (Google
# Benchmark); not part of `make test`.
bench: build
	cmake --build $(BUILD) -j $(JOBS) --target korim_bench
	$(BUILD)/bench/korim_bench --benchmark_counters_tabular=true

# The sources as .clang-format wants them; the generated pinyin table stays as written.
FORMATTED = git ls-files '*.cpp' '*.h' | grep -v '^common/expr/PinyinTable.cpp$$'

format:
	$(FORMATTED) | xargs clang-format -i

format-check: deps
	$(FORMATTED) | xargs clang-format --dry-run -Werror

clean:
	rm -rf $(BUILD) $(BUILD)-asan $(BUILD)-tsan $(BUILD)-fuzz
