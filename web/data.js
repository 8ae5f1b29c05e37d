// Loading what the page plays: the game's code, the data set (data.json's table of the files packed one after
// the other in data.bin, with the code's sizes, so one progress line counts every byte), and an input script
// from an address.
import { SCRIPT_BOUND, SCRIPT_BOUND_TEXT, TooLarge, latin1Text, readBytes } from './bytes.js';
import { pageText } from './texts.js';

// Every byte loaded, against the total data.json tells; `shown(percent)` at each piece.
export class Progress {
  constructor(shown) {
    this.loaded = 0;
    this.total = 0;
    this.shown = shown;
  }

  add(bytes) {
    this.loaded += bytes;
    this.show();
  }

  show() {
    this.shown(this.total ? Math.min(100, Math.floor(this.loaded * 100 / this.total)) : 0);
  }
}

// The game's compiled code: compiled while it downloads (its bytes counted on the way), not after.
export async function compileCode(url, progress) {
  const response = await fetch(url);
  if (!response.ok) throw new Error(`${url}: ${response.status} ${response.statusText}`);
  const counted = response.body.pipeThrough(new TransformStream({
    transform(chunk, stream) {
      progress.add(chunk.length);
      stream.enqueue(chunk);
    },
  }));
  return WebAssembly.compileStreaming(new Response(counted, { headers: { 'Content-Type': 'application/wasm' } }));
}

export async function fetchBytes(url, progress) {
  const response = await fetch(url);
  if (!response.ok) throw new Error(`${url}: ${response.status} ${response.statusText}`);
  return readBytes(response.body, Infinity, (count) => progress.add(count));
}

export async function fetchTable() {
  const response = await fetch('data.json');
  if (!response.ok) throw new Error(`data.json: ${response.status} ${response.statusText}`);
  return response.json();
}

// The size of one of the code's files, as data.json has it.
export const codeSize = (table, name) => (table && table.code && table.code[name]) || 0;

// The data set's files, [{ name, bytes, size }], from data.bin's bytes and data.json's table.
export function unpack(packed, table) {
  if (packed.length !== table.size) throw new Error(pageText('dataCut', { got: packed.length, want: table.size }));
  const files = [];
  let at = 0;
  for (const entry of table.files) {
    files.push({ name: entry.name, bytes: packed.subarray(at, at + entry.size), size: entry.size });
    at += entry.size;
  }
  return files;
}

export function loadScript(url) {
  return new Promise((resolve, reject) => {
    const script = document.createElement('script');
    script.src = url;
    script.onload = resolve;
    script.onerror = () => reject(new Error(pageText('notLoadedFile', { url })));
    document.head.appendChild(script);
  });
}

// ?input=: the script at that address, read no further than a script can be; `received(bytes)` as it comes. A
// refused fetch says why. A server that sends less than `stall.bytes` of it in `stall.ms` (nothing at all, or a
// trickle) is given up on, and the message says so.
export const STALL = { ms: 30000, bytes: 1024 };
export async function fetchInputScript(address, { stall = STALL, received = () => {} } = {}) {
  const url = new URL(address, location.href);
  const controller = new AbortController();
  let timer = null, total = 0, sinceMark = 0;
  const mark = () => {
    clearTimeout(timer);
    sinceMark = 0;
    timer = setTimeout(() => controller.abort(), stall.ms);
  };
  const stalled = () => new Error(pageText(total === 0 ? 'scriptSilent' : 'scriptTrickle',
                                           { url: url.href, sent: total, least: stall.bytes, seconds: stall.ms / 1000 }));
  mark();
  try {
    let response;
    try {
      response = await fetch(url, { signal: controller.signal });
    } catch (error) {
      if (controller.signal.aborted) throw stalled();
      let why = pageText('notFetched');
      if (url.origin !== location.origin) {
        // A fetch that does not ask to read the answer tells whether the server is there at all.
        const reachable = await fetch(url, { mode: 'no-cors' }).then(() => true, () => false);
        why = pageText(reachable ? 'noCors' : 'unreachable', { origin: url.origin });
      }
      throw new Error(pageText('scriptFailed', { address: url.href, why: `${why} (${error.message || error})` }));
    }
    if (!response.ok)
      throw new Error(pageText('scriptFailed', { address, why: `${response.status} ${response.statusText}` }));
    mark();
    try {
      return latin1Text(await readBytes(response.body, SCRIPT_BOUND, (count) => {
        total += count;
        sinceMark += count;
        if (sinceMark >= stall.bytes) mark();
        received(total);
      }));
    } catch (error) {
      if (error instanceof TooLarge)
        throw new Error(pageText('scriptTooLarge', { url: url.href, bound: SCRIPT_BOUND_TEXT }));
      if (controller.signal.aborted) throw stalled();
      throw error;
    }
  } finally {
    clearTimeout(timer);
  }
}
