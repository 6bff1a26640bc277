// What the browser tests and benchmarks share: a static file server for the
// built site on 127.0.0.1, the browser engine the run is for, pages that
// fail the test on any console error, page error, failed request or request
// that leaves the server, and the game's reference: the site's own module
// (its core, with the kymora.js the page is built from) run in node
// on the same fixed clock as the page, played with the same events, which
// says what the page must show.  A test sees of the page only what a player
// or an assistive technology has: the DOM, the accessibility tree and the
// canvas's pixels; before the page runs, the driver fixes its clock, from
// which the game draws its puzzle.
//
// KYMORA_WEB_ENGINE chooses the engine: chromium (the default) and firefox
// through puppeteer-core, webkit through WebKitWebDriver and the adapter in
// webdriver.mjs, which gives the tests the same page API.
import { createHash } from 'node:crypto';
import { createServer } from 'node:http';
import { mkdtempSync, readFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, extname, join, resolve } from 'node:path';
import { after, afterEach, before } from 'node:test';
import { createRequire } from 'node:module';
import { fileURLToPath, pathToFileURL } from 'node:url';
import pngjs from 'pngjs';
import puppeteer from 'puppeteer-core';
import serveHandler from 'serve-handler';
import { onClock } from './clock.mjs';

const mime = createRequire(import.meta.url)('mime-types');

export const REPO = resolve(dirname(fileURLToPath(import.meta.url)), '../..');
// The site players get, the one in the release's tarball.
export const SITE = resolve(process.env.KYMORA_WEB_SITE || join(REPO, 'build-web/site'));
export const PRODUCTION_SITE = SITE;
// The folder of the kymora.js the page is built from.
export const MODULE = resolve(process.env.KYMORA_WEB_MODULE || join(REPO, 'build-web/web/module'));
export const NATIVE_BUILD = resolve(process.env.KYMORA_NATIVE_BUILD || join(REPO, 'build'));
export const CHROMIUM = process.env.KYMORA_CHROMIUM || '/usr/bin/chromium';
export const FIREFOX = process.env.KYMORA_FIREFOX || '/usr/bin/firefox-esr';
export const ENGINE = process.env.KYMORA_WEB_ENGINE || 'chromium';
if (!['chromium', 'firefox', 'webkit'].includes(ENGINE)) {
  throw new Error(`KYMORA_WEB_ENGINE is ${ENGINE}: chromium, firefox or webkit`);
}

// What an engine's automation cannot do, with the reason; a test or a step
// that needs one of these is skipped with the reason in that engine.
const CANNOT = {
  firefox: {
    javascriptOff: 'Firefox over WebDriver BiDi cannot turn JavaScript off for a page',
    accessibilityTree: "the browser's accessibility tree is read over the Chrome DevTools Protocol, which Firefox does not speak",
    tabInDialog: "Tab from the About box's one control takes the focus into Firefox's toolbar, where WebDriver BiDi cannot follow it",
    coarsePointer: "Firefox over WebDriver BiDi cannot make a page's primary pointer coarse, as a touch screen's is",
    devTools: 'emulating forced colours and a default font size goes over the Chrome DevTools Protocol, which Firefox does not speak',
    workerScript: "WebDriver BiDi cannot run a script in the page's service worker",
  },
  webkit: {
    javascriptOff: 'WebDriver cannot turn JavaScript off for a page',
    accessibilityTree: "the browser's accessibility tree is read over the Chrome DevTools Protocol, which WebKit does not speak",
    beforeScripts: "classic WebDriver cannot run a script before the page's own, as changing the browser's WebAssembly needs",
    touch: "WebKitGTK's automation cannot make a page a touch screen's (a coarse pointer, a phone's device scale)",
    fractionalScale: 'WebKitGTK scales a screen by whole numbers only',
    megabyteBox: "WebKit's text fields hold at most 524,288 characters, so a megabyte cannot be put into a box",
    devTools: 'emulating forced colours and a default font size goes over the Chrome DevTools Protocol, which WebKit does not speak',
    workerScript: "classic WebDriver cannot run a script in the page's service worker",
    narrowWindow: "MiniBrowser's window is no narrower than 447 CSS pixels",
    pageScale: 'WebKitGTK takes its device scale when the browser starts, not for each page',
    wasmPolicyEvent: 'WebKit refuses a compile that a policy does not allow as any refused compile, with no policy violation to tell the two apart',
  },
};

