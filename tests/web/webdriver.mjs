// WebKitGTK for the browser tests: MiniBrowser driven by WebKitWebDriver
// over classic W3C WebDriver (HTTP and JSON, with node's fetch), on an Xvfb
// of its own.  The objects made here give the tests the part of
// puppeteer's Browser, BrowserContext, Page and ElementHandle they use, so
// that a test reads the same in every engine.
//
// A browser context is a WebDriver session of its own (its own
// WebKitWebDriver and MiniBrowser, with an ephemeral profile); its pages
// are the session's windows.  WebDriver reports no console messages, so
// each script run in a page also brings back what the page has reported
// since: uncaught errors, rejected promises, failed loads of its elements
// and console.error calls, which the page's listeners hear as puppeteer's
// 'console' and 'pageerror' events.
import { execFile, spawn } from 'node:child_process';
import { randomUUID } from 'node:crypto';
import { existsSync, readdirSync, readFileSync } from 'node:fs';
import { createServer } from 'node:net';
import os from 'node:os';
import pngjs from 'pngjs';

const DRIVER = process.env.KYMORA_WEBKIT_DRIVER || '/usr/bin/WebKitWebDriver';
const MINIBROWSER = process.env.KYMORA_MINIBROWSER || findMiniBrowser();
const ELEMENT = 'element-6066-11e4-a52e-4f735466cecf';

// MiniBrowser comes with the WebKitGTK library, in its folder under the
// machine's multiarch library folder.
function findMiniBrowser() {
  for (const arch of readdirSync('/usr/lib')) {
    for (const api of ['webkit2gtk-4.1', 'webkitgtk-6.0']) {
      const path = `/usr/lib/${arch}/${api}/MiniBrowser`;
      if (existsSync(path)) return path;
    }
  }
  throw new Error('no MiniBrowser under /usr/lib/*/webkit2gtk-4.1: apt-get install webkit2gtk-driver');
}

const pause = (ms) => new Promise((ok) => setTimeout(ok, ms));
// The longest any one WebDriver command may take: a script the page runs
// waits at most a minute (WAIT), and a loaded machine is slow.
const COMMAND_TIMEOUT_MS = 120_000;
// The longest a new session may take to answer: MiniBrowser starts in a
// few seconds on a loaded two-core machine.
const SESSION_TIMEOUT_MS = 90_000;
// How many times a session is started afresh (a new driver and browser)
// after a start that clearly failed.
const SESSION_ATTEMPTS = 3;
// The longest an X server, or one of xdotool's requests to it, may take.
const X_TIMEOUT_MS = 30_000;

// The X servers and drivers started here, ended with the test process
// however it ends.  A driver leads a process group of its own, with the
// browser and web processes it starts, and the whole group is ended.
const children = new Set();
process.on('exit', () => {
  for (const child of children) end(child, 'SIGKILL');
});
// A test process told to end ends them too (its own group is not theirs).
for (const signal of ['SIGTERM', 'SIGINT', 'SIGHUP']) {
  process.once(signal, () => process.exit(128 + os.constants.signals[signal]));
}
function track(child) {
  children.add(child);
  child.once('exit', () => children.delete(child));
  return child;
}
function end(child, signal = 'SIGTERM') {
  try {
    if (child.kymoraGroup) process.kill(-child.pid, signal);
    else child.kill(signal);
  } catch {
    // gone already
  }
}
// Resolves once `child` has ended, which it is made to within a few seconds.
async function ended(child) {
  if (child.exitCode !== null || child.signalCode !== null) return;
  const gone = new Promise((ok) => child.once('exit', ok));
  end(child);
  const timer = setTimeout(() => end(child, 'SIGKILL'), 5_000);
  await gone;
  clearTimeout(timer);
  // What it started may outlive it by a moment.
  if (child.kymoraGroup) end(child, 'SIGKILL');
}

// The processes `pid` started that are still running.
function childProcesses(pid) {
  try {
    return readdirSync(`/proc/${pid}/task`).flatMap((t) =>
      readFileSync(`/proc/${pid}/task/${t}/children`, 'utf8').split(' ').filter(Boolean).map(Number));
  } catch {
    return [];
  }
}

