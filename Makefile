# RI3+ — the two commands a newcomer needs are `make play` and `make test`.
JOBS ?= $(shell nproc)

.PHONY: deps configure build build-all web serve play bench-web test test-native test-asan bench sheet shots demo pot \
        demo-gif golden fuzz package clean

# Each kind of work installs what it needs and no more (scripts/deps.sh): `make play` only the build's and the
# window's packages, `make test` everything the suite needs.
deps:
	@bash scripts/deps.sh test

# A build folder made by another generator (make's, before Ninja) is configured afresh.
fresh = @if [ -f $(1)/CMakeCache.txt ] && ! grep -qx 'CMAKE_GENERATOR:INTERNAL=Ninja' $(1)/CMakeCache.txt; then \
	  echo "$(1): configured by another generator, configuring afresh"; rm -rf $(1)/CMakeCache.txt $(1)/CMakeFiles; fi

configure:
	$(call fresh,build)
	@cmake --preset release >/dev/null

# The game and its data set: what playing needs.
build:
	@bash scripts/deps.sh play
	@$(MAKE) --no-print-directory configure
	@cmake --build --preset release -j $(JOBS) --target game

# Everything in the native build: the game, its tools, the tests and the benchmarks (the preset's targets
# `all` and `suite`).
build-all:
	@bash scripts/deps.sh test
	$(call fresh,build)
	@cmake --preset release -DRI3_TESTS=ON >/dev/null
	@cmake --build --preset release -j $(JOBS)

# The page in build-web/site/: the game compiled to WebAssembly by Debian's emscripten, with the data set.
web: build
	@bash scripts/deps.sh web
	$(call fresh,build-web)
	@cmake --preset web >/dev/null
	@cmake --build --preset web -j $(JOBS)

# Serves the page on 127.0.0.1 (PORT=0 picks a free port).
PORT ?= 8640
serve: web
	node web/serve.mjs build-web/site --port $(PORT)

# PLAY_ARGS: more of the program's options, for example PLAY_ARGS=--fullscreen.
play: build
	./build/ri3plus --data build/data $(PLAY_ARGS)

# The browser and window tests mostly wait on the game's real clock, so the suite runs more tests at once than
# there are processors (scripts/test-jobs.sh).
TEST_JOBS ?= $(shell bash scripts/test-jobs.sh $(JOBS))
test: build-all web
	@ctest --preset release -j $(TEST_JOBS)

# The suite without the browser tests (label web): no page to build, no browser to start, for a quick loop
# while working on the game's own code.
test-native: build-all
	@ctest --preset release -j $(JOBS) -LE web

# The browser tests run the page `make web` builds, as in `make test`.
test-asan: web
	@bash scripts/deps.sh test
	$(call fresh,build-asan)
	@cmake --preset asan >/dev/null
	@cmake --build --preset asan -j $(JOBS)
	@ctest --preset asan -j $(JOBS)

bench: build-all bench-web
	bash scripts/with-xvfb.sh ./build/bench/ri3_bench
	@rm -rf build/bench-data && cp -r build/data build/bench-data
	./build/bench/headless_run build/ri3plus build/bench-data tests/runs/untouched.txt 10
	./build/bench/headless_run build/ri3plus build/bench-data tests/runs/untouched.txt 10 --gif build/bench-data/run.gif
	./build/bench/headless_run build/ri3plus build/bench-data tests/runs/untouched.txt 10 --animation build/bench-data/run.webp
	bash bench/animation_floor.sh build/ri3plus build/data tests/runs/untouched.txt
	bash bench/animation_floor.sh build/ri3plus build/data tests/runs/untouched.txt 0,1
	@rm -rf build/bench-install && cmake --install build --prefix $(CURDIR)/build/bench-install >/dev/null
	./build/bench/headless_run build/bench-install/games/ri3plus --installed tests/runs/untouched.txt 10

# The page's figures in headless chromium: the shaded face's timing, idle CPU, load to first frame, transfer size.
bench-web: web
	node bench/web_bench.mjs

# The Debian package of the build: build/ri3plus_<version>_<arch>.deb, then lintian on it (when installed). Only
# what it ships is built (the default target; the tests and benchmarks are the preset's `suite` beside it).
package:
	@bash scripts/deps.sh package
	@$(MAKE) --no-print-directory configure
	@cmake --build --preset release -j $(JOBS) --target all
	@cd build && cpack >cpack.log 2>&1 || { cat cpack.log; exit 1; }
	@ls build/ri3plus_*.deb
	@if command -v lintian >/dev/null; then \
	  lintian --pedantic --display-info --fail-on error,warning,info,pedantic build/ri3plus_*.deb 2>/dev/null && \
	  echo "lintian --pedantic: no tags"; \
	else echo "lintian is not installed: the package is not checked"; fi

# The game plays itself in a window, from a script that shows off the boards.
demo: build
	./build/ri3plus --data build/data --input assets/demo/demo.txt

# The same run headless, as the animated WebP the README opens with (a third of the GIF's size, and GitHub
# shows it wherever it shows a README), and as a GIF of the same frames in build/demo.gif.
demo-gif: build
	@rm -rf build/demo-data && cp -r build/data build/demo-data
	./build/ri3plus --headless --data build/demo-data --input assets/demo/demo.txt --animation docs/demo.webp \
	  --gif build/demo.gif
	@ls -l docs/demo.webp build/demo.gif

# The list of the texts the code marks for translation, po/ri3plus.pot, written anew from the sources (then
# `msgmerge --update po/ko.po po/ri3plus.pot` brings the Korean catalogue up to it, to be translated).
pot: configure
	@cmake --build --preset release --target pot

# Renew the golden scene pictures of tests/golden/ after a deliberate change of the art, the drawing or the
# scenes: pictures that differ or are new are written, those no run makes any more removed, and each change is
# printed, to be looked at before it is committed.
golden: build-all
	@RI3_UPDATE_GOLDEN=1 ctest --preset release -R '^Scripts/ScriptedRun' -V >build/golden.log 2>&1 || \
	  { cat build/golden.log; exit 1; }
	@grep -o 'golden: .*' build/golden.log | sort | grep . || echo "golden: every picture as it was"

# Fuzz every reader of outside input for FUZZ_SECONDS per target (clang, libFuzzer); with FUZZ_RUNS=N, exactly N
# executions per target instead, FUZZ_JOBS targets at once.
FUZZ_SECONDS ?= 60
FUZZ_JOBS ?= 4
fuzz:
	@bash scripts/deps.sh fuzz
	$(call fresh,build-fuzz)
	@FUZZ_RUNS=$(FUZZ_RUNS) bash scripts/fuzz.sh $(FUZZ_SECONDS) $(FUZZ_JOBS)

# The contact sheet of the whole data set, in the palettes the game shows each file in.
sheet: build
	@cmake --build --preset release -j $(JOBS) --target picview facepreview
	mkdir -p docs
	./build/tools/picview --sheet build/data --out docs/data-set.png
	./build/tools/facepreview --grid --data build/data --out docs/face-grid.png

# The README's pictures of a run (docs/shots/): docs/readme-run.txt played headless on the built data set.
shots: build
	@bash scripts/readme-shots.sh

clean:
	rm -rf build build-debug build-asan build-fuzz build-web
