// Bytes and the text made of them. The game's files and recordings are Latin-1: one byte a character, as the
// game wrote them, so every text comes back to the same bytes. Also the CRC-32 (the zip and PNG one) and
// base64url without padding, which a shared run's link is made of, and streams of bytes read no further than
// a bound.

// The most a recording may be: the game's own bound on an input script. The page reads no more than this of
// one, from a link, a dropped file or an address.
export const SCRIPT_BOUND = 64 << 20;
export const SCRIPT_BOUND_TEXT = '64 MiB';

// A stream that holds more than it may.
export class TooLarge extends Error {}

// Enough characters at a time for String.fromCharCode, and few enough for any engine's argument limit (given
// as a typed array, not spread: several times faster).
const CHUNK = 0x1000;

export function latin1Text(bytes) {
  let text = '';
  for (let i = 0; i < bytes.length; i += CHUNK) text += String.fromCharCode.apply(null, bytes.subarray(i, i + CHUNK));
  return text;
}

export function latin1Bytes(text) {
  const bytes = new Uint8Array(text.length);
  for (let i = 0; i < text.length; ++i) bytes[i] = text.charCodeAt(i);
  return bytes;
}

const CRC_TABLE = (() => {
  const table = new Uint32Array(256);
  for (let n = 0; n < 256; ++n) {
    let c = n;
    for (let k = 0; k < 8; ++k) c = c & 1 ? 0xEDB88320 ^ (c >>> 1) : c >>> 1;
    table[n] = c >>> 0;
  }
  return table;
})();

export function crc32(bytes) {
  let c = 0xFFFFFFFF;
  for (const b of bytes) c = CRC_TABLE[(c ^ b) & 0xFF] ^ (c >>> 8);
  return (c ^ 0xFFFFFFFF) >>> 0;
}

export function toBase64Url(bytes) {
  return btoa(latin1Text(bytes)).replace(/\+/g, '-').replace(/\//g, '_').replace(/=+$/, '');
}

// Throws on anything that is not base64url (a damaged link).
export function fromBase64Url(text) {
  if (!/^[A-Za-z0-9_-]*$/.test(text) || text.length % 4 === 1) throw new Error('not base64url');
  return latin1Bytes(atob(text.replace(/-/g, '+').replace(/_/g, '/') + '='.repeat((4 - text.length % 4) % 4)));
}

// Reads a stream of bytes (a ReadableStream of Uint8Array), each piece as it comes given to `piece(bytes)`;
// past `bound` bytes it throws TooLarge, and the stream is cancelled, so that no more of it is read or made.
// An error thrown by `piece` cancels it too. Resolves to the count of bytes read.
export async function readPieces(stream, bound, piece) {
  const reader = stream.getReader();
  let size = 0;
  try {
    for (;;) {
      const { done, value } = await reader.read();
      if (done) return size;
      size += value.length;
      if (size > bound) throw new TooLarge(`more than ${bound} bytes`);
      piece(value);
    }
  } catch (error) {
    reader.cancel().catch(() => {});
    throw error;
  }
}

// The whole of a stream of bytes, up to `bound` of them (TooLarge past that); `each(count)` at every piece.
export async function readBytes(stream, bound, each = () => {}) {
  const pieces = [];
  await readPieces(stream, bound, (bytes) => {
    pieces.push(bytes);
    each(bytes.length);
  });
  return joinBytes(pieces);
}

// Pieces of bytes, one after the other, as one array.
export function joinBytes(pieces) {
  const bytes = new Uint8Array(pieces.reduce((size, piece) => size + piece.length, 0));
  let at = 0;
  for (const piece of pieces) {
    bytes.set(piece, at);
    at += piece.length;
  }
  return bytes;
}

// The Latin-1 text of a stream of bytes, given to `lines(text)` as it comes, whole lines at a time (each run
// ending with its newline, the last one as the stream ends), up to `bound` bytes (TooLarge past that). A
// line's end is looked for only in the piece that brings it, so that a long line costs no more than many
// short ones.
export async function readLines(stream, bound, lines) {
  let begun = [];  // the text since the last newline
  await readPieces(stream, bound, (bytes) => {
    const text = latin1Text(bytes);
    const end = text.lastIndexOf('\n') + 1;
    if (end === 0) {
      begun.push(text);
      return;
    }
    begun.push(text.slice(0, end));
    lines(begun.join(''));
    begun = end < text.length ? [text.slice(end)] : [];
  });
  lines(begun.join(''));
}
