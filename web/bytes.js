// Bytes and the text made of them. The game's files and recordings are Latin-1: one byte a character, as the
// game wrote them, so every text comes back to the same bytes. Also the CRC-32 (the zip and PNG one) and
// base64url without padding, which a shared run's link is made of.

// Enough characters at a time for String.fromCharCode, and few enough for any engine's argument limit.
const CHUNK = 0x8000;

export function latin1Text(bytes) {
  let text = '';
  for (let i = 0; i < bytes.length; i += CHUNK) text += String.fromCharCode(...bytes.subarray(i, i + CHUNK));
  return text;
}

export function latin1Bytes(text) {
  return Uint8Array.from(text, (c) => c.charCodeAt(0) & 0xFF);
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