// The reason `ENGINE` cannot do `what` (a key of CANNOT), or false: made
// for the `skip` option of a test.
export function cannot(what) {
  return CANNOT[ENGINE]?.[what] ?? false;
}

// Every wait in a test: long enough for a loaded two-core machine.
export const WAIT = { timeout: 60_000 };

// The site is served from a folder of the server, not its root, as a static
// host would serve it: everything must work from wherever it is put.
export const FOLDER = '/games/kymora/';

// The type a static host sends a file under.
export function mimeType(path) {
  return mime.contentType(extname(path)) || 'application/octet-stream';
}

// Other content for one file of the site, as a static host would send it.
function sendOverride(req, res, path, body) {
  const etag = `"${createHash('sha1').update(body).digest('hex')}"`;
  res.setHeader('ETag', etag);
  if (req.headers['if-none-match'] === etag) {
    res.writeHead(304);
    return res.end();
  }
  res.writeHead(200, { 'Content-Type': mimeType(path), 'Content-Length': body.length });
  return res.end(req.method === 'HEAD' ? undefined : body);
}

function notFound(res) {
  if (res.headersSent) return res.end();
  res.writeHead(404, { 'Content-Type': 'text/plain', 'Content-Length': 9 });
  return res.end('not found');
}

// Serves `root` under FOLDER on a free port of 127.0.0.1, with
// serve-handler.  `override(path,
// body)` serves other content for one file of the site (path relative to
// the site); `header(path, name, value)` adds a response header to one file
// (a null value takes it off); `offline = true` drops every connection, as a
// machine without network would; `hanging = true` takes requests and never
// answers them, as a network that has stalled.  `requests` logs what was asked: { path, file (the site's
// file it named), status, bytes }.
export async function startServer(root = SITE) {
  const overrides = new Map();
  const headers = new Map();
  const requests = [];
  const sockets = new Set();
  const state = { offline: false, hanging: false };
  const server = createServer((req, res) => {
    if (state.offline) {
      req.socket.destroy();
      return;
    }
    const url = new URL(req.url, 'http://127.0.0.1');
    let path = decodeURIComponent(url.pathname);
    const entry = { path, file: null, status: 0, bytes: 0 };
    requests.push(entry);
    if (state.hanging) return;
    res.on('finish', () => {
      entry.status = res.statusCode;
      entry.bytes = res.statusCode === 304 ? 0 : Number(res.getHeader('content-length') ?? 0);
    });
    if (!path.startsWith(FOLDER)) return notFound(res);
    path = path.slice(FOLDER.length) || 'index.html';
    if (path.endsWith('/')) path += 'index.html';
    entry.file = path;
    for (const [name, value] of Object.entries(headers.get(path) ?? {})) res.setHeader(name, value);
    res.setHeader('Cache-Control', 'no-cache');
    if (overrides.has(path)) return sendOverride(req, res, path, overrides.get(path));
    // As a static host answers: every file with its entity tag, to be
    // revalidated on each use; a copy the browser already holds costs a 304.
    req.url = `/${path}`;
    return serveHandler(req, res, { public: root, etag: true, cleanUrls: false, directoryListing: false, symlinks: false })
      .catch(() => notFound(res));
  });
  server.on('connection', (s) => {
    sockets.add(s);
    s.on('close', () => sockets.delete(s));
  });
  await new Promise((ok, fail) => {
    server.once('error', fail);
    server.listen(0, '127.0.0.1', ok);
  });
  const origin = `http://127.0.0.1:${server.address().port}`;
  return {
    origin,
    url: origin + FOLDER,
    requests,
    override(path, body) {
      overrides.set(path, Buffer.from(body));
    },
    header(path, name, value) {
      const own = { ...headers.get(path) };
      if (value === null) delete own[name];
      else own[name] = value;
      headers.set(path, own);
    },
    set hanging(value) {
      state.hanging = value;
    },
    get hanging() {
      return state.hanging;
    },
    set offline(value) {
      state.offline = value;
      if (value) for (const s of sockets) s.destroy();
    },
    get offline() {
      return state.offline;
    },
    async close() {
      for (const s of sockets) s.destroy();
      await new Promise((ok) => server.close(ok));
    },
  };
}

