// Makes the site's index.html a page that needs only the core's WebAssembly
// code (beside it) to start the game: its stylesheet goes into a <style>
// element, and its module script, with every module it imports, into one
// inline module script, minified with esbuild.  A first visit then makes one
// further request, for the core, before the game starts.
//
// The core goes beside the page named by its content,
// kymora.<16 hex digits of its SHA-256>.wasm: a page asks for the core of
// its own release by name, and no host or cache can hand it another's.
//
// The form comes from the core's contract: each {{…}} mark in the page is
// filled in with what the built module says (the same module the page
// carries), so the form is laid out with its words from the start:
//   {{text:key}}        the form's text `key` ("title", "plotName")
//   {{periodName:i}}, {{upName:i}}, {{downName:i}}   the controls' names
//   {{aboutTitle}}, {{aboutLines}} (one <p> each)
//   {{layout:name}}     the number `name` of the form's layout, in form pixels
//   {{menubar}}         the menus and their items, from the command table,
//                       each caption with its mnemonic letter marked
//   {{controls}}        the plot, the boxes and the arrows, in the order the
//                       Tab key takes them
//   {{core}}            the core's file name
// A mark the module has no words for stops the build.  The menus and the
// controls are written as a new game first shows them, so that the page
// the browser first lays out is already the form the player sees (the
// page's script then finds nothing to change).
//
// The form's layout goes into the stylesheet too, as custom properties on
// :root, each named after its number (clientWidth becomes --client-width),
// in form pixels without a unit.
//
//   node bundle_page.mjs <page sources> <core module folder> <output index.html>
//
// The page gives nothing of the game to its window.
//
// The page's script and the modules it imports are bundled by Debian's
// esbuild (its command, found on PATH or as ESBUILD): the imports are looked
// up among the page's sources, then in the core's folder (kymora.js, which
// starts the core), and the bundle is minified.  The core's WebAssembly code
// is not in the page: the site carries it beside the page, which asks for
// it at once (its first script) and the browser compiles it as it comes.
// A "</script" or "<!--" left in the stylesheet, which would end its
// element early, stops the build.
import { createHash } from 'node:crypto';
import { spawnSync } from 'node:child_process';
import { copyFileSync, existsSync, mkdtempSync, readdirSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join, resolve } from 'node:path';
import { pathToFileURL } from 'node:url';

const args = process.argv.slice(2);
const [sourceDir, coreDir, output] = args;
if (!output || args.length !== 3) {
  console.error('usage: node bundle_page.mjs <page sources> <core module folder> <output index.html>');
  process.exit(2);
}

const fail = (message) => {
  console.error(`bundle_page: ${message}`);
  process.exit(1);
};

// The page's script `entry` and what it imports, as one minified module:
// esbuild's bundle of the page's sources and the core's kymora.js, in a
// folder of their own.
function bundleScript(entry) {
  const dir = mkdtempSync(join(tmpdir(), 'kymora-page-'));
  try {
    for (const name of readdirSync(sourceDir).filter((n) => n.endsWith('.js'))) copyFileSync(join(sourceDir, name), join(dir, name));
    if (!existsSync(join(coreDir, 'kymora.js'))) fail(`no kymora.js in ${coreDir}`);
    copyFileSync(join(coreDir, 'kymora.js'), join(dir, 'kymora.js'));
    const esbuild = process.env.ESBUILD || 'esbuild';
    const run = spawnSync(esbuild, [entry, '--bundle', '--format=esm', '--minify', '--legal-comments=none', '--charset=utf8',
      '--log-level=error'], { cwd: dir, encoding: 'utf8' });
    if (run.error) fail(`${esbuild} did not run (${run.error.message}): install esbuild`);
    if (run.status !== 0) fail(`esbuild could not bundle ${entry}:\n${run.stderr}`);
    return run.stdout;
  } finally {
    rmSync(dir, { recursive: true, force: true });
  }
}

// --- The form's words ------------------------------------------------------------
const { instantiateKymora } = await import(pathToFileURL(resolve(coreDir, 'kymora.js')).href);
const coreBytes = readFileSync(join(coreDir, 'kymora.wasm'));
const core = await instantiateKymora(coreBytes);
const { contract } = core;
const coreFile = `kymora.${createHash('sha256').update(coreBytes).digest('hex').slice(0, 16)}.wasm`;
// Imported from its text: a page source is a module wherever it lies, also
// outside a package that declares its .js files modules.
const menusSource = readFileSync(resolve(sourceDir, 'menus.js')).toString('base64');
const { splitCaption } = await import(`data:text/javascript;base64,${menusSource}`);

