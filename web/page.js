// The page around the game: loads the code and the data set, runs the game on the canvas, and gives the player
// fullscreen, the choice of crisp or filling pictures, screenshots, their own data files, FACE.DAT, a pause,
// another run, the run's recording (to download, or shared as a link that replays it) and a video of the
// canvas. No framework; every address is relative, so the page works from any folder of any static server.
// This module puts the page's modules together; each has one job (docs/architecture.md names them).
//
// For tests and for pages that embed the game, window.ri3plus has:
//   state()    "loading", "running", "paused", "ended" (exitCode() then tells how), or "failed" (the page
//              could not load, nor its input script, or the game's code failed; the page says why)
//   exitCode() the last run's exit status, or null while none has ended
//   faceDat()  FACE.DAT's text as the game last wrote it (kept across reloads), or null
//   idle()     true while the game waits for the player with nothing else to do
//   picture()  the game's 640x480 picture as a PNG data: URL
//   recording()  the last ended run's recording (the text --record writes), or null
//   sharedLink() the last link "Share this run" made, or null
//   watching()   true when the page plays a shared run
//   runFaceDat() FACE.DAT's text as the last run wrote it, a shared run's too (which is not kept), or null
//   pointer()    [x, y]: where the page last put the game's pointer (the mouse's, or the keys' and pads')
//
// Address parameters: ?lang=ko or ?lang=en is the page's language before the browser's (texts.js); ?trace=1
// prints the trace lines to the console; ?input=URL plays that input script (its shot lines save pictures only
// with ?shots=1; once it is used up before the game ends, the mouse is the player's, and the page says so);
// ?embed=1 shows the picture alone, for other pages. A
// fragment #run=... is a shared run (link.js): the page plays it and keeps nothing it writes, and a link
// opened in a tab already on the page replaces what it shows; with ?input= too, the link's run is played and
// the page says so. A recording dropped onto the page replays there.
import { latin1Bytes, latin1Text } from './bytes.js';
import { Bar } from './controls.js';
import {
  Progress, codeSize, compileCode, fetchBytes, fetchInputScript, fetchTable, loadScript, unpack,
} from './data.js';
import { download, stamp } from './download.js';
import { pickFiles, readFiles } from './folder.js';
import { KeyboardAndPads } from './keyboard_pad.js';
import { SceneLabel } from './label.js';
import { decodeRun, holdsRun } from './link.js';
import { Messages } from './messages.js';
import { Picture, pngOf } from './picture.js';
import { Runner } from './run.js';
import { Sharing, droppedScript } from './sharing.js';
import { FaceDatStore, storeScaling, storedScaling } from './storage.js';
import { fillPage, pageText } from './texts.js';
import { VideoRecorder } from './video.js';

fillPage();
const $ = (id) => document.getElementById(id);
const canvas = $('screen');
const view = $('view');
const watchingBar = $('watching');
const watchingWords = watchingBar.firstElementChild;
const folderInput = $('folder');
const params = new URLSearchParams(location.search);

const picture = new Picture(canvas, $('stage'));
picture.scaling = storedScaling();
const layout = () => picture.layout();
const messages = new Messages(layout);
const label = new SceneLabel();
const sharing = new Sharing(messages);
// The game's own 640x480 picture, whatever size the canvas shows it at.
const video = VideoRecorder.supported() ? new VideoRecorder(picture.own) : null;
// Why the browser cannot record video of the game, once it is known that it cannot.
let noVideo = video ? null : pageText('noVideoType');
const faceDats = new FaceDatStore((text) => {
  showBar();
  if (text !== null) messages.say(pageText('otherTabWrote'));
});

let table = null;       // data.json: the built-in data set's files and the code's sizes
let builtData = null;   // [{ name, bytes, size }] of the page's own data set
let chosenData = null;  // the player's own files, when chosen
let inputScript = null; // the text of ?input=, of a shared run or of a dropped recording
let shared = false;     // the input script is a shared run's: its runs are watched, nothing they write kept
let runFaceDat = null;
let failure = '';
let firstFrameAt = null;

