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
//
// A link is read as a stream, and no further than a recording can be: its inflated text no longer than the
// shortened lines of the largest recording (half as long again: a lone "\" line is written "\\"), and the
// text those lines make no longer than the recording itself, so that a small link that inflates to much more
// is refused at once instead of filling the tab's memory.
import {
  SCRIPT_BOUND, SCRIPT_BOUND_TEXT, TooLarge, crc32, fromBase64Url, latin1Bytes, readLines, toBase64Url,
} from './bytes.js';
import { pageText } from './texts.js';

const PREFIX = 'run=1.';
const damaged = () => new Error(pageText('linkDamaged'));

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

// The function that writes a shortened text's lines back as they were, a run of whole lines at a time. One
// pattern over the run finds the short lines (a line marked, or a short state, wait or move: each between a
// newline or the run's start and a newline or its end), so that the other lines cost no JavaScript at all.
const SHORT_LINE =
  /(?<![^\n])(?:\\([^\n]*)|s(\d+),(-?\d+),(-?\d+)(?:,([1-7]))?(?![^\n])|w(\d+)(?![^\n])|m(-?\d+),(-?\d+)(?![^\n]))/g;
function lengthener() {
  let x = 320, y = 240;
  return (text) => text.replace(SHORT_LINE, (line, marked, ms, sx, sy, buttons, wait, mx, my) => {
    if (marked !== undefined) return marked;
    if (wait !== undefined) return `wait ${wait}`;
    if (ms !== undefined) {
      x += Number(sx);
      y += Number(sy);
      return `${ms} ${x} ${y}${buttons ? ` ${buttons}` : ''}`;
    }
    x += Number(mx);
    y += Number(my);
    return `move ${x} ${y}`;
  });
}

export const lengthen = (text) => lengthener()(text);

// Raw deflate by the browser's own compression streams: `deflate` resolves to the bytes, `inflate` is the
// stream of them, read as far as it is needed.
const through = (bytes, transform) => new Blob([bytes]).stream().pipeThrough(transform);
export const browserDeflate = {
  deflate: async (bytes) => new Uint8Array(await new Response(through(bytes, new CompressionStream('deflate-raw')))
    .arrayBuffer()),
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

// The recording a fragment holds; throws an Error whose message says what is wrong with the link. `bound`:
// the most a recording may be.
export async function decodeRun(fragment, { inflate, bound = SCRIPT_BOUND } = browserDeflate) {
  if (!fragment.startsWith(PREFIX)) throw damaged();
  const rest = fragment.slice(PREFIX.length);
  if (rest.indexOf('.') !== 8 || !/^[0-9a-f]{8}$/.test(rest.slice(0, 8))) throw damaged();
  const pieces = [];
  let size = 0;
  const long = lengthener();
  try {
    await readLines(inflate(fromBase64Url(rest.slice(9))), bound + bound / 2, (lines) => {
      const piece = long(lines);
      size += piece.length;
      if (size > bound) throw new TooLarge();
      pieces.push(piece);
    });
  } catch (error) {
    throw error instanceof TooLarge ? new Error(pageText('linkTooLarge', { bound: SCRIPT_BOUND_TEXT })) : damaged();
  }
  const text = pieces.join('');
  if (crc32(latin1Bytes(text)) !== parseInt(rest.slice(0, 8), 16)) throw damaged();
  return text;
}
