// Plays the game in headless Chromium with the pointer and the keyboard, as
// a player would, and checks every control against what the core says: the
// site's module in node, played with the same events on the same clock.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import {
  aboutLines, assertPageMatchesCore, cannot, expectedWords, formText, gameShown, menuCommand, openGame, pagePerFile, settled, snapshot, WAIT,
} from './harness.mjs';

let env;
let page;
pagePerFile((e, p) => { env = e; page = p; });

// A fresh game, checked for trouble afterwards.
async function fresh(seed = undefined) {
  await openGame(page, env.server.url, { seed });
  return snapshot(page);
}

async function press(id) {
  page.reference.click(id);
  await page.click(`#${id}`);
  await settled(page);
  return snapshot(page);
}

async function choose(menu, item) {
  await menuCommand(page, menu, item);
  await settled(page);
  return snapshot(page);
}

// Replaces what box i holds by typing `text` key by key.
async function typeInto(i, text) {
  await page.click(`#period${i}`, { clickCount: 3 });
  await page.keyboard.down('Control');
  await page.keyboard.press('a');
  await page.keyboard.up('Control');
  await page.keyboard.press('Backspace');
  await page.keyboard.type(text);
  page.reference.typeKeys(i, text);
  await settled(page);
  return snapshot(page);
}

// The game's rules are the core's, tested in its own suites; here the page
// is played as a player plays it, and after each step it must show what the
// core says: every box's text, what is shown, enabled and checked, and the
// plot's description.

test('the start form is the core\'s: three waves at 0 with their arrows, the rest hidden', async () => {
  const s = await fresh();
  assertPageMatchesCore(assert, s, 'start');
  for (let i = 0; i < 12; ++i) assert.equal(s.boxes[i].shown, i < 3, `box ${i}`);
  for (let i = 0; i < 3; ++i) assert.equal(s.boxes[i].value, s.formatted.setting[i], `box ${i}`);
  s.arrows.forEach((a, i) => assert.deepEqual([a.upShown, a.downShown], [i < 3, i < 3], `arrows ${i}`));
  assert.ok(s.description.length > 0, 'the first trace is described');
  assert.equal(await page.title(), formText('title'));
  env.watch.check();
});

test('each arrow steps its own wave, and its box shows the core\'s new text, across the wrap too', async () => {
  await fresh();
  const presses = ['down0', 'up0', ...Array(16).fill('up0'), 'up2', 'down1', 'down2', 'up1'];
  for (const [k, id] of presses.entries()) {
    const before = await snapshot(page);
    const s = await press(id);
    const wave = Number(id.at(-1));
    assertPageMatchesCore(assert, s, `press ${k}, ${id}`);
    assert.equal(s.boxes[wave].value, s.formatted.setting[wave], `press ${k}: box ${wave} shows the core's text`);
    assert.notEqual(s.state.periodSetting[wave], before.state.periodSetting[wave], `press ${k} stepped wave ${wave}`);
    for (const other of [0, 1, 2].filter((i) => i !== wave)) {
      assert.equal(s.state.periodSetting[other], before.state.periodSetting[other], `press ${k} left wave ${other}`);
    }
  }
  env.watch.check();
});

test('typing reaches the core key by key, the box keeps what was typed, and the arrows write it anew', async () => {
  await fresh();
  const before = await snapshot(page);
  let s = await typeInto(0, '7.5');
  assert.equal(s.boxes[0].value, '7.5', 'the box keeps what was typed');
  assert.equal(s.boxes[0].coreText, '7.5');
  assert.equal(s.redraws - before.redraws, 2, 'one redraw each for "7" and "7.5"');
  assert.notEqual(s.description, before.description);
  // Keys that leave the value as it is redraw nothing.
  const same = s.redraws;
  await page.keyboard.type('0x');
  page.reference.typeKeys(0, '0x', { emptied: false });
  await settled(page);
  s = await snapshot(page);
  assert.equal(s.redraws, same, '"7.50x" is still 7.5');
  assert.equal(s.boxes[0].value, '7.50x');
  s = await press('up0');
  assert.equal(s.boxes[0].value, s.formatted.setting[0], 'the arrow writes the box anew');
  s = await typeInto(1, '&H0C');
  assertPageMatchesCore(assert, s, 'after typing');
  env.watch.check();
});

