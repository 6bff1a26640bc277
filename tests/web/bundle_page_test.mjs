// The site's page builder, web/bundle_page.mjs, on small pages of its own:
// the modules it puts into the page run in the order their imports need,
// with the bindings they import (bundled by esbuild); the marks get the
// core's words and the form as a new game first shows it; and what it
// cannot bundle or fill in stops it with a message.
//
//   node --test tests/web/bundle_page_test.mjs   (KYMORA_WEB_MODULE: the folder of the built kymora.js)
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import { createHash } from 'node:crypto';
import { copyFileSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath, pathToFileURL } from 'node:url';

const here = dirname(fileURLToPath(import.meta.url));
const bundler = resolve(here, '../../web/bundle_page.mjs');
const moduleDir = resolve(process.env.KYMORA_WEB_MODULE ?? join(here, '../../build-web/web/module'));
const { instantiateKymora } = await import(pathToFileURL(join(moduleDir, 'kymora.js')).href);
const core = await instantiateKymora(readFileSync(join(moduleDir, 'kymora.wasm')));
const { contract } = core;

const PAGE = `<!DOCTYPE html>
<html><head><title>{{text:title}}</title>
<link rel="stylesheet" href="style.css">
<script type="module" src="main.js"></script>
</head><body>
<div id="menubar">
{{menubar}}</div>
<input aria-label="{{periodName:7}}"><div>{{aboutLines}}</div>
<canvas width="{{layout:plotWidth}}" height="{{layout:plotHeight}}"></canvas>
<main>
{{controls}}</main>
</body></html>
`;

// Builds a page from `files` (name: text) beside the site's menus.js;
// returns the result of the run and the page made.
function bundle(files) {
  const dir = mkdtempSync(join(tmpdir(), 'kymora-bundle-'));
  try {
    copyFileSync(resolve(here, '../../web/site/menus.js'), join(dir, 'menus.js'));
    writeFileSync(join(dir, 'style.css'), 'body { color: black; }\n');
    writeFileSync(join(dir, 'index.html'), PAGE);
    for (const [name, text] of Object.entries(files)) writeFileSync(join(dir, name), text);
    const out = join(dir, 'out.html');
    const run = spawnSync(process.execPath, [bundler, dir, moduleDir, out], { encoding: 'utf8' });
    return { run, page: run.status === 0 ? readFileSync(out, 'utf8') : '' };
  } finally {
    rmSync(dir, { recursive: true, force: true });
  }
}

const inlineScript = (page) => /<script type="module">\n([\s\S]*?)<\/script>/.exec(page)[1];

