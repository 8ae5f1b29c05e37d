// The page's texts (web/texts.js): the Korean table says everything the English one does, with the same
// parameters; the language is the first of the browser's that has a table; index.html names only texts there
// are.
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import test from 'node:test';
import { TEXTS, pickLanguage, textIn } from '../../../web/texts.js';

const parameters = (text) => [...text.matchAll(/\{(\w+)\}/g)].map((m) => m[1]).sort();

test('the Korean and English tables have the same keys, and each text the same parameters', () => {
  assert.deepEqual(Object.keys(TEXTS).sort(), ['en', 'ko']);
  assert.deepEqual(Object.keys(TEXTS.ko).sort(), Object.keys(TEXTS.en).sort());
  for (const key of Object.keys(TEXTS.en))
    assert.deepEqual(parameters(TEXTS.ko[key]), parameters(TEXTS.en[key]), `the parameters of "${key}"`);
});

test('every Korean text is written in Korean', () => {
  for (const [key, text] of Object.entries(TEXTS.ko)) assert.match(text, /[\uac00-\ud7a3]/, `"${key}": ${text}`);
});

test('in Korean too, the canvas tells the keys and the pad\'s parts that stand for the mouse, and a pad found tells its own', () => {
  for (const part of ['방향 키', 'Shift', 'Enter', 'Space', 'Backspace', '스틱', '방향 패드', 'A로 클릭', 'B로 오른쪽 클릭'])
    assert.ok(TEXTS.ko.how.includes(part), `the canvas's words name ${part}`);
  for (const part of ['스틱', '방향 패드', 'A로 클릭', 'B로 오른쪽 클릭'])
    assert.ok(TEXTS.ko.announcePad.includes(part), `a pad's announcement names ${part}`);
});

test('the language: the first of the browser\'s whose primary subtag has a table, else English', () => {
  const cases = [
    [['ko-KR', 'en'], 'ko'], [['en-US', 'ko'], 'en'], [['fr'], 'en'], [['KO'], 'ko'], [[], 'en'],
    [['fr-FR', 'ko-KR', 'en'], 'ko'], [['de', 'en-GB', 'ko'], 'en'], [['ko'], 'ko'], [['ko-Kore-KR'], 'ko'],
    [['kok-IN', 'ko'], 'ko'], [['kok'], 'en'], [['EN-us', 'ko'], 'en'], [[''], 'en'],
    // ?lang= comes first in the list the page passes
    [['ko', 'en-US'], 'ko'], [['xx', 'ko-KR'], 'ko'],
  ];
  for (const [languages, want] of cases) assert.equal(pickLanguage(languages), want, JSON.stringify(languages));
});

test('a text with its parameters filled in', () => {
  assert.equal(textIn('en', 'scaling', { mode: 'Fit' }), 'Scaling: Fit');
  assert.equal(textIn('ko', 'screenGrade', { scene: '결과', grade: 'B' }), '게임 화면: 결과, 등급 B');
  assert.equal(textIn('en', 'loadingPercent', { percent: 0 }), 'Loading the game… 0 %');
  assert.throws(() => textIn('en', 'noSuchText'), /no text "noSuchText"/);
});

test('index.html names only texts the tables have, and holds none of its own where it names one', () => {
  const html = readFileSync(new URL('../../../web/index.html', import.meta.url), 'utf8');
  const named = [...html.matchAll(/\bdata-text(?:-title|-label)?="([^"]+)"/g)].map((m) => m[1]);
  assert.ok(named.length >= 25, `${named.length} texts named`);
  for (const key of named) assert.ok(Object.hasOwn(TEXTS.en, key), `index.html names "${key}"`);
  const filled = [...html.matchAll(/<(\w+)\b[^>]*\bdata-text="[^"]+"[^>]*>([^<]*)</g)].filter((m) => m[2] !== '');
  assert.deepEqual(filled.map((m) => m[0]), [], 'elements whose text the page fills in are empty');
  const attributes = [...html.matchAll(/<[^>]*\s(?:title|aria-label)="[^"]*"[^>]*>/g)].map((m) => m[0]);
  assert.deepEqual(attributes, [], 'no title or aria-label of its own');
});
