// The page for keyboard and assistive-technology users: the menubar's
// keyboard pattern, axe-core's rules and IBM's (accessibility-checker's
// engine), the names Chromium's accessibility tree gives the controls, the
// live region and visible focus; and the page on every screen, in the
// system's light and dark colours, with a screenshot of each.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { mkdirSync, readFileSync } from 'node:fs';
import { createRequire } from 'node:module';
import { join } from 'node:path';
import {
  aboutLines, cannot, contract, expectedWords, formText, menuCommand, openGame, pagePerFile, settled, snapshot, WAIT,
} from './harness.mjs';

const require = createRequire(import.meta.url);
const AXE = readFileSync(require.resolve('axe-core/axe.min.js'), 'utf8');
// IBM's checker: the engine of the npm package accessibility-checker, put
// into the page.  The package's own runner fetches its rules from IBM's
// site when it runs, which a machine without that network cannot; its
// engine, accessibility-checker-engine, carries the same rules.
const ACE = readFileSync(require.resolve('accessibility-checker-engine/ace.js'), 'utf8');

let env;
let page;
pagePerFile((e, p) => { env = e; page = p; });

const focused = () => page.evaluate(() => document.activeElement?.id ?? '');
const expanded = (id) => page.$eval(`#${id}`, (e) => e.getAttribute('aria-expanded'));
const menuShown = (id) =>
  page.$eval(`#${id}`, (e) => {
    const menu = document.getElementById(e.getAttribute('aria-controls')) ?? e.parentElement.querySelector('[role="menu"]');
    return !!menu && !menu.hidden && menu.getClientRects().length > 0;
  });

async function waitFocus(id) {
  await page.waitForFunction((i) => document.activeElement?.id === i, WAIT, id);
}

async function alt(letter) {
  await page.keyboard.down('Alt');
  await page.keyboard.press(letter);
  await page.keyboard.up('Alt');
}

// The letter after "&" in a caption, the menu's mnemonic.
const mnemonic = (caption) => caption[caption.indexOf('&') + 1].toLowerCase();
const plain = (caption) => caption.replace('&', '');

async function texts() {
  const keys = ['title', 'GAmeMenu', 'NewGameMenu', 'ShowSolutionMenu', 'ExitMenu', 'OptionsMenu', 'AddWaveMenu',
    'RemoveWaveMenu', 'HighFidelityMenu', 'HelpMenu', 'StartHelpMenu', 'AboutMenu', 'plotName'];
  const t = Object.fromEntries(keys.map((k) => [k, formText(k)]));
  t.period = [...contract.names.period];
  t.up = [...contract.names.up];
  t.down = [...contract.names.down];
  t.about = aboutLines();
  return t;
}

const MENUS = {
  GAmeMenu: ['NewGameMenu', 'ShowSolutionMenu', 'ExitMenu'],
  OptionsMenu: ['AddWaveMenu', 'RemoveWaveMenu', 'HighFidelityMenu'],
  HelpMenu: ['StartHelpMenu', 'AboutMenu'],
};

test('the menubar follows the WAI-ARIA menubar pattern', async () => {
  await openGame(page, env.server.url);
  const t = await texts();
  await page.focus('#period0');

  // Alt and a menu's letter open it with the focus on its first item.
  await alt(mnemonic(t.GAmeMenu));
  await waitFocus('NewGameMenu');
  assert.equal(await expanded('GAmeMenu'), 'true');
  assert.equal(await menuShown('GAmeMenu'), true);
  // Down and Up move within the menu, wrapping, and skip separators; Home
  // and End go to its ends.
  for (const [key, id] of [['ArrowDown', 'ShowSolutionMenu'], ['ArrowDown', 'ExitMenu'], ['ArrowDown', 'NewGameMenu'],
    ['ArrowUp', 'ExitMenu'], ['Home', 'NewGameMenu'], ['End', 'ExitMenu']]) {
    await page.keyboard.press(key);
    await waitFocus(id);
  }
  // Right and Left move to the neighbouring menu, open, wrapping at the ends.
  const order = ['GAmeMenu', 'OptionsMenu', 'HelpMenu'];
  for (let k = 1; k <= 3; ++k) {
    const menu = order[k % 3];
    await page.keyboard.press('ArrowRight');
    await waitFocus(MENUS[menu][0]);
    assert.equal(await expanded(menu), 'true', `${menu} opened by Right`);
    assert.equal(await expanded(order[(k + 2) % 3]), 'false', 'the menu left behind is closed');
  }
  await page.keyboard.press('ArrowLeft');
  await waitFocus('StartHelpMenu');
  // Escape closes the menu and leaves the focus on its menubar item.
  await page.keyboard.press('Escape');
  await waitFocus('HelpMenu');
  assert.equal(await expanded('HelpMenu'), 'false');
  assert.equal(await menuShown('HelpMenu'), false);
  // Left and Right move along the menubar; Enter, Space and Down open a menu.
  await page.keyboard.press('ArrowLeft');
  await waitFocus('OptionsMenu');
  assert.equal(await expanded('OptionsMenu'), 'false', 'moving along the closed menubar opens nothing');
  for (const key of ['Enter', ' ', 'ArrowDown']) {
    await page.keyboard.press(key);
    await waitFocus('AddWaveMenu');
    await page.keyboard.press('Escape');
    await waitFocus('OptionsMenu');
  }
  // Enter on an item chooses it and closes the menu.
  let before = (await snapshot(page)).state.waveCount;
  await page.keyboard.press('Enter');
  await waitFocus('AddWaveMenu');
  await page.keyboard.press('Enter');
  page.reference.menu('AddWaveMenu');
  await settled(page);
  assert.equal((await snapshot(page)).state.waveCount, before + 1);
  await page.waitForFunction(() => document.getElementById('OptionsMenu').getAttribute('aria-expanded') === 'false', WAIT);
  // Space on the check item toggles it.
  await alt(mnemonic(t.OptionsMenu));
  await waitFocus('AddWaveMenu');
  await page.keyboard.press('End');
  await waitFocus('HighFidelityMenu');
  await page.keyboard.press(' ');
  page.reference.menu('HighFidelityMenu');
  await settled(page);
  assert.equal(await page.$eval('#HighFidelityMenu', (e) => e.getAttribute('aria-checked')), 'true');

  // A disabled item takes the focus but does nothing.
  await settled(page);
  for (let n = (await snapshot(page)).state.waveCount; n > 1; --n) await menuCommand(page, 'OptionsMenu', 'RemoveWaveMenu');
  await settled(page);
  before = await snapshot(page);
  assert.equal(before.state.waveCount, 1);
  // From a box, as at the start: where a pointer's command leaves the focus
  // is the engine's affair.
  await page.focus('#period0');
  await alt(mnemonic(t.OptionsMenu));
  await waitFocus('AddWaveMenu');
  await page.keyboard.press('ArrowDown');
  await waitFocus('RemoveWaveMenu');
  assert.equal(await page.$eval('#RemoveWaveMenu', (e) => e.getAttribute('aria-disabled')), 'true');
  await page.keyboard.press('Enter');
  await page.keyboard.press('Escape');
  page.reference.menu('RemoveWaveMenu');
  await settled(page);
  assert.deepEqual((await snapshot(page)).state, before.state, 'the disabled Remove Wave did something');
  assert.equal((await snapshot(page)).plotLabel, before.plotLabel, 'the disabled Remove Wave drew a new game');

  // Every menu opens from the keyboard by its letter.
  for (const menu of order) {
    await page.focus('#up0');
    await alt(mnemonic(t[menu]));
    await waitFocus(MENUS[menu][0]);
    await page.keyboard.press('Escape');
    await waitFocus(menu);
  }
  // In an open menu an item's letter chooses it, as on the desktop (Alt+G,
  // S: Show Solution), and the focus goes back where it was.
  await page.focus('#up0');
  await alt(mnemonic(t.GAmeMenu));
  await waitFocus('NewGameMenu');
  await page.keyboard.press(mnemonic(t.ShowSolutionMenu));
  page.reference.menu('ShowSolutionMenu');
  await settled(page);
  await waitFocus('up0');
  assert.equal(await expanded('GAmeMenu'), 'false');
  env.watch.check();
});