test('modules run in the order their imports need, with what they import; the words are the core\'s', async () => {
  const { run, page } = bundle({
    'main.js': 'import { twice, base as start } from "./numbers.js";\nimport label from "./label.js";\n' +
      'globalThis.bundled = `${label}: ${twice(start)}`;\nglobalThis.tags = "</script><!--";\n',
    'numbers.js': 'import label from "./label.js";\nexport const base = label.length;\n' +
      'export function twice(n) {\n  return 2 * n;\n}\n',
    'label.js': '// The label, spelt out.\nconst label = "six";\nexport default label;\n',
  });
  assert.equal(run.status, 0, run.stderr);
  // Minified: the comments are gone and local names shortened.
  assert.doesNotMatch(inlineScript(page), /spelt out|function twice/);
  assert.match(page, /<style>\n:root \{\n[^}]*\}\n\nbody \{ color: black; \}\n<\/style>/);
  assert.doesNotMatch(page, /href="style\.css"|src="main\.js"|\{\{/);
  // A label of "six" doubled from its length.
  await import(`data:text/javascript,${encodeURIComponent(inlineScript(page))}`);
  assert.equal(globalThis.bundled, 'six: 6');
  // Tags in the code's strings do not end the page's script early.
  assert.equal(globalThis.tags, '</script><!--');
  assert.equal(page.match(/<\/script|<!--/g).length, 1);

  assert.match(page, /<title>Kymora<\/title>/);
  assert.match(page, /<button [^>]*id="GAmeMenu" [^>]*aria-keyshortcuts="Alt\+G"><span class="mnemonic">G<\/span>ame<\/button>/);
  assert.match(page, /aria-label="Wave 2 hidden period"/);
  assert.match(page, /<div><p>Kymora version [^<]+<\/p>(<p>[^<]+<\/p>)+<\/div>/);
});

test('the menus are the command table\'s, and the controls stand in the tab order as a new game shows them', async () => {
  const { run, page } = bundle({ 'main.js': '' });
  assert.equal(run.status, 0, run.stderr);

  // Each item in its menu, in the table's order, with its caption.
  const menus = [...page.matchAll(/<div role="menu" id="(\w+)-items"[^>]*>([\s\S]*?)<\/div>\n  <\/div>/g)];
  assert.deepEqual(menus.map((m) => m[1]), contract.menus.map((m) => m.name));
  menus.forEach(([, , list], m) => {
    const ids = [...list.matchAll(/ id="(\w+)"/g)].map((x) => x[1]);
    assert.deepEqual(ids, contract.items.filter((item) => item.menu === m).map((item) => item.name));
  });
  assert.match(page, /role="menuitem" id="ExitMenu" tabindex="-1" aria-disabled="false">E<span class="mnemonic">x<\/span>it</);
  assert.match(page, /role="separator" id="dash2"/);

  const game = new core.WebGame();
  // The load's update names every part of the form.
  const load = game.load();
  const start = { period: [], arrows: [], items: [] };
  for (const box of load.period) start.period[box.i] = box;
  for (const { i, visible } of load.arrows) start.arrows[i] = visible;
  for (const item of load.items) start.items[item.row] = item;
  // The controls, in the core's tab order.
  const ids = [...page.split('<main>')[1].matchAll(/<(?:input|button|canvas)\b[^>]*? id="(\w+)"/g)].map((m) => m[1]);
  assert.deepEqual(ids, contract.tabOrder);
  const attributes = (id) => new RegExp(`<(?:input|button)\\b[^>]*? id="${id}"([^>]*)>`).exec(page)[1];
  start.period.forEach((box, i) => {
    const a = attributes(`period${i}`);
    assert.equal(a.includes(`value="${box.text}"`), box.visible, `box ${i} text`);
    assert.equal(/ hidden\b/.test(a), !box.visible, `box ${i} hidden`);
    assert.equal(/ disabled\b/.test(a), !box.enabled, `box ${i} disabled`);
  });
  start.arrows.forEach((shown, i) => assert.equal(/ hidden\b/.test(attributes(`up${i}`)), !shown, `arrows ${i}`));
  const item = (name) => new RegExp(`id="${name}"([^>]*)>`).exec(page)[1];
  contract.items.forEach((row, k) => {
    if (row.separator) return;
    assert.match(item(row.name), new RegExp(`aria-disabled="${!start.items[k].enabled}"`), row.name);
    if (row.checkable) assert.match(item(row.name), new RegExp(`aria-checked="${start.items[k].checked}"`), row.name);
  });
  // A new game shows its first three settings at " 0" and nothing else.
  assert.equal((page.match(/value=" 0"/g) ?? []).length, 3);
  game.delete();
});

test('what it cannot bundle or fill in stops the build with a message', () => {
  const cases = [
    ['a mark without words', { 'main.js': '', 'index.html': PAGE.replace('{{text:title}}', '{{text:nothing}}') }, /no words/],
    ['a mark of no kind', { 'main.js': '', 'index.html': PAGE.replace('{{text:title}}', '{{constructor}}') }, /no words/],
    ['a name of no control', { 'main.js': '', 'index.html': PAGE.replace('{{text:title}}', '{{upName:6}}') }, /no control 6/],
    ['a name of no number', { 'main.js': '', 'index.html': PAGE.replace('{{text:title}}', '{{periodName:x}}') }, /no control x/],
    ['a layout number the core has not', { 'main.js': '', 'index.html': PAGE.replace('{{text:title}}', '{{layout:depth}}') },
      /no words/],
    ['a dynamic import of no module', { 'main.js': 'const m = await import("./x.js");\n' }, /could not bundle[\s\S]*x\.js/],
    ['a module that is not there', { 'main.js': 'import { a } from "./missing.js";\n' }, /could not bundle[\s\S]*missing\.js/],
    ['an end tag in the stylesheet', { 'main.js': '', 'style.css': 'p::after { content: "</style>"; }\n' }, /end the element early/],
  ];
  for (const [what, files, message] of cases) {
    const { run } = bundle(files);
    assert.notEqual(run.status, 0, `${what}: the build went on`);
    assert.match(run.stderr, message, what);
  }
});

test('the form\'s layout is the core\'s, in the markup and as the stylesheet\'s custom properties', () => {
  const { run, page } = bundle({ 'main.js': '' });
  assert.equal(run.status, 0, run.stderr);
  const { layout } = contract;
  assert.match(page, new RegExp(`<canvas width="${layout.plotWidth}" height="${layout.plotHeight}">`));
  const root = /<style>\n:root \{\n([^}]*)\}/.exec(page)[1];
  const properties = Object.fromEntries([...root.matchAll(/--([\w-]+): ([^;]+);/g)].map((m) => [m[1], m[2]]));
  assert.equal(properties['client-width'], String(layout.clientWidth));
  assert.equal(properties['plot-inside-height'], String(layout.plotInsideHeight));
  assert.equal(Object.keys(properties).length, Object.keys(layout).length, 'one property for each number');
});

