// The site as an installable, offline game: its manifest, its service
// worker scoped to the folder it is served from, a reload and a game with
// the network off after one visit, a new version picked up on the next
// visit, two copies of the site on one origin that leave each other's
// files alone, a network that hangs, and a cache slow to write.
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { createHash } from 'node:crypto';
import { cpSync, mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { cannot, gameShown, openGame, reloaded, settled, setUp, site, SITE, WAIT } from './harness.mjs';

let env;

before(async () => {
  env = await setUp();
});

after(async () => {
  await env?.tearDown();
});

// One visit, after which the service worker controls the page and has kept
// every file.
async function firstVisit() {
  const context = await env.browser.createBrowserContext();
  const page = await env.newPage({ context });
  await openGame(page, env.server.url);
  await page.waitForFunction(() => navigator.serviceWorker.controller !== null, WAIT);
  return { context, page };
}

const cacheNames = (page) => page.evaluate(() => caches.keys());

async function networkOff(page, off) {
  env.server.offline = off;
  await page.setOfflineMode(off);
}

test('the manifest names the game and its icons, and the service worker is scoped to the folder', async () => {
  const { context, page } = await firstVisit();
  const found = await page.evaluate(async () => {
    const link = document.querySelector('link[rel="manifest"]');
    const manifest = await (await fetch(link.href)).json();
    const icons = await Promise.all(manifest.icons.map(async (icon) => {
      const url = new URL(icon.src, link.href);
      const r = await fetch(url);
      return { src: url.href, ok: r.ok, type: r.headers.get('content-type'), sizes: icon.sizes };
    }));
    const registration = await navigator.serviceWorker.getRegistration();
    return { manifest, icons, scope: registration.scope, title: document.title, href: link.href };
  });
  assert.equal(found.manifest.name, found.title);
  assert.ok(found.icons.length >= 1, 'the manifest has icons');
  assert.ok(found.icons.every((i) => i.ok), `every icon is there: ${JSON.stringify(found.icons)}`);
  assert.ok(found.icons.some((i) => /image\/png/.test(i.type) && /\b(192x192|512x512)\b/.test(i.sizes)),
    'an icon an installer can use');
  assert.equal(new URL(found.manifest.start_url ?? '.', found.href).href, env.server.url, 'starts in its own folder');
  assert.equal(found.scope, env.server.url, 'the service worker serves the folder the site is in');
  await context.close();
  env.watch.check();
});

test('after one visit the game reloads and plays with the network off', async () => {
  const { context, page } = await firstVisit();
  // Every file the visit loaded is kept (the service worker's own script,
  // which WebKit lists among the page's, the browser keeps with the worker).
  const missing = await page.evaluate(async () => {
    const worker = (await navigator.serviceWorker.getRegistration())?.active?.scriptURL;
    const urls = [document.URL, ...performance.getEntriesByType('resource').map((e) => e.name).filter((u) => u !== worker)];
    const out = [];
    for (const url of urls) if (!(await caches.match(url, { ignoreSearch: true }))) out.push(url);
    return out;
  });
  assert.deepEqual(missing, [], 'files of the visit that the service worker did not keep');

  await networkOff(page, true);
  try {
    const served = env.server.requests.length;
    await page.reload({ waitUntil: 'load', timeout: WAIT.timeout });
    await reloaded(page);
    assert.equal(await page.$eval('#period0', (e) => e.value), ' 0');
    await page.click('#up0');
    page.reference.up(0);
    await settled(page);
    // The help document too.
    const help = await context.newPage();
    env.watch.page(help, 'help offline');
    await help.setOfflineMode(true);
    await help.goto(new URL('help.html', env.server.url).href, { waitUntil: 'load', timeout: WAIT.timeout });
    assert.equal(await help.title(), 'Kymora Help');
    await help.close();
    assert.equal(env.server.requests.length, served, 'nothing reached the server');
  } finally {
    await networkOff(page, false);
  }
  await context.close();
  env.watch.check();
});

test('a new version served is picked up on the next visit', async () => {
  const { context, page } = await firstVisit();
  const [old] = await cacheNames(page);
  assert.ok(old, 'the first visit keeps its files in a cache');

  // The next version: a service worker of another version, and a page that
  // says which it is.
  const worker = site('sw.js').toString('utf8');
  const version = /const VERSION ?= ?"([^"]*)"/.exec(worker);
  assert.ok(version, 'the service worker carries the site version');
  assert.doesNotMatch(version[1], /@/, 'the build wrote the version into the service worker');
  // The next release's page, and its worker, which names that page's hash.
  const index = site('index.html').toString('utf8').replace('<head>', '<head>\n<meta name="kymora-test-build" content="next">');
  const pageHash = /"\.\/": ?"([0-9a-f]{64})"/.exec(worker);
  assert.ok(pageHash, 'the service worker names the hash of the release\'s page');
  env.server.override('sw.js', worker.replace(version[0], `const VERSION = "${version[1]}-next"`)
    .replace(pageHash[1], createHash('sha256').update(index).digest('hex')));
  env.server.override('index.html', index);
  try {
    await openGame(page, env.server.url);
    assert.equal(await page.$('meta[name="kymora-test-build"]') !== null, true, 'the next visit shows the new page');
    // The new worker takes over and drops the old version's files.
    await page.waitForFunction(async (name) => {
      const names = await caches.keys();
      return names.length === 1 && names[0] !== name;
    }, { ...WAIT, polling: 500 }, old);
    await page.waitForFunction(() => navigator.serviceWorker.controller?.state === 'activated', WAIT);
    // And the new version is what plays offline from then on.
    await networkOff(page, true);
    await page.reload({ waitUntil: 'load', timeout: WAIT.timeout });
    await gameShown(page);
    assert.equal(await page.$('meta[name="kymora-test-build"]') !== null, true, 'the new page is kept for offline play');
  } finally {
    await networkOff(page, false);
    env.server.override('sw.js', site('sw.js'));
    env.server.override('index.html', site('index.html'));
  }
  await context.close();
  env.watch.check();
});