// The run's browser with a profile of its own, which close() removes.  Host
// names other than 127.0.0.1 lead nowhere, so the browser cannot reach
// anything else even should a page try.  With `scale`, the browser's
// screen has that many device pixels to the CSS pixel, as a real screen
// does (emulated ratios lay the page out otherwise), and pages keep the
// window's own viewport.
export async function launchBrowser({ scale = null, engine = ENGINE } = {}) {
  if (engine === 'webkit') {
    const { launchWebKit } = await import('./webdriver.mjs');
    return launchWebKit({ scale, timeout: WAIT.timeout });
  }
  const profile = mkdtempSync(join(tmpdir(), `kymora-${engine}-`));
  const browser = engine === 'firefox' ? await launchFirefox(profile, scale) : await launchChromium(profile, scale);
  const close = browser.close.bind(browser);
  browser.close = async () => {
    try {
      await close();
    } finally {
      rmSync(profile, { recursive: true, force: true });
    }
  };
  return browser;
}

// Headless Firefox ESR over WebDriver BiDi.  Everything but 127.0.0.1 goes
// to a proxy that is not there, and the screen's ratio is the profile's.
function launchFirefox(profile, scale) {
  const nowhere = { host: '127.0.0.1', port: 9 };
  return puppeteer.launch({
    browser: 'firefox',
    protocol: 'webDriverBiDi',
    executablePath: FIREFOX,
    headless: true,
    userDataDir: profile,
    protocolTimeout: 180_000,
    defaultViewport: scale === null ? undefined : null,
    args: scale === null ? [] : ['--width=1000', '--height=760'],
    extraPrefsFirefox: {
      'network.proxy.type': 1,
      'network.proxy.http': nowhere.host,
      'network.proxy.http_port': nowhere.port,
      'network.proxy.ssl': nowhere.host,
      'network.proxy.ssl_port': nowhere.port,
      'network.proxy.no_proxies_on': '127.0.0.1',
      'network.proxy.allow_hijacking_localhost': false,
      'app.update.enabled': false,
      'browser.safebrowsing.malware.enabled': false,
      'browser.safebrowsing.phishing.enabled': false,
      ...(scale === null ? {} : { 'layout.css.devPixelsPerPx': String(scale) }),
    },
  });
}

// Chromium with no GPU and no connection of its own: nothing but the test's
// pages on this machine.
export const CHROMIUM_OFFLINE_FLAGS = [
  '--disable-gpu',
  '--disable-quic',
  '--no-first-run',
  '--disable-background-networking',
  '--disable-component-update',
  '--disable-sync',
  '--host-resolver-rules=MAP * ~NOTFOUND, EXCLUDE 127.0.0.1',
];

function launchChromium(profile, scale) {
  const screen = scale === null ? [] : [`--force-device-scale-factor=${scale}`, '--window-size=1000,760'];
  return puppeteer.launch({
    executablePath: CHROMIUM,
    headless: true,
    userDataDir: profile,
    protocolTimeout: 180_000,
    defaultViewport: scale === null ? undefined : null,
    args: [...screen, '--no-sandbox', ...CHROMIUM_OFFLINE_FLAGS],
  });
}

// Collects every sign of trouble a page or its service worker gives:
// console errors, uncaught errors, failed requests, HTTP errors and requests
// to anywhere but `origin`.  `check()` throws with all of them.
export class Watch {
  constructor(origin) {
    this.origin = origin;
    this.problems = [];
    this.attached = new WeakSet();
    this.muted = new WeakSet();
  }

  // Chromium asks for /favicon.ico at the server's root by itself for a
  // page that names no icon (the help document); that is not the page's
  // request, and the root is no part of the site.
  static browserOwn(url) {
    try {
      return new URL(url).pathname === '/favicon.ico';
    } catch {
      return false;
    }
  }

  allowed(url) {
    if (/^(chrome-error:|about:neterror)/.test(url)) return false;
    if (/^(data|blob|about):/.test(url)) return true;
    try {
      return new URL(url).origin === this.origin;
    } catch {
      return false;
    }
  }

  // A page whose trouble is its test's business, not a fault: one with
  // JavaScript turned off, where Chromium drops the module preloads.
  mute(page) {
    this.muted.add(page);
  }

