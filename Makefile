# The two entry points: `make demo` runs the course host on the sample course,
# `make test` builds with the sanitizers and runs every test.
JOBS ?= $(shell nproc)
GEN := -G Ninja

.PHONY: demo test deps build build-test bench fuzz clean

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

# Every test under detect_odr_violation=2: a global defined in two images of one
# process is reported. intercept_tls_get_addr=0: the leak check at exit leaves
# out the thread-local blocks of libraries loaded at run time (the ODBC
# drivers), whose bounds it misreads now and then and crashes on.
test: build-test
	cd build-test && ASAN_OPTIONS=detect_odr_violation=2:intercept_tls_get_addr=0$${ASAN_OPTIONS:+:$$ASAN_OPTIONS} ctest -j $(JOBS) --output-on-failure --timeout 300 --no-tests=error

# Every benchmark program (bench/*_bench) from the release tree; each prints
# our time over its reference's and fails when the outputs differ. Under a
# virtual display where xvfb-run is there (the course page needs one). Every
# program runs even when one before it fails; the failed ones are named at the end.
bench: build
	@found=0; failed=; \
	for b in build/bench/*_bench; do \
	  [ -x "$$b" ] || continue; found=1; echo "== $$b"; \
	  $$(command -v xvfb-run >/dev/null && echo xvfb-run -a) $$b || failed="$$failed $${b##*/}"; \
	done; \
	if [ $$found = 0 ]; then echo "make bench: no benchmark program in build/bench" >&2; exit 1; fi; \
	if [ -n "$$failed" ]; then echo "make bench: failed:$$failed" >&2; exit 1; fi

# libFuzzer targets of every reader of outside bytes (clang), in build-fuzz/;
# run one with e.g. build-fuzz/platform/CArchiveFuzz -max_total_time=300.
fuzz:
	@scripts/install-deps fuzz
	@CC=clang CXX=clang++ cmake -S . -B build-fuzz $(GEN) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVELMORA_TESTS=OFF -DVELMORA_BENCH=OFF -DVELMORA_FUZZ=ON $(shell command -v ccache >/dev/null 2>&1 && echo -DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache) >/dev/null
	@cmake --build build-fuzz -j $(JOBS)

clean:
	rm -rf build build-test build-fuzz
