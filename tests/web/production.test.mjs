// The page players get keeps the game to itself: it has no hook for tests,
// nothing of the game's core is reachable from its window, and the hidden
// periods are nowhere in the page until Show Solution puts them there.  It
// is played here only through what a player has: its controls, and what
// they and the plot say.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import { menuCommand, PRODUCTION_SITE, setUp, WAIT } from './harness.mjs';

test('the production page plays without a test hook and hands out no way to the hidden periods', async (t) => {
  const html = readFileSync(join(PRODUCTION_SITE, 'index.html'), 'utf8');
  assert.doesNotMatch(html, /kymoraTest|paintedPoints\(\)\?\?/, 'no hook in the page');

  const env = await setUp({ root: PRODUCTION_SITE });
  t.after(() => env.tearDown());
  const page = await env.newPage();

  // The globals of an empty page of the same server, to tell the page's own apart.
  env.server.override('blank.html', Buffer.from('<!DOCTYPE html><title>blank</title>\n'));
  await page.goto(`${env.server.url}blank.html`, { waitUntil: 'load', timeout: WAIT.timeout });
  const blank = await page.evaluate(() => Object.getOwnPropertyNames(window));

  await page.goto(env.server.url, { waitUntil: 'load', timeout: WAIT.timeout });
  // The first trace is drawn and described: the plot is named with it.
  await page.waitForFunction(() => /^The trace /.test(document.getElementById('plot').getAttribute('aria-label') ?? ''), WAIT);
  const found = await page.evaluate((before) => {
    const known = new Set(before);
    // Less what the test's own browser driver puts there.
    const driver = /^(puppeteer_|__ariaQuerySelector|__kymoraDriver)/;
    const added = Object.getOwnPropertyNames(window).filter((name) => !known.has(name) && !driver.test(name));
    // Anything reachable from a global that looks like the game's core.
    const core = added.filter((name) => {
      const v = window[name];
      return v && typeof v === 'object' && ('WebGame' in v || 'game' in v || 'core' in v || v instanceof WebAssembly.Memory);
    });
    return { hook: 'kymoraTest' in window, added, core };
  }, blank);
  assert.equal(found.hook, false, 'no window.kymoraTest');
  assert.deepEqual(found.core, [], `globals that lead to the core: ${found.added.join(', ')}`);
  // The one global of its own is the first script's message function, which
  // shows why the game did not start and holds nothing of the game.
  assert.deepEqual(found.added, ['kymoraMessage'], 'the page adds no other globals');

  // The hidden periods' boxes hold nothing of the game.
  const solutionRow = () => page.evaluate(() => Array.from({ length: 6 }, (_, i) => {
    const box = document.getElementById(`period${6 + i}`);
    return { hidden: box.hidden, value: box.value };
  }));
  for (const box of await solutionRow()) assert.deepEqual(box, { hidden: true, value: '' });

  // It plays: the first arrow steps the first setting, as its box shows.
  const first = () => page.$eval('#period0', (box) => box.value);
  const before = await first();
  await page.click('#up0');
  await page.waitForFunction((was) => document.getElementById('period0').value !== was, WAIT, before);
  assert.equal(await first(), ' 1');

  // Show Solution, chosen from its menu, is the one way to the hidden periods.
  await menuCommand(page, 'GAmeMenu', 'ShowSolutionMenu');
  await page.waitForFunction(() => !document.getElementById('period6').hidden, WAIT);
  const shown = (await solutionRow()).slice(0, 3);
  for (const box of shown) assert.match(box.value, /^ ?\d+$/, 'a whole hidden period, shown');
});
