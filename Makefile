# RI3+ — the two commands a newcomer needs are `make play` and `make test`.
JOBS ?= $(shell nproc)

.PHONY: deps configure build web serve play bench-web test test-asan bench sheet demo demo-gif golden fuzz package clean

deps:
	@bash scripts/deps.sh

configure: deps
	@cmake --preset release >/dev/null

build: configure
	@cmake --build --preset release -j $(JOBS)

# The page in build-web/site/: the game compiled to WebAssembly by Debian's emscripten, with the data set.
web: build
	@cmake --preset web >/dev/null
	@cmake --build --preset web -j $(JOBS)

# Serves the page on 127.0.0.1 (PORT=0 picks a free port).
PORT ?= 8640
serve: web
	node web/serve.mjs build-web/site --port $(PORT)

play: build
	./build/ri3plus --data build/data

test: build web
	@ctest --preset release -j $(JOBS)

# The browser tests run the page `make web` builds, as in `make test`.
test-asan: web
	@cmake --preset asan >/dev/null
	@cmake --build --preset asan -j $(JOBS)
	@ctest --preset asan -j $(JOBS)

bench: build bench-web
	bash scripts/with-xvfb.sh ./build/bench/ri3_bench
	@rm -rf build/bench-data && cp -r build/data build/bench-data
	./build/bench/headless_run build/ri3plus build/bench-data tests/runs/untouched.txt 10
	./build/bench/headless_run build/ri3plus build/bench-data tests/runs/untouched.txt 10 --gif build/bench-data/run.gif
	@rm -rf build/bench-install && cmake --install build --prefix $(CURDIR)/build/bench-install >/dev/null
	./build/bench/headless_run build/bench-install/games/ri3plus --installed tests/runs/untouched.txt 10

# The page's figures in headless chromium: the shaded face's timing, idle CPU, load to first frame, transfer size.
bench-web: web
	node bench/web_bench.mjs

# The Debian package of the build: build/ri3plus_<version>_<arch>.deb, then lintian on it (when installed).
package: build
	@cd build && cpack >cpack.log 2>&1 || { cat cpack.log; exit 1; }
	@ls build/ri3plus_*.deb
	@if command -v lintian >/dev/null; then \
	  lintian --pedantic --display-info --fail-on error,warning,info,pedantic build/ri3plus_*.deb 2>/dev/null && \
	  echo "lintian --pedantic: no tags"; \
	else echo "lintian is not installed: the package is not checked"; fi

# The game plays itself in a window, from a script that shows off the boards.
demo: build
	./build/ri3plus --data build/data --input assets/demo/demo.txt

# The same run headless, as the animated GIF the README opens with.
demo-gif: build
	@rm -rf build/demo-data && cp -r build/data build/demo-data
	./build/ri3plus --headless --data build/demo-data --input assets/demo/demo.txt --gif docs/demo.gif
	@ls -l docs/demo.gif

# Rewrite the golden scene pictures of tests/golden/ after a deliberate change of the art or the drawing.
golden: build
	RI3_UPDATE_GOLDEN=1 ctest --preset release -R ScriptedRun

# Fuzz every reader of outside input for FUZZ_SECONDS per target (clang, libFuzzer); with FUZZ_RUNS=N, exactly N
# executions per target instead, FUZZ_JOBS targets at once.
FUZZ_SECONDS ?= 60
FUZZ_JOBS ?= 4
fuzz: deps
	@FUZZ_RUNS=$(FUZZ_RUNS) bash scripts/fuzz.sh $(FUZZ_SECONDS) $(FUZZ_JOBS)

# The contact sheet of the whole data set, in the palettes the game shows each file in.
sheet: build
	mkdir -p docs
	./build/tools/picview --sheet build/data --out docs/data-set.png
	./build/tools/facepreview --grid --data build/data --out docs/face-grid.png

clean:
	rm -rf build build-debug build-asan build-fuzz build-web