  page(page, label = 'page') {
    if (this.attached.has(page)) return page;
    this.attached.add(page);
    const problems = { push: (message) => this.muted.has(page) || this.problems.push(message) };
    page.on('console', (m) => {
      if (Watch.browserOwn(m.location()?.url ?? '') && /^Failed to load resource/.test(m.text())) return;
      if (m.type() === 'error' || m.type() === 'assert') {
        problems.push(`${label} console ${m.type()}: ${m.text()} (${m.location()?.url ?? ''})`);
      }
    });
    page.on('pageerror', (e) => problems.push(`${label} error: ${e?.message ?? e}`));
    page.on('request', (r) => {
      if (!this.allowed(r.url())) problems.push(`${label} requested ${r.url()} (off the server)`);
      // The page only ever fetches its own files; it posts nothing.
      if (r.method() !== 'GET' && r.method() !== 'HEAD') problems.push(`${label} sent a ${r.method()} to ${r.url()}`);
    });
    page.on('requestfailed', (r) => {
      if (Watch.browserOwn(r.url())) return;
      problems.push(`${label} request failed: ${r.url()} ${r.failure()?.errorText ?? ''}`);
    });
    page.on('response', (r) => {
      if (r.status() >= 400 && !Watch.browserOwn(r.url())) problems.push(`${label} got HTTP ${r.status()} for ${r.url()}`);
    });
    return page;
  }

  worker(worker, label = 'worker') {
    if (this.attached.has(worker)) return;
    this.attached.add(worker);
    worker.on('console', (m) => {
      if (m.type() === 'error' || m.type() === 'assert') {
        this.problems.push(`${label} console ${m.type()}: ${m.text()}`);
      }
    });
  }

  // Watches the service workers and pages the browser starts from now on.
  browser(browser) {
    browser.on('targetcreated', async (target) => {
      try {
        if (target.type() === 'service_worker' || target.type() === 'shared_worker') {
          const w = await target.worker();
          if (w) this.worker(w, target.type());
        } else if (target.type() === 'page') {
          const p = await target.page();
          if (p) this.page(p, `page ${target.url()}`);
        }
      } catch {
        // The target went away before it could be watched.
      }
    });
    return this;
  }

  check() {
    if (this.problems.length) {
      const list = this.problems.splice(0);
      throw new Error(`the page reported trouble:\n  ${list.join('\n  ')}`);
    }
  }
}

// One browser, one server and a watch for a test file.
// A browser and one page for a whole test file: made before its first test
// and handed to `take` as (env, page), closed after its last test.
export function pagePerFile(take) {
  let env;
  before(async () => {
    env = await setUp();
    take(env, await env.newPage());
  });
  // Every test fails on the trouble its pages reported.
  afterEach(() => env?.watch.check());
  after(async () => {
    await env?.tearDown();
  });
}

export async function setUp({ root = SITE, scale = null, engine = ENGINE } = {}) {
  const server = await startServer(root);
  const browser = await launchBrowser({ scale, engine });
  const watch = new Watch(server.origin).browser(browser);
  return {
    server,
    browser,
    watch,
    // A fresh page in a browser context of its own (own caches, own service
    // workers), watched.
    async newPage({ context = null, viewport = scale === null ? { width: 1000, height: 760, deviceScaleFactor: 1 } : null } = {}) {
      const ctx = context ?? (await browser.createBrowserContext());
      const page = adapt(await ctx.newPage(), engine);
      watch.page(page);
      page.setDefaultTimeout(WAIT.timeout);
      if (viewport) await page.setViewport(viewport);
      return page;
    },
    // Closes the browser and the server; fails on any trouble the pages
    // reported that no test has checked yet.
    async tearDown() {
      let trouble = null;
      try {
        watch.check();
      } catch (error) {
        trouble = error;
      }
      try {
        await browser.close();
      } finally {
        await server.close();
      }
      if (trouble) throw trouble;
    },
  };
}

// Puppeteer's page API as the tests use it, where an engine's automation
// falls short of it.  In Firefox: WebDriver BiDi sends one character at a
// time, so a longer insertion (a paste, an input method's text) is made in
// the page; and Tab past the page's last control takes the focus into the
// browser's own toolbar, where the automation cannot follow it; a player's
// next Tab comes back to the page, and here the page is given the focus
// back at once (a tab opened and closed over it is the only way BiDi has).
function adapt(page, engine) {
  if (engine !== 'firefox') return page;
  const keyboard = page.keyboard;
  const press = keyboard.press.bind(keyboard);
  keyboard.press = async (key, options) => {
    await press(key, options);
    if (key === 'Tab' && !(await page.evaluate(() => document.hasFocus()))) {
      const other = await page.browserContext().newPage();
      await other.close();
      await page.bringToFront();
    }
  };
  const one = keyboard.sendCharacter.bind(keyboard);
  keyboard.sendCharacter = (text) => ([...text].length === 1 ? one(text) : page.evaluate((t) => {
    if (!document.execCommand('insertText', false, t)) throw new Error('the focused element took no text');
  }, text));
  return page;
}

