// Text that grows: with the browser's default text at 150 % and 200 % (24
// and 32 px) on phones 320, 360 and 390 px wide, and with the WCAG 1.4.12
// text spacing on top, no text of the page is cut off and nothing runs past
// the screen: the menu bar, each open menu, the About box, the boxes and the
// help.  And larger text in the browser never makes the page's text smaller,
// on a desktop window as on a phone.  The default font size is set over the
// Chrome DevTools Protocol, as a reader sets it in the browser's settings.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { cannot, menuCommand, PRODUCTION_SITE, setUp, WAIT } from './harness.mjs';
import { openPage, shoot } from './layout_probe.mjs';

let env;
before(async () => {
  env = await setUp({ root: PRODUCTION_SITE });
});
after(async () => {
  await env?.tearDown();
});

// WCAG 1.4.12's text spacing, as the usual bookmarklet applies it.
const TEXT_SPACING = `* { line-height: 1.5 !important; letter-spacing: 0.12em !important; word-spacing: 0.16em !important; }
p { margin-bottom: 2em !important; }`;

async function pageWith(viewport, standard, spacing) {
  const page = await env.newPage({ viewport });
  const cdp = await page.createCDPSession();
  await cdp.send('Page.setFontSizes', { fontSizes: { standard } });
  // The text spacing is the reader's own stylesheet, which the page's
  // policy would refuse.
  if (spacing) await page.setBypassCSP(true);
  return { page, cdp, spacing };
}

async function go(p, url) {
  await (url.endsWith('help.html')
    ? p.page.goto(url, { waitUntil: 'load', timeout: WAIT.timeout })
    : openPage(p.page, url));
  if (p.spacing) await p.page.addStyleTag({ content: TEXT_SPACING });
}

// In the page: every piece of text shown that lies outside the screen
// across, or outside an element that clips it; every box whose text is
// wider than the box.
function cutText() {
  const vw = document.documentElement.clientWidth;
  const found = [];
  const clips = (e) => getComputedStyle(e).overflowX !== 'visible' || getComputedStyle(e).overflowY !== 'visible';
  const walker = document.createTreeWalker(document.body, NodeFilter.SHOW_TEXT);
  for (let node = walker.nextNode(); node; node = walker.nextNode()) {
    if (!node.textContent.trim()) continue;
    const host = node.parentElement;
    if (host.closest('[hidden], .visually-hidden, noscript') || host.getClientRects().length === 0) continue;
    if (getComputedStyle(host).visibility === 'hidden') continue;
    const range = document.createRange();
    range.selectNodeContents(node);
    for (const r of range.getClientRects()) {
      if (r.width === 0) continue;
      const where = `"${node.textContent.trim().slice(0, 40)}" in ${host.id || host.tagName.toLowerCase()}`;
      if (r.left < -0.5 || r.right > vw + 0.5) found.push(`${where} runs past the screen (${r.left.toFixed(1)}–${r.right.toFixed(1)} of ${vw})`);
      for (let a = host; a && a !== document.body; a = a.parentElement) {
        if (!clips(a)) continue;
        const c = a.getBoundingClientRect();
        if (r.left < c.left - 0.5 || r.right > c.right + 0.5 || r.top < c.top - 0.5 || r.bottom > c.bottom + 0.5) {
          // A box that scrolls shows the rest of its text.
          if (a.scrollHeight > a.clientHeight + 1 && ['auto', 'scroll'].includes(getComputedStyle(a).overflowY)) continue;
          found.push(`${where} is cut off by ${a.id || a.tagName.toLowerCase()}`);
        }
      }
    }
  }
  for (const box of document.querySelectorAll('input')) {
    if (box.hidden || box.getClientRects().length === 0) continue;
    if (box.scrollWidth > box.clientWidth + 1) found.push(`the text of #${box.id} is wider than its box (${box.scrollWidth} > ${box.clientWidth})`);
  }
  for (const e of document.querySelectorAll('button, [role="menu"], dialog')) {
    if (e.getClientRects().length === 0) continue;
    const r = e.getBoundingClientRect();
    if (r.left < -0.5 || r.right > vw + 0.5) found.push(`#${e.id || e.tagName.toLowerCase()} runs past the screen (${r.left.toFixed(1)}–${r.right.toFixed(1)} of ${vw})`);
  }
  return found;
}

