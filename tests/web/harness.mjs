// What the browser tests and benchmarks share: a static file server for the
// built site on 127.0.0.1, the browser engine the run is for, and pages
// that fail the test on any console error, page error, failed request or
// request that leaves the server.
//
// KYMORA_WEB_ENGINE chooses the engine: chromium (the default) and firefox
// through puppeteer-core, webkit through WebKitWebDriver and the adapter in
// webdriver.mjs, which gives the tests the same page API.
import { createHash } from 'node:crypto';
import { createServer } from 'node:http';
import { mkdtempSync, readFileSync, rmSync, statSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, extname, join, normalize, resolve, sep } from 'node:path';
import { after, before } from 'node:test';
import { fileURLToPath } from 'node:url';
import puppeteer from 'puppeteer-core';

export const REPO = resolve(dirname(fileURLToPath(import.meta.url)), '../..');
// The tests' flavour of the site, whose page hands them the game as
// window.kymoraTest; PRODUCTION_SITE is the site players get, which has no
// such hook.
export const SITE = resolve(process.env.KYMORA_WEB_SITE || join(REPO, 'build-web/site-test'));
export const PRODUCTION_SITE = resolve(process.env.KYMORA_PRODUCTION_SITE || join(REPO, 'build-web/site'));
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

const MIME = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript; charset=utf-8',
  '.mjs': 'text/javascript; charset=utf-8',
  '.css': 'text/css; charset=utf-8',
  '.wasm': 'application/wasm',
  '.webmanifest': 'application/manifest+json',
  '.json': 'application/json',
  '.png': 'image/png',
  '.svg': 'image/svg+xml',
  '.ico': 'image/x-icon',
  '.txt': 'text/plain; charset=utf-8',
};

export function mimeType(path) {
  return MIME[extname(path).toLowerCase()] || 'application/octet-stream';
}