// --- The reference ------------------------------------------------------------

const { startKymora } = await import(pathToFileURL(join(MODULE, 'kymora.js')).href);
// The site's core, under the name its page asks for (kymora.<hash>.wasm).
export const CORE_FILE = /<script id="early" data-core="(kymora\.[0-9a-f]{16}\.wasm)">/
  .exec(readFileSync(join(SITE, 'index.html'), 'utf8'))?.[1];
if (!CORE_FILE) throw new Error(`${SITE}/index.html names no core`);
const CORE = startKymora(new WebAssembly.Module(readFileSync(join(SITE, CORE_FILE))));
export const contract = CORE.contract;
// A word of the form by its key, a menu's or an item's caption by its name.
export const formText = (key) => contract.texts[key] ?? contract.menus.find((m) => m.name === key)?.caption ??
  contract.items.find((item) => item.name === key)?.caption ?? '';
export const aboutLines = () => [contract.about.title, ...contract.about.lines];

// The clock a game is drawn from when a test names none.
export const DEFAULT_CLOCK = 1;
// The page's clocks, Date.now and performance.now, stopped at `clock`
// milliseconds, as clock.mjs stops node's; the driver puts this in before
// the page's own scripts, so it stands alone.
function fixedClock(clock) {
  Date.now = () => 1_700_000_000_000 + clock;
  Object.defineProperty(performance, 'now', { value: () => clock, configurable: true, writable: true });
}

// The game as the site's module plays it in node: `form` is the whole
// form its updates have made (each update names only what changed),
// `updates` every update.  With `clock`, the game is the one a page whose
// clock stands there plays; without, one of its own.
export class Reference {
  constructor(clock = null) {
    this.clock = clock;
    this.events = [];
    this.updates = [];
    this.game = new CORE.WebGame();
    this.form = {
      boxes: Array.from({ length: contract.boxes }, () => ({ text: '', visible: false, enabled: true, value: 0 })),
      arrows: Array(contract.waves).fill(false),
      items: contract.items.map(() => ({ enabled: true, checked: false })),
      description: '',
      closed: false,
    };
    this.run('load');
  }

  // Runs an event ('up', 0) and takes in its update.
  run(name, ...args) {
    this.events.push([name, ...args]);
    let update;
    if (name === 'load' && this.clock !== null) {
      update = onClock(this.clock, () => this.game.load());
    } else {
      update = this.game[name](...args);
    }
    const form = this.form;
    for (const { i, ...parts } of update.period) Object.assign(form.boxes[i], parts);
    for (const { i, visible } of update.arrows) form.arrows[i] = visible;
    for (const { row, enabled, checked } of update.items) form.items[row] = { enabled, checked };
    if (update.description !== undefined) form.description = update.description;
    if (update.closed !== undefined) form.closed = update.closed;
    this.updates.push(update);
    return update;
  }

  up(i) { return this.run('up', i); }
  down(i) { return this.run('down', i); }
  // The box holds what was typed, as the page's box does; the update names
  // only what the game made of it.
  type(i, text) {
    if (Number.isInteger(i) && i >= 0 && i < contract.firstSolutionBox && !this.form.closed) this.form.boxes[i].text = text;
    return this.run('type', i, text);
  }
  menu(name) { return this.run('menu', name); }
  plotPressed() { return this.run('plotPressed'); }
  timer() { return this.run('timer'); }
  // A click on the control with the page's id `id`: an arrow, a menu item
  // or the plot.
  click(id) {
    const arrow = /^(up|down)(\d)$/.exec(id);
    if (arrow) return this.run(arrow[1], Number(arrow[2]));
    if (id === 'plot') return this.plotPressed();
    return this.menu(id);
  }
  // Typing `text` into box i key by key: after the box was emptied (by
  // Backspace), over all it held (selected), or after what it holds.
  typeKeys(i, text, { emptied = true, over = false } = {}) {
    const from = emptied || over ? '' : this.form.boxes[i].text;
    if (emptied && !over) this.type(i, '');
    for (let k = 1; k <= text.length; ++k) this.type(i, from + text.slice(0, k));
    return this.form;
  }

  // The words the last update said, and all that were said.
  get announced() { return this.updates.at(-1).announce; }
  get redraws() { return this.updates.filter((u) => u.redraw).length; }
  item(name) { return this.form.items[contract.items.findIndex((item) => item.name === name)]; }