test('High Fidelity shows its check mark as the core sets it, and the form the new game', async () => {
  await fresh();
  await press('up0');
  let s = await choose('OptionsMenu', 'HighFidelityMenu');
  assert.equal(s.menus.HighFidelity.checked, 'true');
  assertPageMatchesCore(assert, s, 'high fidelity');
  for (const id of ['up0', 'down0', 'down0', 'down0', 'up0']) {
    s = await press(id);
    assertPageMatchesCore(assert, s, `high fidelity, ${id}`);
    assert.equal(s.boxes[0].value, s.formatted.setting[0]);
  }
  s = await choose('OptionsMenu', 'HighFidelityMenu');
  assert.equal(s.menus.HighFidelity.checked, 'false');
  assertPageMatchesCore(assert, s, 'whole periods again');
  env.watch.check();
});

test('Add Wave and Remove Wave show and hide the waves\' controls, and a disabled item does nothing', async () => {
  await fresh();
  let s;
  for (let n = 4; n <= 6; ++n) {
    s = await choose('OptionsMenu', 'AddWaveMenu');
    assertPageMatchesCore(assert, s, `${n} waves`);
    for (let i = 0; i < 6; ++i) assert.equal(s.boxes[i].shown, i < n, `box ${i} with ${n} waves`);
  }
  assert.equal(s.menus.AddWave.disabled, true, 'Add Wave shown disabled');
  // A disabled item does nothing when clicked.
  const six = s;
  await page.click('#OptionsMenu');
  await page.waitForSelector('#AddWaveMenu', { ...WAIT, visible: true });
  await page.click('#AddWaveMenu');
  await page.keyboard.press('Escape');
  page.reference.menu('AddWaveMenu');
  await settled(page);
  s = await snapshot(page);
  assert.deepEqual(s.state, six.state, 'the disabled Add Wave changed the game');
  assert.equal(s.plotLabel, six.plotLabel, 'the disabled Add Wave drew a new game');
  for (let n = 5; n >= 1; --n) {
    s = await choose('OptionsMenu', 'RemoveWaveMenu');
    assertPageMatchesCore(assert, s, `${n} waves`);
  }
  assert.equal(s.menus.RemoveWave.disabled, true, 'Remove Wave shown disabled');
  s.arrows.forEach((a, i) => assert.equal(a.upShown, i === 0, `arrows ${i} with one wave`));
  env.watch.check();
});

test('Show Solution shows the hidden periods in readable, read-only boxes; New Game hides them', async () => {
  await fresh();
  await choose('OptionsMenu', 'AddWaveMenu');
  await press('up1');
  let s = await choose('GAmeMenu', 'ShowSolutionMenu');
  assertPageMatchesCore(assert, s, 'solution shown');
  const n = s.state.waveCount;
  for (let i = 0; i < 6; ++i) {
    const b = s.boxes[6 + i];
    assert.equal(b.shown, i < n, `solution box ${i} shown`);
    assert.equal(b.disabled, true, `solution box ${i} takes no typing`);
    if (i < n && s.exact) assert.equal(b.value, s.formatted.solution[i], `solution box ${i}`);
  }
  // The revealed periods can be read: their text is not greyed out to
  // nothing.
  const colour = await page.$eval('#period6', (e) => getComputedStyle(e).color);
  const background = await page.$eval('#period6', (e) => getComputedStyle(e).backgroundColor);
  assert.notEqual(colour, background);

  s = await choose('GAmeMenu', 'NewGameMenu');
  for (let i = 6; i < 12; ++i) assert.equal(s.boxes[i].shown, false, `solution box ${i - 6} hidden`);
  assertPageMatchesCore(assert, s, 'new game');
  env.watch.check();
});

test('the plot, pressed by a click, Space or Return, says the trace again, and the load\'s words are said once the page shows', async () => {
  await fresh();
  const live = () => page.$eval('#live', (e) => e.textContent);
  const load = await expectedWords(page, page.reference.updates[0].announce);
  assert.match(load, /^New game, 3 waves, whole periods\. The trace /);
  assert.equal(await live(), load, 'the load\'s words');
  for (const how of ['click', ' ', 'Enter']) {
    // An arrow first, so that the words the plot says are new ones.
    await press('up1');
    await page.waitForFunction((t) => document.getElementById('live').textContent === t, WAIT, await expectedWords(page));
    page.reference.plotPressed();
    const words = await expectedWords(page);
    assert.equal(words, await page.$eval('#plot', (e) => e.getAttribute('aria-label')), 'the plot says its description');
    if (how === 'click') {
      await page.click('#plot');
    } else {
      await page.focus('#plot');
      await page.keyboard.press(how);
    }
    await page.waitForFunction((t) => document.getElementById('live').textContent === t, WAIT, words);
  }
  env.watch.check();
});

