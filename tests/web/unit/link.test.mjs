// A shared run's link (web/link.js) and the bytes it is made of (web/bytes.js): the format as its comment
// gives it, built here by hand with zlib's raw deflate; every text back exactly; a damaged or cut link refused.
import assert from 'node:assert/strict';
import test from 'node:test';
import { deflateRawSync, inflateRawSync } from 'node:zlib';
import { crc32, fromBase64Url, latin1Bytes, latin1Text, toBase64Url } from '../../../web/bytes.js';
import { decodeRun, encodeRun, holdsRun, lengthen, shorten } from '../../../web/link.js';

// zlib's deflate in place of the browser's compression streams.
const zlib = { deflate: async (bytes) => deflateRawSync(bytes), inflate: async (bytes) => inflateRawSync(bytes) };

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