// xdotool on `display`, bounded in time; resolves to what it printed.
function xdotool(display, args) {
  return new Promise((ok, fail) => {
    execFile('xdotool', args, { env: { ...process.env, DISPLAY: display }, timeout: X_TIMEOUT_MS }, (e, out, err) => {
      if (e) fail(new Error(`xdotool ${args.join(' ')}: ${e.killed ? 'no answer' : e.message} ${err}`));
      else ok(out.trim());
    });
  });
}

// WebDriver's codes for the keys puppeteer names.
const KEYS = {
  Backspace: '\uE003', Tab: '\uE004', Enter: '\uE007', Shift: '\uE008', Control: '\uE009', Alt: '\uE00A',
  Escape: '\uE00C', PageUp: '\uE00E', PageDown: '\uE00F', End: '\uE010', Home: '\uE011', ArrowLeft: '\uE012',
  ArrowUp: '\uE013', ArrowRight: '\uE014', ArrowDown: '\uE015', Delete: '\uE017', Meta: '\uE03D',
};
const keyValue = (key) => KEYS[key] ?? key;

// Puts into every page a script runs in: the list of trouble the page has
// reported since the last script took it.
const COLLECT = `
  const trouble = (window.__kymoraTrouble ??= (() => {
    const list = [];
    addEventListener('error', (e) => {
      if (e.target && e.target !== window && e.target.tagName) {
        list.push({ kind: 'console', text: 'failed to load ' + (e.target.src || e.target.href || e.target.tagName) });
      } else {
        list.push({ kind: 'error', text: String(e.message ?? e.error) });
      }
    }, true);
    addEventListener('unhandledrejection', (e) => list.push({ kind: 'error', text: String(e.reason?.message ?? e.reason) }));
    const error = console.error.bind(console);
    console.error = (...a) => {
      list.push({ kind: 'console', text: a.map(String).join(' ') });
      error(...a);
    };
    return list;
  })());
`;

async function freePort() {
  const server = createServer();
  await new Promise((ok) => server.listen(0, '127.0.0.1', ok));
  const { port } = server.address();
  await new Promise((ok) => server.close(ok));
  return port;
}

// A private X server on a free display, for MiniBrowser's windows.
async function startXvfb() {
  const x = track(spawn('Xvfb', ['-displayfd', '3', '-screen', '0', '3840x2400x24', '-nolisten', 'tcp'], {
    stdio: ['ignore', 'ignore', 'pipe', 'pipe'],
  }));
  let errors = '';
  x.stderr.on('data', (d) => { errors += d; });
  let timer;
  const display = await new Promise((ok, fail) => {
    x.stdio[3].once('data', (d) => ok(`:${d.toString().trim()}`));
    x.once('exit', (code) => fail(new Error(`Xvfb ended (${code}): ${errors}`)));
    timer = setTimeout(() => {
      x.kill('SIGKILL');
      fail(new Error(`Xvfb named no display within ${X_TIMEOUT_MS / 1000} s: ${errors}`));
    }, X_TIMEOUT_MS);
  }).finally(() => clearTimeout(timer));
  return { display, stop: () => x.kill() };
}

class WebDriverError extends Error {}

// In the page: how many key and pointer presses and releases it has heard
// since the document was made (the count starts with the first call).
function countPresses() {
  if (window.__kymoraDriverPresses === undefined) {
    window.__kymoraDriverPresses = 0;
    for (const type of ['keydown', 'keyup', 'pointerdown', 'pointerup']) {
      window.addEventListener(type, () => { window.__kymoraDriverPresses += 1; }, { capture: true });
    }
  }
  return window.__kymoraDriverPresses;
}