test('the About box is a modal dialog that Escape and OK close, giving focus back', async () => {
  await fresh();
  const lines = aboutLines();
  await page.focus('#up1');
  for (const close of ['Escape', 'OK']) {
    await page.click('#HelpMenu');
    await page.waitForSelector('#AboutMenu', { ...WAIT, visible: true });
    await page.click('#AboutMenu');
    await page.waitForFunction(() => document.getElementById('AboutKymora').open, WAIT);
    const shown = await page.evaluate(() => {
      const d = document.getElementById('AboutKymora');
      return {
        modal: d.matches(':modal'),
        focusInside: d.contains(document.activeElement),
        text: d.innerText,
      };
    });
    assert.equal(shown.modal, true, 'opened with showModal');
    assert.equal(shown.focusInside, true, 'focus moves into the dialog');
    for (const line of lines) assert.ok(shown.text.includes(line), `the About box says "${line}"`);
    // Modal: the game under it cannot be clicked.
    const blocked = await page.evaluate(() => {
      const r = document.getElementById('up0').getBoundingClientRect();
      const hit = document.elementFromPoint(r.x + r.width / 2, r.y + r.height / 2);
      return !document.getElementById('up0').contains(hit);
    });
    assert.equal(blocked, true, 'the arrows are covered while the box is open');
    if (close === 'Escape') {
      await page.keyboard.press('Escape');
    } else {
      const ok = await page.$$eval('#AboutKymora button', (bs) => bs.findIndex((b) => b.textContent.trim() === 'OK'));
      assert.ok(ok >= 0, 'the About box has an OK button');
      const buttons = await page.$$('#AboutKymora button');
      await buttons[ok].click();
    }
    await page.waitForFunction(() => !document.getElementById('AboutKymora').open, WAIT);
    const focus = await page.evaluate(() => {
      const a = document.activeElement;
      return {
        id: a?.id ?? '',
        body: a === document.body || a === null,
        inDialog: document.getElementById('AboutKymora').contains(a),
        visible: !!a && a.getClientRects().length > 0,
      };
    });
    assert.equal(focus.body, false, `focus returns to a control after ${close}`);
    assert.equal(focus.inDialog, false);
    assert.equal(focus.visible, true, `focus returns to a visible control, not ${focus.id}`);
  }
  env.watch.check();
});

// Kymora Help, and its way back to the same game: help_back.test.mjs.

test('Exit ends the game with a plain message and a way to play again', async () => {
  await fresh();
  await menuCommand(page, 'GAmeMenu', 'ExitMenu');
  await page.waitForSelector('#ended', { ...WAIT, visible: true });
  // The game's controls are gone; something visible says it has ended and
  // offers a button that starts it again.
  const shown = await page.evaluate(() => {
    const visible = (e) => !!e && !e.hidden && e.getClientRects().length > 0 && getComputedStyle(e).visibility !== 'hidden';
    const buttons = [...document.querySelectorAll('button')]
      .filter((b) => visible(b) && !b.disabled && !document.getElementById('menubar').contains(b));
    return {
      arrows: visible(document.getElementById('up0')),
      plot: visible(document.getElementById('plot')),
      buttons: buttons.map((b) => b.textContent.trim()),
      focus: document.activeElement?.textContent.trim() ?? '',
    };
  });
  assert.equal(shown.arrows, false, 'the arrows are gone after Exit');
  assert.deepEqual(shown.buttons.length, 1, `one button to play again: ${shown.buttons}`);
  assert.equal(shown.focus, shown.buttons[0], 'the focus is on it');
  const again = await page.evaluateHandle(() => document.activeElement);
  await Promise.all([page.waitForNavigation({ ...WAIT, waitUntil: 'load' }), again.asElement().click()]);
  await gameShown(page);
  assert.equal(await page.$eval('#ended', (e) => e.hidden), true, 'a new game');
  env.watch.check();
});

