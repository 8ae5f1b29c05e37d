// A shared run's link (web/link.js) and the bytes it is made of (web/bytes.js): the format as its comment
// gives it, built here by hand with zlib's raw deflate; every text back exactly; a damaged or cut link refused;
// a link that inflates to more than a recording can be refused, read no further than that.
import assert from 'node:assert/strict';
import { Readable } from 'node:stream';
import test from 'node:test';
import { createDeflateRaw, createInflateRaw, deflateRawSync } from 'node:zlib';
import {
  SCRIPT_BOUND, TooLarge, crc32, fromBase64Url, latin1Bytes, latin1Text, readBytes, readLines, toBase64Url,
} from '../../../web/bytes.js';
import { browserDeflate, decodeRun, encodeRun, holdsRun, lengthen, shorten } from '../../../web/link.js';

// zlib's raw deflate as a stream, in place of the browser's compression streams (Node has 'deflate-raw' in its
// own only from 18.20 and 20.12 on); where Node has it, the page's own inflate is tried too.
const zlib = {
  deflate: async (bytes) => deflateRawSync(bytes),
  inflate: (bytes) => {
    const inflater = createInflateRaw();
    inflater.end(bytes);
    return Readable.toWeb(inflater);
  },
};
const hasRawStreams = (() => {
  try {
    return Boolean(new DecompressionStream('deflate-raw'));
  } catch {
    return false;
  }
})();
const inflaters = [['zlib', zlib], ...(hasRawStreams ? [['the compression streams', browserDeflate]] : [])];

// Deflates `count` copies of `piece` (no more than a few MiB in memory at once).
async function deflateMany(piece, count) {
  const deflater = createDeflateRaw({ level: 9 });
  const out = [];
  deflater.on('data', (c) => out.push(c));
  const done = new Promise((resolve) => deflater.on('end', resolve));
  const block = Buffer.from(piece.repeat(Math.max(1, Math.floor((1 << 20) / piece.length))), 'latin1');
  const perBlock = block.length / piece.length;
  for (let left = count; left > 0; left -= perBlock)
    if (!deflater.write(left >= perBlock ? block : block.subarray(0, left * piece.length)))
      await new Promise((resolve) => deflater.once('drain', resolve));
  deflater.end();
  await done;
  return Buffer.concat(out);
}

// An inflate that counts the bytes it was made to give.
function counting(inflate) {
  const made = { bytes: 0 };
  return {
    made,
    inflate: (bytes) => inflate(bytes).pipeThrough(new TransformStream({
      transform(chunk, controller) {
        made.bytes += chunk.length;
        controller.enqueue(chunk);
      },
    })),
  };
}
const linkOf = (crc, packed) => `run=1.${crc.toString(16).padStart(8, '0')}.${toBase64Url(packed)}`;

test('bytes: Latin-1 both ways, CRC-32, base64url', () => {
  const all = Uint8Array.from({ length: 256 }, (_, i) => i);
  assert.deepEqual(latin1Bytes(latin1Text(all)), all, 'every byte comes back');
  assert.equal(latin1Text(latin1Bytes('é\u00ff\u0001')), 'é\u00ff\u0001');
  const long = new Uint8Array(100000).fill(65);
  assert.equal(latin1Text(long).length, 100000, 'longer than one piece at a time');
  assert.equal(crc32(latin1Bytes('123456789')), 0xCBF43926, "the CRC-32's check value");
  assert.equal(crc32(new Uint8Array(0)), 0);
  assert.equal(toBase64Url(Uint8Array.of(0xFB, 0xFF)), '-_8', 'base64 "+/8=" in the URL alphabet, unpadded');
  assert.deepEqual(fromBase64Url('-_8'), Uint8Array.of(0xFB, 0xFF));
  for (const bad of ['ab=', 'a+b', 'abcde']) assert.throws(() => fromBase64Url(bad), /base64url/, bad);
});

test("a recording's lines written short: steps from where the mouse was, other lines kept", () => {
  const text = '# ri3plus recording\n66 312 245\n0 312 245 1\nwait 10\nmove 321 239\nw5\nclick 3 4';
  const short = '# ri3plus recording\ns66,-8,5\ns0,0,0,1\nw10\nm9,-6\n\\w5\nclick 3 4';
  assert.equal(shorten(text), short);
  assert.equal(lengthen(short), text);
});

test('a link holds the run as its format says, and gives back any text exactly', async () => {
  const text = '66 312 245\nwait 10';
  const byHand = `run=1.${crc32(latin1Bytes(text)).toString(16).padStart(8, '0')}.` +
                 toBase64Url(deflateRawSync(Buffer.from('s66,-8,5\nw10', 'latin1')));
  assert.equal(await decodeRun(byHand, zlib), text, 'a link made by hand from the format');
  const made = await encodeRun(text, zlib);
  assert.match(made, /^run=1\.[0-9a-f]{8}\.[A-Za-z0-9_-]+$/);
  assert.equal(made.slice(6, 14), crc32(latin1Bytes(text)).toString(16).padStart(8, '0'), "the text's own CRC");
  assert.ok(holdsRun(made) && holdsRun('run=2.x') && !holdsRun('other'));
  const odd = ['wait 10\nmove 321 239\nmove 0 479\npress left\nw5\nm-3,2\n\\\\x\nwait 012\nmove 05 3\nmove 1 2 \n\nclick 3 4',
               '66 312 245\n0 312 245 1\n50 313 240 3\ns5\ns-3,2\n12 3 4 8\n012 3 4\n66 312 245 0', '', '# only a comment',
               'move 639 0\r\nwait 7\r\n', 'é\u00ff\u0001'];
  for (const t of odd) assert.equal(await decodeRun(await encodeRun(t, zlib), zlib), t, JSON.stringify(t));
});