// One WebKitWebDriver and the session it drives.  Commands go one at a
// time, in order, as the window they are for may have to be switched to.
class Session {
  // A new session; a start that fails (the driver or MiniBrowser ending,
  // or not answering in time) is logged with the driver's last words, and
  // a fresh driver and browser are started in its place, a few times.
  static async start(options) {
    for (let attempt = 1; ; ++attempt) {
      try {
        return await Session.startOnce(options);
      } catch (e) {
        if (attempt >= SESSION_ATTEMPTS) throw e;
        console.error(`WebKit session start ${attempt} of ${SESSION_ATTEMPTS} failed, starting a fresh driver and browser: ${e.message}`);
      }
    }
  }

  static async startOnce({ display, scale, timeout }) {
    const port = await freePort();
    const env = { ...process.env, DISPLAY: display };
    delete env.WAYLAND_DISPLAY;
    if (scale !== null) env.GDK_SCALE = String(scale);
    // Everything but 127.0.0.1 goes to a proxy that is not there.  Set for
    // the browser's network process rather than as WebDriver's proxy
    // capability: MiniBrowser 2.50 now and then crashes at the start of a
    // session whose capability lists hosts that go direct (its list of
    // them reaches the proxy settings with a bad pointer), and the driver
    // then waits for it forever.
    for (const name of ['http_proxy', 'https_proxy', 'HTTP_PROXY', 'HTTPS_PROXY']) env[name] = 'http://127.0.0.1:9';
    for (const name of ['no_proxy', 'NO_PROXY']) env[name] = '127.0.0.1';
    for (const name of ['all_proxy', 'ALL_PROXY']) delete env[name];
    const driver = track(spawn(DRIVER, [`--port=${port}`, '--host=127.0.0.1'], {
      env,
      stdio: ['ignore', 'ignore', 'pipe'],
      detached: true,
    }));
    driver.kymoraGroup = true;
    let log = '';
    driver.stderr.on('data', (d) => { log = (log + d).slice(-4000); });
    const said = () => (log.trim() ? `; the driver said: ${log.trim()}` : '');
    const base = `http://127.0.0.1:${port}`;
    const session = new Session(base, driver);
    try {
      const deadline = Date.now() + timeout;
      for (;;) {
        try {
          if ((await fetch(`${base}/status`, { signal: AbortSignal.timeout(5_000) })).ok) break;
        } catch {
          // not listening yet
        }
        if (driver.exitCode !== null || driver.signalCode !== null) {
          throw new Error(`WebKitWebDriver ended (${driver.exitCode ?? driver.signalCode}) before it listened on port ${port}${said()}`);
        }
        if (Date.now() > deadline) throw new Error(`WebKitWebDriver did not listen on port ${port} within ${timeout / 1000} s${said()}`);
        await pause(100);
      }
      // The driver starts MiniBrowser for the new session at once; a
      // browser that ends before the session is made (or that has not run
      // for ten seconds) never answers it.
      const asked = Date.now();
      let browserSeen = false;
      let watching = true;
      const browserGone = (async () => {
        while (watching) {
          if (childProcesses(driver.pid).length > 0) browserSeen = true;
          else if (browserSeen || Date.now() - asked > 10_000) throw new Error('MiniBrowser ended before it answered the new session');
          await pause(200);
        }
      })();
      browserGone.catch(() => {});
      const created = await Promise.race([
        session.raw('POST', '/session', {
          capabilities: {
            alwaysMatch: {
              browserName: 'MiniBrowser',
              timeouts: { script: 180_000, pageLoad: 180_000 },
              'webkitgtk:browserOptions': { binary: MINIBROWSER, args: ['--automation'] },
            },
          },
        }, SESSION_TIMEOUT_MS),
        browserGone,
      ]).finally(() => { watching = false; });
      session.id = created.sessionId;
      session.current = await session.raw('GET', `/session/${session.id}/window`);
      return session;
    } catch (e) {
      await ended(driver);
      throw new Error(`${e.message}${e.message.includes('the driver said') ? '' : said()}`);
    }
  }

  constructor(base, driver) {
    this.base = base;
    this.driver = driver;
    this.queue = Promise.resolve();
    this.id = null;
    this.current = null;
    this.broken = null;
  }

