// The page and the web host hold to one another: each call host/web_host.cpp makes on Module.web is one the
// page has (web/run.js's hostCalls), with the same arguments in the same order, and each ri3_web_* function
// the page calls is one the host exports (and web/web.cmake exports from the module) with as many arguments.
// The frame's picture, first row and row count cross here: two sides that disagree fail this test.
import assert from 'node:assert/strict';
import { readdirSync, readFileSync } from 'node:fs';
import test from 'node:test';
import { hostCalls } from '../../../web/run.js';

const source = (path) => readFileSync(new URL(`../../../${path}`, import.meta.url), 'utf8');
const host = source('host/web_host.cpp');
const pageFiles = readdirSync(new URL('../../../web/', import.meta.url)).filter((f) => f.endsWith('.js'));
const page = pageFiles.map((f) => source(`web/${f}`)).join('\n');

// The text from the bracket at `open` to its match, without the brackets.
function inside(text, open) {
  const pairs = { '(': ')', '{': '}' };
  let depth = 0;
  for (let i = open; i < text.length; ++i) {
    if (text[i] === text[open]) ++depth;
    else if (text[i] === pairs[text[open]] && --depth === 0) return text.slice(open + 1, i);
  }
  throw new Error(`no match for ${text[open]} at ${open}`);
}
// Splits at the commas outside brackets.
function splitArgs(text) {
  const args = [];
  let depth = 0, from = 0;
  for (let i = 0; i < text.length; ++i) {
    if ('([{'.includes(text[i])) ++depth;
    else if (')]}'.includes(text[i])) --depth;
    else if (text[i] === ',' && depth === 0) {
      args.push(text.slice(from, i).trim());
      from = i + 1;
    }
  }
  if (text.trim()) args.push(text.slice(from).trim());
  return args;
}
const identifiers = (text) => text.match(/[A-Za-z_]\w*/g) || [];

// Module.web.NAME(...) in each EM_JS of the host: { name, args }, each argument named by the host's parameter it
// passes (through UTF8ToString, a view of the heap, ...), or by the first name in it.
function hostSide() {
  const calls = [];
  for (const m of host.matchAll(/EM_(?:ASYNC_)?JS\(\s*[^,]+,\s*(\w+)\s*,\s*\(/g)) {
    const paramsAt = m.index + m[0].length - 1;
    const params = splitArgs(inside(host, paramsAt)).map((p) => identifiers(p).pop());
    const body = inside(host, host.indexOf('{', paramsAt + inside(host, paramsAt).length));
    for (const call of body.matchAll(/Module\.web\.(\w+)\(/g)) {
      const args = splitArgs(inside(body, call.index + call[0].length - 1)).map((arg) => {
        const names = identifiers(arg);
        return names.find((n) => params.includes(n)) || names[0];
      });
      calls.push({ emjs: m[1], name: call[1], args });
    }
  }
  return calls;
}

// The parameters of a function as its source has them.
const parameters = (f) => splitArgs(inside(f.toString(), f.toString().indexOf('('))).map((p) => p.split('=')[0].trim());

test("every call of the host's on Module.web is the page's, with the same arguments", () => {
  const calls = hostSide();
  const web = hostCalls({}, {});
  assert.ok(calls.some((c) => c.name === 'frame'), 'the host hands over frames by a call');
  for (const { emjs, name, args } of calls) {
    assert.equal(typeof web[name], 'function', `${emjs} calls Module.web.${name}, which the page has`);
    assert.deepEqual(parameters(web[name]).map((p) => p.toLowerCase()), args.map((a) => a.toLowerCase()),
                     `${emjs}: Module.web.${name}(${args.join(', ')})`);
  }
  assert.deepEqual(Object.keys(web).sort(), [...new Set(calls.map((c) => c.name))].sort(),
                   'the page has no call the host does not make');
});

test("every ri3_web_* function the page calls is the host's, exported, with as many arguments", () => {
  const exported = new Map();
  for (const m of host.matchAll(/EMSCRIPTEN_KEEPALIVE\s+[^(]*?\b(ri3_web_\w+)\(/g))
    exported.set(m[1], splitArgs(inside(host, m.index + m[0].length - 1)).length);
  const cmake = source('web/web.cmake').match(/-sEXPORTED_FUNCTIONS=(\S+)\)/)[1].split(',');
  assert.deepEqual(cmake.filter((f) => f !== '_main').sort(), [...exported.keys()].map((f) => `_${f}`).sort(),
                   'web.cmake exports what the host has');
  const called = new Set();
  for (const m of page.matchAll(/\._(ri3_web_\w+)\(/g)) {
    const args = splitArgs(inside(page, m.index + m[0].length - 1));
    assert.ok(exported.has(m[1]), `the page calls ${m[1]}, which the host exports`);
    assert.equal(args.length, exported.get(m[1]), `${m[1]}(${args.join(', ')})`);
    called.add(m[1]);
  }
  assert.deepEqual([...called].sort(), [...exported.keys()].sort(), 'the page calls every export');
});
