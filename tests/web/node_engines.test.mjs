// The browser tests run on the oldest Node.js the project supports (the harness's package.json, in
// tests/shared/, names it in "engines": Debian 12's own is 18.20.4): every package the lock file pins must
// accept that version, or `npm ci` installs a driver that refuses to start on a fresh machine while the suite
// passes on a newer one.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { fileURLToPath } from 'node:url';

const here = (name) => fileURLToPath(new URL(name, import.meta.url));

const parse = (version) => {
  const m = /^v?(\d+)(?:\.(\d+|x|\*))?(?:\.(\d+|x|\*))?$/.exec(version.trim());
  if (!m) throw new Error(`not a version: "${version}"`);
  return [m[1], m[2], m[3]].map((part) => (part === undefined || part === 'x' || part === '*' ? 0 : Number(part)));
};
const compare = (a, b) => a[0] - b[0] || a[1] - b[1] || a[2] - b[2];

// Whether `version` satisfies an npm range: alternatives joined by "||", each a set of comparators (">=18",
// "<21", "^18.2.0", "18.x", "*", an operator and its version apart as in ">= 14"); any other form is refused
// rather than guessed at.
export function satisfies(version, range) {
  const v = parse(version);
  return range.split('||').some((alternative) => {
    const comparators = alternative.replace(/(>=|<=|>|<|=|\^|~)\s+/g, '$1').trim().split(/\s+/).filter(Boolean);
    return comparators.every((c) => {
      if (c === '*' || c === 'x') return true;
      const m = /^(>=|<=|>|<|=|\^|~)?\s*(.+)$/.exec(c);
      const bound = parse(m[2]);
      const order = compare(v, bound);
      switch (m[1]) {
        case '>=': return order >= 0;
        case '<=': return order <= 0;
        case '>': return order > 0;
        case '<': return order < 0;
        case '^': return order >= 0 && (bound[0] > 0 ? v[0] === bound[0] : v[1] === bound[1]);
        case '~': return order >= 0 && v[0] === bound[0] && v[1] === bound[1];
        default: {
          const parts = m[2].split('.').findIndex((p) => p === 'x' || p === '*') + 1 || 4;
          // "18" and "18.x" fix the major version alone, "18.20.x" the major and minor.
          const fixed = Math.min(parts - 1, m[2].split('.').length);
          return [0, 1, 2].every((i) => i >= fixed || v[i] === bound[i]);
        }
      }
    });
  });
}

test('the range check reads npm ranges as npm does', () => {
  const cases = [
    ['18.20.4', '>=18', true], ['18.20.4', '>=20', false], ['18.20.4', '>=14.19.0', true],
    ['18.20.4', '^18.2.0', true], ['18.20.4', '^16 || ^18 || >=20', true], ['18.20.4', '>=18.0.0 <18.20', false],
    ['18.20.4', '18.x', true], ['18.20.4', '20', false], ['18.19.0', '~18.19.1', false], ['18.20.4', '*', true],
    ['18.20.4', '>= 14', true], ['18.20.4', '>= 20', false], ['18.20.4', '6.* || 8.* || >= 10.*', true],
    ['18.20.4', '>= 14 < 18', false],
  ];
  for (const [version, range, expected] of cases) assert.equal(satisfies(version, range), expected, `${version} ${range}`);
  assert.throws(() => satisfies('18.20.4', '>=lts'), /not a version/);
});

test('every pinned package runs on the oldest Node.js the browser tests support', () => {
  const floor = JSON.parse(readFileSync(here('../shared/package.json'), 'utf8')).engines.node.replace(/^>=\s*/, '');
  const lock = JSON.parse(readFileSync(here('../shared/package-lock.json'), 'utf8'));
  const refused = Object.entries(lock.packages)
    .filter(([, p]) => p.engines?.node && !satisfies(floor, p.engines.node))
    .map(([name, p]) => `${name || 'the tests'} wants Node.js ${p.engines.node}`);
  assert.deepEqual(refused, [], `Node.js ${floor} is refused`);
});