  async raw(method, path, body, timeout = COMMAND_TIMEOUT_MS) {
    // A command the browser never answers fails with its name, well before
    // the test's own time runs out; the driver answers no other command of
    // the session while one is left unanswered, so every later one fails at
    // once, naming the first.
    if (this.broken) throw new WebDriverError(`${method} ${path}: not sent, as ${this.broken}`);
    const r = await fetch(this.base + path, {
      method,
      headers: body === undefined ? {} : { 'Content-Type': 'application/json; charset=utf-8' },
      body: body === undefined ? undefined : JSON.stringify(body),
      signal: AbortSignal.timeout(timeout),
    }).catch((e) => {
      this.broken = `${method} ${path} had no answer within ${timeout / 1000} s`;
      throw new WebDriverError(`${method} ${path}: no answer within ${timeout / 1000} s (${e.name})`);
    });
    const reply = await r.json().catch((e) => {
      this.broken = `${method} ${path} had no whole answer`;
      throw new WebDriverError(`${method} ${path}: no whole answer (${e.name})`);
    });
    if (!r.ok) throw new WebDriverError(`${method} ${path}: ${reply.value?.error}: ${reply.value?.message}`);
    return reply.value;
  }

  // Runs `method path` in `handle`'s window, after every command before it.
  send(handle, method, path, body) {
    const run = async () => {
      if (handle && handle !== this.current) {
        await this.raw('POST', `/session/${this.id}/window`, { handle });
        this.current = handle;
      }
      return this.raw(method, `/session/${this.id}${path}`, body);
    };
    const result = this.queue.then(run, run);
    this.queue = result.catch(() => {});
    return result;
  }

  async close() {
    try {
      if (this.id && !this.broken) await this.raw('DELETE', `/session/${this.id}`, undefined, 30_000);
    } catch {
      // the browser is gone already
    } finally {
      await ended(this.driver);
    }
  }
}

const isElement = (v) => v && typeof v === 'object' && ELEMENT in v;

// JSON has no infinities, NaN or -0, which puppeteer carries both ways:
// they travel as tagged texts, in arrays and plain objects at any depth.
const PACKING = `
  const pack = (v) => {
    if (typeof v === 'number') {
      return Number.isFinite(v) && !Object.is(v, -0) ? v : { kymoraNumber: Object.is(v, -0) ? '-0' : String(v) };
    }
    if (Array.isArray(v)) return v.map(pack);
    if (v && typeof v === 'object' && Object.getPrototypeOf(v) === Object.prototype) {
      return Object.fromEntries(Object.entries(v).map(([k, x]) => [k, pack(x)]));
    }
    return v;
  };
  const unpack = (v) => {
    if (v && typeof v === 'object' && typeof v.kymoraNumber === 'string') return Number(v.kymoraNumber);
    if (Array.isArray(v)) return v.map(unpack);
    if (v && typeof v === 'object' && Object.getPrototypeOf(v) === Object.prototype) {
      return Object.fromEntries(Object.entries(v).map(([k, x]) => [k, unpack(x)]));
    }
    return v;
  };
`;
const { pack, unpack } = new Function(`${PACKING}; return { pack, unpack };`)();

// A function or an expression, called in the page with arguments that may
// include elements; resolves to what it returns, elements as handles.
function scriptFor(fn, argCount) {
  // A string is a script (such as axe-core's source), put into the script
  // itself: the page's policy allows no eval.  What it declares stays in
  // it; what it puts on the window is there for the page's later scripts.
  const body = typeof fn === 'function' ? `(${fn.toString()})` : `(() => {\n${fn}\n})`;
  return `${COLLECT}
    ${PACKING}
    const args = Array.prototype.slice.call(arguments, 0, ${argCount}).map(unpack);
    const done = arguments[${argCount}];
    Promise.resolve().then(() => ${body}(...args)).then(
      (value) => done({ value: pack(value === undefined ? null : value), trouble: trouble.splice(0), href: location.href }),
      (e) => done({ failure: String(e && e.stack || e), trouble: trouble.splice(0), href: location.href }));`;
}

