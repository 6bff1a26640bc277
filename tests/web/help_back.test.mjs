// Kymora Help shows the help document over the game, and every way back
// from it (the document's own link back, the box's button, Escape) returns
// the player to the game they were playing, as they left it: the same page,
// the same settings, the focus where it was; no second game starts, in this
// tab or another.  Played on the page players get, through its DOM.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { menuCommand, PRODUCTION_SITE, setUp, WAIT } from './harness.mjs';
import { openPage } from './layout_probe.mjs';

let env;
before(async () => {
  env = await setUp({ root: PRODUCTION_SITE });
});
after(async () => {
  await env?.tearDown();
});

// What the player left: the boxes, the plot's words, and a mark on this
// document that a new page would not have.
const state = (page) => page.evaluate(() => ({
  boxes: [...document.querySelectorAll('input.box')].map((b) => (b.hidden ? null : b.value)),
  plot: document.getElementById('plot').getAttribute('aria-label'),
  same: window.kymoraLeftHere === true,
}));

const WAYS = [
  ['the box\'s button', (page) => page.click('#HelpBox-back')],
  ['Escape in the help', async (page) => {
    await page.evaluate(() => document.getElementById('HelpBox-frame').contentDocument.querySelector('main a').focus());
    await page.keyboard.press('Escape');
  }],
  ['Escape on the button', async (page) => {
    await page.focus('#HelpBox-back');
    await page.keyboard.press('Escape');
  }],
];

test('Kymora Help opens the help over the game, and each way back returns to the same game as it was', async () => {
  const page = await env.newPage();
  // The tabs the browser has, where its automation can list them.
  const pages = async () => (typeof env.browser.pages === 'function' ? (await env.browser.pages()).length : null);
  await openPage(page, env.server.url);
  const count = await pages();
  await page.click('#up0');
  await page.click('#up0');
  await page.click('#up1');
  await page.waitForFunction(() => document.getElementById('period1').value === ' 1', WAIT);
  await page.evaluate(() => { window.kymoraLeftHere = true; });
  const left = await state(page);
  for (const [way, back] of WAYS) {
    await page.focus('#period1');
    await menuCommand(page, 'HelpMenu', 'StartHelpMenu');
    await page.waitForSelector('#HelpBox[open]', WAIT);
    // The help document, in its frame (of the same origin, read from the page).
    await page.waitForFunction(() => {
      const inside = document.getElementById('HelpBox-frame')?.contentDocument;
      return inside?.readyState === 'complete' && inside.title === 'Kymora Help' && document.getElementById('HelpBox-frame').title === inside.title;
    }, WAIT);
    const help = await page.evaluate(() => {
      const frame = document.getElementById('HelpBox-frame');
      const link = frame.contentDocument.querySelector('header a[href="./"]');
      return { path: new URL(frame.contentWindow.location.href).pathname, link: link ? link.getClientRects().length : -1 };
    });
    assert.equal(help.path, new URL('help.html', env.server.url).pathname, 'the help document beside the page');
    // Its own link back, which would load a game of its own, is not shown.
    assert.equal(help.link, 0, 'no link to a new game');
    await back(page);
    await page.waitForSelector('#HelpBox:not([open])', WAIT);
    assert.deepEqual(await state(page), left, `${way}: the same game, as it was`);
    assert.equal(new URL(page.url()).pathname, new URL(env.server.url).pathname, `${way}: the game's own page`);
    assert.equal(await page.evaluate(() => document.activeElement?.id), 'period1', `${way}: the focus where it was`);
    assert.equal(await pages(), count, `${way}: no other tab opened`);
  }
  await page.close();
  env.watch.check();
});