const runner = new Runner(picture, {
  framed() {
    if (firstFrameAt !== null) return;
    firstFrameAt = performance.now();
    if (window.performance && performance.mark) performance.mark('ri3plus-first-frame');
    keepOffline();
  },
  traced(event, detail) {
    if (label.traced(event, detail)) canvas.setAttribute('aria-label', label.text());
  },
  fileWritten,
  offerPicture(name, rgba, width, height) {
    // A script's shot lines are the player's downloads only when they asked for them.
    if (params.get('shots') !== '1' && !window.ri3plusSaveShots) {
      console.log(`shot ${name}: not saved (add shots=1 to the address to save a script's pictures)`);
      return;
    }
    pngOf(rgba, width, height).then((blob) => blob && download(blob, name));
  },
  scriptEnded(x, y) {
    // The run goes on with the player's mouse, touch, keys and pads, from where the script left the pointer; a
    // shared run stays the sharer's, whose FACE.DAT is not kept.
    keysAndPads.place(x, y);
    messages.say(pageText(runner.life.watching ? 'sharedRunEnded' : 'scriptEnded'));
  },
  ended({ code, said, recording, started, ownData }) {
    if (recording) sharing.keep(recording, started);
    messages.announce(pageText('announceEnded'));
    // A start-up stop's message stands on the canvas; an error report ends a run in the middle of a picture,
    // so the page says it too.
    const sayLine = code === 0 ? console.log : code === 1 ? console.warn : console.error;
    for (const line of said) sayLine(line);
    const report = said.filter((l) => l.startsWith('ri3plus: ')).pop();
    if (code > 1 && report) messages.say(pageText('runEnded', { report: report.slice(9) }), { error: true, offerBuiltin: ownData });
    else if (code === 1 && ownData)
      messages.say(pageText('ownDataStopped'), { offerBuiltin: true });
  },
  failed(text) {
    failure = text;
    messages.progress('');
    messages.say(text, { error: true });
  },
});
runner.life.changed = () => showBar();
window.addEventListener('unhandledrejection', (event) => runner.faulted(event.reason));
window.addEventListener('error', (event) => runner.faulted(event.error));
messages.offersBuiltin = () => builtData !== null;

// --- the bar: what its controls act on ---
const page = {
  runner,
  sharing,
  picture,
  messages,
  toggleFullscreen,
  toggleScaling() {
    picture.scaling = picture.scaling === 'crisp' ? 'fit' : 'crisp';
    storeScaling(picture.scaling);
    showBar();
    layout();
  },
  screenshot,
  chooseFolder: () => folderInput.click(),
  downloadFaceDat() {
    if (faceDats.text !== null)
      download(new Blob([latin1Bytes(faceDats.text)], { type: 'application/octet-stream' }), 'FACE.DAT');
  },
  async toggleVideo() {
    if (!video || noVideo) return;
    if (!video.recording) {
      try {
        video.start();
      } catch (error) {
        noVideo = error.message || error.name || String(error);
        messages.say(pageText('cannotRecord', { why: noVideo }), { error: true });
      }
      showBar();
      return;
    }
    const started = video.started;
    const blob = video.stop();
    showBar();
    const made = await blob;
    if (made && made.size > 0) {
      download(made, `ri3plus-${stamp(started)}.${VideoRecorder.extension(made.type)}`);
      return;
    }
    // An empty file would be no video: said instead, and not offered again.
    noVideo = pageText('recordedNothing');
    messages.say(pageText('videoEmpty'), { error: true });
    showBar();
  },
  playAgain: () => startAfresh(null),
};
const bar = new Bar(page);
function showBar() {
  bar.show({ state: runner.state, playable: runner.code !== null && (chosenData || builtData) !== null,
             scaling: picture.scaling, faceDat: faceDats.text !== null,
             recording: sharing.recording !== null, video: video !== null && noVideo === null, noVideo,
             videoOn: video !== null && video.recording });
}
showBar();

// --- the picture's room ---
if (params.get('embed') === '1') {
  document.body.classList.add('embed');
  $('embed-fullscreen').hidden = false;
}
window.addEventListener('resize', layout);
document.addEventListener('fullscreenchange', layout);
new ResizeObserver(layout).observe($('stage'));
layout();
picture.black();