async function playsOffline(page, where) {
  // (a page behind another draws no frames)
  await page.bringToFront();
  await page.reload({ waitUntil: 'load', timeout: WAIT.timeout });
  await reloaded(page);
  await page.click('#up0');
  await page.waitForFunction(() => document.getElementById('period0').value === ' 1', WAIT);
  assert.ok(true, where);
}

test('two copies of the site on one origin keep their own offline files, through a new version of either', async () => {
  // The same site twice, in sibling folders whose names share a beginning.
  const root = mkdtempSync(join(tmpdir(), 'kymora-two-sites-'));
  cpSync(SITE, join(root, 'kymora'), { recursive: true });
  cpSync(SITE, join(root, 'kymora-beta'), { recursive: true });
  const two = await setUp({ root });
  try {
    const context = await two.browser.createBrowserContext();
    const visit = async (folder) => {
      const page = await two.newPage({ context });
      await openGame(page, `${two.server.url}${folder}/`);
      await page.waitForFunction(() => navigator.serviceWorker.controller !== null, WAIT);
      return page;
    };
    const first = await visit('kymora');
    const second = await visit('kymora-beta');
    const names = async () => (await first.evaluate(() => caches.keys())).sort();
    const both = await names();
    assert.equal(both.length, 2, `one cache for each copy: ${both.join(', ')}`);
    assert.ok(both.every((n) => both.filter((m) => m === n).length === 1));

    // A new version of the second copy drops that copy's old files only.
    const worker = site('sw.js').toString('utf8');
    const version = /const VERSION ?= ?"([^"]*)"/.exec(worker);
    // The second copy's cache is named before the new version is served: a
    // browser quick to update may have replaced it by the time the page
    // has started again.
    const ownOld = both.find((n) => n.includes('kymora-beta'));
    assert.ok(ownOld, `the second copy's cache among ${both.join(', ')}`);
    two.server.override('kymora-beta/sw.js', worker.replace(version[0], `const VERSION = "${version[1]}-next"`));
    await openGame(second, `${two.server.url}kymora-beta/`);
    await second.waitForFunction(async (old) => {
      const scope = (await navigator.serviceWorker.getRegistration()).scope;
      const own = (await caches.keys()).filter((n) => n.includes(scope));
      return own.length === 1 && own[0] !== old;
    }, { ...WAIT, polling: 500 }, ownOld);
    const after = await names();
    assert.equal(after.length, 2, `each copy still has its cache: ${after.join(', ')}`);
    const firstCache = both.find((n) => !n.includes('kymora-beta'));
    assert.ok(after.includes(firstCache), 'the first copy keeps its files through the second copy\'s new version');

    // And each copy still plays offline.
    two.server.offline = true;
    await first.setOfflineMode(true);
    await playsOffline(first, 'the first copy offline');
    await second.setOfflineMode(true);
    await playsOffline(second, 'the second copy offline');
    await context.close();
    two.watch.check();
  } finally {
    two.server.offline = false;
    await two.tearDown();
    rmSync(root, { recursive: true, force: true });
  }
});

test('a network that hangs without failing gives way to the kept page within seconds', async () => {
  const { context, page } = await firstVisit();
  env.server.hanging = true;
  try {
    const started = Date.now();
    await playsOffline(page, 'with a hanging network');
    const took = Date.now() - started;
    // The worker waits about three seconds per file, all at once; a
    // browser left to its own timeout would wait minutes.
    assert.ok(took < 30_000, `the kept page took ${took} ms`);
    assert.ok(env.server.requests.some((r) => r.status === 0), 'the server was asked and never answered');
  } finally {
    env.server.hanging = false;
  }
  await context.close();
  env.watch.check();
});

test('a cache slow to write does not hold back the answer, and a player online gets what the server sends', { skip: cannot('workerScript') }, async () => {
  const { context, page } = await firstVisit();
  const target = await context.waitForTarget((t) => t.type() === 'service_worker', WAIT);
  const worker = await target.worker();
  // Every write to the cache now takes a minute.
  await worker.evaluate(() => {
    const put = Cache.prototype.put;
    Cache.prototype.put = function slowPut(...args) {
      return new Promise((resolve) => { setTimeout(resolve, 60_000); }).then(() => put.apply(this, args));
    };
  });
  const changed = `{"name": "changed on the server ${Date.now()}"}`;
  env.server.override('manifest.webmanifest', changed);
  try {
    const answer = await page.evaluate(async () => {
      const started = performance.now();
      const text = await (await fetch('manifest.webmanifest')).text();
      return { text, ms: performance.now() - started };
    });
    assert.equal(answer.text, changed, 'the answer is the server\'s, fresh');
    assert.ok(answer.ms < 20_000, `the answer waited ${answer.ms} ms for the cache`);
  } finally {
    env.server.override('manifest.webmanifest', site('manifest.webmanifest'));
  }
  await context.close();
  env.watch.check();
});
