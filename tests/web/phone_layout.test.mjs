// The page on a phone and on every window from 320 × 240 to 3840 × 2160:
// the plot across a phone's screen, boxes no taller than 2.5 times their
// text, little of the screen left empty, the plot kept whole when the
// solution is shown on a phone turned, and no document larger than its
// window wherever the game fits, so that no scrollbar shows that nothing
// needs.  Measured through the DOM of the page players get.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { cannot, PRODUCTION_SITE, setUp } from './harness.mjs';
import { measureLayout, openPage, playWith, shoot } from './layout_probe.mjs';

let env;
before(async () => {
  env = await setUp({ root: PRODUCTION_SITE });
});
after(async () => {
  await env?.tearDown();
});

// A phone's screen; where the engine cannot make the pointer coarse, a
// window of the same size with a fine one (its targets 24 px, not 44),
// which the same layout rules fill.
const phone = (width, height) => (cannot('touch') || cannot('coarsePointer')
  ? { width, height, deviceScaleFactor: 1 }
  : { width, height, deviceScaleFactor: 3, isMobile: true, hasTouch: true });
// A screen this engine's automation cannot give a page, with the reason.
function cannotShow(viewport) {
  if (viewport.hasTouch) return cannot('touch') || cannot('coarsePointer');
  return viewport.width < 447 ? cannot('narrowWindow') : false;
}

// Measured in light and dark; shot in both.
async function measured(viewport, waves, solution) {
  let found;
  for (const scheme of ['light', 'dark']) {
    const page = await env.newPage({ viewport });
    if (!cannot('devTools')) await page.emulateMediaFeatures([{ name: 'prefers-color-scheme', value: scheme }]);
    await openPage(page, env.server.url);
    await playWith(page, waves, { solution });
    found = await page.evaluate(measureLayout);
    await shoot(page, `phone-${scheme}-${viewport.width}x${viewport.height}-${waves}${solution ? '-solution' : ''}`);
    await page.close();
    if (cannot('devTools')) break;
  }
  return found;
}

const PORTRAIT = [phone(360, 740), phone(390, 844), phone(412, 915)];
const LANDSCAPE = [phone(740, 360), phone(844, 390)];

test('upright on a phone, the plot spans the screen, no box is taller than 2.5 times its text, and at most a tenth of the screen is empty', { skip: cannotShow(PORTRAIT[0]) }, async (t) => {
  for (const viewport of PORTRAIT) {
    for (const [waves, solution] of [[3, false], [6, true]]) {
      const at = `${viewport.width} × ${viewport.height}, ${waves} waves${solution ? ', the solution shown' : ''}`;
      const m = await measured(viewport, waves, solution);
      t.diagnostic(`${at}: plot ${m.plot.width.toFixed(0)} × ${m.plot.height.toFixed(0)} (${(100 * m.plot.width / m.viewport.width).toFixed(1)} % of the width), ` +
        `empty ${(100 * m.empty).toFixed(1)} %, boxes ${m.boxes.map((b) => `${b.height.toFixed(0)}/${b.font.toFixed(0)}`).join(' ')}`);
      assert.ok(m.plot.width >= 0.95 * m.viewport.width, `${at}: the plot spans ${m.plot.width} of ${m.viewport.width} px`);
      assert.equal(m.boxes.length, waves, `${at}: a setting box for each wave`);
      for (const box of m.boxes) {
        assert.ok(box.height <= 2.5 * box.font + 0.5, `${at}: #${box.id} is ${box.height} px tall around text of ${box.font} px`);
      }
      assert.ok(m.empty <= 0.10, `${at}: ${(100 * m.empty).toFixed(1)} % of the screen is empty`);
      assert.ok(m.document.width <= m.viewport.width && m.document.height <= m.viewport.height, `${at}: the page fits the screen`);
    }
  }
  env.watch.check();
});