// A menu opened from the keyboard under a pointer at rest keeps the item
// the keyboard chose: WebKit reports a move at the pointer's place once the
// menu shows under it.  A move to another place still takes the focus.
test('a pointer at rest over an open menu leaves the focus where the keyboard put it', async () => {
  await openGame(page, env.server.url);
  const t = await texts();
  await page.mouse.move(...(await page.evaluate(() => [innerWidth - 2, innerHeight - 2])));
  await page.focus('#up0');
  await alt(mnemonic(t.GAmeMenu));
  await waitFocus('NewGameMenu');
  const [x, y] = await page.evaluate(() => {
    const box = document.getElementById('ShowSolutionMenu').getBoundingClientRect();
    return [Math.round(box.left + box.width / 2), Math.round(box.top + box.height / 2)];
  });
  await page.keyboard.press('Escape');
  await waitFocus('GAmeMenu');
  // The pointer comes to rest where Show Solution will show, then the menu
  // opens under it; an engine that reports no move of its own is sent one
  // at the same place.
  await page.mouse.move(x, y);
  await page.focus('#up0');
  await alt(mnemonic(t.GAmeMenu));
  await waitFocus('NewGameMenu');
  await page.evaluate((x, y) => document.getElementById('ShowSolutionMenu').dispatchEvent(new PointerEvent('pointermove',
    { clientX: x, clientY: y, pointerType: 'mouse', bubbles: true, composed: true })), x, y);
  await settled(page);
  assert.equal(await page.evaluate(() => document.activeElement.id), 'NewGameMenu',
    'a pointer that has not moved took the focus from the keyboard\'s item');
  await page.mouse.move(x + 1, y);
  await waitFocus('ShowSolutionMenu');
  await page.keyboard.press('Escape');
  await waitFocus('GAmeMenu');
  env.watch.check();
});

// Where the focus goes while a menu command chosen from the keyboard runs:
// straight from the item back to the control it came from, never by way of
// the menu's title or the page (a screen reader's caret stays where the
// focus stopped, and Orca in Firefox then takes Space for a click on the
// title); onto the title only when the menu bar had the focus from nowhere.
test('a menu command gives the focus straight back, never by way of the title or the page', async () => {
  await openGame(page, env.server.url);
  const t = await texts();
  // Each focus change from here on: where the focus went, "page" when it
  // left for nothing.
  const record = () => page.evaluate(() => {
    window.focusSteps = [];
    window.focusRecorder ??= (() => {
      document.addEventListener('focusin', (e) => window.focusSteps.push(e.target.id || e.target.tagName), true);
      document.addEventListener('focusout', (e) => { if (!e.relatedTarget) window.focusSteps.push('page'); }, true);
      return true;
    })();
  });
  const steps = () => page.evaluate(() => window.focusSteps);
  const cases = [
    // [from, menu, item, how it is chosen, where the focus ends]
    ['period0', 'OptionsMenu', 'HighFidelityMenu', 'Space', 'period0'],
    ['down0', 'OptionsMenu', 'AddWaveMenu', 'Enter', 'down0'],
    ['up0', 'GAmeMenu', 'ShowSolutionMenu', 'letter', 'up0'],
    ['up0', 'GAmeMenu', 'NewGameMenu', 'letter', 'up0'],
    // The menu bar focused from nowhere: the focus stays on the title.
    [null, 'GAmeMenu', 'NewGameMenu', 'Enter', 'GAmeMenu'],
  ];
  for (const [from, menu, item, how, to] of cases) {
    const where = `${plain(t[item])} by ${how} from ${from ?? 'nowhere'}`;
    if (from) {
      await page.focus(`#${from}`);
      await alt(mnemonic(t[menu]));
    } else {
      await page.evaluate(() => document.activeElement?.blur());
      await page.focus(`#${menu}`);
      await page.keyboard.press('ArrowDown');
    }
    await waitFocus(MENUS[menu][0]);
    if (MENUS[menu][0] !== item) {
      while (await focused() !== item) await page.keyboard.press('ArrowDown');
    }
    const before = await snapshot(page);
    await record();
    if (how === 'letter') await page.keyboard.press(mnemonic(t[item]));
    else await page.keyboard.press(how === 'Space' ? ' ' : 'Enter');
    await page.waitForFunction((m) => document.getElementById(m).getAttribute('aria-expanded') === 'false', WAIT, menu);
    page.reference.menu(item);
    await settled(page);
    assert.notDeepEqual(await snapshot(page), before, `${where}: the command ran`);
    assert.deepEqual(await steps(), [to], `${where}: where the focus went`);
    assert.equal(await focused(), to, `${where}: where the focus is`);
  }

  // A screen reader that moves the focus onto the title as the menu closes
  // (Orca 48 in browse mode does, as it presents the title collapsed) does
  // not take the player from their place; once they press a key of their
  // own, the title takes the focus as ever.
  const grab = () => page.evaluate(() => document.getElementById('GAmeMenu').focus());
  await page.focus('#down1');
  await alt(mnemonic(t.GAmeMenu));
  await waitFocus('NewGameMenu');
  await page.keyboard.press(mnemonic(t.NewGameMenu));
  page.reference.menu('NewGameMenu');
  await waitFocus('down1');
  await record();
  // The focus goes back within the title's focus event, before grab() returns.
  await grab();
  await grab();
  assert.equal(await focused(), 'down1', 'the focus is back where the command left it');
  assert.deepEqual(await steps(), ['GAmeMenu', 'down1', 'GAmeMenu', 'down1'], 'the focus went back each time the title took it');
  await page.keyboard.press('Shift');
  await grab();
  assert.equal(await focused(), 'GAmeMenu', 'after a key of the player\'s, the title keeps the focus');
  // A command that hides the control it was chosen from (Remove Wave on the
  // last wave's arrow): the focus is kept on the control after it.
  const last = `down${(await snapshot(page)).state.waveCount - 1}`;
  await page.focus(`#${last}`);
  await alt(mnemonic(t.OptionsMenu));
  await waitFocus('AddWaveMenu');
  await page.keyboard.press(mnemonic(t.RemoveWaveMenu));
  page.reference.menu('RemoveWaveMenu');
  await page.waitForFunction((id) => document.activeElement?.id !== id
    && document.getElementById('OptionsMenu').getAttribute('aria-expanded') === 'false', WAIT, last);
  const after = await focused();
  assert.ok(after && !after.endsWith('Menu'), `Remove Wave left the focus on a control of the form, not ${after}`);
  await grab();
  assert.equal(await focused(), after, 'the focus is back on the control after the removed wave\'s arrow');
  env.watch.check();
});

