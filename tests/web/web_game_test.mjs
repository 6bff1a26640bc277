// The web module's WebGame on its own, run in node: the module and the
// kymora.js that players get.  What each event's update says (only what
// changed, the words to say, what to open, where the focus goes, the
// picture), the game drawn from the clock, and the checks on every index
// and name that comes from the page.
//
//   node --test tests/web/web_game_test.mjs   (KYMORA_WEB_MODULE: the folder of the built kymora.js)
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath, pathToFileURL } from 'node:url';
import { onClock } from './clock.mjs';

const moduleDir = resolve(process.env.KYMORA_WEB_MODULE ??
  join(dirname(fileURLToPath(import.meta.url)), '../../build-web/web/module'));
const { instantiateKymora } = await import(pathToFileURL(join(moduleDir, 'kymora.js')).href);
const M = await instantiateKymora(readFileSync(join(moduleDir, 'kymora.wasm')));
const { contract } = M;


// A game and the whole form its updates have made, as a page keeps it.
class Played {
  constructor(clock = 7) {
    this.game = new M.WebGame();
    this.form = {
      boxes: Array.from({ length: contract.boxes }, () => ({ text: '', visible: false, enabled: true, value: 0 })),
      arrows: Array(contract.waves).fill(false),
      items: contract.items.map(() => ({ enabled: true, checked: false })),
      description: '',
      timer: true,
      closed: false,
    };
    this.load = onClock(clock, () => this.take(this.game.load()));
  }

  take(update) {
    for (const { i, ...parts } of update.period) Object.assign(this.form.boxes[i], parts);
    for (const { i, visible } of update.arrows) this.form.arrows[i] = visible;
    for (const { row, enabled, checked } of update.items) this.form.items[row] = { enabled, checked };
    for (const part of ['description', 'timer', 'closed']) if (part in update) this.form[part] = update[part];
    return update;
  }

  do(event, ...args) {
    // The box holds what was typed; the update names what the game made of it.
    if (event === 'type' && Number.isInteger(args[0]) && args[0] >= 0 && args[0] < contract.firstSolutionBox) {
      this.form.boxes[args[0]].text = args[1];
    }
    return this.take(this.game[event](...args));
  }

  item(name) { return this.form.items[contract.items.findIndex((item) => item.name === name)]; }
  texts() { return this.form.boxes.map((b) => (b.visible ? b.text : null)); }
  delete() { this.game.delete(); }
}

function played(body, clock) {
  const p = new Played(clock);
  try {
    body(p);
  } finally {
    p.delete();
  }
}

const everything = (update) => ({
  period: update.period.map(({ i }) => i),
  arrows: update.arrows.map(({ i }) => i),
  items: update.items.map(({ row }) => row),
});

test('the load names every part of the form, says the new game, puts the focus on the plot and starts the timer', () => {
  played((p) => {
    const u = p.load;
    assert.deepEqual(everything(u), {
      period: [...Array(12).keys()],
      arrows: [...Array(6).keys()],
      items: contract.items.flatMap((item, k) => (item.separator ? [] : [k])),
    });
    assert.deepEqual(p.texts(), [' 0', ' 0', ' 0', ...Array(9).fill(null)]);
    assert.deepEqual(p.form.arrows, [true, true, true, false, false, false]);
    assert.ok(p.form.boxes.slice(6).every((b) => !b.visible && !b.enabled), 'the hidden periods shown nowhere, typed into never');
    assert.match(p.form.description, /^The trace /);
    assert.equal(u.announce, `New game, 3 waves, whole periods. ${p.form.description}`);
    assert.equal(u.focus, 'plot');
    assert.equal(u.timer, true);
    assert.equal(u.redraw, true);
    assert.equal(u.open, '');
  });
});

test('the game comes from the clock: the same clock draws the same game, another clock another', () => {
  const hidden = (clock) => {
    let periods;
    played((p) => { periods = p.do('menu', 'ShowSolutionMenu').period.map((b) => b.text); }, clock);
    return periods;
  };
  assert.deepEqual(hidden(1234), hidden(1234));
  const games = new Set([1, 2, 3, 4, 5, 6].map((clock) => hidden(clock).join()));
  assert.ok(games.size > 1, 'six clocks, one game');
  for (const text of hidden(99)) assert.match(text, /^ ?\d+$/, 'a whole hidden period');
});