test('on a phone: the whole window fits the width and the arrows and menus work by touch', { skip: cannot('touch') }, async () => {
  const phone = await env.newPage({
    viewport: { width: 360, height: 740, deviceScaleFactor: 3, isMobile: true, hasTouch: true },
  });
  await openGame(phone, env.server.url);
  const fit = await phone.evaluate(() => {
    const r = document.getElementById('window').getBoundingClientRect();
    const plot = document.getElementById('plot').getBoundingClientRect();
    return {
      scroll: document.documentElement.scrollWidth,
      width: window.innerWidth,
      left: r.left,
      right: r.right,
      aspect: plot.width / plot.height,
    };
  });
  assert.ok(fit.scroll <= fit.width, `no sideways scrolling: ${fit.scroll} > ${fit.width}`);
  assert.ok(fit.left >= 0 && fit.right <= fit.width, `the window fits: ${fit.left}..${fit.right} of ${fit.width}`);
  assert.ok(Math.abs(fit.aspect - 513 / 193) < 0.02, `the plot keeps its proportions: ${fit.aspect}`);
  const tap = async (id) => {
    const box = await (await phone.$(`#${id}`)).boundingBox();
    await phone.touchscreen.tap(box.x + box.width / 2, box.y + box.height / 2);
  };
  await tap('up1');
  await phone.waitForFunction(() => document.getElementById('period1').value === ' 1', WAIT);
  await tap('OptionsMenu');
  await phone.waitForSelector('#AddWaveMenu', { ...WAIT, visible: true });
  await tap('AddWaveMenu');
  phone.reference.up(1);
  phone.reference.menu('AddWaveMenu');
  await settled(phone);
  assertPageMatchesCore(assert, await snapshot(phone), 'on a phone');
  await phone.close();
  env.watch.check();
});

test('without JavaScript or WebAssembly the page says so plainly', async (t) => {
  await t.test('without JavaScript', { skip: cannot('javascriptOff') }, async () => {
    const noScript = await env.newPage();
    env.watch.mute(noScript);
    await noScript.setJavaScriptEnabled(false);
    await noScript.goto(env.server.url, { waitUntil: 'load', timeout: WAIT.timeout });
    const text = await noScript.evaluate(() => document.body.innerText);
    assert.match(text, /JavaScript/, 'a message about JavaScript');
    assert.equal(await noScript.$eval('#window', (e) => e.getClientRects().length > 0 && getComputedStyle(e).display !== 'none'), false,
      'no dead game window');
    await noScript.close();
  });

  await t.test('without WebAssembly', { skip: cannot('beforeScripts') }, async () => {
    const noWasm = await env.newPage();
    await noWasm.evaluateOnNewDocument(() => {
      delete window.WebAssembly;
    });
    await noWasm.goto(env.server.url, { waitUntil: 'load', timeout: WAIT.timeout });
    await noWasm.waitForSelector('#unsupported', { ...WAIT, visible: true });
    assert.match(await noWasm.$eval('#unsupported', (e) => e.innerText), /WebAssembly/);
    assert.equal(await noWasm.$eval('#window', (e) => e.getClientRects().length > 0), false, 'no dead game window');
    await noWasm.close();
  });
  env.watch.check();
});

test('the core starts in browsers that compile it only in the background, and a core that cannot start says so',
  { skip: cannot('beforeScripts') }, async () => {
  // No compiling on the page's thread (as browsers that allow only a little
  // code there) and no Uint8Array.fromBase64: the page takes the slow road.
  const slow = await env.newPage();
  await slow.evaluateOnNewDocument(() => {
    window.WebAssembly.Module = function Module() {
      throw new RangeError('WebAssembly.Module is not allowed on the main thread for this much code');
    };
    delete Uint8Array.fromBase64;
  });
  await openGame(slow, env.server.url);
  await slow.click('#up0');
  slow.reference.up(0);
  await settled(slow);
  assertPageMatchesCore(assert, await snapshot(slow), 'started in the background');
  await slow.close();

  // A core that cannot be set up leaves the plain message, not a dead form.
  const broken = await env.newPage();
  env.watch.mute(broken);
  await broken.evaluateOnNewDocument(() => {
    window.WebAssembly.Instance = function Instance() {
      throw new WebAssembly.LinkError('no such import');
    };
  });
  await broken.goto(env.server.url, { waitUntil: 'load', timeout: WAIT.timeout });
  await broken.waitForSelector('#failed', { ...WAIT, visible: true });
  assert.match(await broken.$eval('#failed', (e) => e.innerText), /could not be loaded/);
  assert.equal(await broken.$eval('#window', (e) => e.getClientRects().length > 0), false, 'no dead game window');
  await broken.close();
  env.watch.check();
});

test('the page keeps no data and sends nothing: no storage, no cookies, only its own files asked for', async () => {
  const from = env.server.requests.length;
  await fresh();
  await press('up0');
  await typeInto(1, '4.5');
  await choose('GAmeMenu', 'ShowSolutionMenu');
  await choose('OptionsMenu', 'HighFidelityMenu');
  const kept = await page.evaluate(async () => ({
    local: localStorage.length,
    session: sessionStorage.length,
    cookie: document.cookie,
    databases: (await indexedDB.databases()).map((d) => d.name),
  }));
  assert.deepEqual(kept, { local: 0, session: 0, cookie: '', databases: [] });
  const asked = env.server.requests.slice(from).filter((r) => r.status !== 200 && r.status !== 304);
  assert.deepEqual(asked, [], 'every request named a file of the site');
  env.watch.check();
});

