// One release at a time: after a visit the service worker keeps one
// release of the site whole, and whatever the network does during a
// deploy, a page is never served with the game's module of another
// release: with the new page slow and its module fast, the kept page
// starts with the kept module; with the new page fast and its module slow,
// the new page waits for its own; a first visit, with no worker yet, whose
// page was on its way when the new release came, starts with that page's
// module, named by its content.  With the network stalled, the kept copy
// starts within three seconds.  A damaged module is never kept.  Played on
// the page players get; each module the page compiles is told apart by a
// custom section the new release's module carries, read by a script the
// test's driver puts in the page before the page's own.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { createHash } from 'node:crypto';
import { cannot, CORE_FILE, FOLDER, launchBrowser, PRODUCTION_SITE, Watch, WAIT } from './harness.mjs';
import { moduleOfRelease, recordReleases, startReleaseServer } from './release_server.mjs';

let server;
let browser;
let watch;
before(async () => {
  server = await startReleaseServer(PRODUCTION_SITE);
  browser = await launchBrowser();
  watch = new Watch(server.origin).browser(browser);
});
after(async () => {
  await browser?.close();
  await server?.close();
});

const sha256 = (data) => createHash('sha256').update(data).digest('hex');
const started = (page) => page.waitForFunction(() => /^The trace /.test(document.getElementById('plot')?.getAttribute('aria-label') ?? ''), WAIT);

// The next release: its module (with a custom section) under its own name,
// its page (marked) that asks for it, and its worker, which names their
// hashes.
function nextRelease() {
  const module = moduleOfRelease(server.file(CORE_FILE), 'next');
  const core = `kymora.${sha256(module).slice(0, 16)}.wasm`;
  const page = server.file('index.html').toString('utf8').replace('<head>', '<head>\n<meta name="kymora-release" content="next">')
    .replace(`data-core="${CORE_FILE}"`, `data-core="${core}"`);
  const worker = server.file('sw.js').toString('utf8');
  const version = /const VERSION ?= ?"([^"]*)"/.exec(worker);
  const sw = worker.replace(version[0], `const VERSION = "${version[1]}-next"`)
    .replace(/"\.\/": ?"[0-9a-f]{64}"/, `"./": "${sha256(page)}"`)
    .replace(new RegExp(`"${CORE_FILE.replaceAll('.', '\\.')}": ?"[0-9a-f]{64}"`), `"${core}": "${sha256(module)}"`)
    .replaceAll(`"${CORE_FILE}"`, `"${core}"`);
  assert.ok(sw.includes(`"${core}": "${sha256(module)}"`) && !sw.includes(CORE_FILE), 'the worker keeps the next release\'s module');
  return { page, module, core, sw };
}

// The new files of a release; the old module stays beside them, as on a
// host that the new release is copied onto.
function deploy(release) {
  server.serve('index.html', release.page);
  server.serve(release.core, release.module);
  server.serve('sw.js', release.sw);
}

// A first visit in a browser context of its own, after which the worker
// controls the page and keeps the first release.
async function firstVisit() {
  server.reset();
  const context = await browser.createBrowserContext();
  const page = await context.newPage();
  watch.page(page);
  page.setDefaultTimeout(WAIT.timeout);
  await page.setViewport({ width: 1000, height: 760, deviceScaleFactor: 1 });
  if (!cannot('beforeScripts')) await page.evaluateOnNewDocument(recordReleases);
  await page.goto(server.url, { waitUntil: 'load', timeout: WAIT.timeout });
  await started(page);
  await page.waitForFunction(async () => navigator.serviceWorker.controller !== null && (await caches.keys()).length === 1, { ...WAIT, polling: 200 });
  return { context, page };
}

// Which release the shown page is, and which the modules it compiled are.
const releases = (page) => page.evaluate(() => ({
  page: document.querySelector('meta[name="kymora-release"]')?.content ?? 'first',
  modules: window.kymoraReleases,
}));

const skip = cannot('beforeScripts');

test('during a deploy a page never starts with another release\'s module', { skip }, async (t) => {
  const cases = [
    { name: 'the new page slow, its module fast', slow: 'page', page: 'first' },
    { name: 'the new page fast, its module slow', slow: 'module', page: 'next' },
  ];
  for (const c of cases) {
    const { context, page } = await firstVisit();
    const next = nextRelease();
    deploy(next);
    server.late(c.slow === 'page' ? 'index.html' : next.core, 4000);
    const from = Date.now();
    await page.reload({ waitUntil: 'load', timeout: WAIT.timeout });
    await started(page);
    const took = Date.now() - from;
    const found = await releases(page);
    t.diagnostic(`${c.name}: the ${found.page} page with the ${found.modules.join(', ')} module, started in ${took} ms`);
    assert.equal(found.page, c.page, `${c.name}: the page served`);
    assert.deepEqual(found.modules, [c.page], `${c.name}: the module of the page's own release`);
    await context.close();
  }
  server.reset();
  watch.check();
});