test('the arrows and boxes work from the keyboard', async () => {
  await openGame(page, env.server.url);
  await page.focus('#up0');
  for (const [key, value] of [[' ', ' 1'], ['Enter', ' 2']]) {
    await page.keyboard.press(key);
    await page.waitForFunction((v) => document.getElementById('period0').value === v, WAIT, value);
    page.reference.up(0);
    assert.equal(await focused(), 'up0', `the focus stays on the arrow after ${key}`);
  }
  // Tab order: the first box, then its arrows, through each wave in turn,
  // or at least every control of a wave is reached before the next wave's.
  await page.focus('#period0');
  const reached = [];
  for (let k = 0; k < 12 && !reached.includes('period2'); ++k) {
    await page.keyboard.press('Tab');
    reached.push(await focused());
  }
  for (const id of ['up0', 'down0', 'period1', 'up1', 'down1', 'period2']) {
    assert.ok(reached.includes(id), `Tab reaches ${id} (reached ${reached.join(', ')})`);
  }
  // A menu command from the keyboard while typing: the focus goes back to
  // the box, and the box the command rewrote shows the new text.
  await page.focus('#period1');
  await page.keyboard.down('Control');
  await page.keyboard.press('a');
  await page.keyboard.up('Control');
  await page.keyboard.type('7.5');
  page.reference.typeKeys(1, '7.5', { over: true });
  await settled(page);
  const t = await texts();
  await alt(mnemonic(t.GAmeMenu));
  await waitFocus('NewGameMenu');
  await page.keyboard.press(mnemonic(t.NewGameMenu));
  page.reference.menu('NewGameMenu');
  await settled(page);
  await waitFocus('period1');
  await settled(page);
  assert.equal(await page.$eval('#period1', (e) => e.value), ' 0', 'the focused box shows what New Game wrote');
  env.watch.check();
});

async function axe(where) {
  await page.evaluate(AXE);
  const result = await page.evaluate(async () => {
    const r = await window.axe.run(document, { resultTypes: ['violations'] });
    return r.violations.map((v) => `${v.id} (${v.impact}): ${v.help} — ${v.nodes.map((n) => n.target.join(' ')).join('; ')}`);
  });
  assert.deepEqual(result, [], `axe-core violations ${where}`);
}

test('axe-core finds no violation at start, with a menu, the About box and the solution row open', async () => {
  await openGame(page, env.server.url);
  await axe('in the start state');

  await page.click('#GAmeMenu');
  await page.waitForSelector('#NewGameMenu', { ...WAIT, visible: true });
  await axe('with the Game menu open');
  await page.keyboard.press('Escape');

  await menuCommand(page, 'HelpMenu', 'AboutMenu');
  await page.waitForFunction(() => document.getElementById('AboutKymora').open, WAIT);
  await axe('with the About box open');
  await page.keyboard.press('Escape');
  await page.waitForFunction(() => !document.getElementById('AboutKymora').open, WAIT);

  await menuCommand(page, 'OptionsMenu', 'AddWaveMenu');
  await menuCommand(page, 'GAmeMenu', 'ShowSolutionMenu');
  await page.waitForSelector('#period6', { ...WAIT, visible: true });
  await settled(page);
  await axe('with the solution row shown');
  env.watch.check();
});

// The accessibility node Chromium makes of the element with `id`.
async function axNode(cdp, id) {
  const { root } = await cdp.send('DOM.getDocument', { depth: 0 });
  const { nodeId } = await cdp.send('DOM.querySelector', { nodeId: root.nodeId, selector: `#${id}` });
  assert.ok(nodeId, `#${id} exists`);
  const { nodes } = await cdp.send('Accessibility.getPartialAXTree', { nodeId, fetchRelatives: false });
  const node = nodes[0];
  const props = Object.fromEntries((node.properties ?? []).map((p) => [p.name, p.value?.value]));
  return {
    ignored: node.ignored,
    role: node.role?.value,
    name: node.name?.value ?? '',
    description: node.description?.value ?? '',
    props,
  };
}

test("Chromium's accessibility tree names every control as the desktop does", { skip: cannot('accessibilityTree') }, async () => {
  await openGame(page, env.server.url);
  const t = await texts();
  // Every box and arrow shown: six waves and the solution row.
  for (let k = 0; k < 3; ++k) await menuCommand(page, 'OptionsMenu', 'AddWaveMenu');
  await menuCommand(page, 'GAmeMenu', 'ShowSolutionMenu');
  await page.waitForSelector('#period11', { ...WAIT, visible: true });
  await settled(page);
  const cdp = await page.createCDPSession();
  await cdp.send('DOM.enable');
  await cdp.send('Accessibility.enable');
  try {
    const expect = async (id, role, name) => {
      const n = await axNode(cdp, id);
      assert.equal(n.ignored, false, `#${id} is in the accessibility tree`);
      assert.deepEqual([n.role, n.name], [role, name], `#${id}`);
      return n;
    };
    for (let i = 0; i < 12; ++i) {
      // A setting box is a value control: its period is its value.
      const n = await expect(`period${i}`, i < 6 ? 'spinbutton' : 'textbox', t.period[i]);
      if (i >= 6) assert.equal(n.props.disabled, true, `#period${i} is disabled`);
      else assert.equal(String(n.props.valuetext).trim(), (await page.$eval(`#period${i}`, (b) => b.value)).trim(), `#period${i}'s value`);
    }
    for (let i = 0; i < 6; ++i) {
      await expect(`up${i}`, 'button', t.up[i]);
      await expect(`down${i}`, 'button', t.down[i]);
    }
    await expect('menubar', 'menubar', (await axNode(cdp, 'menubar')).name);
    for (const [menu, items] of Object.entries(MENUS)) {
      const bar = await expect(menu, 'menuitem', plain(t[menu]));
      assert.equal(bar.props.hasPopup, 'menu', `#${menu} has a popup menu`);
      await page.click(`#${menu}`);
      await page.waitForSelector(`#${items[0]}`, { ...WAIT, visible: true });
      assert.equal((await axNode(cdp, menu)).props.expanded, true, `#${menu} expanded`);
      for (const item of items) {
        const n = await expect(item, item === 'HighFidelityMenu' ? 'menuitemcheckbox' : 'menuitem', plain(t[item]));
        if (item === 'HighFidelityMenu') assert.equal(n.props.checked, 'false');
      }
      await page.keyboard.press('Escape');
    }
    // The plot: a control of its own, named for what it shows, its trace in words.
    const plot = await axNode(cdp, 'plot');
    const description = page.reference.form.description;
    assert.equal(plot.role, 'button');
    assert.ok([plot.name, plot.description].includes(description), `the plot says "${description}": ${JSON.stringify(plot)}`);
    assert.ok([plot.name, plot.description, plot.props.roledescription].some((s) => s?.includes(t.plotName)),
      `the plot is called "${t.plotName}": ${JSON.stringify(plot)}`);
    // The live region is polite.
    const live = await axNode(cdp, 'live');
    assert.equal(live.props.live, 'polite');
    // The About box: a modal dialog named by its title.
    await menuCommand(page, 'HelpMenu', 'AboutMenu');
    await page.waitForFunction(() => document.getElementById('AboutKymora').open, WAIT);
    const about = await expect('AboutKymora', 'dialog', t.about[0]);
    assert.equal(about.props.modal, true);
    await page.keyboard.press('Escape');
  } finally {
    await cdp.detach();
  }
  env.watch.check();
});