export class ElementHandle {
  constructor(page, ref) {
    this.page = page;
    this.ref = ref;
  }

  asElement() {
    return this;
  }

  async boundingBox() {
    return this.page.evaluate((e) => {
      const r = e.getBoundingClientRect();
      return { x: r.x, y: r.y, width: r.width, height: r.height };
    }, this);
  }

  async click({ clickCount = 1 } = {}) {
    await this.page.evaluate((e) => e.scrollIntoView({ block: 'nearest', inline: 'nearest' }), this);
    const clicks = [];
    for (let k = 0; k < clickCount; ++k) clicks.push({ type: 'pointerDown', button: 0 }, { type: 'pointerUp', button: 0 });
    await this.page.perform([{
      type: 'pointer',
      id: 'mouse',
      parameters: { pointerType: 'mouse' },
      actions: [{ type: 'pointerMove', origin: this.ref, x: 0, y: 0, duration: 0 }, ...clicks],
    }]);
  }

  async evaluate(fn, ...args) {
    return this.page.evaluate(fn, this, ...args);
  }
}

class Keyboard {
  constructor(page) {
    this.page = page;
  }

  async down(key) {
    await this.page.perform([{ type: 'key', id: 'keyboard', actions: [{ type: 'keyDown', value: keyValue(key) }] }]);
  }

  async up(key) {
    await this.page.perform([{ type: 'key', id: 'keyboard', actions: [{ type: 'keyUp', value: keyValue(key) }] }]);
  }

  async press(key) {
    const value = keyValue(key);
    await this.page.perform([{ type: 'key', id: 'keyboard', actions: [{ type: 'keyDown', value }, { type: 'keyUp', value }] }]);
  }

  async type(text) {
    const actions = [];
    for (const c of text) actions.push({ type: 'keyDown', value: c }, { type: 'keyUp', value: c });
    await this.page.perform([{ type: 'key', id: 'keyboard', actions }]);
  }

  // One insertion into the focused control, as a paste or an input method
  // makes it.
  async sendCharacter(text) {
    await this.page.evaluate((t) => {
      if (!document.execCommand('insertText', false, t)) throw new Error('the focused element took no text');
    }, text);
  }
}

class Mouse {
  constructor(page) {
    this.page = page;
  }

  // The pointer to (x, y) of the viewport, in CSS pixels.
  async move(x, y) {
    await this.page.perform([{
      type: 'pointer',
      id: 'mouse',
      parameters: { pointerType: 'mouse' },
      actions: [{ type: 'pointerMove', origin: 'viewport', x: Math.round(x), y: Math.round(y), duration: 0 }],
    }]);
  }
}

export class Page {
  constructor(context, handle) {
    this.context = context;
    this.session = context.session;
    this.handle = handle;
    this.listeners = new Map();
    this.timeout = 30_000;
    this.keyboard = new Keyboard(this);
    this.mouse = new Mouse(this);
    this.closed = false;
    this.knownUrl = 'about:blank';
    this.xid = null;
  }

  on(event, fn) {
    if (!this.listeners.has(event)) this.listeners.set(event, []);
    this.listeners.get(event).push(fn);
    return this;
  }

  emit(event, value) {
    for (const fn of this.listeners.get(event) ?? []) fn(value);
  }

  send(method, path, body) {
    return this.session.send(this.handle, method, path, body);
  }

  // WebKitWebDriver now and then fails a sequence of actions with a bare
  // "unknown error" (seen once in some forty runs, on the first press after
  // a page loaded).  Such a sequence is sent once more only when the page
  // heard none of its presses, so that a press is never made twice.
  async perform(actions) {
    await this.takeFocus();
    const before = await this.evaluate(countPresses);
    try {
      return await this.send('POST', '/actions', { actions });
    } catch (e) {
      if (!(e instanceof WebDriverError) || !/\/actions: unknown error: $/.test(e.message) || this.session.broken) throw e;
      const after = await this.evaluate(countPresses);
      if (after !== before) throw new Error(`${e.message} (after ${after - before} presses reached the page)`);
      console.error(`WebKit failed a sequence of actions that the page never heard (${e.message}); sending it again`);
      await pause(200);
      return this.send('POST', '/actions', { actions });
    }
  }