const escapeHtml = (text) => text.replace(/[&<>"']/g, (c) => `&#${c.charCodeAt(0)};`);
const captionOf = (name) => contract.menus.find((m) => m.name === name)?.caption ??
  contract.items.find((item) => item.name === name)?.caption ?? '';
const caption = (text) => {
  const { before, letter, after } = splitCaption(text);
  const mark = letter ? `<span class="mnemonic">${escapeHtml(letter)}</span>` : '';
  return { html: escapeHtml(before) + mark + escapeHtml(after), letter };
};
const named = (list, i) => {
  const name = list[Number(i)];
  if (name === undefined || !/^\d+$/.test(i)) fail(`index.html: no control ${i}`);
  return escapeHtml(name);
};

// --- The form at the start ----------------------------------------------------------
// The load's update names every part of the form.
const load = new core.WebGame().load();
const shown = { period: [], arrows: [], items: [] };
for (const box of load.period) shown.period[box.i] = box;
for (const { i, visible } of load.arrows) shown.arrows[i] = visible;
for (const item of load.items) shown.items[item.row] = item;

// The menu bar, from the core's command table: a title for each menu, the
// first one the menu bar's tab stop, and the menu it opens with its items.
function menuBar() {
  return contract.menus.map((menu, m) => {
    const title = caption(menu.caption);
    const keys = title.letter ? ` aria-keyshortcuts="Alt+${escapeHtml(title.letter.toUpperCase())}"` : '';
    const items = contract.items.map((item, k) => ({ item, state: shown.items[k] }))
      .filter(({ item }) => item.menu === m)
      .map(({ item, state }) => {
        if (item.separator) return `      <div role="separator" id="${escapeHtml(item.name)}"></div>\n`;
        const role = item.checkable ? 'menuitemcheckbox' : 'menuitem';
        const checked = item.checkable ? ` aria-checked="${state.checked}"` : '';
        return `      <button type="button" role="${role}" id="${escapeHtml(item.name)}" tabindex="-1" ` +
          `aria-disabled="${!state.enabled}"${checked}>${caption(item.caption).html}</button>\n`;
      });
    const id = escapeHtml(menu.name);
    return `  <div class="menu-slot">\n` +
      `    <button type="button" role="menuitem" id="${id}" aria-haspopup="true" aria-expanded="false" ` +
      `aria-controls="${id}-items" tabindex="${m === 0 ? 0 : -1}"${keys}>${title.html}</button>\n` +
      `    <div role="menu" id="${id}-items" aria-labelledby="${id}" hidden>\n${items.join('')}    </div>\n  </div>\n`;
  }).join('');
}

// The form's controls in the order the Tab key takes them, each placed on
// the form by its column, as a new game first shows them.
function controls() {
  const { layout, texts, names } = contract;
  const control = (id) => {
    const [, kind, n] = /^(plot|period|up|down)(\d*)$/.exec(id);
    const i = Number(n);
    if (kind === 'plot') {
      return `<div class="plot-box"><canvas id="plot" role="button" aria-roledescription="${escapeHtml(texts.plotName)}" ` +
        `tabindex="0" width="${layout.plotWidth}" height="${layout.plotHeight}"></canvas></div>`;
    }
    if (kind === 'period') {
      const box = shown.period[i];
      const state = `${box.visible ? `value="${escapeHtml(box.text)}"` : 'hidden'}${box.enabled ? '' : ' disabled'}`;
      const label = `aria-label="${escapeHtml(names.period[i])}"`;
      if (i >= contract.firstSolutionBox) {
        return `<input id="${id}" ${label} class="box solution col${i - contract.firstSolutionBox}" type="text" ` +
          `autocomplete="off" spellcheck="false" ${state}>`;
      }
      const value = box.value === null ? '' : ` aria-valuenow="${box.value}"`;
      const text = box.text.trim() ? ` aria-valuetext="${escapeHtml(box.text.trim())}"` : '';
      return `<input id="${id}" ${label} role="spinbutton"${value}${text} class="box setting col${i}" type="text" ` +
        `inputmode="text" enterkeyhint="done" autocomplete="off" autocapitalize="off" spellcheck="false" ${state}>`;
    }
    const up = kind === 'up';
    return `<button type="button" id="${id}" class="arrow ${kind} col${i}" aria-label="${escapeHtml((up ? names.up : names.down)[i])}"` +
      `${shown.arrows[i] ? '' : ' hidden'}>${escapeHtml(up ? texts.upCaption : texts.downCaption)}</button>`;
  };
  return contract.tabOrder.map((id) => `    ${control(id)}\n`).join('');
}

const WORDS = {
  text: (key) => (Object.hasOwn(contract.texts, key) ? escapeHtml(contract.texts[key]) : ''),
  periodName: (i) => named(contract.names.period, i),
  upName: (i) => named(contract.names.up, i),
  downName: (i) => named(contract.names.down, i),
  aboutTitle: () => escapeHtml(contract.about.title),
  aboutLines: () => contract.about.lines.map((line) => `<p>${escapeHtml(line)}</p>`).join(''),
  layout: (name) => (Object.hasOwn(contract.layout, name) ? String(contract.layout[name]) : ''),
  menubar: () => menuBar(),
  controls: () => controls(),
  core: () => coreFile,
};

function fillWords(html) {
  return html.replace(/\{\{(\w+)(?::([\w.-]+))?\}\}/g, (mark, kind, argument) => {
    const words = Object.hasOwn(WORDS, kind) ? WORDS[kind](argument) : '';
    if (!words) fail(`index.html: no words for ${mark}`);
    return words;
  });
}

const page = fillWords(readFileSync(join(sourceDir, 'index.html'), 'utf8'));
if (page.includes('{{')) fail('index.html: a mark is left that is not {{kind}} or {{kind:argument}}');

const STYLESHEET = /<link rel="stylesheet" href="([\w.-]+\.css)">/;
const SCRIPT = /<script type="module" src="([\w.-]+\.js)"><\/script>/;
const stylesheet = STYLESHEET.exec(page);
const script = SCRIPT.exec(page);
if (!stylesheet || !script) fail('index.html needs one <link rel="stylesheet" href="…"> and one <script type="module" src="…">');

// The modules go into the page minified: the browser has less to read
// and parse before the game starts.
// A "</script" or "<!--" in the code's strings is written so that it cannot
// end the script early ("<\/script", "<\!--" read the same in a string).
const code = bundleScript(script[1]).replace(/<\/(script)/gi, '<\\/$1').replace(/<!--/g, '<\\!--');
// The form's layout, then the page's own stylesheet.
const kebab = (name) => name.replace(/[A-Z]/g, (c) => `-${c.toLowerCase()}`);
const layoutProperties = Object.entries(contract.layout).map(([name, value]) => `  --${kebab(name)}: ${value};\n`);
// The stylesheet goes in without its comments and indentation: less for a
// first visit to read.  (Its strings hold no "/*".)
const compact = (text) => text.replace(/\/\*[\s\S]*?\*\//g, '').split('\n').map((line) => line.trim()).filter(Boolean).join('\n');
const css = `:root {\n${layoutProperties.join('')}}\n\n${compact(readFileSync(join(sourceDir, stylesheet[1]), 'utf8'))}\n`;
for (const [what, text] of [['the modules', code], ['the stylesheet', css]]) {
  if (/<\/(script|style)|<!--/i.test(text)) fail(`${what} hold a "</script", "</style" or "<!--", which would end the element early`);
}
// Functions, so that no "$&" in the code is read as a pattern.
const bundled = page
  .replace(STYLESHEET, () => `<style>\n${css}</style>`)
  .replace(SCRIPT, () => `<script type="module">\n${code}</script>`);
writeFileSync(output, withPolicy(bundled));
writeFileSync(join(dirname(resolve(output)), coreFile), coreBytes);

// The page's own Content-Security-Policy, in a <meta> at the top of its
// head: nothing is allowed but what the page needs.  Its inline scripts and
// style elements run by their hashes, the core's WebAssembly may be
// compiled, and everything else it loads (the icons, the manifest, the
// service worker, what the worker fetches) comes from the site's own origin.
// A host that sends the policy as a header sends this same text.
function withPolicy(html) {
  const hashes = (tag) => [...html.matchAll(new RegExp(`<${tag}(?:\\s[^>]*)?>([\\s\\S]*?)</${tag}>`, 'g'))]
    .filter((m) => !/\ssrc=/.test(m[0].slice(0, m[0].indexOf('>'))))
    .map((m) => `'sha256-${createHash('sha256').update(m[1], 'utf8').digest('base64')}'`);
  const policy = [
    "default-src 'none'",
    `script-src ${[...new Set(hashes('script'))].join(' ')} 'wasm-unsafe-eval'`,
    `style-src 'self' ${[...new Set(hashes('style'))].join(' ')}`.trimEnd(),
    "img-src 'self'",
    "manifest-src 'self'",
    "connect-src 'self'",
    "worker-src 'self'",
    "frame-src 'self'",
    "base-uri 'none'",
    "form-action 'none'",
  ].join('; ');
  const meta = `<meta http-equiv="Content-Security-Policy" content="${policy}">`;
  const charset = /<meta charset="[\w-]+">\n?/i.exec(html);
  const at = charset ? charset.index + charset[0].length : html.indexOf('<head>') + '<head>'.length;
  if (at < '<head>'.length) fail('index.html has no <head> for its Content-Security-Policy');
  return `${html.slice(0, at)}${charset ? '' : '\n'}${meta}\n${html.slice(at)}`;
}