test('a damaged or cut link is refused, never a different run', async () => {
  const text = `${'66 312 245\n'.repeat(40)}wait 10\n0 330 250 1\n`;
  const link = await encodeRun(text, zlib);
  const payload = link.slice(15), middle = Math.floor(payload.length / 2);
  const damaged = link.slice(0, 15) + payload.slice(0, middle) + (payload[middle] === 'A' ? 'B' : 'A') +
                  payload.slice(middle + 1);
  const otherCrc = `${link.slice(0, 6)}${((parseInt(link.slice(6, 14), 16) ^ 1) >>> 0).toString(16).padStart(8, '0')}` +
                   link.slice(14);
  for (const [what, bad] of [['damaged', damaged], ['cut', link.slice(0, link.length - 10)], ['another CRC', otherCrc],
                             ['another version', link.replace('run=1.', 'run=2.')], ['no CRC', 'run=1.abc.xyz']])
    await assert.rejects(decodeRun(bad, zlib), /damaged or cut short/, what);
});

test('a stream is read no further than its bound', async () => {
  const pieces = (n, size) => new ReadableStream({
    pull(controller) {
      if (n-- === 0) controller.close();
      else controller.enqueue(new Uint8Array(size).fill(10));
    },
  });
  assert.equal((await readBytes(pieces(4, 100), 400)).length, 400, 'a stream of the bound itself');
  await assert.rejects(readBytes(pieces(5, 100), 400), TooLarge, 'one byte more');
  let pulled = 0;
  const endless = new ReadableStream({ pull(controller) { ++pulled; controller.enqueue(new Uint8Array(1000)); } });
  await assert.rejects(readBytes(endless, 10000), TooLarge, 'an endless stream');
  assert.ok(pulled <= 12, `and read no further (${pulled} pieces)`);
  const runs = [];
  const text = 'one\ntwo\n\nthree four\nfive';
  const bytes = latin1Bytes(text);
  const cuts = [0, 2, 3, 4, 9, 10, 18, bytes.length];
  const split = new ReadableStream({
    start(controller) {
      for (let i = 1; i < cuts.length; ++i) controller.enqueue(bytes.subarray(cuts[i - 1], cuts[i]));
      controller.close();
    },
  });
  await readLines(split, 100, (lines) => runs.push(lines));
  assert.equal(runs.join(''), text, 'the text comes back whole');
  assert.ok(runs.slice(0, -1).every((r) => r.endsWith('\n')), `in runs of whole lines: ${JSON.stringify(runs)}`);
});

test('a link that inflates to more than a recording can be is refused, and no further inflated', async () => {
  // On a bound of 1 MiB: text that inflates past it, and text that lengthens past it.
  const bound = 1 << 20;
  const bombs = [
    ['8 MiB of newlines', '\n', 8 << 20],
    ['one line of 8 MiB', '0', 8 << 20],
    ['waits that lengthen to three times as much', 'w1\n', 1 << 20],
  ];
  for (const [what, piece, count] of bombs) {
    const packed = await deflateMany(piece, count);
    for (const [by, inflater] of inflaters) {
      const { made, inflate } = counting(inflater.inflate);
      await assert.rejects(decodeRun(linkOf(0, packed), { inflate, bound }), /damaged or too large/, `${what} (${by})`);
      assert.ok(made.bytes <= bound * 1.5 + (256 << 10), `${what} (${by}): inflated no further than the bound (${made.bytes})`);
    }
  }
  const largest = `${'wait 10\n'.repeat(bound / 8 - 1)}wait 100`;
  assert.equal(largest.length, bound);
  assert.equal(await decodeRun(await encodeRun(largest, zlib), { ...zlib, bound }), largest, 'a recording of the bound itself');
  await assert.rejects(decodeRun(await encodeRun(`${largest}0`, zlib), { ...zlib, bound }), /damaged or too large/,
                       'a byte more');

  // The page's own bound is the game's, and the link of 100 KB that inflates to 100 MiB of newlines stops there.
  assert.equal(SCRIPT_BOUND, 64 << 20);
  const [by, inflater] = inflaters[inflaters.length - 1];
  const { made, inflate } = counting(inflater.inflate);
  const packed = await deflateMany('\n', 100 << 20);
  await assert.rejects(decodeRun(linkOf(0, packed), { inflate }), /damaged or too large/, `100 MiB of newlines (${by})`);
  assert.ok(made.bytes <= SCRIPT_BOUND * 1.5 + (1 << 20), `inflated no further than the bound (${made.bytes})`);
});