test('the live region says each announcement of the game once, the same words again included', async () => {
  await openGame(page, env.server.url);
  await page.evaluate(() => {
    window.announced = [];
    const live = document.getElementById('live');
    new MutationObserver(() => {
      const text = live.textContent.trim();
      if (text) window.announced.push(text);
    }).observe(live, { childList: true, characterData: true, subtree: true });
  });
  const expected = [];
  const steps = ['up0', 'up0', 'down1', 'up0', 'ShowSolutionMenu', 'ShowSolutionMenu'];
  for (const id of steps) {
    if (id.endsWith('Menu')) {
      await menuCommand(page, 'GAmeMenu', id);
    } else {
      await page.click(`#${id}`);
      page.reference.click(id);
    }
    await settled(page);
    expected.push(await expectedWords(page));
    await page.waitForFunction((n) => window.announced.length >= n, WAIT, expected.length);
  }
  assert.match(expected[0], /^Wave 1 period 1\. The trace /);
  assert.match(expected[2], /^Wave 2 period 15\. The trace /);
  assert.match(expected[4], /^Hidden periods \d+, \d+, \d+\.$/);
  assert.equal(expected[5], expected[4]);
  const announced = await page.evaluate(() => window.announced);
  assert.deepEqual(announced, expected, 'one announcement per command, in order');
  // The setting boxes hold the periods as values.
  const values = await page.evaluate(() => [0, 1].map((i) => {
    const box = document.getElementById(`period${i}`);
    return [box.getAttribute('aria-valuenow'), box.getAttribute('aria-valuetext')];
  }));
  assert.deepEqual(values, [['3', '3'], ['15', '15']]);
  // The plot, pressed from the keyboard, says the trace in words again,
  // changing nothing.
  await page.focus('#plot');
  const before = await snapshot(page);
  await page.keyboard.press(' ');
  page.reference.plotPressed();
  await page.waitForFunction(() => window.announced.length >= 7, WAIT);
  const said = await page.evaluate(() => window.announced.at(-1));
  assert.equal(said, before.plotLabel, 'the plot says the trace again');
  assert.deepEqual((await snapshot(page)).state, before.state, 'pressing the plot changes nothing');
  // A typed period beyond the arrows' range: its value, and no range claimed.
  await page.focus('#period0');
  await page.keyboard.down('Control');
  await page.keyboard.press('a');
  await page.keyboard.up('Control');
  await page.keyboard.type('99');
  page.reference.typeKeys(0, '99', { over: true });
  await settled(page);
  const typed = await page.$eval('#period0', (e) => ({
    now: e.getAttribute('aria-valuenow'), text: e.getAttribute('aria-valuetext'),
    range: [e.getAttribute('aria-valuemin'), e.getAttribute('aria-valuemax')],
  }));
  assert.deepEqual(typed, { now: '99', text: '99', range: [null, null] }, 'the box says what it holds');
  env.watch.check();
});

test('the focus is always visible', async (t) => {
  await openGame(page, env.server.url);
  const ring = () => page.evaluate(() => {
    const e = document.activeElement;
    const s = getComputedStyle(e);
    const shown = (s.outlineStyle !== 'none' && parseFloat(s.outlineWidth) > 0) || s.boxShadow !== 'none';
    return { id: e === document.body ? '' : e.id || e.tagName, shown };
  });
  // The focused control once the focus has left `from` (null: wherever it
  // is) and the control shows it, or as it is when the wait runs out: an
  // engine may move the focus and restyle the control a moment after the
  // key.  Focus that leaves a control for no other ends the wait at once.
  const ringAfter = async (from = null) => {
    await page.waitForFunction((f) => {
      const e = document.activeElement;
      if (!e || e === document.body) return f !== '';
      if (f !== null && (e.id || e.tagName) === f) return false;
      const s = getComputedStyle(e);
      return (s.outlineStyle !== 'none' && parseFloat(s.outlineWidth) > 0) || s.boxShadow !== 'none';
    }, WAIT, from).catch(() => {});
    return ring();
  };
  // The focus starts on the plot, as in the desktop window; Shift+Tab
  // takes it to the menu bar, the first control of the page, and from
  // there Tab goes through every control it reaches.
  assert.equal(await page.evaluate(() => document.activeElement?.id), 'plot', 'the focus starts on the plot');
  await page.keyboard.down('Shift');
  await page.keyboard.press('Tab');
  await page.keyboard.up('Shift');
  const top = await ringAfter('plot');
  assert.deepEqual(top, { id: 'GAmeMenu', shown: true }, 'Shift+Tab from the plot reaches the menu bar');
  const seen = [top.id];
  let from = top.id;
  for (let k = 0; k < 30; ++k) {
    await page.keyboard.press('Tab');
    const f = await ringAfter(from);
    if (f.id === '' || seen.includes(f.id)) break;
    seen.push(f.id);
    from = f.id;
    assert.equal(f.shown, true, `${f.id} shows that it has the focus`);
  }
  for (const id of ['GAmeMenu', 'plot', 'period0', 'up0', 'down0', 'period2', 'down2']) {
    assert.ok(seen.includes(id), `Tab reaches ${id}: ${seen.join(', ')}`);
  }
  // Inside an open menu and in the About box too.
  await page.focus('#period0');
  await page.keyboard.down('Alt');
  await page.keyboard.press('o');
  await page.keyboard.up('Alt');
  await page.waitForFunction(() => document.activeElement?.id === 'AddWaveMenu', WAIT);
  await page.keyboard.press('ArrowDown');
  assert.deepEqual(await ringAfter('AddWaveMenu'), { id: 'RemoveWaveMenu', shown: true });
  await page.keyboard.press('Escape');
  await t.test('in the About box', { skip: cannot('tabInDialog') }, async () => {
    await menuCommand(page, 'HelpMenu', 'AboutMenu');
    await page.waitForFunction(() => document.getElementById('AboutKymora').open, WAIT);
    await page.keyboard.press('Tab');
    const inBox = await ringAfter();
    assert.equal(inBox.shown, true, `${inBox.id} in the About box shows the focus`);
    await page.keyboard.press('Escape');
  });
  env.watch.check();
});