// --- the pointer: mouse, pen and touch alike; a tap is a left click; the keyboard and gamepads steer it ---
const keysAndPads = new KeyboardAndPads(runner, { onPad: () => messages.announce(pageText('announcePad')) });
function pointer(event) {
  // event.buttons has the mouse driver's bits: 1 left, 2 right, 4 middle; a touching finger is 1.
  keysAndPads.mouse(...picture.pixelAt(event), event.buttons & 7);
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
// Refused for want of the focus: asked again when the page has it back, and at the player's next click (a
// browser that grants fullscreen only while a click or a key lasts refuses the first).
let fullscreenWanted = false;
function askFullscreen(again = false) {
  view.requestFullscreen().then(() => {
    if (fullscreenWanted) messages.clear();
    fullscreenWanted = false;
  }, (error) => {
    if (again) return;  // still waiting for the focus, or for a click
    if (window.top !== window) {
      messages.say(`${pageText('refusedInFrame')}\n(${error.message || error})`);
    } else if (!document.hasFocus()) {
      fullscreenWanted = true;
      messages.say(pageText('refusedWithoutFocus'));
    } else {
      messages.say(pageText('refused', { why: error.message || error }));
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
    messages.say(pageText(window.top !== window ? 'refusedInFrame' : 'noFullscreen'));
    return;
  }
  askFullscreen();
}

function screenshot() {
  picture.png().then((blob) => blob && download(blob, `ri3plus-${stamp(new Date())}.png`));
}

$('embed-fullscreen').addEventListener('click', toggleFullscreen);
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
function fileWritten(path, read) {
  const name = path.slice(path.lastIndexOf('/') + 1);
  if (name.toUpperCase() !== 'FACE.DAT') return;
  let text;
  try {
    text = latin1Text(read(path));
  } catch (error) {
    console.error(`FACE.DAT cannot be kept: ${path}: ${error.message || error.code || error}`);
    return;
  }
  runFaceDat = text;
  if (runner.life.watching) return;  // a shared run's face is the sharer's: the viewer's own FACE.DAT stays
  const { kept, replacedOther } = faceDats.keep(text);
  showBar();
  if (!kept)
    messages.say(pageText('faceDatNotKept'), { error: true });
  else if (replacedOther)
    messages.say(pageText('faceDatReplaced'));
}

// --- runs ---
function start(files) {
  messages.progress('');
  messages.clear();
  label.clear();
  canvas.setAttribute('aria-label', label.text());
  messages.announce(pageText('announceRunning'));
  runner.start(files, { script: inputScript, watching: shared, trace: params.get('trace') === '1',
                        ownData: files !== builtData });
}

// Ends the run there is and starts another on the player's files or the page's own; `script` (when not null)
// is the input script it plays from now on: a shared run's when `watched`, else a run of the player's own (its
// FACE.DAT kept).
async function startAfresh(script, watched = false) {
  await runner.stop();
  if (script !== null) playFrom(script, watched);
  start(chosenData || builtData);
}

function playFrom(script, watched) {
  inputScript = script;
  shared = watched;
  watchingWords.textContent = pageText('watching');
  watchingBar.hidden = !watched;
}

// A shared run's link opened in this tab: its run replaces what is on show (or is the one the page starts,
// once loaded).
async function openLink(fragment) {
  let text;
  try {
    text = await decodeRun(fragment);
  } catch (error) {
    return error;
  }
  if (runner.code === null || (chosenData || builtData) === null) playFrom(text, true);
  else await startAfresh(text, true);
  return null;
}
window.addEventListener('hashchange', async () => {
  const fragment = location.hash.slice(1);
  if (!holdsRun(fragment)) return;
  const error = await openLink(fragment);
  if (error) messages.say(`${error.message}\n${pageText('askLinkAgain')}`, { error: true });
});

// The player's own folder.
folderInput.addEventListener('change', async () => {
  const chosen = Array.from(folderInput.files || []);
  folderInput.value = '';
  messages.clear();
  const picked = pickFiles(chosen, table);
  if (!picked) {
    messages.say(chosen.length === 0 ? pageText('folderEmpty') : pageText('folderWithout', { count: chosen.length }),
                 { error: true, offerBuiltin: !!chosenData });
    return;
  }
  messages.announce(pageText('announceReading', { count: picked.files.length }));
  const wasLoading = runner.state === 'loading';
  let files;
  try {
    files = await readFiles(picked.files,
                            (n) => messages.progress(pageText('readingFiles', { count: picked.files.length, n })));
  } catch (error) {
    if (!wasLoading) messages.progress('');
    messages.say(error.message, { error: true, offerBuiltin: true });
    return;
  }
  if (runner.state !== 'loading') messages.progress('');
  chosenData = files;
  if (runner.code === null) {
    if (runner.state === 'failed') {
      messages.say(`${failure}\n${pageText('noCode')}`, { error: true });
      return;
    }
    messages.say(pageText('folderRead', { count: files.length, folder: picked.folder }));
    return;
  }
  startAfresh(null);
});

$('builtin').addEventListener('click', () => {
  chosenData = null;
  messages.clear();
  if (builtData && runner.code !== null) startAfresh(null);
});

// A recording (or any input script) dropped onto the page replays there.
document.addEventListener('dragover', (event) => {
  if (event.dataTransfer && Array.from(event.dataTransfer.types).includes('Files')) event.preventDefault();
});
document.addEventListener('drop', async (event) => {
  const files = event.dataTransfer ? Array.from(event.dataTransfer.files) : [];
  if (files.length === 0) return;
  event.preventDefault();
  if (files.length !== 1 || runner.code === null || !(chosenData || builtData)) {
    messages.say(pageText(files.length !== 1 ? 'dropOne' : 'stillLoading'), { error: true });
    return;
  }
  try {
    startAfresh(await droppedScript(files[0]));
  } catch (error) {
    messages.say(error.message, { error: true });
  }
});

// Leaving a shared run: the page again, without the run in its address.
$('yourself').addEventListener('click', () => {
  location.href = location.pathname + location.search;
});

window.ri3plus = {
  state: () => runner.state,
  exitCode: () => runner.life.exitCode,
  faceDat: () => faceDats.text,
  idle: () => runner.life.idle && runner.state === 'running',
  picture: () => picture.dataUrl(),
  recording: () => (sharing.recording ? sharing.recording.text : null),
  sharedLink: () => sharing.link,
  watching: () => runner.life.watching,
  runFaceDat: () => runFaceDat,
  pointer: () => keysAndPads.at(),
};

// Offline: after the first visit the page, its code and its data come from the browser's own copy. Made once
// the game shows its first picture, so that making it does not slow the first load down.
function keepOffline() {
  if (!('serviceWorker' in navigator) || !window.isSecureContext) return;
  navigator.serviceWorker.register('sw.js').catch((error) => console.warn(`no offline copy: ${error.message || error}`));
}

// --- loading, with one progress line over every file ---
const twoRuns = (address) => pageText('twoRuns', { address });

async function main() {
  if (typeof WebAssembly !== 'object' || typeof WebAssembly.instantiate !== 'function') {
    runner.fail(pageText('noWebAssembly'));
    return;
  }
  const fragment = location.hash.slice(1);
  const address = params.get('input');
  // A page given two runs plays the link's, and says so once it has started.
  let notice = null;
  if (holdsRun(fragment)) {
    // A shared run: played exactly as it was, or not at all.
    const error = await openLink(fragment);
    if (error) {
      runner.fail(`${error.message}\n${pageText('askLinkOrPlay')}`);
      watchingWords.textContent = '';
      watchingBar.hidden = false;
      return;
    }
    if (address !== null) notice = twoRuns(address);
  }
  messages.announce(pageText('announceLoading'));
  const progress = new Progress((percent) => {
    if (runner.state === 'loading') messages.progress(pageText('loadingPercent', { percent }));
  });
  progress.show();
  // Everything is asked for at once; the progress line knows its total once data.json is there.
  const tableLoad = fetchTable().then((loaded) => {
    table = loaded;
    progress.total = table.size + codeSize(table, 'ri3plus.wasm') + codeSize(table, 'ri3plus.js');
    progress.show();
  });
  const data = Promise.all([fetchBytes('data.bin', progress), tableLoad]).then(([packed]) => unpack(packed, table));
  data.catch(() => {});  // looked at below
  let received = 0;
  const script = address !== null && notice === null && !shared
    ? fetchInputScript(address, { received: (bytes) => { received = bytes; } }) : null;
  if (script) script.catch(() => {});  // looked at below
  try {
    const [code] = await Promise.all([
      compileCode('ri3plus.wasm', progress),
      loadScript('ri3plus.js').then(async () => {
        await tableLoad.catch(() => {});
        progress.add(codeSize(table, 'ri3plus.js'));
      }),
    ]);
    runner.code = code;
  } catch (error) {
    runner.fail(pageText('notLoaded', { why: error.message || error }));
    return;
  }
  if (script) {
    // The game is here; what is left is the input script, which has a progress line of its own.
    const waiting = setInterval(() => {
      if (runner.state === 'loading' && progress.loaded >= progress.total)
        messages.progress(pageText('loadingScript', { address, bytes: received }));
    }, 250);
    let text = null;
    try {
      text = await script;
    } catch (error) {
      if (!shared) {  // else a link opened meanwhile has the page
        clearInterval(waiting);
        builtData = await data.catch(() => null);
        runner.fail(pageText('scriptNotPlayed', { why: error.message || error }));
        return;
      }
    } finally {
      clearInterval(waiting);
    }
    if (shared) notice = twoRuns(address);
    else inputScript = text;
  }
  if (chosenData) {
    start(chosenData);
    if (notice) messages.say(notice);
    data.then((files) => { builtData = files; showBar(); }, () => {});
    return;
  }
  try {
    builtData = await data;
  } catch (error) {
    if (chosenData) return;  // chosen while the data came: that run has begun
    runner.fail(pageText('dataNotLoaded', { why: error.message || error }));
    return;
  }
  if (runner.state === 'loading') {
    start(builtData);
    if (notice) messages.say(notice);
  }
}
main();
