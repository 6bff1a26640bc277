// Makes the site's index.html a page that needs nothing else to start the
// game: its stylesheet goes into a <style> element, and its module script,
// with every module it imports and the core's WebAssembly code, into one
// inline module script.  A first visit then waits for no further request
// before the game starts; the browser compiles the core while the page is
// still being put on the screen.
//
//   node bundle_page.mjs <page sources> <core module folder> <output index.html>
//
// Imports are looked up among the page's sources, then in the core's folder
// (kymora.js, the glue emcc writes).  "./kymora-code.js" is made here: it
// exports `coreCode`, kymora.wasm in base64.
//
// Each module becomes a function scope of its own whose exports the modules
// after it read, in the order the imports need.  Only the plain forms this
// page uses are understood, each on a line of its own:
//   import { a, b as c } from "./x.js";      import x from "./x.js";
//   export const|let|function|class name …   export default name;
// Anything else (export lists, namespace or dynamic imports, a "</script"
// or "<!--" in the code) stops the build with a message rather than making a
// page that breaks in the browser.
import { existsSync, readFileSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';

const [sourceDir, coreDir, output] = process.argv.slice(2);
if (!output) {
  console.error('usage: node bundle_page.mjs <page sources> <core module folder> <output index.html>');
  process.exit(2);
}

const fail = (message) => {
  console.error(`bundle_page: ${message}`);
  process.exit(1);
};

const CORE_CODE = 'kymora-code.js';

function moduleSource(name) {
  if (name === CORE_CODE) {
    const wasm = readFileSync(join(coreDir, 'kymora.wasm'));
    return `export const coreCode = "${wasm.toString('base64')}";\n`;
  }
  for (const dir of [sourceDir, coreDir]) {
    const path = join(dir, name);
    if (existsSync(path)) return readFileSync(path, 'utf8');
  }
  return fail(`no module ${name} in ${sourceDir} or ${coreDir}`);
}

const IMPORT_NAMED = /^import\s*\{([^}]*)\}\s*from\s*"\.\/([\w.-]+\.js)";\s*$/;
const IMPORT_DEFAULT = /^import\s+(\w+)\s+from\s*"\.\/([\w.-]+\.js)";\s*$/;
const EXPORT_DECLARATION = /^export\s+((?:async\s+)?function\*?|class|const|let|var)\s+(\w+)/;
const EXPORT_DEFAULT = /^export\s+default\s+(\w+);\s*$/;

const scopeName = (name) => `module_${name.replace(/\W/g, '_')}`;

// The modules in the order they must run: each after those it imports.
const ordered = [];
const state = new Map();
function add(name) {
  if (state.get(name) === 'done') return;
  if (state.get(name) === 'adding') fail(`${name} imports itself through another module`);
  state.set(name, 'adding');
  const lines = moduleSource(name).split('\n');
  const exported = [];
  let defaultName = null;
  const body = lines.map((line, index) => {
    const where = `${name}:${index + 1}`;
    let m;
    if ((m = IMPORT_NAMED.exec(line))) {
      add(m[2]);
      const bindings = m[1].split(',').map((s) => s.trim()).filter(Boolean).map((binding) => {
        const parts = binding.split(/\s+as\s+/);
        if (parts.length > 2 || !parts.every((p) => /^\w+$/.test(p))) fail(`${where}: cannot read the import of ${binding}`);
        return parts.length === 2 ? `${parts[0]}: ${parts[1]}` : parts[0];
      });
      return `const { ${bindings.join(', ')} } = ${scopeName(m[2])};`;
    }
    if ((m = IMPORT_DEFAULT.exec(line))) {
      add(m[2]);
      return `const ${m[1]} = ${scopeName(m[2])}.default;`;
    }
    if ((m = EXPORT_DEFAULT.exec(line))) {
      defaultName = m[1];
      return '';
    }
    if ((m = EXPORT_DECLARATION.exec(line))) {
      exported.push(m[2]);
      return line.replace(/^export\s+/, '');
    }
    if (/^\s*(import|export)\b/.test(line) || /\bimport\s*\(/.test(line)) fail(`${where}: cannot bundle "${line.trim()}"`);
    return line;
  });
  if (defaultName) exported.push(`default: ${defaultName}`);
  ordered.push(`const ${scopeName(name)} = (() => {\n${body.join('\n')}\nreturn { ${exported.join(', ')} };\n})();\n`);
  state.set(name, 'done');
}

const page = readFileSync(join(sourceDir, 'index.html'), 'utf8');
const STYLESHEET = /<link rel="stylesheet" href="([\w.-]+\.css)">/;
const SCRIPT = /<script type="module" src="([\w.-]+\.js)"><\/script>/;
const stylesheet = STYLESHEET.exec(page);
const script = SCRIPT.exec(page);
if (!stylesheet || !script) fail('index.html needs one <link rel="stylesheet" href="…"> and one <script type="module" src="…">');
add(script[1]);

const code = ordered.join('\n');
const css = readFileSync(join(sourceDir, stylesheet[1]), 'utf8');
for (const [what, text] of [['the modules', code], ['the stylesheet', css]]) {
  if (/<\/(script|style)|<!--/i.test(text)) fail(`${what} hold a "</script", "</style" or "<!--", which would end the element early`);
}
// Functions, so that no "$&" in the code is read as a pattern.
const bundled = page
  .replace(STYLESHEET, () => `<style>\n${css}</style>`)
  .replace(SCRIPT, () => `<script type="module">\n${code}</script>`);
writeFileSync(output, bundled);