// --- Every screen ------------------------------------------------------------------

const TAGS = ['wcag2a', 'wcag2aa', 'wcag21a', 'wcag21aa', 'wcag22aa', 'best-practice'];
const PHONE = { width: 360, height: 740, deviceScaleFactor: 3, isMobile: true, hasTouch: true };
// A screen this engine's automation cannot give a page: a touch screen's,
// or a window narrower than it opens.
function cannotShow(viewport) {
  if (viewport.hasTouch) return cannot('touch') || cannot('coarsePointer');
  if ((viewport.deviceScaleFactor ?? 1) !== 1 && cannot('pageScale')) return cannot('pageScale');
  return viewport.width < 447 ? cannot('narrowWindow') : false;
}

const SCREENS = [
  { name: 'a phone, 360 × 740', viewport: PHONE, fill: true },
  { name: 'a phone, 390 × 844', viewport: { ...PHONE, width: 390, height: 844 }, fill: true },
  { name: 'a phone, 412 × 915', viewport: { ...PHONE, width: 412, height: 915, deviceScaleFactor: 2.625 }, fill: true },
  { name: 'a phone turned, 740 × 360', viewport: { ...PHONE, width: 740, height: 360 }, fill: true },
  { name: 'a phone turned, 844 × 390', viewport: { ...PHONE, width: 844, height: 390 }, fill: true },
  { name: '768 × 1024', viewport: { width: 768, height: 1024, deviceScaleFactor: 1 }, fill: true },
  { name: '1280 × 800', viewport: { width: 1280, height: 800, deviceScaleFactor: 1 } },
  { name: '1920 × 1080', viewport: { width: 1920, height: 1080, deviceScaleFactor: 1 } },
];

async function axeWith(p, where, tags = TAGS) {
  await p.evaluate(AXE);
  const result = await p.evaluate(async (t) => {
    const r = await window.axe.run(document, { runOnly: { type: 'tag', values: t }, resultTypes: ['violations'] });
    return r.violations.map((v) => `${v.id} (${v.impact}): ${v.help} — ${v.nodes.map((n) => n.target.join(' ')).join('; ')}`);
  }, tags);
  assert.deepEqual(result, [], `axe-core violations ${where}`);
}

// IBM's rules (its IBM_Accessibility set, which holds WCAG 2.2 A and AA):
// no violation.  What it asks a person to confirm (a potential violation,
// a manual check) is no finding; their number goes to the log.
async function aceWith(p, where, t) {
  // ace.js declares its engine as a script's global; a WebDriver script is
  // a function body, where that would be a local.
  await p.evaluate(`${ACE}\n;window.ace = ace;`);
  const { violations, review } = await p.evaluate(async () => {
    // eslint-disable-next-line no-undef
    const report = await new ace.Checker().check(document, ['IBM_Accessibility']);
    const level = (r) => r.value[0];
    return {
      violations: report.results.filter((r) => level(r) === 'VIOLATION' && r.value[1] === 'FAIL')
        .map((r) => `${r.ruleId}: ${r.message} — ${r.path.dom}`),
      review: report.results.filter((r) => level(r) === 'VIOLATION' && /POTENTIAL|MANUAL/.test(r.value[1])).length,
    };
  });
  assert.deepEqual(violations, [], `IBM accessibility-checker violations ${where}`);
  t?.diagnostic(`IBM accessibility-checker ${where}: 0 violations, ${review} items for a person to confirm`);
}

// The colour schemes a page is shown in: both where the engine's automation
// can ask for one, else the browser's own (light).
const SCHEMES = cannot('devTools') ? [null] : ['light', 'dark'];
async function inScheme(p, scheme) {
  if (scheme) await p.emulateMediaFeatures([{ name: 'prefers-color-scheme', value: scheme }]);
  assert.equal(await p.evaluate(() => matchMedia('(prefers-color-scheme: dark)').matches), scheme === 'dark');
}

// The share of the window that the game leaves empty: all of it but the
// smallest rectangle that holds the menu bar and every control shown.
async function emptyShare(p) {
  return p.evaluate(() => {
    const shown = [...document.querySelectorAll('#menubar, #window button, #window input, #window canvas')]
      .filter((e) => e.getClientRects().length > 0 && !e.closest('[role="menu"]'))
      .map((e) => e.getBoundingClientRect());
    const left = Math.max(0, Math.min(...shown.map((r) => r.left)));
    const top = Math.max(0, Math.min(...shown.map((r) => r.top)));
    const right = Math.min(innerWidth, Math.max(...shown.map((r) => r.right)));
    const bottom = Math.min(innerHeight, Math.max(...shown.map((r) => r.bottom)));
    return 1 - (Math.max(0, right - left) * Math.max(0, bottom - top)) / (innerWidth * innerHeight);
  });
}

