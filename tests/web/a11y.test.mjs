// The page for keyboard and assistive-technology users: the menubar's
// keyboard pattern, axe-core's rules, the names Chromium's accessibility
// tree gives the controls, the live region and visible focus.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { createRequire } from 'node:module';
import {
  cannot, menuCommand, openGame, pagePerFile, settled, snapshot, WAIT,
} from './harness.mjs';

const require = createRequire(import.meta.url);
const AXE = readFileSync(require.resolve('axe-core/axe.min.js'), 'utf8');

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
  return page.evaluate(() => {
    const M = window.kymoraProbe.M;
    const keys = ['title', 'GAmeMenu', 'NewGameMenu', 'ShowSolutionMenu', 'ExitMenu', 'OptionsMenu', 'AddWaveMenu',
      'RemoveWaveMenu', 'HighFidelityMenu', 'HelpMenu', 'StartHelpMenu', 'AboutMenu', 'plotName'];
    const t = Object.fromEntries(keys.map((k) => [k, M.formText(k)]));
    t.period = Array.from({ length: 12 }, (_, i) => M.periodName(i));
    t.up = Array.from({ length: 6 }, (_, i) => M.upName(i));
    t.down = Array.from({ length: 6 }, (_, i) => M.downName(i));
    t.about = Array.from(M.aboutLines());
    return t;
  });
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
  await page.waitForFunction((n) => window.kymoraTest.game.state().waveCount === n + 1, WAIT, before);
  await page.waitForFunction(() => document.getElementById('OptionsMenu').getAttribute('aria-expanded') === 'false', WAIT);
  // Space on the check item toggles it.
  await alt(mnemonic(t.OptionsMenu));
  await waitFocus('AddWaveMenu');
  await page.keyboard.press('End');
  await waitFocus('HighFidelityMenu');
  await page.keyboard.press(' ');
  await page.waitForFunction(() => window.kymoraTest.game.state().highFidelity, WAIT);
  assert.equal(await page.$eval('#HighFidelityMenu', (e) => e.getAttribute('aria-checked')), 'true');

  // A disabled item takes the focus but does nothing.
  await settled(page);
  for (let n = (await snapshot(page)).state.waveCount; n > 1; --n) await menuCommand(page, 'OptionsMenu', 'RemoveWaveMenu');
  await page.waitForFunction(() => window.kymoraTest.game.state().waveCount === 1, WAIT);
  await settled(page);
  before = await snapshot(page);
  await alt(mnemonic(t.OptionsMenu));
  await waitFocus('AddWaveMenu');
  await page.keyboard.press('ArrowDown');
  await waitFocus('RemoveWaveMenu');
  assert.equal(await page.$eval('#RemoveWaveMenu', (e) => e.getAttribute('aria-disabled')), 'true');
  await page.keyboard.press('Enter');
  await page.keyboard.press('Escape');
  await settled(page);
  assert.deepEqual((await snapshot(page)).state, before.state, 'the disabled Remove Wave did something');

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
  await page.waitForSelector('#period6', { ...WAIT, visible: true });
  await waitFocus('up0');
  assert.equal(await expanded('GAmeMenu'), 'false');
  env.watch.check();
});

test('the arrows and boxes work from the keyboard', async () => {
  await openGame(page, env.server.url);
  await page.focus('#up0');
  for (const [key, value] of [[' ', ' 1'], ['Enter', ' 2']]) {
    await page.keyboard.press(key);
    await page.waitForFunction((v) => document.getElementById('period0').value === v, WAIT, value);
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
  await page.waitForFunction(() => window.kymoraTest.game.boxText(1) === '7.5', WAIT);
  const t = await texts();
  await alt(mnemonic(t.GAmeMenu));
  await waitFocus('NewGameMenu');
  await page.keyboard.press(mnemonic(t.NewGameMenu));
  await page.waitForFunction(() => window.kymoraTest.game.boxText(1) === ' 0', WAIT);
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
      const n = await expect(`period${i}`, 'textbox', t.period[i]);
      if (i >= 6) assert.equal(n.props.disabled, true, `#period${i} is disabled`);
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
    // The plot: an image named for what it shows, its trace in words.
    const plot = await axNode(cdp, 'plot');
    const description = await page.evaluate(() => window.kymoraTest.game.description());
    assert.equal(plot.role, 'image');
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

test('the live region announces each new description, and the plot is named with it', async () => {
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
  let last = await page.evaluate(() => window.kymoraTest.game.descriptions());
  for (const id of ['up0', 'up0', 'up1', 'down2', 'up0', 'up0', 'down1']) {
    await page.click(`#${id}`);
    await settled(page);
    const s = await page.evaluate(() => ({
      n: window.kymoraTest.game.descriptions(),
      text: window.kymoraTest.game.description(),
      label: document.getElementById('plot').getAttribute('aria-label'),
    }));
    assert.ok(s.label.includes(s.text), 'the plot is named with the current description');
    if (s.n !== last) expected.push(s.text);
    last = s.n;
    await page.waitForFunction((n) => window.announced.length >= n, WAIT, expected.length);
  }
  assert.ok(expected.length >= 3, 'the steps changed the description');
  const announced = await page.evaluate(() => window.announced);
  assert.deepEqual(announced, expected, 'one announcement per new description, in order');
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
  // From the top of the page through every control Tab reaches.
  await page.evaluate(() => document.activeElement?.blur());
  const seen = [];
  for (let k = 0; k < 30; ++k) {
    await page.keyboard.press('Tab');
    const f = await ring();
    if (f.id === '' || seen.includes(f.id)) break;
    seen.push(f.id);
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
  assert.deepEqual(await ring(), { id: 'RemoveWaveMenu', shown: true });
  await page.keyboard.press('Escape');
  await t.test('in the About box', { skip: cannot('tabInDialog') }, async () => {
    await menuCommand(page, 'HelpMenu', 'AboutMenu');
    await page.waitForFunction(() => document.getElementById('AboutKymora').open, WAIT);
    await page.keyboard.press('Tab');
    const inBox = await ring();
    assert.equal(inBox.shown, true, `${inBox.id} in the About box shows the focus`);
    await page.keyboard.press('Escape');
  });
  env.watch.check();
});