test('each update names exactly what changed', () => {
  played((p) => {
    let u = p.do('up', 1);
    assert.deepEqual(everything(u), { period: [1], arrows: [], items: [] });
    assert.deepEqual(u.period[0], { i: 1, text: ' 1', value: 1 });
    assert.ok('description' in u && u.redraw);
    assert.equal(u.announce, `Wave 2 period 1. ${p.form.description}`);
    u = p.do('menu', 'AddWaveMenu');
    assert.deepEqual(everything(u).arrows, [3]);
    assert.ok(everything(u).period.includes(3));
    u = p.do('timer');
    assert.deepEqual(everything(u), { period: [], arrows: [], items: [] });
    assert.deepEqual([u.timer, u.redraw, u.announce, 'description' in u], [false, true, '', false]);
    u = p.do('timer');
    assert.equal('timer' in u || u.redraw, false, 'the timer fires once');
    // Six waves: Add Wave disabled, and said so once.
    p.do('menu', 'AddWaveMenu');
    u = p.do('menu', 'AddWaveMenu');
    const add = contract.items.findIndex((item) => item.name === 'AddWaveMenu');
    assert.deepEqual(u.items.find((item) => item.row === add), { row: add, enabled: false, checked: false });
    u = p.do('menu', 'AddWaveMenu');
    assert.deepEqual([u.period, u.items, u.redraw, u.announce], [[], [], false, ''], 'a disabled item does nothing');
    u = p.do('menu', 'HighFidelityMenu');
    assert.equal(p.item('HighFidelityMenu').checked, true);
    assert.match(u.announce, /^High Fidelity on\. New game, 6 waves, periods in tenths\. The trace /);
  });
});

test('a typed text is the player\'s: not written back, read as the setting, and the same text twice changes nothing', () => {
  played((p) => {
    let u = p.do('type', 1, '7.5');
    assert.deepEqual(u.period, [{ i: 1, value: 7.5 }], 'the box already holds the text');
    assert.equal(u.announce, p.form.description, 'a typed change says the trace alone');
    u = p.do('type', 1, '7.5');
    assert.deepEqual([u.period, u.redraw, u.announce], [[], false, '']);
    u = p.do('type', 1, '7.50x');
    assert.deepEqual([u.period, u.redraw], [[], false], 'the same setting draws nothing');
    assert.equal(p.do('type', 2, '1e39').period[0].value, null, 'an infinite setting has no value');
    assert.equal(p.do('type', 0, '&HFFFF').period[0].value, -1);
    const text = 'a "quoted" \\ back\u0000slash,\nnew line, \u{1F30A} and \u00e9';
    p.do('type', 0, text);
    assert.equal(p.do('up', 0).period[0].text, ' 1', 'the arrow writes the box anew');
    // The hidden periods are the game's to write.
    for (const i of [6, 7, 11]) assert.deepEqual(p.do('type', i, '9').period, []);
    assert.throws(() => p.do('type', 0, 5), /non-string/, 'a box holds text only');
  });
});

test('indices that are not whole numbers in range, and unknown names, change nothing', () => {
  const bad = [-1, 6, 12, 2.5, -0.5, NaN, Infinity, -Infinity, 2 ** 32, 2 ** 32 + 1, 2 ** 53, Number.MAX_VALUE];
  played((p) => {
    for (const i of bad) {
      for (const u of [p.do('up', i), p.do('down', i), p.do('type', i, '9')]) {
        assert.deepEqual([u.period, u.arrows, u.items, u.redraw, u.announce], [[], [], [], false, ''], `index ${i}`);
      }
    }
    for (const name of ['', 'dash1', 'GAmeMenu', 'addwave', 'NewGameMenu\u0000']) {
      const u = p.do('menu', name);
      assert.deepEqual([u.period, u.redraw, u.announce, u.open], [[], false, '', ''], `menu ${JSON.stringify(name)}`);
    }
    assert.throws(() => p.do('menu', 7), /non-string/, 'a menu is named by text');
    for (const control of ['', 'box0', 'period12', 'up6', 'down-1']) p.game.focused(control);
    assert.equal(p.do('up', 2).period[0].i, 2, 'the last wave in play is taken');
  });
});