  // The X window that shows this page, found by a title of its own that the
  // page wears for a moment.
  async windowId() {
    if (this.xid) return this.xid;
    const mark = `kymora-window-${randomUUID()}`;
    const title = await this.evaluate((m) => {
      const before = document.title;
      document.title = m;
      return before;
    }, mark);
    try {
      const found = await xdotool(this.context.browser.options.display, ['search', '--sync', '--limit', '1', '--name', `${mark}$`]);
      this.xid = found.split('\n')[0];
    } finally {
      await this.evaluate((t) => { document.title = t; }, title);
    }
    return this.xid;
  }

  // Gives this page's window the keyboard focus, as the window a player
  // types into has it.  MiniBrowser's windows share an X server with no
  // window manager, where the focus would follow the pointer; and WebKit
  // shows no :focus or :focus-visible, and document.hasFocus() is false,
  // in a window without the focus.  Input to the page, which WebDriver
  // hands the window whatever has the focus, first moves the focus here.
  async takeFocus() {
    const browser = this.context.browser;
    if (browser.focused === this) return;
    const id = await this.windowId();
    await xdotool(browser.options.display, ['windowraise', id, 'windowfocus', '--sync', id]);
    const deadline = Date.now() + this.timeout;
    while (!(await this.evaluate(() => document.hasFocus()))) {
      if (Date.now() > deadline) throw new Error(`the window of ${this.knownUrl} would not take the keyboard focus`);
      await pause(50);
    }
    browser.focused = this;
  }

  setDefaultTimeout(ms) {
    this.timeout = ms;
  }

  async evaluate(fn, ...args) {
    const wire = args.map((a) => (a instanceof ElementHandle ? a.ref : pack(a)));
    const r = await this.send('POST', '/execute/async', { script: scriptFor(fn, wire.length), args: wire }).catch((e) => {
      if (e instanceof WebDriverError) e.message += ` (running ${String(fn).replace(/\s+/g, ' ').slice(0, 120)})`;
      throw e;
    });
    this.knownUrl = r.href;
    for (const t of r.trouble ?? []) {
      if (t.kind === 'error') {
        this.emit('pageerror', new Error(t.text));
      } else {
        this.emit('console', { type: () => 'error', text: () => t.text, location: () => ({}) });
      }
    }
    if (r.failure !== undefined) throw new Error(`evaluation failed: ${r.failure}`);
    const handles = (v) => {
      if (isElement(v)) return new ElementHandle(this, v);
      if (Array.isArray(v)) return v.map(handles);
      return v;
    };
    return handles(unpack(r.value));
  }

  async evaluateHandle(fn, ...args) {
    return this.evaluate(fn, ...args);
  }