// Serves `root` under FOLDER on a free port of 127.0.0.1.  `override(path,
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
    // As a static host answers: every file with its entity tag, to be
    // revalidated on each use; a copy the browser already holds costs a 304.
    const send = (status, body, type) => {
      const etag = `"${createHash('sha1').update(body).digest('hex')}"`;
      if (status === 200 && req.headers['if-none-match'] === etag) {
        entry.status = 304;
        res.writeHead(304, { ETag: etag, 'Cache-Control': 'no-cache', ...headers.get(entry.file) });
        return res.end();
      }
      entry.status = status;
      entry.bytes = body.length;
      res.writeHead(status, {
        'Content-Type': type,
        'Content-Length': body.length,
        'Cache-Control': 'no-cache',
        ETag: etag,
        ...headers.get(entry.file),
      });
      res.end(req.method === 'HEAD' ? undefined : body);
    };
    if (!path.startsWith(FOLDER)) return send(404, Buffer.from('not found'), 'text/plain');
    path = path.slice(FOLDER.length) || 'index.html';
    if (path.endsWith('/')) path += 'index.html';
    entry.file = path;
    if (overrides.has(path)) return send(200, overrides.get(path), mimeType(path));
    const file = normalize(join(root, path));
    if (!file.startsWith(root + sep)) return send(404, Buffer.from('not found'), 'text/plain');
    try {
      if (!statSync(file).isFile()) throw new Error('not a file');
      return send(200, readFileSync(file), mimeType(file));
    } catch {
      return send(404, Buffer.from('not found'), 'text/plain');
    }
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
    async tearDown() {
      try {
        await browser.close();
      } finally {
        await server.close();
      }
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

// Opens the game and waits until its first trace is drawn.  With `seed`,
// reloads the game with that deterministic draw and waits for the page to
// show it.
export async function openGame(page, url, { seed = null } = {}) {
  if (ENGINE === 'firefox') await page.bringToFront();
  await page.goto(url, { waitUntil: 'load', timeout: WAIT.timeout });
  await page.waitForFunction(() => window.kymoraTest !== undefined, WAIT);
  await page.evaluate(() => window.kymoraTest.ready);
  await page.evaluate(installProbe);
  // The start state is whole once the form's timer has fired: it draws the
  // trace once more, which would otherwise land in the middle of a test.
  await page.waitForFunction(() => !window.kymoraTest.game.timerEnabled(), WAIT);
  if (seed !== null) await page.evaluate((s) => window.kymoraProbe.loadSeeded(s), seed);
  await settled(page);
  return page;
}

// Put into the page: readers of the page and the core, with the core's
// number text (M.formatNumber, M.parseNumber).
function installProbe() {
  if (window.kymoraProbe) return;
  const game = () => window.kymoraTest.game;
  const byId = (id) => document.getElementById(id);
  const probe = {
    M: window.kymoraTest.core,
    // What the page shows and what the core says, for every control.
    snapshot() {
      const g = game();
      const s = g.state();
      const boxes = [];
      for (let i = 0; i < probe.M.contract.boxes; ++i) {
        const e = byId(`period${i}`);
        const core = g.boxText(i);
        // Long texts (a pasted megabyte) leave the page cut short, with
        // their length; whether box and core agree is decided here.
        const cut = (t) => (t.length <= 4096 ? t : `${t.slice(0, 64)}…(${t.length} characters)`);
        boxes.push({
          value: cut(e.value),
          same: e.value === core,
          length: e.value.length,
          shown: !e.hidden && e.getClientRects().length > 0,
          disabled: e.disabled,
          coreText: cut(core),
          coreVisible: g.boxVisible(i),
          coreEnabled: g.boxEnabled(i),
        });
      }
      const arrows = [];
      for (let i = 0; i < probe.M.contract.waves; ++i) {
        const up = byId(`up${i}`);
        const down = byId(`down${i}`);
        arrows.push({
          upShown: !up.hidden && up.getClientRects().length > 0,
          downShown: !down.hidden && down.getClientRects().length > 0,
          core: g.arrowsVisible(i),
        });
      }
      const menus = {};
      for (const name of ['AddWave', 'RemoveWave', 'HighFidelity']) {
        const e = byId(`${name}Menu`);
        menus[name] = {
          disabled: e.getAttribute('aria-disabled') === 'true' || e.disabled === true,
          checked: e.getAttribute('aria-checked'),
          coreEnabled: g.menuEnabled(name),
          coreChecked: g.menuChecked(name),
        };
      }
      const plot = byId('plot');
      // Values that do not survive the trip out of the page as numbers
      // (infinities, NaN, -0) travel as text.
      const exact = (v) => (Number.isFinite(v) && !Object.is(v, -0) ? v : Object.is(v, -0) ? '-0' : String(v));
      return {
        state: {
          waveCount: s.waveCount,
          highFidelity: s.highFidelity,
          solution: Array.from(s.solution, exact),
          periodSetting: Array.from(s.periodSetting, exact),
        },
        formatted: {
          setting: Array.from(s.periodSetting, (v) => probe.M.formatNumber(v)),
          solution: Array.from(s.solution, (v) => probe.M.formatNumber(v)),
        },
        boxes,
        arrows,
        menus,
        description: g.description(),
        plotLabel: plot.getAttribute('aria-label'),
        live: byId('live').textContent,
        redraws: g.redraws(),
        descriptions: g.descriptions(),
      };
    },
    // The game anew with a deterministic draw: the core's load sequence and
    // the form's timer, which the page set once and has already fired; then
    // the page's render hook shows what the core says.
    loadSeeded(seed) {
      game().loadSeeded(seed);
      game().Timer1_Timer();
      window.kymoraTest.render();
    },
  };
  window.kymoraProbe = probe;
}

// Resolves once the page has drawn and shown everything the core has done:
// two animation frames after the core's redraw counter stopped moving.
export async function settled(page) {
  // Firefox runs no animation frames in a tab behind another, and a page
  // another has been opened and closed over may be left behind.
  if (ENGINE === 'firefox') await page.bringToFront();
  await page.waitForFunction(
    () =>
      new Promise((ok) =>
        requestAnimationFrame(() =>
          requestAnimationFrame(() => {
            const t = window.kymoraTest;
            const drawn = t.lastDrawn();
            const core = t.game.tracePoints();
            ok(drawn && drawn.length === core.length && Array.from(core).every((v, i) => Object.is(v, drawn[i])));
          }),
        ),
      ),
    { ...WAIT, polling: 'raf' },
  );
}

export async function snapshot(page) {
  const snap = await page.evaluate(() => window.kymoraProbe.snapshot());
  const number = (v) => (typeof v === 'string' ? Number(v) : v);
  snap.state.solution = snap.state.solution.map(number);
  snap.state.periodSetting = snap.state.periodSetting.map(number);
  return snap;
}

// Checks that every control the page shows says what the core says: visible
// boxes hold the core's texts, hidden ones are hidden, enabled and checked
// states and the plot's name match.  Returns the snapshot.
export function assertPageMatchesCore(assert, snap, where = '') {
  const at = where ? ` (${where})` : '';
  snap.boxes.forEach((b, i) => {
    assert.equal(b.shown, b.coreVisible, `box ${i} shown${at}`);
    if (b.coreVisible) {
      assert.equal(b.value, b.coreText, `box ${i} text${at}`);
      assert.ok(b.same, `box ${i} text${at}`);
    }
    assert.equal(b.disabled, !b.coreEnabled, `box ${i} disabled${at}`);
  });
  snap.arrows.forEach((a, i) => {
    assert.equal(a.upShown, a.core, `up arrow ${i} shown${at}`);
    assert.equal(a.downShown, a.core, `down arrow ${i} shown${at}`);
  });
  for (const [name, m] of Object.entries(snap.menus)) {
    assert.equal(m.disabled, !m.coreEnabled, `${name} menu enabled${at}`);
  }
  assert.equal(snap.menus.HighFidelity.checked, String(snap.menus.HighFidelity.coreChecked), `High Fidelity check${at}`);
  assert.equal(snap.plotLabel.includes(snap.description), true, `plot named with the description${at}`);
  return snap;
}

// Clicks a control by id in the page, the way a pointer would.
export async function click(page, id) {
  await page.click(`#${id}`);
}

// Chooses a menu command with the pointer: opens its menu, then clicks it.
export async function menuCommand(page, menu, item) {
  await page.click(`#${menu}`);
  await page.waitForSelector(`#${item}`, { ...WAIT, visible: true });
  await page.click(`#${item}`);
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
