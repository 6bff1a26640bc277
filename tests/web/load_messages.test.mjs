// Honest messages on the way to the game: a module that arrives damaged
// (cut in half, with flipped bytes, empty, or a page of HTML in its place)
// is named as the game's file arrived damaged, with a way to reload, and
// never blamed on the browser; and while the game's file is still arriving
// over a slow network, the page says that it is loading and nothing else.
// Each visit a first one, in a browser context of its own, on the page
// players get.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { CORE_FILE, launchBrowser, PRODUCTION_SITE, Watch, WAIT } from './harness.mjs';
import { startReleaseServer } from './release_server.mjs';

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

async function visit() {
  const context = await browser.createBrowserContext();
  const page = await context.newPage();
  page.setDefaultTimeout(WAIT.timeout);
  await page.setViewport({ width: 1000, height: 760, deviceScaleFactor: 1 });
  return { context, page };
}

// The messages shown, each with its text.
const shown = (page) => page.evaluate(() => [...document.querySelectorAll('.message')]
  .filter((m) => m.getClientRects().length > 0)
  .map((m) => ({ id: m.id, text: m.innerText.replace(/\s+/g, ' ').trim() })));

const flipped = (bytes) => {
  const out = Buffer.from(bytes);
  for (const at of [4, 5, out.length >> 2, out.length >> 1]) out[at] ^= 0xff;
  return out;
};

test('a module that arrives damaged is named so, with a way to reload, not blamed on the browser', async () => {
  const good = server.file(CORE_FILE);
  const damages = [
    ['cut in half', good.subarray(0, good.length >> 1)],
    ['with flipped bytes', flipped(good)],
    ['empty', Buffer.alloc(0)],
    ['as a page of HTML', Buffer.from('<!DOCTYPE html><title>Not found</title><p>Not found</p>\n')],
  ];
  for (const [how, bytes] of damages) {
    server.reset();
    server.serve(CORE_FILE, bytes);
    const { context, page } = await visit();
    // The page reports the damage to its console as an error: its test's
    // business here.
    watch.mute(page);
    await page.goto(server.url, { waitUntil: 'load', timeout: WAIT.timeout });
    await page.waitForSelector('#damaged', { ...WAIT, visible: true });
    const messages = await shown(page);
    assert.deepEqual(messages.map((m) => m.id), ['damaged'], `${how}: the one message`);
    assert.match(messages[0].text, /arrived damaged or incomplete[\s\S]*Reload the page/, `${how}: what the message says`);
    assert.doesNotMatch(messages[0].text, /browser/i, `${how}: the browser is not blamed`);
    assert.equal(await page.$eval('#damaged a', (a) => new URL(a.href).pathname), new URL(server.url).pathname, `${how}: the reload link`);
    assert.equal(await page.$eval('#window', (e) => e.getClientRects().length > 0), false, `${how}: no dead game window`);
    await context.close();
  }
  server.reset();
});

test('while the game\'s file is still arriving, the page says it is loading, and then the game starts', async (t) => {
  server.reset();
  // The module trickles in over 14 s, longer than any of the page's timers.
  server.trickle(CORE_FILE, 14_000);
  const { context, page } = await visit();
  watch.page(page);
  const from = Date.now();
  await page.goto(server.url, { waitUntil: 'domcontentloaded', timeout: WAIT.timeout });
  const seen = [];
  while (Date.now() - from < 11_000) {
    seen.push(...(await shown(page)).map((m) => `${m.id}: ${m.text}`));
    await new Promise((ok) => { setTimeout(ok, 500); });
  }
  const said = [...new Set(seen)];
  t.diagnostic(`said while arriving: ${said.join(' | ')}`);
  assert.deepEqual(said, ['starting: Kymora is loading…'], 'only that the game is loading');
  await page.waitForFunction(() => /^The trace /.test(document.getElementById('plot').getAttribute('aria-label') ?? ''), WAIT);
  assert.deepEqual(await shown(page), [], 'no message once the game has started');
  await context.close();
  server.reset();
  watch.check();
});
