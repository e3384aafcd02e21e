# The two entry points: `make demo` runs the course host on the sample course,
# `make test` builds with the sanitizers and runs every test.
JOBS ?= $(shell nproc)
GEN := -G Ninja

.PHONY: demo test deps build build-test clean

deps:
	@scripts/install-deps

build: deps
	@cmake -S . -B build $(GEN) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVELMORA_TESTS=OFF $(shell command -v ccache >/dev/null 2>&1 && echo -DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache) >/dev/null
	@cmake --build build -j $(JOBS)

demo: build
	build/host/coursehost demo examples

build-test: deps
	@cmake -S . -B build-test $(GEN) -DCMAKE_BUILD_TYPE=Debug -DVELMORA_SANITIZE=ON $(shell command -v ccache >/dev/null 2>&1 && echo -DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache) >/dev/null
	@cmake --build build-test -j $(JOBS)

test: build-test
	cd build-test && ctest -j $(JOBS) --output-on-failure --timeout 300 --no-tests=error

clean:
	rm -rf build build-test
