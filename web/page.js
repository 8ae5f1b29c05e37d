// The page around the game: loads the code and the data set, runs the game on the canvas, and gives the player
// fullscreen, the choice of crisp or filling pictures, screenshots, their own data files, FACE.DAT, another run,
// the run's recording (to download, or shared as a link that replays it) and a video of the canvas. No
// framework; every address is relative, so the page works from any folder of any static server.
//
// For tests and for pages that embed the game, window.ri3plus has:
//   state()    "loading", "running", "ended" (exitCode() then tells how), or "failed" (the page could not load)
//   exitCode() the last run's exit status, or null while none has ended
//   faceDat()  FACE.DAT's text as the game last wrote it (kept across reloads), or null
//   idle()     true while the game waits for the player with nothing else to do
//   picture()  the game's 640x480 picture as a PNG data: URL
//   recording()  the last ended run's recording (the text --record writes), or null
//   sharedLink() the last link "Share this run" made, or null
//   watching()   true when the page plays a shared run
//   runFaceDat() FACE.DAT's text as the last run wrote it, a shared run's too (which is not kept), or null
//
// Address parameters: ?trace=1 prints the trace lines to the console; ?input=URL plays that input script
// (its shot lines save pictures only with ?shots=1); ?embed=1 shows the picture alone, for other pages. A
// fragment #run=... is a shared run (web/share.js): the page plays it and keeps nothing it writes. A recording
// dropped onto the page replays there.
'use strict';