  // The game's numbers as the form shows them: the settings (the setting
  // boxes' values), and the hidden periods that Show Solution shows, read
  // from a twin that has had the same events.
  state() {
    if (this.clock === null) throw new Error('a game of its own has no twin');
    const waveCount = this.form.arrows.filter(Boolean).length;
    const twin = new Reference(this.clock);
    for (const [name, ...args] of this.events.slice(1)) twin.run(name, ...args);
    twin.menu('ShowSolutionMenu');
    const solutionText = twin.form.boxes.slice(contract.firstSolutionBox).map((b, i) => (i < waveCount ? b.text : ''));
    twin.delete();
    return {
      waveCount,
      solutionText,
      solution: solutionText.map((t, i) => (i < waveCount ? Math.fround(Number(t)) : 0)),
      highFidelity: this.item('HighFidelityMenu').checked,
      // A setting that is no finite number is what its text reads.
      periodSetting: this.form.boxes.slice(0, contract.waves).map((b) => (b.value === null ? Math.fround(Number(b.text.trim())) : b.value)),
    };
  }

  // The plot's picture, RGBA, as the page's canvas must show it.
  picture(width, height, ratio) {
    return Uint8Array.from(this.game.paint(width, height, ratio));
  }

  delete() {
    this.game.delete();
  }
}

// --- The page ---------------------------------------------------------------------

// Opens the game on a clock stopped at `seed` milliseconds (where the
// driver can put a script before the page's, which WebKit's cannot) and
// waits until the form shows and its first trace is drawn.  Returns the
// reference for that game, also kept as `page.reference`.
export async function openGame(page, url, { seed = DEFAULT_CLOCK } = {}) {
  if (ENGINE === 'firefox') await page.bringToFront();
  const fixed = !cannot('beforeScripts');
  if (fixed) {
    if (page.kymoraClock) await page.removeScriptToEvaluateOnNewDocument(page.kymoraClock.identifier);
    page.kymoraClock = await page.evaluateOnNewDocument(fixedClock, seed);
    page.kymoraClock.value = seed;
  }
  await page.goto(url, { waitUntil: 'load', timeout: WAIT.timeout });
  await gameShown(page);
  page.reference?.delete();
  page.reference = new Reference(fixed ? seed : null);
  await settled(page);
  // The load's words, once the page shows.
  const words = await expectedWords(page);
  await page.waitForFunction((w) => document.getElementById('live').textContent === w, WAIT, words);
  return page.reference;
}

// After a reload of a page openGame opened: waits for the game, which is
// a new one on the same clock, and gives the page a new reference.
export async function reloaded(page) {
  await gameShown(page);
  page.reference?.delete();
  page.reference = new Reference(page.kymoraClock ? page.kymoraClock.value : null);
  await settled(page);
  return page.reference;
}

// Waits until the page shows the game: the form up, the plot named.
export async function gameShown(page) {
  await page.waitForFunction(() => {
    const form = document.getElementById('window');
    return form && !form.hidden && document.getElementById('plot').hasAttribute('aria-label');
  }, WAIT);
}

// What the page must show for the reference's form, and whether it does:
// run in the page.  `exact` includes what depends on the game drawn (the
// trace's description, the hidden periods), known where the clock is fixed.
function expected(reference) {
  const f = reference.form;
  return {
    boxes: f.boxes.map((b) => ({ text: b.text, visible: b.visible, enabled: b.enabled })),
    arrows: f.arrows,
    items: contract.items.map((item, k) => (item.separator ? null : { name: item.name, ...f.items[k], checkable: item.checkable })),
    description: reference.clock === null ? null : f.description,
    solution: reference.clock !== null,
  };
}
function pageShows(want) {
  const byId = (id) => document.getElementById(id);
  const shown = (e) => !e.hidden && e.getClientRects().length > 0;
  const boxes = want.boxes.every((b, i) => {
    const e = byId(`period${i}`);
    if (shown(e) !== b.visible || e.disabled === b.enabled) return false;
    return !b.visible || (i >= 6 && !want.solution) || e.value === b.text;
  });
  const arrows = want.arrows.every((v, i) => shown(byId(`up${i}`)) === v && shown(byId(`down${i}`)) === v);
  const items = want.items.every((m) => !m || (byId(m.name).getAttribute('aria-disabled') === String(!m.enabled) &&
    (!m.checkable || byId(m.name).getAttribute('aria-checked') === String(m.checked))));
  const label = want.description === null || byId('plot').getAttribute('aria-label') === want.description;
  return boxes && arrows && items && label;
}