test('Remove Wave moves the focus from the removed wave to the next control in the tab order, by keyboard and by pointer', async () => {
  await fresh();
  const t = { options: formText('OptionsMenu'), remove: formText('RemoveWaveMenu') };
  const letter = (caption) => caption[caption.indexOf('&') + 1].toLowerCase();
  const active = () => page.evaluate(() => (document.activeElement === document.body ? 'body' : document.activeElement?.id ?? ''));
  for (const way of ['keyboard', 'pointer']) {
    for (const control of ['period', 'up', 'down']) {
      await fresh();
      await choose('OptionsMenu', 'AddWaveMenu');
      await choose('OptionsMenu', 'AddWaveMenu');
      await choose('OptionsMenu', 'AddWaveMenu');
      // From six waves down to one, each time from the last wave's control.
      for (let waves = 6; waves > 1; --waves) {
        const id = `${control}${waves - 1}`;
        if (way === 'keyboard') {
          await page.focus(`#${id}`);
          await page.keyboard.down('Alt');
          await page.keyboard.press(letter(t.options));
          await page.keyboard.up('Alt');
          await page.waitForFunction(() => document.activeElement?.id === 'AddWaveMenu', WAIT);
          await page.keyboard.press(letter(t.remove));
        } else {
          await page.click(`#${id}`);
          await page.waitForFunction((i) => document.activeElement?.id === i, WAIT, id);
          await menuCommand(page, 'OptionsMenu', 'RemoveWaveMenu');
        }
        if (way === 'keyboard') page.reference.menu('RemoveWaveMenu');
        await settled(page);
        assert.equal(await page.$eval(`#${id}`, (e) => e.hidden), true, `#${id} is hidden with its wave`);
        // Every control after the removed wave's is hidden or disabled, so
        // the tab order comes round to the plot, as on the desktop.
        assert.equal(await active(), 'plot', `${way}: the focus after Remove Wave from #${id}`);
      }
    }
  }
  // And the focus goes on from the plot as it would from any control.
  await page.keyboard.press('Tab');
  assert.equal(await active(), 'period0');
  env.watch.check();
});

test('on a phone the boxes ask for a keyboard with a point and a minus, at a size that needs no zoom, in both fidelities', { skip: cannot('touch') }, async () => {
  const phone = await env.newPage({
    viewport: { width: 360, height: 740, deviceScaleFactor: 3, isMobile: true, hasTouch: true },
  });
  await openGame(phone, env.server.url);
  const boxes = () => phone.evaluate(() => [...document.querySelectorAll('.box.setting')].map((e) => ({
    id: e.id,
    mode: e.inputMode,
    font: parseFloat(getComputedStyle(e).fontSize),
  })));
  const tap = async (id) => {
    const box = await (await phone.$(`#${id}`)).boundingBox();
    await phone.touchscreen.tap(box.x + box.width / 2, box.y + box.height / 2);
  };
  for (const fidelity of ['standard', 'high']) {
    if (fidelity === 'high') {
      await tap('OptionsMenu');
      await phone.waitForSelector('#HighFidelityMenu', { ...WAIT, visible: true });
      await tap('HighFidelityMenu');
      await phone.waitForFunction(() => document.getElementById('HighFidelityMenu').getAttribute('aria-checked') === 'true', WAIT);
    }
    for (const b of await boxes()) {
      // A keyboard that has a point and a minus sign in every locale (a
      // pad of digits has neither; a decimal one offers a comma in many
      // places, which the game reads otherwise).
      assert.equal(b.mode, 'text', `${fidelity}: #${b.id} asks for a keyboard with a point and a minus`);
      assert.ok(b.font >= 16, `${fidelity}: #${b.id} text is ${b.font} px; a phone zooms in on less`);
    }
    // What a phone player types is what the game reads.
    await tap('period1');
    await phone.$eval('#period1', (e) => e.select());
    await phone.keyboard.type('12');
    await phone.waitForFunction(() => document.getElementById('period1').getAttribute('aria-valuenow') === '12', WAIT);
    assert.equal(await phone.$eval('#period1', (e) => e.value), '12');
  }
  await phone.close();
  env.watch.check();
});