(() => {
  const WIDTH = 640, HEIGHT = 480;
  const FACE_KEY = 'ri3plus:FACE.DAT';
  const RECORDING_FILE = '/recording.txt';
  const SCALING_KEY = 'ri3plus:scaling';
  const DATA_DIR = '/data';
  // As the game's own reader of input scripts: more than this is no script.
  const SCRIPT_BOUND = 1 << 20;
  // No reader of the game takes more than this from the start of a data file (a text picture, the largest,
  // takes 107 KiB): a file is read no further, and the game still sees its whole length.
  const FILE_BOUND = 128 * 1024;
  // A whole scale is kept while it fills at least this share of the room; else the picture fills it.
  const CRISP_FILL = 0.75;

  const $ = (id) => document.getElementById(id);
  const canvas = $('screen');
  const screenContext = canvas.getContext('2d', { alpha: false });
  const stage = $('stage');
  const view = $('view');
  const progressLine = $('progress');
  const announcer = $('announce');
  const panel = $('messages');
  const messageText = $('message');
  const builtinButton = $('builtin');
  const faceButton = $('facedat');
  const againButton = $('again');
  const recordingButton = $('recording');
  const shareButton = $('share');
  const videoButton = $('video');
  const watchingBar = $('watching');
  const scalingButton = $('scaling');
  const folderInput = $('folder');
  const params = new URLSearchParams(location.search);
  const embedded = params.get('embed') === '1';

  // The game's picture at its own size; the canvas shows it enlarged.
  const picture = document.createElement('canvas');
  picture.width = WIDTH;
  picture.height = HEIGHT;
  const pictureContext = picture.getContext('2d', { alpha: false });

  let state = 'loading';
  let exitCode = null;
  let game = null;          // the running instance: { module, host, ... }
  let wasmModule = null;    // compiled once, instantiated for every run
  let codeReady = false;    // the compiled code and ri3plus.js both there
  let table = null;         // data.json: the built-in data set's files and the code's sizes
  let builtData = null;     // [{ name, bytes, size }] of the page's own data set
  let chosenData = null;    // the player's own files, when chosen
  let inputScript = null;   // the text of ?input=, of a shared run or of a dropped recording
  let watching = false;     // the run is a shared one: nothing it writes is kept
  let recording = null;     // the last ended run's recording: { text, started }
  let sharedLink = null;
  let runFaceDat = null;
  let endedWaiters = [];

  // --- what the page says: a panel of its own for messages, a line for progress, one announcement a stage ---
  function say(text, { error = false, offerBuiltin = false, link = null } = {}) {
    messageText.textContent = text;
    if (link !== null) {
      // A field the player can select whole, wrapping however narrow the screen.
      const field = document.createElement('textarea');
      field.className = 'link';
      field.readOnly = true;
      field.value = link;
      field.rows = 4;
      field.setAttribute('aria-label', 'The link to this run');
      const selectAll = () => field.select();
      field.addEventListener('focus', selectAll);
      field.addEventListener('click', selectAll);
      messageText.append(field);
    }
    panel.classList.toggle('error', error);
    builtinButton.hidden = !(offerBuiltin && builtData);
    panel.hidden = false;
    layout();
  }
  function clearMessage() {
    if (panel.hidden) return;
    panel.hidden = true;
    messageText.textContent = '';
    layout();
  }
  $('dismiss').addEventListener('click', clearMessage);

  let announced = '';
  function announce(stageText) {
    if (stageText === announced) return;
    announced = stageText;
    announcer.textContent = stageText;
  }

  let failure = '';
  function fail(text) {
    failure = text;
    state = 'failed';
    progressLine.textContent = '';
    say(text, { error: true });
  }

  // --- the picture's size and place, in whole device pixels ---
  // Crisp: the largest whole scale, each game pixel a square of device pixels, when it fills enough of the
  // room; otherwise (and always with Fit) "sharp": enlarged by whole pixels past the size wanted, then smoothed
  // down to fill the room, so that no row or column is ever dropped. Below one device pixel a game pixel it is
  // smoothed. Fullscreen always shows the picture larger than the window did.
  let scaling = 'crisp';
  try {
    if (localStorage.getItem(SCALING_KEY) === 'fit') scaling = 'fit';
  } catch (e) {
    // storage turned off: the page's default
  }
  let windowScale = 0;  // the scale outside fullscreen, device pixels a game pixel
  let mode = 'crisp';   // how the picture is drawn: 'crisp', 'sharp' or 'smooth'
  // Sharp: the picture enlarged by a whole scale past the size shown, then smoothed down to it.
  const enlarged = document.createElement('canvas');
  const enlargedContext = enlarged.getContext('2d', { alpha: false });

  // The canvas has a pixel for each device pixel it covers, and the page draws the picture into it: the
  // browser only copies it, so crisp stays crisp and sharp is the same on every browser.
  function layout() {
    const ratio = window.devicePixelRatio || 1;
    const room = stage.getBoundingClientRect();
    const roomWidth = Math.max(Math.floor(room.width * ratio), 1), roomHeight = Math.max(Math.floor(room.height * ratio), 1);
    const fit = Math.min(roomWidth / WIDTH, roomHeight / HEIGHT);
    const whole = Math.floor(fit);
    const full = document.fullscreenElement !== null && document.fullscreenElement !== undefined;
    let crisp = scaling === 'crisp' && whole >= 1 && whole / fit >= CRISP_FILL;
    if (crisp && full && whole <= windowScale && fit > windowScale) crisp = false;
    const width = crisp ? WIDTH * whole : Math.max(Math.floor(WIDTH * fit), 1);
    const height = crisp ? HEIGHT * whole : Math.max(Math.floor(HEIGHT * fit), 1);
    if (!full) windowScale = crisp ? whole : fit;
    mode = crisp ? 'crisp' : fit < 1 ? 'smooth' : 'sharp';
    if (mode === 'sharp' && enlarged.width !== WIDTH * Math.ceil(fit)) {
      enlarged.width = WIDTH * Math.ceil(fit);
      enlarged.height = HEIGHT * Math.ceil(fit);
    }
    if (canvas.width !== width || canvas.height !== height) {
      canvas.width = width;
      canvas.height = height;
    }
    showPicture();
    // Sized and placed by a transform: layout rounds lengths to 1/64 of a CSS pixel, which at three device
    // pixels a CSS pixel would lose a column; a transform keeps them exact.
    canvas.style.width = `${width}px`;
    canvas.style.height = `${height}px`;
    canvas.style.transform = `translate(${Math.floor((roomWidth - width) / 2) / ratio}px, ` +
                             `${Math.floor((roomHeight - height) / 2) / ratio}px) scale(${1 / ratio})`;
  }

  function showScaling() {
    scalingButton.textContent = scaling === 'crisp' ? 'Crisp' : 'Fit';
    scalingButton.setAttribute('aria-label', `Scaling: ${scalingButton.textContent}`);
  }
  scalingButton.addEventListener('click', () => {
    scaling = scaling === 'crisp' ? 'fit' : 'crisp';
    try {
      localStorage.setItem(SCALING_KEY, scaling);
    } catch (e) {
      // storage turned off: the choice lasts as long as the page
    }
    showScaling();
    layout();
  });
  showScaling();

  // Draws rows first .. first + rows - 1 of the picture again (all of them unless told): the browser's work
  // for a frame grows with what is drawn, and most frames change a few rows.
  function showPicture(first = 0, rows = HEIGHT) {
    let source = picture;
    if (mode === 'sharp') {
      // Whole pixels a game pixel: the band enlarges to exactly its own rows.
      const k = enlarged.height / HEIGHT;
      enlargedContext.imageSmoothingEnabled = false;
      enlargedContext.drawImage(picture, 0, first, WIDTH, rows, 0, first * k, enlarged.width, rows * k);
      source = enlarged;
    }
    screenContext.imageSmoothingEnabled = mode !== 'crisp';
    screenContext.imageSmoothingQuality = mode === 'smooth' ? 'high' : 'low';
    if (rows === HEIGHT || mode === 'smooth') {
      // Below one device pixel a game pixel each shown pixel blends many rows: no band of its own.
      screenContext.drawImage(source, 0, 0, canvas.width, canvas.height);
      return;
    }
    // The whole picture drawn as always, but only over the band's device rows (and a row of the picture either
    // side, which smoothing blends in): the pixels come out as a whole draw would make them.
    const scale = canvas.height / HEIGHT;
    const top = Math.max(Math.floor((first - 1) * scale), 0);
    const bottom = Math.min(Math.ceil((first + rows + 1) * scale), canvas.height);
    screenContext.save();
    screenContext.beginPath();
    screenContext.rect(0, top, canvas.width, bottom - top);
    screenContext.clip();
    screenContext.drawImage(source, 0, 0, canvas.width, canvas.height);
    screenContext.restore();
  }

  function blackScreen() {
    pictureContext.fillStyle = '#000';
    pictureContext.fillRect(0, 0, WIDTH, HEIGHT);
    showPicture();
  }

  if (embedded) {
    document.body.classList.add('embed');
    $('embed-fullscreen').hidden = false;
  }
  window.addEventListener('resize', layout);
  document.addEventListener('fullscreenchange', layout);
  new ResizeObserver(layout).observe(stage);
  layout();
  blackScreen();

  // --- the canvas's label: the scene shown, and the grade at the result ---
  const SCENES = {
    StartupChecks: 'the start-up checks', Fonts: 'the start-up checks', Logo: "the maker's logo", Intro: 'the title',
    Backdrop: 'the title', FaceShapeBoard: 'the face shape board', SelectionBoard2: 'the hair board',
    SelectionBoard3: 'the eyes board', SelectionBoard4: 'the nose board', SelectionBoard5: 'the mouth board',
    SelectionBoard6: 'the extras board', ShadedFace: 'your outline, shaded', Result: 'the result',
    Farewell: 'the farewell',
  };
  let sceneShown = '', gradeShown = '';
  function sceneWords(name) {
    return SCENES[name] || name.replace(/([a-z])([A-Z0-9])/g, '$1 $2').toLowerCase();
  }
  function showLabel() {
    let label = "The game's screen";
    if (sceneShown) label += `: ${sceneWords(sceneShown)}`;
    if (gradeShown) label += `, grade ${gradeShown}`;
    canvas.setAttribute('aria-label', label);
  }
  function traced(event, detail) {
    if (event === 'begin') {
      sceneShown = detail;
      gradeShown = '';  // the grade is opened once the result has begun
    } else if (event === 'open') {
      const grade = /^LV([A-E])\.SPR$/i.exec(detail);
      if (grade) gradeShown = grade[1].toUpperCase();
      else return;
    }
    showLabel();
  }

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
      // A timer wakes up to a millisecond or so late, which the game's next wait makes up for; nested timers
      // wait at least 4 ms, so a shorter rest passes by messages. (Waking a little early and passing the last
      // stretch by messages keeps the browser busy for that stretch of every frame.)
      if (left >= 4) {
        timer = setTimeout(done, Math.ceil(left));
      } else {
        yieldQueue.push(done);
        yieldChannel.port2.postMessage(0);
      }
    });
  }

  // --- frames ---
  let framePending = false;
  let firstFrameAt = null;

  // `frame` points at the host's frame: the picture's address, then the first row changed and their count.
  function put(frame) {
    if (!frame || !game) return;
    const heap = game.module.HEAPU8.buffer;
    const [pointer, first, rows] = new Int32Array(heap, frame, 3);
    const bytes = new Uint8ClampedArray(heap, pointer >>> 0, WIDTH * HEIGHT * 4);
    pictureContext.putImageData(new ImageData(bytes, WIDTH, HEIGHT), 0, 0, 0, first, WIDTH, rows);
    showPicture(first, rows);
    if (firstFrameAt === null) {
      firstFrameAt = performance.now();
      if (window.performance && performance.mark) performance.mark('ri3plus-first-frame');
      keepOffline();
    }
  }

  function drawFrame() {
    framePending = false;
    if (game && game.host) put(game.module._ri3_web_frame(game.host, 0));
  }

  function requestFrame() {
    if (!framePending) {
      framePending = true;
      requestAnimationFrame(drawFrame);
    }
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
    requestFrame();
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
  const REFUSED_IN_FRAME = 'The browser refused fullscreen here. A page that embeds the game must allow it ' +
                           '(<iframe allow="fullscreen">); or open the game in a tab of its own.';
  const REFUSED_WITHOUT_FOCUS = 'The browser refused fullscreen while another of its windows has the focus ' +
                                '(its downloads panel, say). Fullscreen comes once the page has it back: close ' +
                                'that window, or click the game.';
  // Refused for want of the focus: asked again when the page has it back, and at the player's next click
  // (a browser that grants fullscreen only while a click or key lasts refuses the first).
  let fullscreenWanted = false;
  function askFullscreen(again = false) {
    view.requestFullscreen().then(() => {
      if (fullscreenWanted) clearMessage();
      fullscreenWanted = false;
    }, (error) => {
      if (again) return;  // still waiting for the focus, or for a click
      if (window.top !== window) {
        say(`${REFUSED_IN_FRAME}\n(${error.message || error})`);
      } else if (!document.hasFocus()) {
        fullscreenWanted = true;
        say(REFUSED_WITHOUT_FOCUS);
      } else {
        say(`The browser refused fullscreen (${error.message || error}).`);
      }
    });
  }
  function askFullscreenAgain() {
    if (fullscreenWanted && document.hasFocus() && !document.fullscreenElement) askFullscreen(true);
  }
  window.addEventListener('focus', askFullscreenAgain);
  window.addEventListener('pointerdown', askFullscreenAgain, true);
  function toggleFullscreen() {
    if (document.fullscreenElement) {
      document.exitFullscreen().catch(() => {});
      return;
    }
    if (!document.fullscreenEnabled || !view.requestFullscreen) {
      say(window.top !== window ? REFUSED_IN_FRAME : 'This browser offers no fullscreen for the page.');
      return;
    }
    askFullscreen();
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
    picture.toBlob((blob) => blob && download(blob, `ri3plus-${stamp(new Date())}.png`), 'image/png');
  }

  $('fullscreen').addEventListener('click', toggleFullscreen);
  $('embed-fullscreen').addEventListener('click', toggleFullscreen);
  $('screenshot').addEventListener('click', screenshot);
  window.addEventListener('keydown', (event) => {
    if (event.key === 'F11') {
      event.preventDefault();
      if (!event.repeat) toggleFullscreen();
    } else if (event.key === 'F12') {
      event.preventDefault();
      if (!event.repeat) screenshot();
    }
  });

  // --- FACE.DAT, kept in the browser's storage, which every tab of the page shares ---
  function storedFaceDat() {
    try {
      return localStorage.getItem(FACE_KEY);
    } catch (e) {
      return null;  // storage turned off: the file lives as long as the page
    }
  }
  let faceDat = storedFaceDat();
  faceButton.hidden = faceDat === null;
  faceButton.addEventListener('click', () => {
    if (faceDat === null) return;
    const bytes = Uint8Array.from(faceDat, (c) => c.charCodeAt(0));
    download(new Blob([bytes], { type: 'application/octet-stream' }), 'FACE.DAT');
  });

  // The other tabs of the page, to tell the player whose FACE.DAT the storage keeps.
  const otherTabs = new Set();
  const tabId = Math.random().toString(36).slice(2);
  const tabs = typeof BroadcastChannel === 'function' ? new BroadcastChannel('ri3plus') : null;
  if (tabs) {
    tabs.onmessage = ({ data }) => {
      if (!data || data.from === tabId) return;
      if (data.kind === 'hello') tabs.postMessage({ kind: 'here', from: tabId });
      if (data.kind === 'bye') otherTabs.delete(data.from);
      else otherTabs.add(data.from);
    };
    tabs.postMessage({ kind: 'hello', from: tabId });
    window.addEventListener('pagehide', () => tabs.postMessage({ kind: 'bye', from: tabId }));
  }
  window.addEventListener('storage', (event) => {
    if (event.key !== FACE_KEY) return;
    faceDat = event.newValue;
    faceButton.hidden = faceDat === null;
    if (faceDat !== null) say('Another tab of the game wrote FACE.DAT: the one this tab wrote is replaced.');
  });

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
    const replaced = storedFaceDat();
    faceDat = text;
    try {
      localStorage.setItem(FACE_KEY, text);
    } catch (e) {
      // storage full or turned off: the download button still has it
    }
    faceButton.hidden = false;
    if (otherTabs.size > 0 && replaced !== null && replaced !== text)
      say('FACE.DAT is kept once for every tab of the game: the one another tab wrote is replaced by this one.');
  }

  // --- loading, with one progress line over every file: their sizes are in data.json ---
  const progress = { loaded: 0, total: 0 };
  function showProgress() {
    if (state !== 'loading') return;
    const percent = progress.total ? Math.min(100, Math.floor(progress.loaded * 100 / progress.total)) : 0;
    progressLine.textContent = `Loading the game… ${percent} %`;
  }

  // Reads a response's body, counting each piece as it comes; stops with an error past `bound` bytes.
  async function readBody(response, { counted = true, bound = Infinity, what } = {}) {
    const chunks = [];
    let size = 0;
    const reader = response.body.getReader();
    for (;;) {
      const { done, value } = await reader.read();
      if (done) break;
      size += value.length;
      if (size > bound) {
        reader.cancel().catch(() => {});
        throw new Error(`${what} is larger than ${bound >= 1 << 20 ? `${bound / (1 << 20)} MiB` : `${bound} bytes`}`);
      }
      chunks.push(value);
      if (counted) {
        progress.loaded += value.length;
        showProgress();
      }
    }
    const bytes = new Uint8Array(size);
    let at = 0;
    for (const chunk of chunks) {
      bytes.set(chunk, at);
      at += chunk.length;
    }
    return bytes;
  }

  async function fetchBytes(url) {
    const response = await fetch(url);
    if (!response.ok) throw new Error(`${url}: ${response.status} ${response.statusText}`);
    return readBody(response, { what: url });
  }

  // The data set: data.json's table and data.bin, fetched at once; the files once both are there.
  async function loadData(tableLoad) {
    const [packed] = await Promise.all([fetchBytes('data.bin'), tableLoad]);
    if (packed.length !== table.size) throw new Error(`data.bin has ${packed.length} bytes, not ${table.size}`);
    const files = [];
    let at = 0;
    for (const entry of table.files) {
      files.push({ name: entry.name, bytes: packed.subarray(at, at + entry.size), size: entry.size });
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

  // ?input=: the script at that address, read no further than a script can be. A refused fetch says why.
  async function fetchInputScript(address) {
    const url = new URL(address, location.href);
    let response;
    try {
      response = await fetch(url);
    } catch (error) {
      let why = 'it could not be fetched';
      if (url.origin !== location.origin) {
        // A fetch that does not ask to read the answer tells whether the server is there at all.
        const reachable = await fetch(url, { mode: 'no-cors' }).then(() => true, () => false);
        why = reachable ? `its server (${url.origin}) does not let other sites read it (no Access-Control-Allow-Origin)`
                        : `its server (${url.origin}) could not be reached, or this page's policy does not allow it`;
      }
      throw new Error(`the input script ${url.href}: ${why} (${error.message || error})`);
    }
    if (!response.ok) throw new Error(`the input script ${address}: ${response.status} ${response.statusText}`);
    const bytes = await readBody(response, { counted: false, bound: SCRIPT_BOUND, what: `the input script ${url.href}` });
    let text = '';
    for (let i = 0; i < bytes.length; i += 8192) text += String.fromCharCode(...bytes.subarray(i, i + 8192));
    return text;
  }

  // --- the player's own folder: only the files the game reads, found by name in any letter case ---
  function neededNames() {
    if (table) return new Set(table.files.map((f) => f.name.toUpperCase()));
    return null;  // the built-in table is not there: every picture, text picture and font file
  }
  function isNeeded(name, needed) {
    const upper = name.toUpperCase();
    return needed ? needed.has(upper) : /\.(SPR|BSP|FNT)$/.test(upper);
  }

  // The chosen folder's files, or those of the one folder inside it that holds the game's files.
  function pickFiles(chosen) {
    const needed = neededNames();
    const folders = new Map();  // folder path -> files of the game in it
    for (const file of chosen) {
      const path = file.webkitRelativePath || file.name;
      const folder = path.slice(0, path.lastIndexOf('/') + 1);
      if (!isNeeded(file.name, needed)) continue;
      if (!folders.has(folder)) folders.set(folder, []);
      folders.get(folder).push(file);
    }
    let best = null;
    for (const [folder, files] of folders) {
      const depth = folder.split('/').length;
      if (!best || files.length > best.files.length || (files.length === best.files.length && depth < best.depth))
        best = { folder, files, depth };
    }
    if (!best) return null;
    // Names that differ only in letter case: an exact match wins, as the game's own look-up does.
    const byName = new Map();
    for (const file of best.files) {
      const key = file.name.toUpperCase();
      const known = byName.get(key);
      const exact = table && table.files.some((f) => f.name === file.name);
      if (!known || exact) byName.set(key, file);
    }
    return { folder: best.folder.replace(/\/$/, ''), files: [...byName.values()] };
  }

  async function readChosen(files) {
    const read = [];
    for (const file of files) {
      progressLine.textContent = `Reading ${files.length} files… ${read.length + 1}`;
      try {
        const bytes = new Uint8Array(await file.slice(0, Math.min(file.size, FILE_BOUND)).arrayBuffer());
        read.push({ name: file.name, bytes, size: file.size });
      } catch (error) {
        throw new Error(`${file.name} could not be read: ${error.message || error.name || error}. ` +
                        'It may have been moved or changed since the folder was chosen, or it cannot be read ' +
                        'at all. Choose the folder again, or use the built-in data.');
      }
    }
    return read;
  }

  folderInput.addEventListener('change', async () => {
    const chosen = Array.from(folderInput.files || []);
    folderInput.value = '';
    clearMessage();
    const picked = pickFiles(chosen);
    if (!picked) {
      say(chosen.length === 0 ? 'That folder has no files.'
                              : `That folder has none of the game's data files (${chosen.length} other files).`,
          { error: true, offerBuiltin: !!chosenData });
      return;
    }
    announce(`Reading ${picked.files.length} files`);
    const wasLoading = state === 'loading';
    let files;
    try {
      files = await readChosen(picked.files);
    } catch (error) {
      if (!wasLoading) progressLine.textContent = '';
      say(error.message, { error: true, offerBuiltin: true });
      return;
    }
    if (state !== 'loading') progressLine.textContent = '';
    chosenData = files;
    if (!codeReady) {
      if (state === 'failed') {
        say(`${failure}\nWithout the game's code no data can be played.`, { error: true });
        return;
      }
      say(`${files.length} files read from ${picked.folder}: the game starts on them once its code is loaded.`);
      return;
    }
    await stopGame();
    start(chosenData);
  });
  $('choose').addEventListener('click', () => folderInput.click());

  builtinButton.addEventListener('click', () => {
    chosenData = null;
    clearMessage();
    if (!builtData || !codeReady) return;
    stopGame().then(() => start(builtData));
  });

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
    progressLine.textContent = '';
    clearMessage();
    sceneShown = '';
    gradeShown = '';
    showLabel();
    announce('The game is running');
    const ownData = files !== builtData;
    const run = { module: null, host: 0, said: [], quit: false, started: new Date() };
    const web = {
      requestFrame,
      drawNow() {
        if (run.host) put(run.module._ri3_web_frame(run.host, 1));
      },
      rest,
      traced,
      fileWritten: (path) => fileWritten(run.module, path),
      offerPicture(name, rgba, width, height) {
        // A script's shot lines are the player's downloads only when they asked for them.
        if (params.get('shots') !== '1' && !window.ri3plusSaveShots) {
          console.log(`shot ${name}: not saved (add shots=1 to the address to save a script's pictures)`);
          return;
        }
        const shot = document.createElement('canvas');
        shot.width = width;
        shot.height = height;
        shot.getContext('2d').putImageData(new ImageData(new Uint8ClampedArray(rgba.buffer), width, height), 0, 0);
        shot.toBlob((blob) => blob && download(blob, name), 'image/png');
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
        announce('The run has ended');
        // A start-up stop's message stands on the canvas; an error report ends a run in the middle of a
        // picture, so the page says it too.
        const sayLine = code === 0 ? console.log : code === 1 ? console.warn : console.error;
        for (const line of run.said) sayLine(line);
        const report = run.said.filter((l) => l.startsWith('ri3plus: ')).pop();
        if (code > 1 && report) say(`The run ended: ${report.slice(9)}`, { error: true, offerBuiltin: ownData });
        else if (code === 1 && ownData)
          say('Your data folder could not be played: the game\'s screen says why.', { offerBuiltin: true });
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
        for (const file of files) {
          const path = `${DATA_DIR}/${file.name}`;
          module.FS.writeFile(path, file.bytes);
          // A file read only as far as the game reads it still has its whole length.
          if (file.size > file.bytes.length) module.FS.lookupPath(path).node.usedBytes = file.size;
        }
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
    for (let i = 0; i < bytes.length; i += 8192) text += String.fromCharCode(...bytes.subarray(i, i + 8192));
    recording = { text, started: run.started };
    recordingButton.hidden = false;
    shareButton.hidden = false;
  }

  recordingButton.addEventListener('click', () => {
    if (!recording) return;
    const bytes = Uint8Array.from(recording.text, (c) => c.charCodeAt(0));
    download(new Blob([bytes], { type: 'text/plain' }), `ri3plus-${stamp(recording.started)}.txt`);
  });

  shareButton.addEventListener('click', () => {
    if (!recording) return;
    const made = window.ri3share.encodeRun(recording.text).then((fragment) => `${location.origin}${location.pathname}#${fragment}`);
    // Copying is asked for within the click, the link to follow: a browser that lets a page copy only while the
    // click lasts (WebKit) would refuse a copy asked for once the link is made.
    let copied;
    try {
      copied = typeof ClipboardItem === 'function' && navigator.clipboard.write
        ? navigator.clipboard.write([new ClipboardItem({
          'text/plain': made.then((link) => new Blob([link], { type: 'text/plain' })),
        })])
        : made.then((link) => navigator.clipboard.writeText(link));
    } catch (error) {
      copied = Promise.reject(error);  // no clipboard at all (an insecure page)
    }
    copied.catch(() => {});  // looked at below
    made.then(async (link) => {
      sharedLink = link;
      try {
        await copied;
        say(`The link to this run is copied (${link.length} characters). Whoever opens it watches this run.`);
      } catch (error) {
        say('The link to this run (the browser would not copy it; select it and copy it yourself):', { link });
      }
    });
  });

  // A recording (or any input script) dropped onto the page replays there.
  document.addEventListener('dragover', (event) => {
    if (event.dataTransfer && Array.from(event.dataTransfer.types).includes('Files')) event.preventDefault();
  });
  document.addEventListener('drop', async (event) => {
    const files = event.dataTransfer ? Array.from(event.dataTransfer.files) : [];
    if (files.length === 0) return;
    event.preventDefault();
    if (files.length !== 1 || !codeReady || !(chosenData || builtData)) {
      say(files.length !== 1 ? 'Drop one recording at a time.' : 'The game is still loading.', { error: true });
      return;
    }
    if (files[0].size > SCRIPT_BOUND) {
      say(`${files[0].name} is larger than a recording can be (1 MiB).`, { error: true });
      return;
    }
    const bytes = new Uint8Array(await files[0].arrayBuffer());
    let text = '';
    for (let i = 0; i < bytes.length; i += 8192) text += String.fromCharCode(...bytes.subarray(i, i + 8192));
    await stopGame();
    inputScript = text;
    watching = false;  // the player's own choice of run: its FACE.DAT is kept
    watchingBar.hidden = true;
    start(chosenData || builtData);
  });

  // Leaving a shared run: the page again, without the run in its address.
  $('yourself').addEventListener('click', () => {
    location.href = location.pathname + location.search;
  });

  // --- a video of the canvas ---
  // The game's own 640x480 picture, whatever size the canvas shows it at.
  const video = window.ri3share.VideoRecorder.supported() ? new window.ri3share.VideoRecorder(picture) : null;
  const NO_VIDEO = 'This browser cannot record video of the game';
  let videoStarted = null;
  // Where the browser cannot record, the button says so instead of offering it.
  function refuseVideo(why) {
    videoButton.disabled = true;
    videoButton.textContent = 'No video here';
    videoButton.title = `${NO_VIDEO} (${why}).`;
    videoButton.classList.remove('active');
  }
  if (!video) refuseVideo('it offers no video type to record in');
  videoButton.addEventListener('click', async () => {
    if (!video || videoButton.disabled) return;
    if (!video.recording) {
      try {
        video.start();
      } catch (error) {
        refuseVideo(error.message || error.name || String(error));
        say(`${NO_VIDEO}: ${error.message || error}`, { error: true });
        return;
      }
      videoStarted = new Date();
      videoButton.textContent = 'Stop video';
      videoButton.classList.add('active');
      return;
    }
    videoButton.textContent = 'Record video';
    videoButton.classList.remove('active');
    const blob = await video.stop();
    if (blob && blob.size > 0) {
      download(blob, `ri3plus-${stamp(videoStarted)}.${window.ri3share.VideoRecorder.extension(blob.type)}`);
      return;
    }
    // An empty file would be no video: said instead, and not offered again.
    refuseVideo('it recorded nothing');
    say('The browser recorded nothing of the video, so no file is saved: it cannot record video of the game.',
        { error: true });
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

  window.ri3plus = {
    state: () => state,
    exitCode: () => exitCode,
    faceDat: () => faceDat,
    idle: () => idle && state === 'running',
    picture: () => picture.toDataURL('image/png'),
    recording: () => (recording ? recording.text : null),
    sharedLink: () => sharedLink,
    watching: () => watching,
    runFaceDat: () => runFaceDat,
  };

  // Offline: after the first visit the page, its code and its data come from the browser's own copy. Made once
  // the game shows its first picture, so that making it does not slow the first load down.
  function keepOffline() {
    if (!('serviceWorker' in navigator) || !window.isSecureContext) return;
    navigator.serviceWorker.register('sw.js').catch((error) => console.warn(`no offline copy: ${error.message || error}`));
  }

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
        watchingBar.firstChild.textContent = '';
        watchingBar.hidden = false;
        return;
      }
      watching = true;
      watchingBar.hidden = false;
    }
    announce('Loading the game');
    showProgress();
    // Everything is asked for at once; the progress line knows its total once data.json is there.
    const codeSize = (name) => (table && table.code && table.code[name]) || 0;
    const tableLoad = fetch('data.json').then(async (response) => {
      if (!response.ok) throw new Error(`data.json: ${response.status} ${response.statusText}`);
      table = await response.json();
      progress.total = table.size + codeSize('ri3plus.wasm') + codeSize('ri3plus.js');
      showProgress();
    });
    const data = loadData(tableLoad);
    data.catch(() => {});  // looked at below
    let script = null;
    try {
      const [code] = await Promise.all([
        fetchBytes('ri3plus.wasm').then((bytes) => WebAssembly.compile(bytes)),
        loadScript('ri3plus.js').then(async () => {
          await tableLoad.catch(() => {});
          progress.loaded += codeSize('ri3plus.js');
          showProgress();
        }),
        params.has('input') ? fetchInputScript(params.get('input')).then((text) => { script = text; }) : null,
      ]);
      wasmModule = code;
      codeReady = true;
      if (script !== null) inputScript = script;
    } catch (error) {
      fail(`The game could not be loaded: ${error.message || error}`);
      return;
    }
    if (chosenData) {
      start(chosenData);
      data.then((files) => { builtData = files; }, () => {});
      return;
    }
    try {
      builtData = await data;
    } catch (error) {
      if (chosenData) return;  // chosen while the data came: that run has begun
      fail(`The game could not be loaded: ${error.message || error}.\n` +
           'You can still play with your own data files (My data files…).');
      return;
    }
    if (state === 'loading') start(builtData);
  }
  main();
})();