test('the site\'s stylesheet and scripts use only what the core\'s contract has', () => {
  const site = resolve(here, '../../web/site');
  const css = readFileSync(join(site, 'style.css'), 'utf8');
  // Defined by the stylesheet, or on a control in the markup (its column).
  const markup = readFileSync(join(site, 'index.html'), 'utf8');
  const defined = new Set([...(css + markup).matchAll(/(--[\w-]+)\s*:/g)].map((m) => m[1]));
  const kebab = (name) => `--${name.replace(/[A-Z]/g, (c) => `-${c.toLowerCase()}`)}`;
  const fromCore = new Set(Object.keys(contract.layout).map(kebab));
  const used = new Set([...css.matchAll(/var\((--[\w-]+)\)/g)].map((m) => m[1]));
  assert.ok([...used].some((name) => fromCore.has(name)), 'the stylesheet lays the form out with the core\'s numbers');
  for (const name of used) assert.ok(defined.has(name) || fromCore.has(name), `${name} is defined by the stylesheet or the core`);
  // The form's geometry is the core's alone: none of its numbers is written
  // out in the stylesheet as a length in form pixels.
  for (const name of ['clientWidth', 'clientHeight', 'plotWidth', 'plotHeight', 'settingTop', 'solutionTop', 'downTop']) {
    const n = contract.layout[name];
    assert.doesNotMatch(css, new RegExp(`\\b${n}\\s*\\*\\s*var\\(--u\\)|\\(${n}\\s*[+*]|\\b${n}px`), `${name} written out in style.css`);
  }

  // Every path into the contract that a script of the page reads is there.
  for (const file of ['main.js', 'menus.js', 'plot.js']) {
    const script = readFileSync(join(site, file), 'utf8');
    for (const [path] of script.matchAll(/\bcontract(?:\.(?!map\b|forEach\b|filter\b|find\b|length\b)\w+)+/g)) {
      const value = path.split('.').slice(1).reduce((at, key) => (at !== undefined && Object.hasOwn(at, key) ? at[key] : undefined), contract);
      assert.notEqual(value, undefined, `${file}: ${path}`);
    }
  }
});

test('the page gets a Content-Security-Policy that allows exactly its inline scripts and styles by their hashes', async () => {
  const { run, page } = bundle({ 'main.js': 'globalThis.ran = 1;\n' });
  assert.equal(run.status, 0, run.stderr);
  const meta = /<head>\n<meta http-equiv="Content-Security-Policy" content="([^"]*)">\n<title>/.exec(page);
  assert.ok(meta, `the policy is the head's first element: ${page.slice(0, 200)}`);
  const policy = Object.fromEntries(meta[1].split('; ').map((d) => [d.split(' ')[0], d.split(' ').slice(1)]));
  const sha = (text) => `'sha256-${createHash('sha256').update(text).digest('base64')}'`;
  const style = /<style>([\s\S]*?)<\/style>/.exec(page)[1];
  assert.deepEqual(policy['default-src'], ["'none'"]);
  const script = /<script type="module">([\s\S]*?)<\/script>/.exec(page)[1];
  assert.deepEqual(policy['script-src'], [sha(script), "'wasm-unsafe-eval'"]);
  assert.deepEqual(policy['style-src'], ["'self'", sha(style)]);
  assert.doesNotMatch(meta[1], /unsafe-inline/);
});
