// The page's first load, begun by the HTML's first script before any other module of the page is fetched: the
// game's code compiled while it downloads, its glue script, and the data set (data.json's table of the files
// packed one after the other in data.bin, with the code's sizes), all at once. page.js takes the answers. It
// imports nothing, so that it runs as soon as it is here.

// A point of the page's load on the performance timeline (ri3plus-NAME), for the load benchmark's breakdown.
export const markLoad = (name) => performance.mark && performance.mark(`ri3plus-${name}`);

// The bytes received so far, and who hears of each piece.
let received = 0;
let heard = null;
const count = (bytes) => {
  received += bytes;
  if (heard) heard(bytes);
};
// `heard(bytes)`: called at once with the bytes received so far, then with each piece.
export function onBytes(callback) {
  heard = callback;
  callback(received);
}

async function fetched(url) {
  const response = await fetch(url);
  if (!response.ok) throw new Error(`${url}: ${response.status} ${response.statusText}`);
  return response;
}

// The body of `response`, its bytes counted on the way.
const counted = (response) => response.body.pipeThrough(new TransformStream({
  transform(chunk, stream) {
    count(chunk.length);
    stream.enqueue(chunk);
  },
}));

// The game's compiled code: compiled while it downloads, not after.
async function compileCode(url) {
  const response = await fetched(url);
  markLoad('compile-start');
  const code = await WebAssembly.compileStreaming(
    new Response(counted(response), { headers: { 'Content-Type': 'application/wasm' } }));
  markLoad('compiled');
  return code;
}

async function fetchBytes(url) {
  return new Uint8Array(await new Response(counted(await fetched(url))).arrayBuffer());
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

// Each a promise, looked at by page.js (a failure is its to tell, not an unhandled rejection's). Without
// WebAssembly there is no game to load.
const noWasm = typeof WebAssembly !== 'object' || typeof WebAssembly.instantiate !== 'function';
export const firstLoad = noWasm ? null : {
  code: compileCode('ri3plus.wasm'),
  glue: loadScript('ri3plus.js'),
  table: fetched('data.json').then((response) => response.json()),
  packed: fetchBytes('data.bin'),
};
if (firstLoad) for (const promise of Object.values(firstLoad)) promise.catch(() => {});
markLoad('loads-asked');
