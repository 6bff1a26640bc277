// The site's page builder, web/bundle_page.mjs, on small pages of its own:
// the modules it puts into the page run in the order their imports need,
// with the bindings they import; the marks get the core's words and the
// form as a new game first shows it; and what it cannot bundle or fill in
// stops it with a message.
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

const PAGE = `<!DOCTYPE html>
<html><head><title>{{text:title}}</title>
<link rel="stylesheet" href="style.css">
<script type="module" src="main.js"></script>
</head><body>
<button id="GAmeMenu" {{keys:GAmeMenu}}>{{caption:GAmeMenu}}</button>
<input aria-label="{{periodName:7}}"><div>{{aboutLines}}</div>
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
  assert.match(page, /<style>\nbody \{ color: black; \}\n<\/style>/);
  assert.doesNotMatch(page, /href="style\.css"|src="main\.js"|\{\{/);
  // A label of "six" doubled from its length.
  await import(`data:text/javascript,${encodeURIComponent(inlineScript(page))}`);
  assert.equal(globalThis.bundled, 'six: 6');
  // Tags in the code's strings do not end the page's script early.
  assert.equal(globalThis.tags, '</script><!--');
  assert.equal(page.match(/<\/script|<!--/g).length, 1);

  assert.match(page, /<title>Kymora<\/title>/);
  assert.match(page, /<button id="GAmeMenu" aria-keyshortcuts="Alt\+G"><span class="mnemonic">G<\/span>ame<\/button>/);
  assert.match(page, /aria-label="Wave 2 hidden period"/);
  assert.match(page, /<div><p>Kymora version [^<]+<\/p>(<p>[^<]+<\/p>)+<\/div>/);
});

test('the controls and menu items start as a new game shows them', async () => {
  const controls = Array.from({ length: 12 }, (_, i) => `<input id="box${i}" {{box:${i}}}>`).join('\n') + '\n' +
    Array.from({ length: 6 }, (_, i) => `<button id="up${i}" {{arrows:${i}}}>`).join('\n') + '\n' +
    '<button id="AddWave" {{menu:AddWave}}><button id="RemoveWave" {{menu:RemoveWave}}>' +
    '<button id="HighFidelity" {{menu:HighFidelity}} {{checked:HighFidelity}}>\n';
  const { run, page } = bundle({ 'main.js': '', 'index.html': PAGE.replace('</body>', `${controls}</body>`) });
  assert.equal(run.status, 0, run.stderr);

  const { instantiateKymora } = await import(pathToFileURL(join(moduleDir, 'kymora.js')).href);
  const core = await instantiateKymora(readFileSync(join(moduleDir, 'kymora.wasm')));
  const game = new core.WebGame();
  game.load(509, 189);
  const attributes = (id) => new RegExp(`<(?:input|button) id="${id}"([^>]*)>`).exec(page)[1].trim();
  for (let i = 0; i < 12; ++i) {
    const shown = game.boxVisible(i) ? `value="${game.boxText(i)}"` : 'hidden';
    assert.equal(attributes(`box${i}`), game.boxEnabled(i) ? shown : `${shown} disabled`, `box ${i}`);
  }
  for (let i = 0; i < 6; ++i) assert.equal(attributes(`up${i}`), game.arrowsVisible(i) ? '' : 'hidden', `arrows ${i}`);
  for (const item of ['AddWave', 'RemoveWave']) {
    assert.equal(attributes(item), `aria-disabled="${!game.menuEnabled(item)}"`, item);
  }
  assert.equal(attributes('HighFidelity'),
    `aria-disabled="${!game.menuEnabled('HighFidelity')}" aria-checked="${game.menuChecked('HighFidelity')}"`);
  // A new game shows its first three settings at " 0" and nothing else.
  assert.equal((page.match(/value=" 0"/g) ?? []).length, 3);
  game.delete();
});

test('what it cannot bundle or fill in stops the build with a message', () => {
  const cases = [
    ['a mark without words', { 'main.js': '', 'index.html': PAGE.replace('{{text:title}}', '{{text:nothing}}') }, /no words/],
    ['a mark of no kind', { 'main.js': '', 'index.html': PAGE.replace('{{text:title}}', '{{constructor}}') }, /no words/],
    ['a box that is not there', { 'main.js': '', 'index.html': PAGE.replace('{{text:title}}', '{{box:12}}') }, /no control 12/],
    ['arrows of no wave', { 'main.js': '', 'index.html': PAGE.replace('{{text:title}}', '{{arrows:x}}') }, /no control x/],
    ['a menu item of no state', { 'main.js': '', 'index.html': PAGE.replace('{{text:title}}', '{{menu:Exit}}') }, /no menu item Exit/],
    ['an export list', { 'main.js': 'const a = 1;\nexport { a };\n' }, /cannot bundle/],
    ['a dynamic import', { 'main.js': 'const m = await import("./x.js");\n' }, /cannot bundle/],
    ['a module that is not there', { 'main.js': 'import { a } from "./missing.js";\n' }, /no module missing\.js/],
    ['an end tag in the stylesheet', { 'main.js': '', 'style.css': 'p::after { content: "</style>"; }\n' }, /end the element early/],
    ['modules that import each other', {
      'main.js': 'import { a } from "./one.js";\n', 'one.js': 'import { b } from "./two.js";\nexport const a = 1;\n',
      'two.js': 'import { a } from "./one.js";\nexport const b = 2;\n',
    }, /imports itself/],
  ];
  for (const [what, files, message] of cases) {
    const { run } = bundle(files);
    assert.notEqual(run.status, 0, `${what}: the build went on`);
    assert.match(run.stderr, message, what);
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