  async waitForFunction(fn, options = {}, ...args) {
    const deadline = Date.now() + (options.timeout ?? this.timeout);
    const interval = typeof options.polling === 'number' ? options.polling : 50;
    for (;;) {
      // A look that comes back garbled (WebKitWebDriver's "Could not parse
      // script result", now and then) is a look that saw nothing: looking
      // changes nothing, so the wait looks again.
      const value = await this.evaluate(fn, ...args).catch((e) => {
        if (!(e instanceof WebDriverError) || !/: unknown error: Could not parse script result \(running /.test(e.message)) throw e;
        console.error(`WebKit garbled the answer to a look the test waits on (${e.message}); looking again`);
        return false;
      });
      if (value) return value;
      if (Date.now() > deadline) throw new Error(`waiting for ${String(fn).slice(0, 200)} failed: timeout`);
      await pause(interval);
    }
  }

  async waitForSelector(selector, options = {}) {
    const found = await this.waitForFunction((s, visible) => {
      const e = document.querySelector(s);
      if (!e) return false;
      if (!visible) return true;
      const style = getComputedStyle(e);
      return style.visibility !== 'hidden' && e.getClientRects().length > 0 && !e.hidden;
    }, options, selector, !!options.visible);
    return found && this.$(selector);
  }

  async waitForNavigation(options = {}) {
    await this.evaluate(() => { window.__kymoraLeft = true; });
    await this.waitForFunction(() => !window.__kymoraLeft && document.readyState === 'complete', options);
  }

  async goto(url) {
    await this.send('POST', '/url', { url });
    this.knownUrl = await this.send('GET', '/url');
    return null;
  }

  async reload() {
    await this.send('POST', '/refresh', {});
    return null;
  }

  title() {
    return this.send('GET', '/title');
  }

  url() {
    return this.knownUrl;
  }

  async $(selector) {
    return this.evaluate((s) => document.querySelector(s), selector);
  }

  async $$(selector) {
    return this.evaluate((s) => Array.from(document.querySelectorAll(s)), selector);
  }

  async $eval(selector, fn, ...args) {
    const e = await this.$(selector);
    if (!e) throw new Error(`no element matches ${selector}`);
    return this.evaluate(fn, e, ...args);
  }

  async $$eval(selector, fn, ...args) {
    // The function's text goes into the script itself, as evaluate's does:
    // the page's policy allows no eval in it.
    const withElements = new Function('selector', '...rest',
      `return (${fn})(Array.from(document.querySelectorAll(selector)), ...rest);`);
    return this.evaluate(withElements, selector, ...args);
  }

  async click(selector, options = {}) {
    const e = await this.$(selector);
    if (!e) throw new Error(`no element matches ${selector}`);
    await e.click(options);
  }

  async focus(selector) {
    await this.$eval(selector, (e) => e.focus());
  }

  // The window's inside made `width` × `height` CSS pixels: the window is
  // resized by what its frame and toolbar take.  The screen's ratio is the
  // browser's, set at its launch, and there is no touch screen to emulate.
  async setViewport({ width, height, deviceScaleFactor = null, isMobile = false, hasTouch = false }) {
    const ratio = this.context.browser.options.scale ?? 1;
    if ((deviceScaleFactor !== null && deviceScaleFactor !== ratio) || isMobile || hasTouch) {
      throw new Error(`WebKitGTK cannot emulate a screen of ratio ${deviceScaleFactor}${hasTouch ? ' with touch' : ''} ` +
        `in a browser of ratio ${ratio}`);
    }
    const deadline = Date.now() + this.timeout;
    for (;;) {
      const inner = await this.evaluate(() => [innerWidth, innerHeight]);
      if (inner[0] === width && inner[1] === height) return;
      if (Date.now() > deadline) throw new Error(`the window would not take a ${width} × ${height} inside: ${inner}`);
      const rect = await this.send('GET', '/window/rect');
      await this.send('POST', '/window/rect', {
        width: rect.width + width - inner[0],
        height: rect.height + height - inner[1],
      });
      await pause(100);
    }
  }

  // WebDriver takes the page offline only by the server's dropping every
  // connection, which the tests do as well.
  async setOfflineMode() {}

  async bringToFront() {
    await this.takeFocus();
  }

  async setJavaScriptEnabled() {
    throw new Error('WebDriver cannot turn JavaScript off');
  }

  async evaluateOnNewDocument() {
    throw new Error('classic WebDriver cannot run a script before the page');
  }

  async createCDPSession() {
    throw new Error('WebKit has no Chrome DevTools Protocol');
  }

  // The viewport's screenshot, cut to `clip` (in CSS pixels).
  async screenshot({ clip = null } = {}) {
    const png = Buffer.from(await this.send('GET', '/screenshot'), 'base64');
    if (!clip) return png;
    const ratio = await this.evaluate(() => devicePixelRatio);
    const image = pngjs.PNG.sync.read(png);
    const x0 = Math.round(clip.x * ratio);
    const y0 = Math.round(clip.y * ratio);
    const out = new pngjs.PNG({ width: Math.round(clip.width * ratio), height: Math.round(clip.height * ratio) });
    // What lies outside the screenshot stays transparent.
    const [x, y] = [Math.max(0, x0), Math.max(0, y0)];
    const width = Math.min(image.width, x0 + out.width) - x;
    const height = Math.min(image.height, y0 + out.height) - y;
    if (width > 0 && height > 0) pngjs.PNG.bitblt(image, out, x, y, width, height, x - x0, y - y0);
    return pngjs.PNG.sync.write(out);
  }

  async close() {
    if (this.closed) return;
    this.closed = true;
    if (this.context.browser.focused === this) this.context.browser.focused = null;
    this.context.pages = this.context.pages.filter((p) => p !== this);
    if (this.context.pages.length === 0) {
      // The session's last window: the context ends with it.
      await this.context.close();
      return;
    }
    await this.send('DELETE', '/window');
    this.session.current = null;
  }
}

class Context {
  constructor(browser) {
    this.browser = browser;
    this.pages = [];
    this.session = null;
    this.fresh = true;
  }