test('the plot pressed says the trace again, the same words each time, and changes nothing', () => {
  played((p) => {
    for (let k = 0; k < 2; ++k) {
      const u = p.do('plotPressed');
      assert.equal(u.announce, p.form.description);
      assert.deepEqual([u.period, u.redraw, 'description' in u], [[], false, false]);
    }
  });
});

test('the focus moves on when a command hides the control that has it, and nowhere else', () => {
  played((p) => {
    for (let k = 0; k < 3; ++k) p.do('menu', 'AddWaveMenu');
    p.game.focused('up5');
    let u = p.do('menu', 'RemoveWaveMenu');
    assert.equal(u.focus, 'plot', 'after wave 6\'s arrows the tab order comes round to the plot');
    p.game.focused('period1');
    u = p.do('menu', 'RemoveWaveMenu');
    assert.equal(u.focus, undefined, 'a control that stays keeps the focus');
    p.game.focused('period3');
    u = p.do('menu', 'RemoveWaveMenu');
    // Every control after wave 4's box in the tab order is hidden with it.
    assert.equal(u.focus, 'plot', 'the hidden box hands the focus on');
    p.game.focused('down0');
    assert.equal(p.do('menu', 'HighFidelityMenu').focus, undefined, 'a new game keeps the focus where it is');
  });
});

test('Exit closes the game, and a closed game takes no more events; a load starts afresh', () => {
  played((p) => {
    p.do('menu', 'HighFidelityMenu');
    p.do('menu', 'ShowSolutionMenu');
    p.do('type', 0, '3.5');
    const u = p.do('menu', 'ExitMenu');
    assert.equal(u.closed, true);
    for (const after of [p.do('up', 0), p.do('timer'), p.do('plotPressed'), p.do('menu', 'NewGameMenu')]) {
      assert.deepEqual([after.period, after.redraw, after.announce, after.open], [[], false, '', '']);
    }
    played((fresh) => {
      const again = onClock(7, () => p.take(p.game.load()));
      assert.deepEqual(again.period, fresh.load.period, 'the same clock, the same start');
      assert.equal(again.closed, false);
      assert.equal(again.description, fresh.load.description);
    });
  });
});

test('the help and the About box are opened when asked for', () => {
  played((p) => {
    assert.equal(p.do('menu', 'StartHelpMenu').open, 'help');
    assert.equal(p.do('menu', 'AboutMenu').open, 'about');
    assert.equal(p.do('up', 0).open, '');
  });
});

test('the plot is painted only for a real canvas, and an update that redraws brings the picture at the size last painted', () => {
  played((p) => {
    // Not whole, not positive, not a number, or absurdly large: no pixels.
    const bad = [[0, 193, 1], [513, -1, 1], [512.5, 193, 1], [NaN, 193, 1], [16385, 193, 1], [513, 2 ** 32, 1]];
    for (const [w, h, ratio] of bad) assert.equal(p.game.paint(w, h, ratio).length, 0, `paint(${w}, ${h}, ${ratio})`);
    assert.equal(p.do('up', 0).picture, undefined, 'no picture before the page has painted one');

    // One form pixel to the device pixel: the face outside the border, the
    // border's shadow and light, the field, the graticule's centre column.
    const bytes = p.game.paint(515, 195, 1).slice();
    assert.equal(bytes.length, 515 * 195 * 4);
    const pixels = new Uint32Array(bytes.slice().buffer);
    const at = (x, y) => pixels[y * 515 + x].toString(16);
    assert.deepEqual([at(514, 194), at(0, 0), at(512, 192), at(100, 50), at(258, 60)],
      ['ffefefef', 'ff9f9f9f', 'ffffffff', 'ff008000', 'ff808080']);

    const u = p.do('up', 1);
    assert.equal(typeof u.picture, 'number', 'the picture comes with the update');
    const fromUpdate = p.game.paint(515, 195, 1).slice();
    assert.deepEqual(fromUpdate, p.game.paint(515, 195, 1).slice(), 'the same picture painted anew');
    assert.notDeepEqual(fromUpdate, bytes, 'the new setting\'s trace');
    assert.equal(p.do('plotPressed').picture, undefined, 'no picture without a redraw');
  });
  // A solved game: only the centre row of the field is bright green.
  played((p) => {
    const solution = p.do('menu', 'ShowSolutionMenu').period.map((b) => b.text);
    solution.forEach((text, i) => p.do('type', i, text));
    const flat = new Uint32Array(p.game.paint(513, 193, 1).slice().buffer);
    const greenRows = new Set();
    flat.forEach((v, k) => { if (v === 0xff00ff00) greenRows.add(Math.floor(k / 513)); });
    assert.deepEqual([...greenRows], [2 + 94]);
  });
});

