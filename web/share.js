// Runs shared as links, and videos of the canvas: what the page's "Share this run" and "Record video" need,
// without the page itself. Loaded before page.js; everything is on window.ri3share.
//
// A link holds the run's recording (the input script the game wrote, the same text as --record) in its
// fragment, which no server ever sees: "#run=1.<crc>.<data>", where <data> is the recording compressed with
// deflate (CompressionStream "deflate-raw") in base64url, and <crc> the CRC-32 of the recording in eight hex
// digits. The check makes a damaged or cut link a clear refusal instead of a different run.
//
// Before deflate the recording's own lines are written shorter, and back again after: a state line
// "MS X Y [B]" as "sMS,DX,DY[,B]", "wait N" as "wN" and "move X Y" as "mDX,DY", the place as the step from the
// one before (from 320,240, where a script's mouse starts). A
// pointer's path is a run of small similar steps, which deflate packs several times tighter than the places
// themselves. Any other line stays as it is (one that would read as a short line is marked with a "\\"), so
// every text comes back exactly; the CRC is the text's own.
'use strict';

(() => {
  const PREFIX = 'run=1.';

  // --- CRC-32 (the zip and PNG one) ---
  const CRC_TABLE = (() => {
    const table = new Uint32Array(256);
    for (let n = 0; n < 256; ++n) {
      let c = n;
      for (let k = 0; k < 8; ++k) c = c & 1 ? 0xEDB88320 ^ (c >>> 1) : c >>> 1;
      table[n] = c >>> 0;
    }
    return table;
  })();
  function crc32(bytes) {
    let c = 0xFFFFFFFF;
    for (const b of bytes) c = CRC_TABLE[(c ^ b) & 0xFF] ^ (c >>> 8);
    return (c ^ 0xFFFFFFFF) >>> 0;
  }

  // --- base64url without padding ---
  function toBase64Url(bytes) {
    let binary = '';
    for (let i = 0; i < bytes.length; i += 0x8000) binary += String.fromCharCode(...bytes.subarray(i, i + 0x8000));
    return btoa(binary).replace(/\+/g, '-').replace(/\//g, '_').replace(/=+$/, '');
  }
  function fromBase64Url(text) {
    if (!/^[A-Za-z0-9_-]*$/.test(text) || text.length % 4 === 1) throw new Error('not base64url');
    const binary = atob(text.replace(/-/g, '+').replace(/_/g, '/') + '='.repeat((4 - text.length % 4) % 4));
    return Uint8Array.from(binary, (c) => c.charCodeAt(0));
  }

  async function through(bytes, transform) {
    const stream = new Blob([bytes]).stream().pipeThrough(transform);
    return new Uint8Array(await new Response(stream).arrayBuffer());
  }

  // The recordings are Latin-1 text: one byte a character, as the game wrote them.
  function textBytes(text) {
    return Uint8Array.from(text, (c) => c.charCodeAt(0) & 0xFF);
  }
  function bytesText(bytes) {
    let text = '';
    for (let i = 0; i < bytes.length; i += 0x8000) text += String.fromCharCode(...bytes.subarray(i, i + 0x8000));
    return text;
  }

  // --- the recording's lines written short, and long again ---
  const WAIT = /^wait (0|[1-9][0-9]*)$/, MOVE = /^move (0|[1-9][0-9]*) (0|[1-9][0-9]*)$/;
  const STATE = /^(0|[1-9][0-9]*) (0|[1-9][0-9]*) (0|[1-9][0-9]*)( [1-7])?$/;
  const SHORT = /^(w[0-9]|m[-0-9]|s[-0-9]|\\)/;
  function shorten(text) {
    let x = 320, y = 240;
    return text.split('\n').map((line) => {
      let m = STATE.exec(line);
      if (m) {
        const nx = Number(m[2]), ny = Number(m[3]);
        const step = `s${m[1]},${nx - x},${ny - y}${m[4] ? `,${m[4].slice(1)}` : ''}`;
        x = nx;
        y = ny;
        return step;
      }
      m = WAIT.exec(line);
      if (m) return `w${m[1]}`;
      m = MOVE.exec(line);
      if (m) {
        const nx = Number(m[1]), ny = Number(m[2]);
        const step = `m${nx - x},${ny - y}`;
        x = nx;
        y = ny;
        return step;
      }
      return SHORT.test(line) ? `\\${line}` : line;
    }).join('\n');
  }
  function lengthen(text) {
    let x = 320, y = 240;
    return text.split('\n').map((line) => {
      if (line.startsWith('\\')) return line.slice(1);
      let m = /^s([0-9]+),(-?[0-9]+),(-?[0-9]+)(,[1-7])?$/.exec(line);
      if (m) {
        x += Number(m[2]);
        y += Number(m[3]);
        return `${m[1]} ${x} ${y}${m[4] ? ` ${m[4].slice(1)}` : ''}`;
      }
      m = /^w([0-9]+)$/.exec(line);
      if (m) return `wait ${m[1]}`;
      m = /^m(-?[0-9]+),(-?[0-9]+)$/.exec(line);
      if (m) {
        x += Number(m[1]);
        y += Number(m[2]);
        return `move ${x} ${y}`;
      }
      return line;
    }).join('\n');
  }

  // The fragment (without '#') that holds `recording`.
  async function encodeRun(recording) {
    const bytes = textBytes(recording);
    const packed = await through(textBytes(shorten(recording)), new CompressionStream('deflate-raw'));
    return `${PREFIX}${crc32(bytes).toString(16).padStart(8, '0')}.${toBase64Url(packed)}`;
  }

  // Whether a fragment (without '#') is meant to hold a run.
  function holdsRun(fragment) {
    return fragment.startsWith('run=');
  }

  // The recording a fragment holds; throws an Error whose message says what is wrong with the link.
  async function decodeRun(fragment) {
    const damaged = 'This link to a shared run is damaged or cut short, so it cannot be played.';
    if (!fragment.startsWith(PREFIX)) throw new Error(damaged);
    const rest = fragment.slice(PREFIX.length);
    const dot = rest.indexOf('.');
    if (dot !== 8 || !/^[0-9a-f]{8}$/.test(rest.slice(0, 8))) throw new Error(damaged);
    let text;
    try {
      text = lengthen(bytesText(await through(fromBase64Url(rest.slice(dot + 1)), new DecompressionStream('deflate-raw'))));
    } catch (error) {
      throw new Error(damaged);
    }
    if (crc32(textBytes(text)) !== parseInt(rest.slice(0, 8), 16)) throw new Error(damaged);
    return text;
  }

  // --- video of a canvas ---
  // A video of everything the canvas shows from start() to stop(), at the canvas's own size, in the first type
  // the browser's MediaRecorder offers (WebM where it can, else MP4); frames come only when the canvas is
  // drawn, so a still picture costs nothing.
  const VIDEO_TYPES = ['video/webm;codecs=vp9', 'video/webm;codecs=vp8', 'video/webm', 'video/mp4;codecs=avc1', 'video/mp4'];
  // A recorder that never says it stopped has nothing to give.
  const STOP_BOUND_MS = 5000;
  class VideoRecorder {
    constructor(canvas) {
      this.canvas = canvas;
      this.recorder = null;
      this.chunks = [];
    }
    // The type this browser records in, or null where it records none.
    static type() {
      if (typeof MediaRecorder !== 'function' || typeof HTMLCanvasElement.prototype.captureStream !== 'function') return null;
      return VIDEO_TYPES.find((t) => MediaRecorder.isTypeSupported(t)) || null;
    }
    static supported() {
      return VideoRecorder.type() !== null;
    }
    // The file name's extension for a video's type.
    static extension(type) {
      return /^video\/mp4/.test(type) ? 'mp4' : 'webm';
    }
    get recording() {
      return this.recorder !== null;
    }
    start() {
      const stream = this.canvas.captureStream();
      this.mimeType = VideoRecorder.type();
      this.chunks = [];
      this.recorder = new MediaRecorder(stream, { mimeType: this.mimeType });
      this.recorder.ondataavailable = (event) => {
        if (event.data && event.data.size) this.chunks.push(event.data);
      };
      this.recorder.start();
    }
    // Resolves with the video as a Blob of its type (empty when the browser recorded nothing).
    stop() {
      const recorder = this.recorder;
      this.recorder = null;
      if (!recorder) return Promise.resolve(null);
      return new Promise((resolve) => {
        const finish = () => {
          clearTimeout(bound);
          for (const track of recorder.stream.getTracks()) track.stop();
          resolve(new Blob(this.chunks, { type: (recorder.mimeType || this.mimeType).split(';')[0] }));
        };
        const bound = setTimeout(finish, STOP_BOUND_MS);
        recorder.onstop = finish;
        // The video's last frame is the last one drawn: a picture that stood still until now would end it early
        // and show for no time at all. Touch one pixel (the same colour again), so that the canvas gives one more
        // frame of it, at the next frame the page paints (or soon, in a tab that paints none).
        const context = this.canvas.getContext('2d');
        context.putImageData(context.getImageData(0, 0, 1, 1), 0, 0);
        const painted = new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r)));
        Promise.race([painted, new Promise((r) => setTimeout(r, 250))]).then(() => recorder.stop());
      });
    }
  }

  window.ri3share = { encodeRun, decodeRun, holdsRun, crc32, shorten, lengthen, VideoRecorder };
})();
