// A shared run's link: the run's recording (the input script the game wrote, the same text as --record) in
// the link's fragment, which no server ever sees: "#run=1.<crc>.<data>", where <data> is the recording
// compressed with raw deflate in base64url, and <crc> the CRC-32 of the recording in eight hex digits. The
// check makes a damaged or cut link a clear refusal instead of a different run.
//
// Before deflate the recording's own lines are written shorter, and back again after: a state line
// "MS X Y [B]" as "sMS,DX,DY[,B]", "wait N" as "wN" and "move X Y" as "mDX,DY", the place as the step from the
// one before (from 320,240, where a script's mouse starts). A pointer's path is a run of small similar steps,
// which deflate packs several times tighter than the places themselves. Any other line stays as it is (one
// that would read as a short line is marked with a "\"), so every text comes back exactly; the CRC is the
// text's own.
import { crc32, fromBase64Url, latin1Bytes, latin1Text, toBase64Url } from './bytes.js';

const PREFIX = 'run=1.';
const DAMAGED = 'This link to a shared run is damaged or cut short, so it cannot be played.';

const WAIT = /^wait (0|[1-9][0-9]*)$/, MOVE = /^move (0|[1-9][0-9]*) (0|[1-9][0-9]*)$/;
const STATE = /^(0|[1-9][0-9]*) (0|[1-9][0-9]*) (0|[1-9][0-9]*)( [1-7])?$/;
const SHORT = /^(w[0-9]|m[-0-9]|s[-0-9]|\\)/;

export function shorten(text) {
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

export function lengthen(text) {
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

// Raw deflate by the browser's own compression streams.
async function through(bytes, transform) {
  const stream = new Blob([bytes]).stream().pipeThrough(transform);
  return new Uint8Array(await new Response(stream).arrayBuffer());
}
export const browserDeflate = {
  deflate: (bytes) => through(bytes, new CompressionStream('deflate-raw')),
  inflate: (bytes) => through(bytes, new DecompressionStream('deflate-raw')),
};

// Whether a fragment (without '#') is meant to hold a run.
export function holdsRun(fragment) {
  return fragment.startsWith('run=');
}

// The fragment (without '#') that holds `recording`.
export async function encodeRun(recording, { deflate } = browserDeflate) {
  const packed = await deflate(latin1Bytes(shorten(recording)));
  return `${PREFIX}${crc32(latin1Bytes(recording)).toString(16).padStart(8, '0')}.${toBase64Url(packed)}`;
}

// The recording a fragment holds; throws an Error whose message says what is wrong with the link.
export async function decodeRun(fragment, { inflate } = browserDeflate) {
  if (!fragment.startsWith(PREFIX)) throw new Error(DAMAGED);
  const rest = fragment.slice(PREFIX.length);
  if (rest.indexOf('.') !== 8 || !/^[0-9a-f]{8}$/.test(rest.slice(0, 8))) throw new Error(DAMAGED);
  let text;
  try {
    text = lengthen(latin1Text(await inflate(fromBase64Url(rest.slice(9)))));
  } catch (error) {
    throw new Error(DAMAGED);
  }
  if (crc32(latin1Bytes(text)) !== parseInt(rest.slice(0, 8), 16)) throw new Error(DAMAGED);
  return text;
}
