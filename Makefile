# The entry points of the project; each sets up a fresh machine first.
BUILD ?= build
JOBS ?= $(shell nproc)
FUZZ_SECONDS ?= 60
# Extra cmake arguments of every build (CI turns debug information off, which
# the sanitizer builds ignore, and warnings into errors).
KORIM_CMAKE_ARGS ?=
# The stand-in service's ports (HTTP, mail) for `make run`, `make demo` and
# `make service`; OFFER_UPDATE=1 has the stand-in offer an update one build newer.
SERVICE_PORT ?= 8731
SMTP_PORT ?= 8725
OFFER_UPDATE ?=
# The program folder: the three programs and the files they ship beside them.
PROGRAM = $(BUILD)/bin

.PHONY: deps configure build programs test asan-test tsan-test fuzz service run demo bench format format-check clean

deps:
	scripts/install-deps

# Configures a new build folder, or one last configured with other
# KORIM_CMAKE_ARGS; otherwise the build itself configures again when a CMake
# file changed, so a command with nothing to build starts at once.
configure: deps
	@if [ ! -f $(BUILD)/build.ninja ] || [ "$$(cat $(BUILD)/.korim-cmake-args 2>/dev/null)" != '$(KORIM_CMAKE_ARGS)' ]; then \
	  echo cmake -S . -B $(BUILD) -G Ninja $(KORIM_CMAKE_ARGS); \
	  cmake -S . -B $(BUILD) -G Ninja $(KORIM_CMAKE_ARGS) && \
	  echo '$(KORIM_CMAKE_ARGS)' > $(BUILD)/.korim-cmake-args; \
	fi

build: configure
	cmake --build $(BUILD) -j $(JOBS)

# Only what `make run`, `make demo` and `make service` start: the three
# programs, the stand-in and the program folder's files, no test.
programs: configure
	cmake --build $(BUILD) -j $(JOBS) --target korim_programs

# CTest runs four tests per core side by side: most of the suite's time is
# waiting (the end-to-end runs on the program's real clock, window tests on
# pages and on the stand-in), which tests running one per core left idle.
# At most 16: each window test holds a browser, and a large machine gains
# little past that.
TEST_JOBS ?= $(shell j=$$((4 * $(JOBS))); [ $$j -gt 16 ] && j=16; echo $$j)

test: build
	cd $(BUILD) && ctest --output-on-failure -j $(TEST_JOBS)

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

# The stand-in's command line: its ports (service and mail server), the update
# offer when asked for; --hosts-ini points a program folder's system.ini at both.
SERVICE = $(BUILD)/testservice/testservice --port $(SERVICE_PORT) --smtp-port $(SMTP_PORT) \
	$(if $(OFFER_UPDATE),--offer-update)
# Starts the stand-in in the background (output in $(1).out, errors in
# $(1).err) and waits until it listens. A start it refuses (a port in use, a
# window of that program folder still open) ends the target with the
# service's own line, and leaves the logs of the stand-in already running
# there as they were: they are replaced only once the new one listens.
define start_service
$(SERVICE) --hosts-ini $(2) > $(1).out.new 2> $(1).err.new & svc=$$!; \
	trap 'kill $$svc 2>/dev/null' EXIT; \
	for i in $$(seq 50); do [ -s $(1).out.new ] && break; kill -0 $$svc 2>/dev/null || break; sleep 0.1; done; \
	if [ ! -s $(1).out.new ]; then \
	  if [ -s $(1).err.new ]; then cat $(1).err.new >&2; \
	  else echo "the stand-in service did not start on port $(SERVICE_PORT)" >&2; fi; \
	  rm -f $(1).out.new $(1).err.new; exit 1; \
	fi; \
	mv $(1).out.new $(1).out; mv $(1).err.new $(1).err
endef

# Runs the stand-in service and mail server, with the program folder's hosts
# pointed at it.
service: programs
	$(SERVICE) --hosts-ini $(PROGRAM)/system.ini

# Runs the client's window on the stand-in service. The service stops when the
# window closes, or, when the user accepted an update, once the updater and
# the client it starts again have ended: korim and every program it starts
# carry KORIM_RUN_SESSION in their environment, and the command waits while a
# process does. The embedded browser refuses to run as root inside its sandbox.
run: programs
	@$(call start_service,$(BUILD)/testservice,$(PROGRAM)/system.ini); \
	if [ "$$(id -u)" = 0 ]; then export QTWEBENGINE_DISABLE_SANDBOX=1; fi; \
	session=KORIM_RUN_SESSION=$$$$; \
	env $$session $(PROGRAM)/korim; \
	while grep -qsxzF $$session /proc/[0-9]*/environ; do sleep 0.5; done

# Batch mode on the stand-in service: the sample job file (two topic reports,
# one web page saved as MHT, one Word document) run by korim with its window
# hidden, in a program folder of its own under the build folder.
DEMO = $(BUILD)/demo
demo: programs
	@rm -rf $(DEMO) && mkdir -p $(DEMO)/program $(DEMO)/reports
	@cp -r $(PROGRAM)/. $(DEMO)/program/ && rm -rf $(DEMO)/program/system.ini $(DEMO)/program/updatetemp
	@sed 's|@SAVEPATH@|$(abspath $(DEMO))/reports/|' resources/batch/DemoJobs.xml > $(DEMO)/jobs.xml
	@$(call start_service,$(DEMO)/testservice,$(DEMO)/program/system.ini); \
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