test('a first visit whose page was on its way when a new release came starts with that page\'s module', { skip }, async () => {
  server.reset();
  const context = await browser.createBrowserContext();
  const page = await context.newPage();
  watch.page(page);
  page.setDefaultTimeout(WAIT.timeout);
  await page.evaluateOnNewDocument(recordReleases);
  server.late('index.html', 2000);
  const asked = server.requests.length;
  const visit = page.goto(server.url, { waitUntil: 'load', timeout: WAIT.timeout });
  // The first release's page is on its way: the next release is deployed.
  const deadline = Date.now() + WAIT.timeout;
  while (!server.requests.slice(asked).includes(FOLDER)) {
    assert.ok(Date.now() < deadline, 'the page was asked for');
    await new Promise((resolve) => setTimeout(resolve, 20));
  }
  deploy(nextRelease());
  await visit;
  await started(page);
  assert.deepEqual(await releases(page), { page: 'first', modules: ['first'] }, 'the first page with its own module');
  await context.close();
  server.reset();
  watch.check();
});

test('with the network stalled, or the page trickling in, the kept copy starts within three seconds', async (t) => {
  const ways = [
    ['the network stalled', () => { server.stalled = true; }],
    ['a new page answered at once and its body trickling in over 8 s', () => {
      deploy(nextRelease());
      server.trickle('index.html', 8000);
    }],
  ];
  for (const [how, slow] of ways) {
    const { context, page } = await firstVisit();
    slow();
    watch.mute(page);
    try {
      const from = Date.now();
      await page.reload({ waitUntil: 'load', timeout: WAIT.timeout });
      await started(page);
      const took = Date.now() - from;
      t.diagnostic(`${how}: the kept copy started in ${took} ms`);
      assert.ok(took < 3000, `${how}: the kept copy started in ${took} ms`);
      assert.equal((await releases(page)).page, 'first', `${how}: the kept page`);
    } finally {
      server.reset();
    }
    await context.close();
  }
  watch.check();
});

test('a damaged module is never kept, and a kept release plays on while the server sends one', async () => {
  const { context, page } = await firstVisit();
  const good = server.file(CORE_FILE);
  // The SHA-256 of every module kept, whatever its name.
  const kept = () => page.evaluate(async () => {
    const out = [];
    for (const name of await caches.keys()) {
      const cache = await caches.open(name);
      for (const request of await cache.keys()) {
        if (!/\/kymora\.[0-9a-f]{16}\.wasm$/.test(new URL(request.url).pathname)) continue;
        const digest = await crypto.subtle.digest('SHA-256', await (await cache.match(request)).arrayBuffer());
        out.push(Array.from(new Uint8Array(digest), (x) => x.toString(16).padStart(2, '0')).join(''));
      }
    }
    return out;
  });
  const before = await kept();
  assert.deepEqual(before, [sha256(good)], 'the first visit keeps the module whole');
  // A new release whose module arrives cut in half: the worker does not keep it.
  const next = nextRelease();
  deploy({ ...next, module: next.module.subarray(0, next.module.length >> 1) });
  watch.mute(page);
  await page.reload({ waitUntil: 'load', timeout: WAIT.timeout });
  await page.waitForSelector('#damaged', { ...WAIT, visible: true });
  // The worker tried the new release and gave it up: the old one stays.
  await page.waitForFunction(async () => {
    const registration = await navigator.serviceWorker.getRegistration();
    return registration && !registration.installing && !registration.waiting;
  }, { ...WAIT, polling: 200 });
  assert.deepEqual(await kept(), before, 'the kept module is the first release\'s, whole');
  // The first release again on the server, with only its module damaged:
  // the kept page gets the kept module, and the game starts.
  server.reset();
  server.serve(CORE_FILE, good.subarray(0, good.length >> 1));
  await page.reload({ waitUntil: 'load', timeout: WAIT.timeout });
  await started(page);
  const found = await releases(page);
  assert.equal(found.page, 'first', 'the kept page');
  // (Which module the page compiled is read where a script can be put in
  // the page before its own.)
  if (!cannot('beforeScripts')) assert.deepEqual(found.modules, ['first'], 'with the kept module');
  assert.deepEqual(await kept(), before, 'still the first release\'s module');
  server.reset();
  await context.close();
});
