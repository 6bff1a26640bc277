// The setting boxes as a phone's or a keyboard's player meets them: the
// keyboard each asks for can type a point and a minus sign in any locale;
// Up and Down step a wave as its arrows do and say what they say; a paste
// reaches the game as pasted, carriage returns included; and the focus the
// page gives the plot at the start shows its ring only once the keyboard is
// used.  Played on the page players get, through its DOM.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { PRODUCTION_SITE, setUp, WAIT } from './harness.mjs';
import { openPage } from './layout_probe.mjs';

let env;
before(async () => {
  env = await setUp({ root: PRODUCTION_SITE });
});
after(async () => {
  await env?.tearDown();
});

const value = (page, i) => page.$eval(`#period${i}`, (e) => ({ text: e.value, now: e.getAttribute('aria-valuenow') }));
// What the live region says next: it is emptied, then given the words.
async function nextWords(page, act) {
  await page.evaluate(() => { window.kymoraHeard = null; });
  await page.evaluate(() => {
    const live = document.getElementById('live');
    new MutationObserver((changes, watch) => {
      if (live.textContent) {
        window.kymoraHeard = live.textContent;
        watch.disconnect();
      }
    }).observe(live, { childList: true, characterData: true, subtree: true });
  });
  await act();
  await page.waitForFunction(() => window.kymoraHeard !== null, WAIT);
  return page.evaluate(() => window.kymoraHeard);
}

test('every setting box asks for a keyboard with a point and a minus sign, never a locale\'s decimal pad', async () => {
  const page = await env.newPage();
  await openPage(page, env.server.url);
  const modes = await page.$$eval('input.box', (boxes) => boxes.map((b) => ({ id: b.id, mode: b.getAttribute('inputmode'), type: b.type })));
  for (const box of modes) {
    // "numeric" is a pad of digits; "decimal" offers the locale's separator,
    // a comma in many places, which the game does not read as a point.
    assert.ok(box.mode === null || box.mode === 'text', `#${box.id} asks for inputmode ${box.mode}`);
    assert.equal(box.type, 'text', `#${box.id} is a text box`);
  }
  await page.close();
  env.watch.check();
});

test('Up and Down in a setting box step its wave as its arrows do, and say the same', async () => {
  const page = await env.newPage();
  await openPage(page, env.server.url);
  await page.focus('#period1');
  const up = await nextWords(page, () => page.keyboard.press('ArrowUp'));
  assert.deepEqual(await value(page, 1), { text: ' 1', now: '1' }, 'ArrowUp steps the setting up');
  const down = await nextWords(page, () => page.keyboard.press('ArrowDown'));
  assert.deepEqual(await value(page, 1), { text: ' 0', now: '0' }, 'ArrowDown steps it down');
  assert.equal(await page.evaluate(() => document.activeElement.id), 'period1', 'the focus stays in the box');
  // The arrows, from the same states, say the same words.
  assert.equal(await nextWords(page, () => page.click('#up1')), up, 'the up arrow says what ArrowUp said');
  assert.equal(await nextWords(page, () => page.click('#down1')), down, 'the down arrow says what ArrowDown said');
  // Down from 0 wraps to 15, as the arrow does.
  await page.focus('#period1');
  await nextWords(page, () => page.keyboard.press('ArrowDown'));
  assert.deepEqual(await value(page, 1), { text: ' 15', now: '15' }, 'ArrowDown from 0 gives 15');
  await page.close();
  env.watch.check();
});

test('a paste reaches the game as pasted, carriage returns and line feeds included', async (t) => {
  const page = await env.newPage();
  await openPage(page, env.server.url);
  // A paste made by a script carries its text in Chromium; Firefox gives
  // such an event an empty clipboard, and its automation cannot fill the
  // system's.
  const carries = await page.evaluate(() => {
    const data = new DataTransfer();
    data.setData('text/plain', 'x');
    let found = null;
    const look = (e) => { found = e.clipboardData?.getData('text/plain'); };
    document.addEventListener('paste', look, { once: true });
    document.body.dispatchEvent(new ClipboardEvent('paste', { clipboardData: data, bubbles: true, cancelable: true }));
    return found === 'x';
  });
  if (!carries) {
    t.skip('this engine gives a paste event made by a script an empty clipboard');
    await page.close();
    return;
  }
  // Each: what the box holds, the selection, the pasted text, and the
  // setting the game reads from the text that results.
  const cases = [
    { held: '', paste: '1\r2', now: '1' },
    // A line feed is dropped, as spaces and tabs are; a carriage return
    // ends the number.
    { held: '', paste: '1\n2', now: '12' },
    { held: '', paste: '\r\n7', now: '0' },
    { held: ' 3', from: 2, to: 2, paste: '\r9', now: '3' },
    { held: ' 3', from: 0, to: 2, paste: '2.5', now: '2.5' },
    { held: '', paste: '-4', now: '-4' },
  ];
  for (const c of cases) {
    const at = JSON.stringify(c);
    const shown = await page.evaluate(({ held, from, to, paste }) => {
      const box = document.getElementById('period2');
      box.focus();
      box.value = held;
      box.dispatchEvent(new InputEvent('input', { bubbles: true, inputType: 'insertText', data: held }));
      box.setSelectionRange(from ?? held.length, to ?? held.length);
      const data = new DataTransfer();
      data.setData('text/plain', paste);
      const event = new ClipboardEvent('paste', { clipboardData: data, bubbles: true, cancelable: true });
      box.dispatchEvent(event);
      return { taken: event.defaultPrevented, now: box.getAttribute('aria-valuenow') };
    }, c);
    assert.equal(shown.taken, true, `${at}: the page takes the paste`);
    assert.equal(shown.now, c.now, `${at}: the game reads the pasted text as pasted`);
  }
  await page.close();
  env.watch.check();
});

test('the plot has the focus at the start, and shows its ring only once the keyboard is used', async () => {
  const page = await env.newPage();
  await openPage(page, env.server.url);
  const ring = () => page.evaluate(() => ({
    focused: document.activeElement?.id,
    outline: getComputedStyle(document.getElementById('plot')).outlineStyle,
  }));
  assert.deepEqual(await ring(), { focused: 'plot', outline: 'none' }, 'no ring before any key');
  await page.keyboard.press('Shift');
  assert.deepEqual(await ring(), { focused: 'plot', outline: 'solid' }, 'the ring once a key is pressed');
  await page.close();
  env.watch.check();
});