test('the module grows its memory for a long paste and a large plot, and reads it right afterwards', () => {
  played((p) => {
    const before = p.game.paint(513, 193, 1).buffer.byteLength;
    // Three bytes of room for each character: more than the module starts with.
    const u = p.do('type', 1, '9'.repeat(8 << 20));
    assert.equal(u.period[0].value, null, 'eight million nines are no float');
    const pixels = p.game.paint(4000, 4000, 7);
    assert.ok(pixels.buffer.byteLength > before, `the memory grew past ${before} bytes`);
    assert.equal(pixels.length, 4000 * 4000 * 4);
    const last = new Uint32Array(pixels.slice(pixels.length - 4).buffer)[0];
    assert.equal(last.toString(16), 'ffefefef', 'the face in the far corner');
    assert.equal(p.do('up', 0).period[0].text, ' 1');
  });
});

test('a game given back is refused, not read from freed memory', () => {
  const gone = new M.WebGame();
  gone.delete();
  assert.throws(() => gone.up(0), /deleted/);
  assert.throws(() => gone.paint(513, 193, 1), /deleted/);
  assert.throws(() => gone.delete(), /deleted/);
});

test('the contract: its menus are the command table\'s, and its counts and layout are the game\'s', () => {
  const { menus, items, tabOrder, boxes, firstSolutionBox, waves, layout, timer1IntervalMs, names } = contract;
  assert.ok(Object.isFrozen(contract) && Object.isFrozen(contract.items[0]), 'the page cannot change it');
  assert.deepEqual(menus.map((m) => m.name), ['GAmeMenu', 'OptionsMenu', 'HelpMenu']);
  assert.equal(new Set(items.map((item) => item.name)).size, items.length, 'each item has a name of its own');
  assert.ok(items.every((item) => item.menu >= 0 && item.menu < menus.length));
  const commands = items.filter((item) => !item.separator);
  for (const item of commands) assert.match(item.caption, /&[^&]/, item.name);
  assert.deepEqual(items.filter((item) => item.separator).map((item) => item.name), ['dash1', 'dash2', 'dash3']);
  assert.equal(tabOrder[0], 'plot');
  assert.equal(new Set(tabOrder).size, 1 + boxes + 2 * waves, 'every control once in the tab order');
  assert.deepEqual([names.period.length, names.up.length, names.down.length], [boxes, waves, waves]);
  assert.equal(names.period[11], 'Wave 6 hidden period');
  assert.equal(names.down[5], 'Lower wave 6 period');
  assert.equal(firstSolutionBox, waves, 'a hidden period\'s box for each wave');
  assert.equal(layout.plotInsideWidth, layout.plotWidth - 2 * layout.plotBorder);
  assert.equal(layout.plotInsideHeight, layout.plotHeight - 2 * layout.plotBorder);
  // Every control stands inside the client area.
  const right = (left, width) => left + (waves - 1) * layout.columnPitch + width;
  assert.ok(right(layout.boxLeft, layout.boxWidth) <= layout.clientWidth);
  assert.ok(right(layout.arrowLeft, layout.arrowSize) <= layout.clientWidth);
  assert.ok(layout.solutionTop + layout.boxHeight <= layout.clientHeight);
  assert.ok(layout.plotLeft + layout.plotWidth <= layout.clientWidth);
  assert.ok(Number.isInteger(timer1IntervalMs) && timer1IntervalMs > 0);
});
