// The page's modules as one file (web/bundle.mjs): a bundle does what its modules do, evaluated in the same
// order, each module's own names its own, an external module imported once by all; and a module in a form it
// does not take is refused, never guessed at. The page itself is bundled as the build bundles it.
import assert from 'node:assert/strict';
import { mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import test from 'node:test';
import { pathToFileURL } from 'node:url';
import { bundle } from '../../../web/bundle.mjs';

const WEB = new URL('../../../web/', import.meta.url);

// Its .js files are ES modules, as the page's are (web/package.json): an older Node.js reads a .js file
// outside such a folder as CommonJS.
function folder(files) {
  const dir = mkdtempSync(join(tmpdir(), 'ri3-bundle-'));
  writeFileSync(join(dir, 'package.json'), '{ "type": "module" }\n');
  for (const [name, text] of Object.entries(files)) writeFileSync(join(dir, name), text);
  return dir;
}

// Each module notes when it is evaluated; two have a name of their own alike (`own`), one imports under
// another name, one declares two constants in one statement, and two import the external module.
const MODULES = {
  'outside.js': "globalThis.order.push('outside');\nexport const OUT = 100;\n",
  'a.js': "globalThis.order.push('a');\nconst own = 1;\nexport const A = own, B = 2;\n" +
          'export function sum() { return A + B; }\nexport class Thing { get value() { return own; } }\n',
  'b.js': "import { sum, Thing as Named } from './a.js';\nimport { OUT } from './outside.js';\n" +
          "globalThis.order.push('b');\nconst own = 10;\n" +
          'export async function total() { return sum() + own + OUT + new Named().value; }\n',
  'entry.js': "import { total } from './b.js';\nimport { B } from './a.js';\nimport {\n  OUT,\n} from './outside.js';\n" +
              "globalThis.order.push('entry');\nglobalThis.result = total().then((t) => [t, B, OUT]);\n",
};

async function evaluate(file) {
  globalThis.order = [];
  await import(pathToFileURL(file).href);
  return { order: globalThis.order, result: await globalThis.result };
}

test('a bundle does what its modules do, in the same order', async () => {
  // Each in a folder of its own: the external module is evaluated again for the bundle.
  const dir = folder(MODULES), again = folder(MODULES);
  try {
    const modules = await evaluate(join(dir, 'entry.js'));
    assert.deepEqual(modules, { order: ['a', 'outside', 'b', 'entry'], result: [114, 2, 100] });
    writeFileSync(join(again, 'bundled.js'), bundle(again, 'entry.js', ['outside.js']));
    // The external module comes first: the bundle imports it before its own.
    assert.deepEqual(await evaluate(join(again, 'bundled.js')), { ...modules, order: ['outside', 'a', 'b', 'entry'] });
  } finally {
    rmSync(dir, { recursive: true });
    rmSync(again, { recursive: true });
  }
});

test('the external module is imported, once, and no other module is left to the browser', () => {
  const dir = folder(MODULES);
  try {
    const text = bundle(dir, 'entry.js', ['outside.js']);
    assert.deepEqual(text.match(/^import .*$/gm), ["import * as outside$ from './outside.js';"]);
    assert.equal((text.match(/^\/\/ --- /gm) || []).length, 3);
  } finally {
    rmSync(dir, { recursive: true });
  }
});

const REFUSED = [
  { what: 'a default export', change: ['a.js', 'export default 1;\n'], error: /a\.js: "export default 1;"/ },
  { what: 'an export list', change: ['a.js', 'const z = 1;\nexport { z };\n'], error: /a\.js: "export \{ z \};"/ },
  { what: 'a namespace import', change: ['b.js', "import * as a from './a.js';\n"], error: /b\.js: "import \* as a/ },
  { what: 'a dynamic import', change: ['b.js', "const later = () => import('./a.js');\n"], error: /b\.js: "import\s*\("/ },
  { what: 'a name the module does not export', change: ['b.js', "import { nothing } from './a.js';\n"],
    error: /a\.js exports no nothing/ },
  { what: 'modules that import each other', change: ['a.js', "import { total } from './b.js';\n"],
    error: /entry\.js -> b\.js -> a\.js -> b\.js/ },
  { what: 'a name the bundle gives a module', change: ['b.js', 'const a$ = 1;\n'], error: /b\.js has the name a\$/ },
];

for (const { what, change: [name, line], error } of REFUSED) {
  test(`refused: ${what}`, () => {
    const dir = folder({ ...MODULES, [name]: line + MODULES[name] });
    try {
      assert.throws(() => bundle(dir, 'entry.js', ['outside.js']), error);
    } finally {
      rmSync(dir, { recursive: true });
    }
  });
}

test('the page bundles: every module page.js imports, and none left to the browser', () => {
  const text = bundle(WEB.pathname, 'page.js');
  assert.equal(text.match(/^import .*$/gm), null);
  for (const name of ['bytes', 'data', 'link', 'picture', 'run', 'run_state', 'steering', 'page'])
    assert.match(text, new RegExp(`^const ${name}\\$ = \\(\\(\\) => \\{$`, 'm'), name);
});