// Every control a pointer or a finger can reach, as laid out now: whole,
// inside the viewport (across; down, within the page), at least the least
// target size, and not lying over another control of its layer (the form,
// the menu bar, an open menu, the About box).
async function checkGeometry(p, where, { target, fitHeight = true }) {
  const found = await p.evaluate(() => {
    const visible = (e) => e.getClientRects().length > 0 && getComputedStyle(e).visibility !== 'hidden';
    const layer = (e) => (e.closest('dialog') ? 'about' : e.closest('[role="menu"]') ? e.closest('[role="menu"]').id
      : e.closest('[role="menubar"]') ? 'menubar' : 'form');
    const about = document.getElementById('AboutKymora');
    const controls = [...document.querySelectorAll('#window button, #window input, #window canvas, dialog button')]
      .filter(visible)
      // Under the open About box the window takes no pointer.
      .filter((e) => !about.open || e.closest('dialog'))
      .map((e) => {
        const r = e.getBoundingClientRect();
        return { id: e.id, layer: layer(e), disabled: e.disabled, left: r.left, top: r.top + scrollY, right: r.right, bottom: r.bottom + scrollY };
      });
    return {
      controls,
      width: innerWidth,
      height: innerHeight,
      scrollWidth: document.documentElement.scrollWidth,
      scrollHeight: document.documentElement.scrollHeight,
    };
  });
  assert.ok(found.scrollWidth <= found.width, `${where}: no sideways scrolling (${found.scrollWidth} > ${found.width})`);
  const bottom = fitHeight ? found.height : found.scrollHeight;
  const EPS = 0.5;
  for (const c of found.controls) {
    assert.ok(c.left >= -EPS && c.right <= found.width + EPS && c.top >= -EPS && c.bottom <= bottom + EPS,
      `${where}: #${c.id} lies inside the window: ${JSON.stringify(c)} in ${found.width} × ${bottom}`);
    // A disabled box (a revealed period) is no target.
    if (!c.disabled) {
      assert.ok(c.right - c.left >= target - 0.01 && c.bottom - c.top >= target - 0.01,
        `${where}: #${c.id} is at least ${target} px square: ${(c.right - c.left).toFixed(2)} × ${(c.bottom - c.top).toFixed(2)}`);
    }
  }
  for (const [k, a] of found.controls.entries()) {
    for (const b of found.controls.slice(k + 1)) {
      if (a.layer !== b.layer) continue;
      const across = Math.min(a.right, b.right) - Math.max(a.left, b.left);
      const down = Math.min(a.bottom, b.bottom) - Math.max(a.top, b.top);
      assert.ok(across <= EPS || down <= EPS, `${where}: #${a.id} and #${b.id} overlap by ${across.toFixed(2)} × ${down.toFixed(2)}`);
    }
  }
  return found;
}

// The screenshots go to KYMORA_SCREENSHOTS (the web build's
// screenshots/<engine>/ under ctest), to be looked at.
async function shoot(p, name) {
  const folder = process.env.KYMORA_SCREENSHOTS;
  if (!folder) return;
  mkdirSync(folder, { recursive: true });
  await p.screenshot({ path: join(folder, `${name}.png`) });
}

async function open(p, id, touch) {
  if (touch) {
    const box = await (await p.$(`#${id}`)).boundingBox();
    await p.touchscreen.tap(box.x + box.width / 2, box.y + box.height / 2);
  } else {
    await p.click(`#${id}`);
  }
}

test('at every screen size, light and dark, axe-core and IBM\'s checker find nothing under WCAG 2.2 AA, every control is whole, apart and large enough, and a phone or tablet is filled', async (t) => {
  for (const scheme of SCHEMES) {
    if (!scheme) t.diagnostic(`the dark scheme left out: ${cannot('devTools')}`);
    for (const screen of SCREENS) {
      const reason = cannotShow(screen.viewport);
      if (reason) {
        t.diagnostic(`${screen.name} left out: ${reason}`);
        continue;
      }
      const p = await env.newPage({ viewport: screen.viewport });
      await inScheme(p, scheme);
      const touch = !!screen.viewport.hasTouch;
      const target = touch ? 44 : 24;
      const tag = `${scheme ?? 'light'}-${screen.viewport.width}x${screen.viewport.height}`;
      const name = `${screen.name}, ${scheme ?? 'light'}`;
      assert.equal(await p.evaluate(() => matchMedia('(pointer: coarse)').matches), touch, `${screen.name}: the pointer`);
      // Every state: checked by both engines, measured, and shot.
      const check = async (state, shot) => {
        const where = `at ${name}, ${state}`;
        await axeWith(p, where);
        await aceWith(p, where, state === 'start' && screen === SCREENS[0] ? t : null);
        await checkGeometry(p, `${name}, ${state}`, { target });
        const empty = await emptyShare(p);
        if (shot !== 'menu' && shot) t.diagnostic(`${where}: ${(100 * empty).toFixed(1)} % of the window empty`);
        if (screen.fill) assert.ok(empty <= 0.2, `${where}: ${(100 * empty).toFixed(1)} % of the window is empty`);
        if (shot) await shoot(p, `${tag}-${shot}`);
      };
      await openGame(p, env.server.url);
      // The tab shows the title; the page draws no title bar of its own.
      const caption = await p.evaluate(() => ({
        title: document.title,
        drawn: [...document.querySelectorAll('#window *')]
          .filter((e) => e.textContent.trim() === document.title && e.getBoundingClientRect().width > 1
            && e.getBoundingClientRect().height > 1 && !e.closest('[role="menubar"]')).map((e) => e.tagName),
      }));
      assert.deepEqual(caption, { title: 'Kymora', drawn: [] }, `${name}: the title is the document's alone`);
      await check('start', 'start');

      for (const [menu, first] of [['GAmeMenu', 'NewGameMenu'], ['OptionsMenu', 'AddWaveMenu'], ['HelpMenu', 'StartHelpMenu']]) {
        await open(p, menu, touch);
        await p.waitForSelector(`#${first}`, { ...WAIT, visible: true });
        await check(`${menu} open`, menu === 'OptionsMenu' ? 'menu' : null);
        await p.keyboard.press('Escape');
        await p.waitForSelector(`#${first}`, { ...WAIT, hidden: true });
      }

      // All six waves and the solution row: the fullest the form gets.
      for (let k = 0; k < 3; ++k) await menuCommand(p, 'OptionsMenu', 'AddWaveMenu');
      await menuCommand(p, 'GAmeMenu', 'ShowSolutionMenu');
      await p.waitForSelector('#period11', { ...WAIT, visible: true });
      await settled(p);
      await check('the solution shown', 'solution');

      await menuCommand(p, 'HelpMenu', 'AboutMenu');
      await p.waitForFunction(() => document.getElementById('AboutKymora').open, WAIT);
      await check('the About box', 'about');
      await p.keyboard.press('Escape');
      await p.waitForFunction(() => !document.getElementById('AboutKymora').open, WAIT);

      // The help, over the game.
      await menuCommand(p, 'HelpMenu', 'StartHelpMenu');
      await p.waitForSelector('#HelpBox[open]', WAIT);
      await p.waitForFunction(() => {
        const inside = document.getElementById('HelpBox-frame')?.contentDocument;
        return inside?.readyState === 'complete' && inside.title !== '';
      }, WAIT);
      await check('the help over the game', 'help');
      await p.close();
    }
  }
  env.watch.check();
});

