// The page's first load, begun by the HTML's first script, a classic one that runs as soon as it is here (the
// page's modules wait for the document and the browser's first layout of it): the game's code compiled while it
// downloads, its glue script, and the data set (data.json's table of the files packed one after the other in
// data.bin, with the code's sizes), all at once. page.js takes the answers from window.ri3plusFirstLoad:
// promises of the compiled code (`code`), the glue run (`glue`), data.json's table (`table`) and data.bin's
// bytes (`packed`, the pieces they came in, counted as they come: onBytes). Without WebAssembly there is nothing
// to load (null).
'use strict';

window.ri3plusFirstLoad = (() => {
  if (typeof WebAssembly !== 'object' || typeof WebAssembly.instantiate !== 'function') return null;
  const mark = (name) => performance.mark && performance.mark(`ri3plus-${name}`);  // the benchmark's breakdown

  async function fetched(url) {
    const response = await fetch(url);
    if (!response.ok) throw new Error(`${url}: ${response.status} ${response.statusText}`);
    return response;
  }

  // Compiled by the engine while it downloads, not after (the page counts its bytes once it is here). A server
  // that does not say it is WebAssembly gets it taken as such all the same.
  async function compileCode(url) {
    let response = await fetched(url);
    if (!/^application\/wasm\b/.test(response.headers.get('Content-Type') || ''))
      response = new Response(response.body, { headers: { 'Content-Type': 'application/wasm' } });
    mark('compile-start');
    const code = await WebAssembly.compileStreaming(response);
    mark('compiled');
    return code;
  }

  // The body of `url` in the pieces it came in, read as they come, their bytes counted.
  let received = 0;
  let heard = null;
  async function fetchPieces(url) {
    const reader = (await fetched(url)).body.getReader();
    const pieces = [];
    for (let read; !(read = await reader.read()).done;) {
      pieces.push(read.value);
      received += read.value.length;
      if (heard) heard(read.value.length);
    }
    mark('data-read');
    return pieces;
  }

  function loadScript(url) {
    return new Promise((resolve, reject) => {
      const script = document.createElement('script');
      script.src = url;
      script.onload = resolve;
      // The page says it in its language (its texts are not here yet): the address goes with the error.
      script.onerror = () => reject(Object.assign(new Error(`${url} could not be loaded`), { notLoaded: url }));
      document.head.appendChild(script);
    });
  }

  const loads = {
    code: compileCode('ri3plus.wasm'),
    glue: loadScript('ri3plus.js'),
    table: fetched('data.json').then((response) => response.json()),
    packed: fetchPieces('data.bin'),
  };
  // Each looked at by page.js: a failure is its to tell, not an unhandled rejection's.
  for (const promise of Object.values(loads)) promise.catch(() => {});
  mark('loads-asked');
  return {
    ...loads,
    // `heard(bytes)`: at once with the bytes of data.bin received so far, then with each piece.
    onBytes(callback) {
      heard = callback;
      callback(received);
    },
  };
})();
