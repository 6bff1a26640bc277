// What the page's layout tests measure, in the page, through the DOM alone:
// the controls' boxes, the share of the screen they leave empty, whether
// any text is cut off or anything runs past the screen.
import { mkdirSync } from 'node:fs';
import { join } from 'node:path';
import { menuCommand, WAIT } from './harness.mjs';

// A screenshot into KYMORA_SCREENSHOTS (the web build's
// screenshots/<engine>/ under ctest), to be looked at.
export async function shoot(page, name) {
  const folder = process.env.KYMORA_SCREENSHOTS;
  if (!folder) return;
  mkdirSync(folder, { recursive: true });
  await page.screenshot({ path: join(folder, `${name}.png`) });
}

// Opens the page and waits until its first trace is drawn and named.
export async function openPage(page, url) {
  await page.goto(url, { waitUntil: 'load', timeout: WAIT.timeout });
  await page.waitForFunction(() => /^The trace /.test(document.getElementById('plot')?.getAttribute('aria-label') ?? ''), WAIT);
}

// Adds waves until `count` are in play, then shows the solution if asked.
export async function playWith(page, count, { solution = false } = {}) {
  for (let n = 3; n < count; ++n) {
    await menuCommand(page, 'OptionsMenu', 'AddWaveMenu');
    await page.waitForSelector(`#period${n}`, { ...WAIT, visible: true });
  }
  if (solution) {
    await menuCommand(page, 'GAmeMenu', 'ShowSolutionMenu');
    await page.waitForSelector('#period6', { ...WAIT, visible: true });
  }
  // Two frames, so that the plot has followed its new size.
  await page.evaluate(() => new Promise((ok) => requestAnimationFrame(() => requestAnimationFrame(ok))));
}

// In the page: the plot, each shown box and arrow, the menu titles; the
// share of the viewport not covered by any of them (sampled every 2 px).
export function measureLayout() {
  const vw = document.documentElement.clientWidth;
  const vh = document.documentElement.clientHeight;
  const shown = (e) => e && !e.hidden && e.getClientRects().length > 0;
  const rect = (e) => {
    const r = e.getBoundingClientRect();
    return { left: r.left, top: r.top, right: r.right, bottom: r.bottom, width: r.width, height: r.height };
  };
  const controls = [...document.querySelectorAll("#plot, .box, .arrow, #menubar")].filter(shown);
  const rects = controls.map(rect);
  let empty = 0;
  let all = 0;
  for (let y = 1; y < vh; y += 2) {
    for (let x = 1; x < vw; x += 2) {
      ++all;
      if (!rects.some((r) => x >= r.left && x < r.right && y >= r.top && y < r.bottom)) ++empty;
    }
  }
  const boxes = [...document.querySelectorAll('.box.setting')].filter(shown).map((e) => ({
    id: e.id, ...rect(e), font: parseFloat(getComputedStyle(e).fontSize),
  }));
  return {
    viewport: { width: vw, height: vh },
    document: { width: document.documentElement.scrollWidth, height: document.documentElement.scrollHeight },
    plot: rect(document.getElementById('plot')),
    boxes,
    empty: empty / all,
  };
}
