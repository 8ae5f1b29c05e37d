// Loading what the page plays: the game's code, the data set (data.json's table of the files packed one after
// the other in data.bin, with the code's sizes, so one progress line counts every byte), and an input script
// from an address.
import { latin1Text } from './bytes.js';

// As the game's own reader of input scripts: more than this is no script.
export const SCRIPT_BOUND = 1 << 20;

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

// Reads a response's body, counting each piece as it comes (on `progress`, when given); stops with an error
// past `bound` bytes.
async function readBody(response, { progress = null, bound = Infinity, what }) {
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
    if (progress) progress.add(value.length);
  }
  const bytes = new Uint8Array(size);
  let at = 0;
  for (const chunk of chunks) {
    bytes.set(chunk, at);
    at += chunk.length;
  }
  return bytes;
}

export async function fetchBytes(url, progress) {
  const response = await fetch(url);
  if (!response.ok) throw new Error(`${url}: ${response.status} ${response.statusText}`);
  return readBody(response, { progress, what: url });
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
  if (packed.length !== table.size) throw new Error(`data.bin has ${packed.length} bytes, not ${table.size}`);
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
    script.onerror = () => reject(new Error(`${url} could not be loaded`));
    document.head.appendChild(script);
  });
}

// ?input=: the script at that address, read no further than a script can be. A refused fetch says why.
export async function fetchInputScript(address) {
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
  return latin1Text(await readBody(response, { bound: SCRIPT_BOUND, what: `the input script ${url.href}` }));
}