// Where the screen leaves the desktop form no room, each wave's arrows
// stand at the right of its cell, ">" over "<", beside its setting box and,
// once shown, the solution box under it; the solution boxes are drawn as
// the read-only boxes they are.
test('on a phone each arrow stands beside its own box, and the solution boxes look read-only', { skip: cannotShow(PHONE) }, async () => {
  for (const viewport of [PHONE, { ...PHONE, width: 740, height: 360 }]) {
    const p = await env.newPage({ viewport });
    await openGame(p, env.server.url);
    for (let k = 0; k < 3; ++k) await menuCommand(p, 'OptionsMenu', 'AddWaveMenu');
    await menuCommand(p, 'GAmeMenu', 'ShowSolutionMenu');
    await p.waitForSelector('#period11', { ...WAIT, visible: true });
    const found = await p.evaluate(() => {
      const rect = (id) => document.getElementById(id).getBoundingClientRect();
      const style = (id) => getComputedStyle(document.getElementById(id));
      const waves = [];
      for (let i = 0; i < 6; ++i) {
        const box = rect(`period${i}`);
        const solution = rect(`period${i + 6}`);
        waves.push({ box, solution, up: rect(`up${i}`), down: rect(`down${i}`) });
      }
      return {
        waves: waves.map((w) => JSON.parse(JSON.stringify(w))),
        setting: { border: style('period0').borderTopStyle, background: style('period0').backgroundColor },
        solution: { border: style('period6').borderTopStyle, background: style('period6').backgroundColor },
      };
    });
    // At the cell's right, within the height of its two boxes.
    const beside = (arrow, w) => arrow.left >= w.box.right - 0.5 && arrow.left - w.box.right <= 8
      && arrow.top >= w.box.top - 0.5 && arrow.bottom <= w.solution.bottom + 0.5;
    found.waves.forEach((w, i) => {
      const at = `${viewport.width} × ${viewport.height}, wave ${i + 1}`;
      assert.ok(beside(w.up, w) && beside(w.down, w), `${at}: both arrows at the right of its cell: ${JSON.stringify(w)}`);
      assert.ok(w.up.top < w.box.bottom, `${at}: ">" beside the setting box`);
      assert.ok(w.up.bottom <= w.down.top + 0.5 && Math.abs(w.up.left - w.down.left) <= 0.5, `${at}: ">" over "<"`);
      assert.ok(w.solution.top >= w.box.bottom - 0.5 && Math.abs(w.solution.left - w.box.left) <= 0.5, `${at}: the solution under its setting box`);
    });
    assert.notDeepEqual(found.solution, found.setting, 'a solution box does not look like a setting box');
    await p.close();
  }
  env.watch.check();
});

test('from 320 × 480 to 3840 × 2160, zoomed and turned, the game fits across, its plot grows evenly and every target keeps its size', async (t) => {
  const cases = [
    { name: '320 × 480', viewport: { width: 320, height: 480, deviceScaleFactor: 1 }, fitHeight: false },
    { name: 'a phone turned, 740 × 360', viewport: { ...PHONE, width: 740, height: 360 } },
    { name: '1280 × 800 at 200 %', viewport: { width: 640, height: 400, deviceScaleFactor: 2 }, fitHeight: false },
    { name: '1280 × 800 at 400 %', viewport: { width: 320, height: 200, deviceScaleFactor: 4 }, fitHeight: false },
    // Where the desktop form first fits, for a pointer and for a finger.
    { name: '832 × 544', viewport: { width: 832, height: 544, deviceScaleFactor: 1 } },
    { name: 'a touch screen, 1504 × 960', viewport: { ...PHONE, width: 1504, height: 960, deviceScaleFactor: 1 } },
    { name: '1600 × 1000', viewport: { width: 1600, height: 1000, deviceScaleFactor: 1 } },
    { name: '3840 × 2160', viewport: { width: 3840, height: 2160, deviceScaleFactor: 1 } },
  ];
  for (const c of cases) {
    const reason = cannotShow(c.viewport);
    if (reason) {
      t.diagnostic(`${c.name} left out: ${reason}`);
      continue;
    }
    const p = await env.newPage({ viewport: c.viewport });
    await openGame(p, env.server.url);
    for (let k = 0; k < 3; ++k) await menuCommand(p, 'OptionsMenu', 'AddWaveMenu');
    await menuCommand(p, 'GAmeMenu', 'ShowSolutionMenu');
    await p.waitForSelector('#period11', { ...WAIT, visible: true });
    await settled(p);
    await checkGeometry(p, c.name, { target: c.viewport.hasTouch ? 44 : 24, fitHeight: c.fitHeight !== false });
    const plot = await p.evaluate(() => {
      const r = document.getElementById('plot').getBoundingClientRect();
      const w = document.getElementById('window').getBoundingClientRect();
      const font = (id) => parseFloat(getComputedStyle(document.getElementById(id)).fontSize);
      return {
        width: r.width,
        height: r.height,
        window: { width: w.width, height: w.height },
        fonts: { menu: font('GAmeMenu'), item: font('NewGameMenu'), box: font('period0'), arrow: font('up0'), about: font('AboutKymora') },
      };
    });
    assert.ok(Math.abs(plot.width / plot.height - 513 / 193) < 0.02, `${c.name}: the plot keeps its proportions`);
    if (c.viewport.width >= 1600) {
      // The form as large as fits: it fills the width or the height of the
      // browser's window, less its margins.
      const { width, height } = c.viewport;
      assert.ok(plot.window.width >= width - 40 || plot.window.height >= height - 60,
        `${c.name}: the window grows to fit (${plot.window.width} × ${plot.window.height})`);
      // One scale: the menus, the captions and the About box grow with the
      // form, in the desktop's proportions (form pixels: box 18, menus 12,
      // arrows 13, About box 11), the plot 513 form pixels wide.
      const u = plot.width / 513;
      for (const [what, size] of [['box', 18], ['menu', 12], ['item', 12], ['arrow', 13], ['about', 11]]) {
        assert.ok(Math.abs(plot.fonts[what] - size * u) <= 0.05 * size * u,
          `${c.name}: the ${what}'s font is ${size} form pixels (${plot.fonts[what]} px, a form pixel ${u.toFixed(3)} px)`);
      }
    }
    await shoot(p, `zoom-${c.viewport.width}x${c.viewport.height}`);
    await p.close();
  }
  env.watch.check();
});