// Resolves once the page shows what its reference's form says, two
// animation frames on (the plot's picture is on the canvas by then).
export async function settled(page) {
  // Firefox runs no animation frames in a tab behind another, and a page
  // another has been opened and closed over may be left behind.
  if (ENGINE === 'firefox') await page.bringToFront();
  const want = expected(page.reference);
  try {
    await page.waitForFunction(pageShows, WAIT, want);
  } catch (error) {
    // Which part differs, in the assertion's words.
    const { default: assert } = await import('node:assert/strict');
    assertPageMatchesCore(assert, await snapshot(page), `waiting for the page: ${error.message}`);
    throw error;
  }
  // The plot follows a change of its box's size in the frame after it.
  await page.evaluate(() => new Promise((ok) => requestAnimationFrame(() => requestAnimationFrame(() => ok()))));
}

// The words the page must say for the reference's `words` (its last
// update's by default): those words where the page plays the reference's
// game; elsewhere the same words of the page's own game, its trace as the
// plot names it and its hidden periods as their boxes show them.
export async function expectedWords(page, words = page.reference.announced) {
  const reference = page.reference;
  if (reference.clock !== null) return words;
  const shown = await page.evaluate(() => ({
    label: document.getElementById('plot').getAttribute('aria-label'),
    hidden: [...document.querySelectorAll('.box.solution')].filter((e) => !e.hidden).map((e) => e.value.trim()),
  }));
  if (/^Hidden periods? /.test(words)) return words.replace(/^(Hidden periods? ).*$/, `$1${shown.hidden.join(', ')}.`);
  const description = reference.updates.findLast((u) => u.description !== undefined)?.description;
  return description && words.endsWith(description) ? words.slice(0, words.length - description.length) + shown.label : words;
}

// What the page shows of every control, beside what the reference says.
export async function snapshot(page) {
  const reference = page.reference;
  const dom = await page.evaluate(() => {
    const byId = (id) => document.getElementById(id);
    const shown = (e) => !e.hidden && e.getClientRects().length > 0;
    // Long texts (a pasted megabyte) leave the page cut short, with their
    // length.
    const cut = (t) => (t.length <= 4096 ? t : `${t.slice(0, 64)}…(${t.length} characters)`);
    return {
      boxes: [...Array(12).keys()].map((i) => {
        const e = byId(`period${i}`);
        return {
          value: cut(e.value),
          full: e.value.length <= 4096 ? null : e.value,
          length: e.value.length,
          shown: shown(e),
          disabled: e.disabled,
          valueNow: e.getAttribute('aria-valuenow'),
        };
      }),
      arrows: [...Array(6).keys()].map((i) => ({ upShown: shown(byId(`up${i}`)), downShown: shown(byId(`down${i}`)) })),
      menus: Object.fromEntries(['AddWave', 'RemoveWave', 'HighFidelity'].map((name) => {
        const e = byId(`${name}Menu`);
        return [name, { disabled: e.getAttribute('aria-disabled') === 'true' || e.disabled === true, checked: e.getAttribute('aria-checked') }];
      })),
      plotLabel: byId('plot').getAttribute('aria-label'),
      live: byId('live').textContent,
    };
  });
  const f = reference.form;
  const cut = (t) => (t.length <= 4096 ? t : `${t.slice(0, 64)}…(${t.length} characters)`);
  dom.boxes.forEach((b, i) => {
    const core = f.boxes[i];
    Object.assign(b, {
      same: (b.full ?? b.value) === core.text,
      coreText: cut(core.text),
      coreVisible: core.visible,
      coreEnabled: core.enabled,
      coreValue: i < 6 ? (core.value === null ? null : String(core.value)) : null,
    });
    delete b.full;
  });
  dom.arrows.forEach((a, i) => { a.core = f.arrows[i]; });
  for (const [name, m] of Object.entries(dom.menus)) {
    m.coreEnabled = reference.item(`${name}Menu`).enabled;
    m.coreChecked = reference.item(`${name}Menu`).checked;
  }
  const exact = reference.clock !== null;
  const state = exact ? reference.state() : null;
  return {
    ...dom,
    exact,
    state: state ?? {
      waveCount: f.arrows.filter(Boolean).length,
      highFidelity: reference.item('HighFidelityMenu').checked,
      solution: [],
      periodSetting: f.boxes.slice(0, 6).map((b) => (b.value === null ? NaN : b.value)),
    },
    formatted: {
      setting: f.boxes.slice(0, 6).map((b) => b.text),
      solution: state ? state.solutionText : [],
    },
    description: f.description,
    redraws: reference.redraws,
  };
}

