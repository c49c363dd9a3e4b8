# The two entry points of the project; both set up a fresh machine first.
BUILD ?= build
JOBS ?= $(shell nproc)

.PHONY: deps configure build test asan-test service run format clean

deps:
	scripts/install-deps

configure: deps
	cmake -S . -B $(BUILD) -G Ninja

build: configure
	cmake --build $(BUILD) -j $(JOBS)

test: build
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

# Non-GUI libraries and their tests under AddressSanitizer and UBSan.
asan-test: deps
	cmake -S . -B $(BUILD)-asan -G Ninja -DKORIM_GUI=OFF -DKORIM_SANITIZE=ON -DCMAKE_BUILD_TYPE=Debug
	cmake --build $(BUILD)-asan -j $(JOBS)
	cd $(BUILD)-asan && ctest --output-on-failure -j $(JOBS)

# Runs the stand-in service on the port the client's default hosts name.
service: build
	$(BUILD)/testservice/testservice --port 8731

# Runs the client's window on the stand-in service, which stops when the window
# closes. The embedded browser refuses to run as root inside its sandbox.
run: build
	@$(BUILD)/testservice/testservice --port 8731 > $(BUILD)/testservice.out & svc=$$!; \
	trap 'kill $$svc 2>/dev/null' EXIT; \
	for i in $$(seq 50); do [ -s $(BUILD)/testservice.out ] && break; sleep 0.1; done; \
	kill -0 $$svc 2>/dev/null || { echo "the stand-in service did not start"; exit 1; }; \
	if [ "$$(id -u)" = 0 ]; then export QTWEBENGINE_DISABLE_SANDBOX=1; fi; \
	$(BUILD)/app/korim

# Formats the sources by .clang-format (the generated pinyin table stays as written).
format:
	git ls-files '*.cpp' '*.h' | grep -v PinyinTable.cpp | xargs clang-format -i

clean:
	rm -rf $(BUILD) $(BUILD)-asan
