// The page's modules as one file: the entry (page.js) and every module it imports, each in a scope of its own,
// evaluated in the order the browser would evaluate them, so that the page asks for one file, not one a module
// (a browser asks a server for six files at a time). The modules named external stay modules of their own:
// the bundle imports them.
// What it takes of a module is what the page's modules are written in: `import { a, b as c } from './x.js';`
// and `export` before a const, function or class; anything else it refuses, rather than guess.
//   node web/bundle.mjs ENTRY OUT [EXTERNAL.js ...]
import { readFileSync, writeFileSync } from 'node:fs';
import { basename, dirname, join } from 'node:path';
import { pathToFileURL } from 'node:url';

const IMPORT = /^import\s*\{([^}]*)\}\s*from\s*'\.\/([\w-]+\.js)';[ \t]*$/gm;
const EXPORTED = /^export\s+(?=(?:async\s+)?function\b|class\b|const\b)/gm;

// The bundle of `entry` (a file name in `dir`), the modules in `external` left to the browser.
export function bundle(dir, entry, external = []) {
  const modules = new Map();  // name -> { body, imports: [{ from, names: [[exported, local]] }] }, dependencies first
  const visiting = new Set();
  const visit = (name, chain) => {
    if (modules.has(name)) return;
    if (visiting.has(name)) throw new Error(`${[...chain, name].join(' -> ')}: the modules import each other`);
    visiting.add(name);
    const text = readFileSync(join(dir, name), 'utf8');
    const imports = [];
    let body = text.replace(IMPORT, (line, list, from) => {
      const names = list.split(',').map((n) => n.trim()).filter(Boolean).map((n) => {
        const [exported, local = exported] = n.split(/\s+as\s+/);
        return [exported, local];
      });
      imports.push({ from, names });
      return '';
    });
    const odd = body.match(/^\s*import\b.*$|\bimport\.meta\b|\bimport\s*\(/m);
    if (odd) throw new Error(`${name}: "${odd[0].trim()}": only import { ... } from './x.js' is bundled`);
    body = body.replace(EXPORTED, '');
    const oddExport = body.match(/^\s*export\b.*$/m);
    if (oddExport) throw new Error(`${name}: "${oddExport[0].trim()}": only export const, function or class is bundled`);
    for (const { from } of imports) if (!external.includes(from)) visit(from, [...chain, name]);
    visiting.delete(name);
    modules.set(name, { text, body, imports });
  };
  visit(entry, []);

  const scope = (name) => `${basename(name, '.js')}$`;
  const wanted = new Map();  // name -> the names other modules import from it
  for (const { imports } of modules.values())
    for (const { from, names } of imports) {
      if (!wanted.has(from)) wanted.set(from, new Set());
      for (const [exported] of names) wanted.get(from).add(exported);
    }
  for (const [name, { body }] of modules)
    for (const other of [...modules.keys(), ...external])
      if (new RegExp(`(?<![\\w$])${scope(other).replace('$', '\\$')}`).test(body))
        throw new Error(`${name} has the name ${scope(other)}, which the bundle gives ${other}`);
  const out = ['// Made by web/bundle.mjs from the page\'s modules (web/*.js): change those, not this.'];
  for (const name of external) if (wanted.has(name)) out.push(`import * as ${scope(name)} from './${name}';`);
  for (const [name, { text, body, imports }] of modules) {
    const own = wanted.get(name) || new Set();
    for (const exported of own) {
      const declared = new RegExp(`^export\\s+(?:(?:async\\s+)?function\\s+|class\\s+|const\\s+(?:[^;]*[,\\s])?)${exported}\\b`, 'm');
      if (!declared.test(text)) throw new Error(`${name} exports no ${exported}, which a module imports`);
    }
    const bindings = imports.map(({ from, names }) =>
      `const { ${names.map(([e, l]) => (e === l ? e : `${e}: ${l}`)).join(', ')} } = ${scope(from)};`);
    const result = name === entry ? '' : `return { ${[...own].sort().join(', ')} };\n`;
    out.push(`// --- ${name} ---`, `const ${scope(name)} = (() => {`, ...bindings, `${body.trim()}\n${result}})();`);
  }
  return `${out.join('\n')}\n`;
}

if (import.meta.url === pathToFileURL(process.argv[1]).href) {
  const [entry, outFile, ...external] = process.argv.slice(2);
  writeFileSync(outFile, bundle(dirname(entry), basename(entry), external));
}