// Checks that every control the page shows says what the reference says:
// visible boxes hold its texts, hidden ones are hidden, enabled and checked
// states and, where the game is the reference's own, the plot's name and
// the hidden periods.  Returns the snapshot.
export function assertPageMatchesCore(assert, snap, where = '') {
  const at = where ? ` (${where})` : '';
  snap.boxes.forEach((b, i) => {
    assert.equal(b.shown, b.coreVisible, `box ${i} shown${at}`);
    if (b.coreVisible && (i < 6 || snap.exact)) {
      assert.equal(b.value, b.coreText, `box ${i} text${at}`);
      assert.ok(b.same, `box ${i} text${at}`);
    }
    assert.equal(b.disabled, !b.coreEnabled, `box ${i} disabled${at}`);
    if (b.coreVisible) assert.equal(b.valueNow, b.coreValue, `box ${i} value${at}`);
  });
  snap.arrows.forEach((a, i) => {
    assert.equal(a.upShown, a.core, `up arrow ${i} shown${at}`);
    assert.equal(a.downShown, a.core, `down arrow ${i} shown${at}`);
  });
  for (const [name, m] of Object.entries(snap.menus)) {
    assert.equal(m.disabled, !m.coreEnabled, `${name} menu enabled${at}`);
  }
  assert.equal(snap.menus.HighFidelity.checked, String(snap.menus.HighFidelity.coreChecked), `High Fidelity check${at}`);
  if (snap.exact) assert.equal(snap.plotLabel, snap.description, `plot named with the description${at}`);
  else assert.ok(snap.plotLabel.length > 0, `the plot is named${at}`);
  return snap;
}

// The plot's canvas, pixel for pixel, against the reference's picture at
// the canvas's size and ratio, where the page plays the reference's game.
export async function assertPlotMatches(assert, page, where = '') {
  if (page.reference.clock === null) return;
  const canvas = await page.evaluate((formWidth) => {
    const c = document.getElementById('plot');
    const width = c.parentElement.getBoundingClientRect().width;
    return { width: c.width, height: c.height, ratio: (width / formWidth) * window.devicePixelRatio, png: c.toDataURL('image/png') };
  }, contract.layout.plotWidth);
  const image = pngjs.PNG.sync.read(Buffer.from(canvas.png.split(',')[1], 'base64'));
  const want = page.reference.picture(canvas.width, canvas.height, canvas.ratio);
  assert.equal(want.length, image.data.length, `the plot's picture is the canvas's size${where ? ` (${where})` : ''}`);
  let differ = 0;
  for (let k = 0; k < want.length; ++k) if (want[k] !== image.data[k]) ++differ;
  assert.equal(differ, 0, `the canvas shows the game's picture${where ? ` (${where})` : ''}: ${differ} bytes differ`);
}

// Clicks a control by id in the page, the way a pointer would.
export async function click(page, id) {
  await page.click(`#${id}`);
}

// Chooses a menu command with the pointer: opens its menu, then clicks it;
// the page's reference has the same command.
export async function menuCommand(page, menu, item) {
  await page.click(`#${menu}`);
  await page.waitForSelector(`#${item}`, { ...WAIT, visible: true });
  await page.click(`#${item}`);
  page.reference?.menu(item);
}

export function float32Bits(values) {
  const f = new Float32Array(values);
  return Array.from(new Uint32Array(f.buffer));
}

export function site(path) {
  return readFileSync(join(SITE, path));
}

// The form's layout as the site's page has it from the core: the custom
// properties its build writes on :root, by their names in the core's
// contract (--plot-inside-width is plotInsideWidth), in form pixels.
export function siteLayout() {
  const page = site('index.html').toString('utf8');
  const root = /<style>\n:root \{\n([^}]*)\}/.exec(page);
  if (!root) throw new Error('the site\'s page has no layout from the core');
  const camel = (name) => name.replace(/-(\w)/g, (_, c) => c.toUpperCase());
  return Object.fromEntries([...root[1].matchAll(/--([\w-]+): (\d+);/g)].map((m) => [camel(m[1]), Number(m[2])]));
}