test('the help page reads on every screen, light and dark: language, viewport, landmarks, the way back, table headers, no sideways scrolling, both checkers clean', async (t) => {
  for (const scheme of SCHEMES) {
    for (const viewport of [PHONE, { width: 320, height: 480, deviceScaleFactor: 1 }, { width: 1280, height: 800, deviceScaleFactor: 1 }]) {
      const reason = cannotShow(viewport);
      if (reason) {
        t.diagnostic(`${viewport.width} × ${viewport.height} left out: ${reason}`);
        continue;
      }
      const p = await env.newPage({ viewport });
      await inScheme(p, scheme);
      await p.goto(new URL('help.html', env.server.url).href, { waitUntil: 'load', timeout: WAIT.timeout });
      const found = await p.evaluate(() => ({
        lang: document.documentElement.lang,
        doctype: document.doctype?.name === 'html' && !document.doctype.publicId,
        viewport: document.querySelector('meta[name="viewport"]')?.content ?? '',
        description: document.querySelector('meta[name="description"]')?.content ?? '',
        icon: document.querySelector('link[rel="icon"]')?.href ?? '',
        back: document.querySelector('header a')?.getAttribute('href') ?? '',
        main: document.querySelectorAll('main').length,
        scroll: document.documentElement.scrollWidth,
        width: innerWidth,
        font: parseFloat(getComputedStyle(document.querySelector('main p')).fontSize),
        headers: [...document.querySelectorAll('table tr')].map((r) => r.cells[1]?.tagName === 'TH' ? 'col' : r.cells[0].getAttribute('scope')),
        text: document.body.textContent,
      }));
      assert.equal(found.lang, 'en');
      assert.ok(found.doctype, 'an HTML5 document');
      assert.match(found.viewport, /width=device-width/);
      assert.ok(found.description.length > 20, 'a description');
      assert.match(found.icon, /kymora\.svg$/, 'the game\'s icon');
      assert.equal(new URL(found.back, env.server.url + 'help.html').href, env.server.url, 'a link back to the game');
      assert.equal(found.main, 1, 'one main landmark');
      assert.deepEqual(found.headers, ['col', 'row', 'row', 'row'], 'the table has its column and row headers');
      // Only the page's own ways of closing and moving about.
      assert.doesNotMatch(found.text, /Alt\+F4|close button|Contents<\/b>, <b>Back|at the top of the help window/);
      assert.match(found.text, /Escape key/);
      assert.ok(found.scroll <= found.width, `no sideways scrolling at ${viewport.width} px: ${found.scroll}`);
      assert.ok(found.font >= 16, `the text is at the reader's size: ${found.font}`);
      const where = `on the help page at ${viewport.width} × ${viewport.height}, ${scheme ?? 'light'}`;
      await axeWith(p, where);
      await aceWith(p, where, viewport === PHONE ? t : null);
      await shoot(p, `${scheme ?? 'light'}-help-${viewport.width}x${viewport.height}`);
      await p.close();
    }
  }
  // The help names its icon: no browser asks the server's root for one.
  assert.deepEqual(env.server.requests.filter((r) => r.path === '/favicon.ico'), [], 'no request for /favicon.ico');
  env.watch.check();
});

test('under forced colours the open menu, a disabled item, the checked item and the focused control stay visible', { skip: cannot('devTools') }, async () => {
  const p = await env.newPage({ viewport: { width: 1280, height: 800, deviceScaleFactor: 1 } });
  const cdp = await p.createCDPSession();
  await cdp.send('Emulation.setEmulatedMedia', { features: [{ name: 'forced-colors', value: 'active' }] });
  await openGame(p, env.server.url);
  assert.equal(await p.evaluate(() => matchMedia('(forced-colors: active)').matches), true);
  // High Fidelity checked, one wave left: Remove Wave disabled.
  await menuCommand(p, 'OptionsMenu', 'HighFidelityMenu');
  for (let n = 3; n > 1; --n) await menuCommand(p, 'OptionsMenu', 'RemoveWaveMenu');
  await settled(p);
  await p.focus('#period0');
  await p.keyboard.down('Alt');
  await p.keyboard.press('o');
  await p.keyboard.up('Alt');
  await p.waitForFunction(() => document.activeElement?.id === 'AddWaveMenu', WAIT);
  const seen = await p.evaluate(() => {
    const style = (id, pseudo) => getComputedStyle(document.getElementById(id), pseudo);
    const bar = getComputedStyle(document.getElementById('menubar')).backgroundColor;
    const menu = getComputedStyle(document.getElementById('OptionsMenu-items'));
    const check = style('HighFidelityMenu', '::before');
    return {
      title: { background: style('OptionsMenu').backgroundColor, bar },
      focusedItem: { background: style('AddWaveMenu').backgroundColor, menu: menu.backgroundColor },
      disabled: { color: style('RemoveWaveMenu').color, enabled: style('HighFidelityMenu').color },
      check: { content: check.content, width: check.borderRightWidth, color: check.borderRightColor, menu: menu.backgroundColor },
      menuBorder: { width: menu.borderTopWidth, color: menu.borderTopColor, background: menu.backgroundColor },
    };
  });
  const opaque = (c) => c !== 'rgba(0, 0, 0, 0)' && c !== 'transparent';
  assert.ok(seen.title.background !== seen.title.bar && opaque(seen.title.background), `the open menu's title stands out: ${JSON.stringify(seen.title)}`);
  assert.notEqual(seen.focusedItem.background, seen.focusedItem.menu, 'the focused item stands out');
  assert.notEqual(seen.disabled.color, seen.disabled.enabled, 'a disabled item looks disabled');
  assert.ok(seen.check.content !== 'none' && parseFloat(seen.check.width) > 0 && seen.check.color !== seen.check.menu,
    `the check mark is drawn in a colour of its own: ${JSON.stringify(seen.check)}`);
  assert.ok(parseFloat(seen.menuBorder.width) > 0 && seen.menuBorder.color !== seen.menuBorder.background, 'the open menu has an edge');
  await p.keyboard.press('Escape');
  await p.keyboard.press('Escape');
  // The focused control: a ring in a colour of its own, by keyboard.
  await p.focus('#period0');
  await p.keyboard.press('Tab');
  const ring = await p.evaluate(() => {
    const s = getComputedStyle(document.activeElement);
    return { id: document.activeElement.id, style: s.outlineStyle, width: s.outlineWidth, color: s.outlineColor, background: s.backgroundColor };
  });
  assert.equal(ring.id, 'up0');
  assert.ok(ring.style !== 'none' && parseFloat(ring.width) >= 2 && ring.color !== ring.background, `a focus ring: ${JSON.stringify(ring)}`);
  await cdp.detach();
  await p.close();
  env.watch.check();
});

test('the page follows the reader\'s default font size', { skip: cannot('devTools') }, async () => {
  const sizes = {};
  for (const standard of [16, 24]) {
    const p = await env.newPage({ viewport: { width: 360, height: 740, deviceScaleFactor: 3, isMobile: true, hasTouch: true } });
    const cdp = await p.createCDPSession();
    await cdp.send('Page.setFontSizes', { fontSizes: { standard } });
    await openGame(p, env.server.url);
    sizes[standard] = await p.evaluate(() => ({
      menu: parseFloat(getComputedStyle(document.getElementById('GAmeMenu')).fontSize),
      box: parseFloat(getComputedStyle(document.getElementById('period0')).fontSize),
      scroll: document.documentElement.scrollWidth - innerWidth,
    }));
    await checkGeometry(p, `a default font of ${standard} px`, { target: 44, fitHeight: false });
    await cdp.detach();
    await p.close();
  }
  // The menus' text grows with it; the boxes' text, as large as their rows
  // on a phone, stays at least the reader's size (text_grows.test.mjs).
  assert.ok(sizes[24].menu > sizes[16].menu && sizes[24].box >= 24, `the text grows with the default size: ${JSON.stringify(sizes)}`);
  env.watch.check();
});