  async newPage() {
    if (!this.session || this.session.id === null) {
      this.session = await Session.start(this.browser.options);
    }
    let handle;
    if (this.fresh) {
      // The session's first window is its first page.
      this.fresh = false;
      handle = this.session.current;
    } else {
      ({ handle } = await this.session.send(null, 'POST', '/window/new', { type: 'window' }));
    }
    const page = new Page(this, handle);
    this.pages.push(page);
    this.browser.known.add(handle);
    // A new window takes the focus, as a window manager would give it.
    await page.takeFocus();
    return page;
  }

  // The windows the page opened itself (window.open), as targets.
  async targets() {
    if (!this.session) return [];
    const handles = await this.session.send(null, 'GET', '/window/handles');
    const out = [];
    for (const handle of handles) {
      if (this.browser.known.has(handle)) continue;
      // MiniBrowser gives a window the page opens the focus.
      this.browser.focused = null;
      const url = await this.session.send(handle, 'GET', '/url');
      out.push({
        type: () => 'page',
        url: () => url,
        page: async () => {
          const page = new Page(this, handle);
          page.knownUrl = url;
          this.pages.push(page);
          this.browser.known.add(handle);
          return page;
        },
      });
    }
    return out;
  }

  async close() {
    if (this.pages.includes(this.browser.focused)) this.browser.focused = null;
    this.pages = [];
    const session = this.session;
    this.session = null;
    await session?.close();
    this.browser.contexts.delete(this);
  }
}

class Browser {
  constructor(options, xvfb) {
    this.options = options;
    this.xvfb = xvfb;
    this.contexts = new Set();
    this.known = new Set();
    // The page whose window has the keyboard focus.
    this.focused = null;
  }

  // Pages the page opens are reported by waitForTarget, not as events.
  on() {
    return this;
  }

  async createBrowserContext() {
    const context = new Context(this);
    this.contexts.add(context);
    return context;
  }

  async newPage() {
    return (await this.createBrowserContext()).newPage();
  }

  // Every window of the browser: the pages made, and those a page opened.
  async pages() {
    const pages = [];
    for (const context of this.contexts) {
      pages.push(...context.pages);
      for (const target of await context.targets()) pages.push(await target.page());
    }
    return pages;
  }

  async waitForTarget(predicate, { timeout = 30_000 } = {}) {
    const deadline = Date.now() + timeout;
    for (;;) {
      for (const context of this.contexts) {
        for (const target of await context.targets()) if (predicate(target)) return target;
      }
      if (Date.now() > deadline) throw new Error('waiting for a new window failed: timeout');
      await pause(100);
    }
  }

  async close() {
    try {
      for (const context of [...this.contexts]) await context.close();
    } finally {
      this.xvfb.stop();
    }
  }
}

export async function launchWebKit({ scale = null, timeout = 60_000 } = {}) {
  if (scale !== null && !Number.isInteger(scale)) throw new Error(`WebKitGTK scales a screen by whole numbers, not ${scale}`);
  const xvfb = await startXvfb();
  return new Browser({ display: xvfb.display, scale, timeout }, xvfb);
}