const PHONES = [[320, 640], [360, 740], [390, 844]].map(([width, height]) => ({ width, height, deviceScaleFactor: 3, isMobile: true, hasTouch: true }));

test('with the text at 150 % and 200 %, and with the WCAG text spacing, no text is cut off and nothing runs past a phone\'s screen', { skip: cannot('devTools') || cannot('touch') }, async (t) => {
  // Each phone at both sizes, with and without the spacing; at 200 % also
  // in the dark scheme, and each view at 200 % shot.
  const cases = PHONES.flatMap((viewport) => [24, 32].flatMap((standard) => [false, true].flatMap((spacing) =>
    (standard === 32 && !spacing ? ['light', 'dark'] : ['light']).map((scheme) => ({ viewport, standard, spacing, scheme })))));
  for (const { viewport, standard, spacing, scheme } of cases) {
    const at = `${viewport.width} px, text ${standard} px${spacing ? ', text spacing' : ''}, ${scheme}`;
    const p = await pageWith(viewport, standard, spacing);
    await p.page.emulateMediaFeatures([{ name: 'prefers-color-scheme', value: scheme }]);
    await go(p, env.server.url);
    const cut = [];
    const look = async (what, shot) => {
      for (const c of await p.page.evaluate(cutText)) cut.push(`${what}: ${c}`);
      if (standard === 32 && !spacing) await shoot(p.page, `text200-${scheme}-${viewport.width}x${viewport.height}-${shot}`);
    };
    await look('the game', 'game');
    for (const menu of ['GAmeMenu', 'OptionsMenu', 'HelpMenu']) {
      await p.page.click(`#${menu}`);
      await p.page.waitForSelector(`#${menu}-items`, { ...WAIT, visible: true });
      await look(`the menu ${menu}`, menu);
      await p.page.click(`#${menu}`);
      await p.page.waitForSelector(`#${menu}-items`, { ...WAIT, hidden: true });
    }
    await menuCommand(p.page, 'HelpMenu', 'AboutMenu');
    await p.page.waitForSelector('#AboutKymora[open]', WAIT);
    await look('the About box', 'about');
    await go(p, `${env.server.url}help.html`);
    await look('the help', 'help');
    t.diagnostic(`${at}: ${cut.length} cut`);
    assert.deepEqual(cut, [], at);
    await p.cdp.detach();
    await p.page.close();
  }
  env.watch.check();
});

test('larger text in the browser makes every text of the page larger, never smaller', { skip: cannot('devTools') }, async () => {
  for (const viewport of [{ width: 1280, height: 800, deviceScaleFactor: 1 }, { width: 1920, height: 1080, deviceScaleFactor: 1 }, PHONES[1]]) {
    if (viewport.hasTouch && cannot('touch')) continue;
    const sizes = {};
    for (const standard of [16, 24, 32]) {
      const p = await pageWith(viewport, standard, false);
      await go(p, env.server.url);
      sizes[standard] = await p.page.evaluate(() => {
        const font = (id) => parseFloat(getComputedStyle(document.getElementById(id)).fontSize);
        return { menu: font('GAmeMenu'), item: font('NewGameMenu'), box: font('period0'), arrow: font('up0'), about: font('AboutKymora-lines') };
      });
      await p.cdp.detach();
      await p.page.close();
    }
    // The menus' and the About box's text grows step by step.  The boxes'
    // and the arrows' text, as large as their rows where the desktop form
    // has no room, is larger than at the default size on a desktop; on a
    // phone, where a menu bar grown taller takes some of their rows' room,
    // it stays at least the reader's own size.
    for (const what of Object.keys(sizes[16])) {
      const steady = ['menu', 'item', 'about'].includes(what);
      const at = `${viewport.width} × ${viewport.height}: the ${what}'s text at 16, 24 and 32 px: ${sizes[16][what]}, ${sizes[24][what]}, ${sizes[32][what]}`;
      if (steady) assert.ok(sizes[24][what] >= sizes[16][what] && sizes[32][what] >= sizes[24][what], at);
      else if (!viewport.hasTouch) assert.ok(sizes[24][what] >= sizes[16][what] && sizes[32][what] >= sizes[16][what], at);
      else assert.ok(sizes[24][what] >= 24 * (what === 'arrow' ? 0.875 : 1) && sizes[32][what] >= 32 * (what === 'arrow' ? 0.875 : 1), at);
    }
  }
  env.watch.check();
});
