// The page around the game: loads the code and the data set, runs the game on the canvas, and gives the player
// fullscreen, screenshots, their own data files, FACE.DAT, another run, the run's recording (to download, or
// shared as a link that replays it), and a video of the canvas. No framework; every address is relative, so the
// page works from any folder of any static server.
//
// For tests and for pages that embed the game, window.ri3plus has:
//   state()    "loading", "running", "ended" (exitCode() then tells how), or "failed" (the page could not load)
//   exitCode() the last run's exit status, or null while none has ended
//   faceDat()  FACE.DAT's text as the game last wrote it (kept across reloads), or null
//   idle()     true while the game waits for the player with nothing else to do
//   recording() the last ended run's recording (the text --record writes), or null
//   sharedLink() the last link "Share this run" made, or null
//   watching() true when the page plays a shared run
//   runFaceDat() FACE.DAT's text as the last run wrote it, even a shared run's that is not kept, or null
//
// Address parameters: ?trace=1 prints the trace lines to the console; ?input=URL plays that input script (a
// recording of a run, say). A fragment #run=... is a shared run (web/share.js): the page plays it, and keeps
// nothing it writes. A recording dropped onto the page replays there.
'use strict';

(() => {
  const WIDTH = 640, HEIGHT = 480;
  const FACE_KEY = 'ri3plus:FACE.DAT';
  const RECORDING_FILE = '/recording.txt';
  const DATA_DIR = '/data';

  const canvas = document.getElementById('screen');
  const context = canvas.getContext('2d', { alpha: false });
  const stage = document.getElementById('stage');
  const status = document.getElementById('status');
  const faceLink = document.getElementById('facedat');
  const againButton = document.getElementById('again');
  const recordingButton = document.getElementById('recording');
  const shareButton = document.getElementById('share');
  const videoButton = document.getElementById('video');
  const watchingBar = document.getElementById('watching');
  const folderInput = document.getElementById('folder');
  const params = new URLSearchParams(location.search);

  let state = 'loading';
  let exitCode = null;
  let game = null;         // the running instance: { module, host }
  let wasmModule = null;   // compiled once, instantiated for every run
  let builtData = null;    // [{ name, bytes }] of the page's own data set
  let chosenData = null;   // the player's own files, when chosen
  let inputScript = null;  // the text of ?input=, of a shared run or of a dropped recording
  let watching = false;    // the run is a shared one: nothing it writes is kept
  let recording = null;    // the last ended run's recording: { text, started }
  let sharedLink = null;
  let runFaceDat = null;
  let endedWaiters = [];
  let faceUrl = null;

  function showStatus(text, isError) {
    status.textContent = text;
    status.classList.toggle('error', !!isError);
  }

  function fail(text) {
    state = 'failed';
    showStatus(text, true);
  }

  // --- the picture's size: the largest whole scale that fits in device pixels, else the largest 4:3 ---
  function layout() {
    const ratio = window.devicePixelRatio || 1;
    const availableWidth = stage.clientWidth * ratio, availableHeight = stage.clientHeight * ratio;
    const whole = Math.floor(Math.min(availableWidth / WIDTH, availableHeight / HEIGHT));
    let width, height;
    if (whole >= 1) {
      width = WIDTH * whole;
      height = HEIGHT * whole;
    } else if (availableWidth * 3 <= availableHeight * 4) {
      width = Math.max(availableWidth, 1);
      height = Math.max(Math.floor(availableWidth * 3 / 4), 1);
    } else {
      height = Math.max(availableHeight, 1);
      width = Math.max(Math.floor(availableHeight * 4 / 3), 1);
    }
    canvas.style.width = width / ratio + 'px';
    canvas.style.height = height / ratio + 'px';
  }
  window.addEventListener('resize', layout);
  document.addEventListener('fullscreenchange', layout);
  new ResizeObserver(layout).observe(stage);
  layout();

  function blackScreen() {
    context.fillStyle = '#000';
    context.fillRect(0, 0, WIDTH, HEIGHT);
  }
  blackScreen();

  // --- rests of the game: a timer, a message for the last millisecond, or the next input ---
  const yieldChannel = new MessageChannel();
  const yieldQueue = [];
  yieldChannel.port1.onmessage = () => {
    const next = yieldQueue.shift();
    if (next) next();
  };
  let wake = null;
  let idle = false;

  function rest(until, wakeOnInput) {
    return new Promise((resolve) => {
      let timer = 0;
      const done = () => {
        if (timer) clearTimeout(timer);
        timer = 0;
        if (wake === done) wake = null;
        idle = false;
        resolve();
      };
      if (wakeOnInput) wake = done;
      if (until === Infinity) {
        idle = wakeOnInput;
        return;
      }
      const left = until - performance.now();
      // Timers wake up to a millisecond late and nested ones wait at least 4 ms: they take the rest but the
      // last stretch, which passes by messages.
      if (left >= 5) {
        timer = setTimeout(done, Math.floor(left) - 1);
      } else {
        yieldQueue.push(done);
        yieldChannel.port2.postMessage(0);
      }
    });
  }

  // --- frames ---
  let framePending = false;
  let firstFrameAt = null;

  function put(pointer) {
    if (!pointer || !game) return;
    const bytes = new Uint8ClampedArray(game.module.HEAPU8.buffer, pointer, WIDTH * HEIGHT * 4);
    context.putImageData(new ImageData(bytes, WIDTH, HEIGHT), 0, 0);
    if (firstFrameAt === null) {
      firstFrameAt = performance.now();
      if (window.performance && performance.mark) performance.mark('ri3plus-first-frame');
    }
  }

  function drawFrame() {
    framePending = false;
    if (game && game.host) put(game.module._ri3_web_frame(game.host, 0));
  }

  // --- the pointer: mouse, pen and touch alike; a tap is a left click ---
  function toScreen(event) {
    const r = canvas.getBoundingClientRect();
    const x = Math.floor((event.clientX - r.left) * WIDTH / r.width);
    const y = Math.floor((event.clientY - r.top) * HEIGHT / r.height);
    return [Math.min(Math.max(x, 0), WIDTH - 1), Math.min(Math.max(y, 0), HEIGHT - 1)];
  }

  function pointer(event) {
    if (!game || !game.host) return;
    const [x, y] = toScreen(event);
    // event.buttons has the mouse driver's bits: 1 left, 2 right, 4 middle; a touching finger is 1.
    game.module._ri3_web_pointer(game.host, x, y, event.buttons & 7);
    if (!framePending) {
      framePending = true;
      requestAnimationFrame(drawFrame);
    }
    if (wake) wake();
  }
  canvas.addEventListener('pointerdown', (event) => {
    event.preventDefault();
    try {
      canvas.setPointerCapture(event.pointerId);  // the release still comes when it is let go outside
    } catch (error) {
      // a pointer already gone: nothing to follow
    }
    pointer(event);
  });
  for (const type of ['pointermove', 'pointerup', 'pointercancel']) canvas.addEventListener(type, pointer);
  canvas.addEventListener('contextmenu', (event) => event.preventDefault());

  // --- fullscreen and screenshots ---
  function toggleFullscreen() {
    if (document.fullscreenElement) document.exitFullscreen();
    else if (stage.requestFullscreen) stage.requestFullscreen().catch(() => {});
  }

  function stamp(date) {
    const two = (n) => String(n).padStart(2, '0');
    return `${date.getFullYear()}${two(date.getMonth() + 1)}${two(date.getDate())}-` +
           `${two(date.getHours())}${two(date.getMinutes())}${two(date.getSeconds())}`;
  }

  function download(blob, name) {
    const url = URL.createObjectURL(blob);
    const a = document.createElement('a');
    a.href = url;
    a.download = name;
    document.body.appendChild(a);
    a.click();
    a.remove();
    setTimeout(() => URL.revokeObjectURL(url), 10000);
  }

  function screenshot() {
    canvas.toBlob((blob) => blob && download(blob, `ri3plus-${stamp(new Date())}.png`), 'image/png');
  }

  document.getElementById('fullscreen').addEventListener('click', toggleFullscreen);
  document.getElementById('screenshot').addEventListener('click', screenshot);
  window.addEventListener('keydown', (event) => {
    if (event.key === 'F11') {
      event.preventDefault();
      if (!event.repeat) toggleFullscreen();
    } else if (event.key === 'F12') {
      event.preventDefault();
      if (!event.repeat) screenshot();
    }
  });

  // --- FACE.DAT, kept in the browser's storage ---
  function storedFaceDat() {
    try {
      return localStorage.getItem(FACE_KEY);
    } catch (e) {
      return null;  // storage turned off: the file lives as long as the page
    }
  }
  let faceDat = storedFaceDat();

  function showFaceLink() {
    if (faceDat === null) return;
    if (faceUrl) URL.revokeObjectURL(faceUrl);
    const bytes = Uint8Array.from(faceDat, (c) => c.charCodeAt(0));
    faceUrl = URL.createObjectURL(new Blob([bytes], { type: 'application/octet-stream' }));
    faceLink.href = faceUrl;
    faceLink.hidden = false;
  }
  showFaceLink();

  function fileWritten(module, path) {
    const name = path.slice(path.lastIndexOf('/') + 1);
    if (name.toUpperCase() !== 'FACE.DAT') return;
    let bytes;
    try {
      bytes = module.FS.readFile(path);
    } catch (error) {
      console.error(`FACE.DAT cannot be kept: ${path}: ${error.message || error.code || error}`);
      return;
    }
    let text = '';
    for (const b of bytes) text += String.fromCharCode(b);
    runFaceDat = text;
    if (watching) return;  // a shared run's face is the sharer's: the viewer's own FACE.DAT stays
    faceDat = text;
    try {
      localStorage.setItem(FACE_KEY, text);
    } catch (e) {
      // storage full or turned off: the download link still has it
    }
    showFaceLink();
  }

  // --- loading, with one progress line for the code and the data ---
  const progress = { loaded: 0, total: 0 };
  function showProgress() {
    if (state === 'failed') return;  // the other downloads may still be going
    const percent = progress.total ? Math.min(100, Math.floor(progress.loaded * 100 / progress.total)) : 0;
    showStatus(`Loading the game… ${percent} %`);
  }

  async function fetchBytes(url, expected) {
    const response = await fetch(url);
    if (!response.ok) throw new Error(`${url}: ${response.status} ${response.statusText}`);
    const length = Number(response.headers.get('Content-Length')) || expected || 0;
    progress.total += length;
    if (!response.body) {
      const buffer = new Uint8Array(await response.arrayBuffer());
      progress.loaded += buffer.length;
      showProgress();
      return buffer;
    }
    const reader = response.body.getReader();
    const chunks = [];
    let size = 0;
    for (;;) {
      const { done, value } = await reader.read();
      if (done) break;
      chunks.push(value);
      size += value.length;
      progress.loaded += value.length;
      showProgress();
    }
    const bytes = new Uint8Array(size);
    let at = 0;
    for (const chunk of chunks) {
      bytes.set(chunk, at);
      at += chunk.length;
    }
    return bytes;
  }

  async function loadData() {
    const response = await fetch('data.json');
    if (!response.ok) throw new Error(`data.json: ${response.status} ${response.statusText}`);
    const table = await response.json();
    const packed = await fetchBytes('data.bin', table.size);
    if (packed.length !== table.size) throw new Error(`data.bin has ${packed.length} bytes, not ${table.size}`);
    const files = [];
    let at = 0;
    for (const entry of table.files) {
      files.push({ name: entry.name, bytes: packed.subarray(at, at + entry.size) });
      at += entry.size;
    }
    return files;
  }

  function loadScript(url) {
    return new Promise((resolve, reject) => {
      const script = document.createElement('script');
      script.src = url;
      script.onload = resolve;
      script.onerror = () => reject(new Error(`${url} could not be loaded`));
      document.head.appendChild(script);
    });
  }

  // --- one run ---
  function start(files) {
    blackScreen();
    const args = ['--data', DATA_DIR];
    if (params.get('trace') === '1') args.push('--trace');
    if (inputScript !== null) args.push('--input', '/input.txt');
    args.push('--record', RECORDING_FILE);  // every run is recorded
    state = 'running';
    recordingButton.hidden = true;
    shareButton.hidden = true;
    exitCode = null;
    againButton.hidden = true;
    showStatus('');
    const run = { module: null, host: 0, said: [], quit: false, started: new Date() };
    const web = {
      requestFrame() {
        if (!framePending) {
          framePending = true;
          requestAnimationFrame(drawFrame);
        }
      },
      drawNow() {
        if (run.host) put(run.module._ri3_web_frame(run.host, 1));
      },
      rest,
      fileWritten: (path) => fileWritten(run.module, path),
      offerPicture(name, rgba, width, height) {
        const picture = document.createElement('canvas');
        picture.width = width;
        picture.height = height;
        picture.getContext('2d').putImageData(new ImageData(new Uint8ClampedArray(rgba.buffer), width, height), 0, 0);
        picture.toBlob((blob) => blob && download(blob, name), 'image/png');
      },
      started(host, module) {
        run.module = module;  // before the factory's promise resolves: main is already running
        run.host = host;
        if (run.quit) run.module._ri3_web_quit(host);  // stopped while it was still starting
      },
      ended(code) {
        run.host = 0;
        keepRecording(run);
        exitCode = code;
        state = 'ended';
        idle = false;
        againButton.hidden = false;
        // A start-up stop's message stands on the canvas; an error report ends a run in the middle of a
        // picture, so the page says it too.
        const say = code === 0 ? console.log : code === 1 ? console.warn : console.error;
        for (const line of run.said) say(line);
        const report = run.said.filter((l) => l.startsWith('ri3plus: ')).pop();
        if (code > 1 && report) showStatus(`The run ended: ${report.slice(9)}`, true);
        const waiters = endedWaiters;
        endedWaiters = [];
        for (const resolve of waiters) resolve();
      },
    };
    game = run;
    return createRi3plus({
      arguments: args,
      web,
      instantiateWasm(imports, receive) {
        WebAssembly.instantiate(wasmModule, imports).then((instance) => receive(instance, wasmModule),
          (error) => fail(`The game's code could not start: ${error.message || error}`));
        return {};
      },
      preRun: [(module) => {
        module.FS.mkdir(DATA_DIR);
        for (const file of files) module.FS.writeFile(`${DATA_DIR}/${file.name}`, file.bytes);
        if (inputScript !== null) module.FS.writeFile('/input.txt', inputScript);
      }],
      print: (line) => console.log(line),
      printErr: (line) => {
        if (line.startsWith('t=')) {
          console.log(line);  // a trace line
          return;
        }
        run.said.push(line);  // the run's last words: how loud they are depends on how it ends
      },
      onAbort: (what) => fail(`The game stopped: ${what}`),
    }).then((module) => {
      run.module = module;
    });
  }

  // --- the run's recording: downloaded, or shared as a link ---
  // The game wrote the recording as the run ended (a run stopped early writes what happened up to then).
  function keepRecording(run) {
    let bytes;
    try {
      bytes = run.module.FS.readFile(RECORDING_FILE);
    } catch (error) {
      return;  // a run that never began (a bad command line) has none
    }
    let text = '';
    for (const b of bytes) text += String.fromCharCode(b);
    recording = { text, started: run.started };
    recordingButton.hidden = false;
    shareButton.hidden = false;
  }

  recordingButton.addEventListener('click', () => {
    if (!recording) return;
    const bytes = Uint8Array.from(recording.text, (c) => c.charCodeAt(0));
    download(new Blob([bytes], { type: 'text/plain' }), `ri3plus-${stamp(recording.started)}.txt`);
  });

  shareButton.addEventListener('click', async () => {
    if (!recording) return;
    const fragment = await window.ri3share.encodeRun(recording.text);
    sharedLink = `${location.origin}${location.pathname}#${fragment}`;
    try {
      await navigator.clipboard.writeText(sharedLink);
      showStatus(`The link to this run is copied (${sharedLink.length} characters).`);
    } catch (error) {
      window.prompt('The link to this run (copy it from here):', sharedLink);
    }
  });

  // A recording (or any input script) dropped onto the page replays there.
  document.addEventListener('dragover', (event) => {
    if (event.dataTransfer && Array.from(event.dataTransfer.types).includes('Files')) event.preventDefault();
  });
  document.addEventListener('drop', async (event) => {
    const files = event.dataTransfer ? Array.from(event.dataTransfer.files) : [];
    if (files.length === 0) return;
    event.preventDefault();
    if (files.length !== 1 || !wasmModule) {
      showStatus(files.length !== 1 ? 'Drop one recording at a time.' : 'The game is still loading.', true);
      return;
    }
    const bytes = new Uint8Array(await files[0].arrayBuffer());
    let text = '';
    for (const b of bytes) text += String.fromCharCode(b);
    await stopGame();
    inputScript = text;
    watching = false;  // the player's own choice of run: its FACE.DAT is kept
    watchingBar.hidden = true;
    start(chosenData || builtData);
  });

  // --- a video of the canvas ---
  const video = window.ri3share.VideoRecorder.supported() ? new window.ri3share.VideoRecorder(canvas) : null;
  let videoStarted = null;
  if (!video) videoButton.hidden = true;
  videoButton.addEventListener('click', async () => {
    if (!video) return;
    if (!video.recording) {
      video.start();
      videoStarted = new Date();
      videoButton.textContent = 'Stop video';
      videoButton.classList.add('active');
      return;
    }
    videoButton.textContent = 'Record video';
    videoButton.classList.remove('active');
    const blob = await video.stop();
    if (blob) download(blob, `ri3plus-${stamp(videoStarted)}.webm`);
  });

  // Ends the running game, if any, and resolves once it has.
  function stopGame() {
    if (state !== 'running' || !game) return Promise.resolve();
    return new Promise((resolve) => {
      endedWaiters.push(resolve);
      game.quit = true;
      if (game.host) game.module._ri3_web_quit(game.host);
      if (wake) wake();
    });
  }

  againButton.addEventListener('click', () => {
    stopGame().then(() => start(chosenData || builtData));
  });

  folderInput.addEventListener('change', async () => {
    const chosen = Array.from(folderInput.files || []);
    // The folder's own files only, not those of folders inside it; names keep their letter case.
    const files = [];
    for (const file of chosen) {
      const path = file.webkitRelativePath || file.name;
      if (path.split('/').length > 2) continue;
      files.push({ name: file.name, bytes: new Uint8Array(await file.arrayBuffer()) });
    }
    folderInput.value = '';
    if (files.length === 0) {
      showStatus('That folder has no files.', true);
      return;
    }
    chosenData = files;
    await stopGame();
    start(chosenData);
  });

  window.ri3plus = {
    state: () => state,
    exitCode: () => exitCode,
    faceDat: () => faceDat,
    idle: () => idle && state === 'running',
    recording: () => (recording ? recording.text : null),
    sharedLink: () => sharedLink,
    watching: () => watching,
    runFaceDat: () => runFaceDat,
  };

  async function main() {
    if (typeof WebAssembly !== 'object' || typeof WebAssembly.instantiate !== 'function') {
      fail('This browser cannot run WebAssembly, which the game needs.');
      return;
    }
    const fragment = location.hash.slice(1);
    if (window.ri3share.holdsRun(fragment)) {
      // A shared run: played exactly as it was, or not at all.
      try {
        inputScript = await window.ri3share.decodeRun(fragment);
      } catch (error) {
        fail(`${error.message}\nAsk for the link again, or play the game yourself.`);
        watchingBar.hidden = false;
        watchingBar.firstChild.textContent = '';
        return;
      }
      watching = true;
      watchingBar.hidden = false;
    }
    document.getElementById('yourself').href = location.pathname;
    showProgress();
    try {
      const [code, data, script] = await Promise.all([
        fetchBytes('ri3plus.wasm').then((bytes) => WebAssembly.compile(bytes)),
        loadData(),
        params.has('input') ? fetch(params.get('input')).then((r) => {
          if (!r.ok) throw new Error(`the input script ${params.get('input')}: ${r.status} ${r.statusText}`);
          return r.text();
        }) : Promise.resolve(null),
        loadScript('ri3plus.js'),
      ]);
      wasmModule = code;
      builtData = data;
      if (script !== null) inputScript = script;
    } catch (error) {
      fail(`The game could not be loaded: ${error.message || error}`);
      return;
    }
    start(builtData);
  }
  main();
})();
