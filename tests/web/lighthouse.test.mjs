// The site players get, as Lighthouse (pinned in package-lock.json) sees it
// in Debian's Chromium, on a phone and on a desktop: 100 in each of its
// categories; and as Chromium sees it for installing: no installability
// error, and a maskable icon whose picture lies inside the safe zone a
// launcher's mask leaves.  Chromium alone: Lighthouse speaks the Chrome
// DevTools Protocol.
//
// Lighthouse runs against the harness's server on 127.0.0.1 and needs
// nothing else: the browser cannot reach any other host.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import * as chromeLauncher from 'chrome-launcher';
import lighthouse from 'lighthouse';
import desktopConfig from 'lighthouse/core/config/desktop-config.js';
import {
  CHROMIUM, CHROMIUM_OFFLINE_FLAGS, ENGINE, PRODUCTION_SITE, setUp, startServer, WAIT,
} from './harness.mjs';

const skip = ENGINE !== 'chromium' && `Lighthouse drives Chromium alone, not ${ENGINE}`;
const CATEGORIES = ['performance', 'accessibility', 'best-practices', 'seo'];

test('Lighthouse scores 100 in every category, on a phone and on a desktop', { skip, timeout: 540_000 }, async (t) => {
  const server = await startServer(PRODUCTION_SITE);
  const profile = mkdtempSync(join(tmpdir(), 'kymora-lighthouse-'));
  // The harness's flags for Debian's Chromium; no sandbox only as root,
  // where Chromium will not start with one.
  const chrome = await chromeLauncher.launch({
    chromePath: CHROMIUM,
    userDataDir: profile,
    logLevel: 'silent',
    chromeFlags: [
      '--headless=new',
      ...(process.getuid?.() === 0 ? ['--no-sandbox'] : []),
      ...CHROMIUM_OFFLINE_FLAGS,
    ],
  });
  try {
    for (const [form, config] of [['a phone', undefined], ['a desktop', desktopConfig]]) {
      const result = await lighthouse(server.url, {
        port: chrome.port,
        logLevel: 'error',
        output: 'json',
        onlyCategories: CATEGORIES,
      }, config);
      const { lhr } = result;
      assert.equal(lhr.runtimeError, undefined, `${form}: ${JSON.stringify(lhr.runtimeError)}`);
      const scores = Object.fromEntries(CATEGORIES.map((c) => [c, Math.round(100 * (lhr.categories[c]?.score ?? 0))]));
      // What cost a point, to say where to look.
      const lost = Object.values(lhr.audits)
        .filter((a) => a.score !== null && a.score < 1 && a.scoreDisplayMode !== 'informative' && a.scoreDisplayMode !== 'manual')
        .map((a) => `${a.id} (${a.score}${a.displayValue ? `, ${a.displayValue}` : ''})`);
      const metrics = ['first-contentful-paint', 'largest-contentful-paint', 'total-blocking-time', 'cumulative-layout-shift', 'speed-index']
        .map((id) => `${id} ${lhr.audits[id]?.displayValue ?? '?'}`).join(', ');
      t.diagnostic(`${form}: ${JSON.stringify(scores)}; ${metrics}`);
      for (const c of CATEGORIES) {
        assert.equal(scores[c], 100, `${form}: ${c} scores ${scores[c]}; below 1: ${lost.join('; ')}`);
      }
    }
  } finally {
    await chrome.kill();
    rmSync(profile, { recursive: true, force: true });
    await server.close();
  }
});

test('Chromium finds the game installable, with a maskable icon whose picture keeps to the safe zone', { skip }, async () => {
  const env = await setUp({ root: PRODUCTION_SITE });
  try {
    // The browser's own profile: a private context of its own is a window
    // that Chromium installs nothing from.
    const page = await env.newPage({ context: env.browser.defaultBrowserContext() });
    await page.goto(env.server.url, { waitUntil: 'load', timeout: WAIT.timeout });
    await page.waitForFunction(() => navigator.serviceWorker.controller !== null, WAIT);
    const cdp = await page.createCDPSession();
    const { installabilityErrors } = await cdp.send('Page.getInstallabilityErrors');
    assert.deepEqual(installabilityErrors, [], 'nothing keeps Chromium from installing the game');
    await cdp.detach();
    const icon = await page.evaluate(async () => {
      const manifest = await (await fetch(document.querySelector('link[rel="manifest"]').href)).json();
      const maskable = manifest.icons.find((i) => i.purpose.split(' ').includes('maskable'));
      if (!maskable) return null;
      const image = new Image();
      image.src = new URL(maskable.src, document.baseURI).href;
      await image.decode();
      const canvas = document.createElement('canvas');
      canvas.width = image.naturalWidth;
      canvas.height = image.naturalHeight;
      const ctx = canvas.getContext('2d');
      ctx.drawImage(image, 0, 0);
      const { data, width, height } = ctx.getImageData(0, 0, canvas.width, canvas.height);
      // Every pixel outside the middle circle of 80 % of the width, which
      // any mask keeps, is the ground's colour: the picture lies inside it.
      const ground = data.slice(0, 4).join(',');
      let outside = 0;
      let other = 0;
      for (let y = 0; y < height; ++y) {
        for (let x = 0; x < width; ++x) {
          if (Math.hypot(x + 0.5 - width / 2, y + 0.5 - height / 2) <= 0.4 * width) continue;
          ++outside;
          const at = 4 * (y * width + x);
          if (data.slice(at, at + 4).join(',') !== ground) ++other;
        }
      }
      return { sizes: maskable.sizes, width, height, ground, outside, other };
    });
    assert.ok(icon, 'the manifest has a maskable icon');
    assert.ok(icon.width === icon.height && icon.width >= 512 && icon.sizes === `${icon.width}x${icon.height}`,
      `a square maskable icon of at least 512 px, as its sizes say: ${JSON.stringify(icon)}`);
    assert.ok(icon.ground.endsWith(',255'), 'its ground is opaque');
    assert.ok(icon.outside > 0 && icon.other === 0, `outside the safe zone only the ground: ${JSON.stringify(icon)}`);
    env.watch.check();
  } finally {
    await env.tearDown();
  }
});