test('turned on a phone, Show Solution keeps the plot as large as it was', { skip: cannotShow(LANDSCAPE[0]) }, async (t) => {
  for (const viewport of LANDSCAPE) {
    for (const waves of [3, 6]) {
      const at = `${viewport.width} × ${viewport.height}, ${waves} waves`;
      const without = await measured(viewport, waves, false);
      const shown = await measured(viewport, waves, true);
      const area = (m) => m.plot.width * m.plot.height;
      t.diagnostic(`${at}: plot ${without.plot.width.toFixed(0)} × ${without.plot.height.toFixed(0)}, with the solution ` +
        `${shown.plot.width.toFixed(0)} × ${shown.plot.height.toFixed(0)} (${(100 * area(shown) / area(without)).toFixed(1)} %), ` +
        `empty ${(100 * without.empty).toFixed(1)} % and ${(100 * shown.empty).toFixed(1)} %`);
      assert.ok(area(shown) >= 0.9 * area(without), `${at}: the solution keeps ${(100 * area(shown) / area(without)).toFixed(1)} % of the plot`);
      for (const m of [without, shown]) {
        for (const box of m.boxes) assert.ok(box.height <= 2.5 * box.font + 0.5, `${at}: #${box.id} is ${box.height} px tall around text of ${box.font} px`);
        assert.ok(m.document.width <= m.viewport.width && m.document.height <= m.viewport.height, `${at}: the page fits the screen`);
      }
    }
  }
  env.watch.check();
});

// Wherever the game fits, the document is no larger than the window: a
// document one pixel taller brings a classic scrollbar, which narrows the
// page and moves the form.  Wide desktops among them, and at 1920 px every
// height from 860 to 1192 in steps.
const SWEEP = [
  [320, 240], [360, 480], [480, 320], [640, 480], [800, 600], [1024, 768], [1280, 720], [1280, 800], [1366, 768],
  [1440, 900], [1600, 900], [1920, 1080], [2560, 1080], [2560, 1440], [3440, 1440], [3840, 1600], [3840, 2160],
  ...Array.from({ length: 12 }, (_, k) => [1920, 860 + 28 * k]), [1920, 1192],
];

test('from 320 × 240 to 3840 × 2160 the page is no larger than the window wherever the game fits', async (t) => {
  const page = await env.newPage();
  let fits = 0;
  for (const [width, height] of SWEEP) {
    const viewport = { width, height, deviceScaleFactor: 1 };
    const reason = cannotShow(viewport);
    if (reason) {
      t.diagnostic(`${width} × ${height} left out: ${reason}`);
      continue;
    }
    await page.setViewport(viewport);
    if (fits === 0) await openPage(page, env.server.url);
    await page.evaluate(() => new Promise((ok) => requestAnimationFrame(() => requestAnimationFrame(ok))));
    const found = await page.evaluate(() => {
      const root = document.documentElement;
      // The game fits where its controls' least sizes do: the menu bar, the
      // plot's least width and the rows' least heights; the page then needs
      // no more than the window.
      const main = document.getElementById('client');
      const need = [...main.children].filter((e) => e.getClientRects().length > 0 && !e.classList.contains('visually-hidden'))
        .reduce((bottom, e) => Math.max(bottom, e.getBoundingClientRect().bottom + scrollY), 0);
      return { width: root.clientWidth, height: root.clientHeight, scrollWidth: root.scrollWidth, scrollHeight: root.scrollHeight, need };
    });
    const at = `${width} × ${height}`;
    assert.ok(found.scrollWidth <= found.width, `${at}: nothing runs past the window's side (${found.scrollWidth} > ${found.width})`);
    if (found.need <= found.height) {
      ++fits;
      assert.ok(found.scrollHeight <= found.height, `${at}: the page is ${found.scrollHeight} px tall in a window of ${found.height}`);
    } else {
      t.diagnostic(`${at}: the game needs ${found.need} px, more than the window's ${found.height}; the page scrolls`);
    }
  }
  assert.ok(fits >= SWEEP.length - 3, `the game fits at ${fits} of ${SWEEP.length} sizes`);
  await page.close();
  env.watch.check();
});
