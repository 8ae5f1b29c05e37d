// Loaded by the tests' copy of the page before any script of its own, in every engine alike: what the page
// says on its console, what goes wrong in it, and the files it offers for download (each anchor clicked with
// a download name and a blob: address, its blob read back here; the download itself still happens), the
// clipboard, and the presses and releases of a button. On window.ri3test.
'use strict';

(() => {
  const lines = [], errors = [], downloads = [];
  const text = (value) => (value instanceof Error ? `${value.name}: ${value.message}` : String(value));
  for (const level of ['log', 'info', 'warn', 'error', 'debug']) {
    const original = console[level];
    console[level] = function (...values) {
      const line = values.map(text).join(' ');
      lines.push(line);
      if (level === 'error') errors.push(line);
      return original.apply(this, values);
    };
  }
  window.addEventListener('error', (event) => {
    // WebKit's word that a resize observer's sizes changed again in its own callback, delivered a frame later:
    // an error event of the browser's, not a fault of the page (the other engines send none).
    if (/^ResizeObserver loop/.test(event.message)) return;
    errors.push(`uncaught: ${event.message}`);
  });
  window.addEventListener('unhandledrejection', (event) => errors.push(`uncaught: ${text(event.reason)}`));

  // The blobs behind blob: addresses, read without fetching them (the page's policy allows no such fetch).
  const blobs = new Map();
  const createObjectURL = URL.createObjectURL;
  URL.createObjectURL = function (object) {
    const url = createObjectURL.call(this, object);
    if (object instanceof Blob) blobs.set(url, object);
    return url;
  };
  const click = HTMLAnchorElement.prototype.click;
  HTMLAnchorElement.prototype.click = function () {
    const blob = this.download ? blobs.get(this.href) : undefined;
    if (blob) {
      const entry = { name: this.download, type: blob.type, size: -1, base64: null };
      downloads.push(entry);
      const reader = new FileReader();
      reader.onload = () => {
        entry.base64 = reader.result.slice(reader.result.indexOf(',') + 1);
        entry.size = blob.size;
      };
      reader.onerror = () => {
        entry.error = text(reader.error);
        entry.size = 0;
      };
      reader.readAsDataURL(blob);
    }
    return click.call(this);
  };

  // What the clipboard holds, read at the next click (WebKit lets a page read it only in a click's handler).
  const clipboard = { text: null, error: null };
  function readClipboardAtNextClick() {
    clipboard.text = clipboard.error = null;
    document.addEventListener('click', () => {
      navigator.clipboard.readText().then((t) => { clipboard.text = t; }, (e) => { clipboard.error = text(e); });
    }, { once: true, capture: true });
  }

  // The presses and releases of a button the page has seen: a driver may answer before the page has the
  // events it sent.
  const pointer = { presses: 0, releases: 0 };
  window.addEventListener('pointerdown', () => ++pointer.presses, true);
  window.addEventListener('pointerup', () => ++pointer.releases, true);

  // The animation frame after the page's first picture, when that picture is on its way to the screen (the
  // page marks the picture itself: the benchmark measures a load to the frame after it). Asked for as the page
  // marks it, as the floor page asks for it after its picture: a performance observer would hear of the mark
  // only when the engine gets round to telling it, often a frame later.
  const mark = performance.mark;
  performance.mark = function (name, ...rest) {
    const entry = mark.call(this, name, ...rest);
    if (name === 'ri3plus-first-frame')
      requestAnimationFrame(() => mark.call(performance, 'ri3plus-frame-after-first-picture'));
    return entry;
  };

  window.ri3test = { lines, errors, downloads, clipboard, readClipboardAtNextClick, pointer };
})();
