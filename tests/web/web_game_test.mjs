// The web module's WebGame on its own, run in node: what the page sees
// before and after the load sequence, typing, and the checks on every index
// and name that comes from the page.
//
//   node --test web/web_game_test.mjs      (KYMORA_WEB_MODULE: the folder of the built kymora.js)
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath, pathToFileURL } from 'node:url';

const moduleDir = resolve(process.env.KYMORA_WEB_MODULE ??
  join(dirname(fileURLToPath(import.meta.url)), '../../build-web/web/module-test'));
const { instantiateKymora } = await import(pathToFileURL(join(moduleDir, 'kymora.js')).href);
const M = await instantiateKymora(readFileSync(join(moduleDir, 'kymora.wasm')));

// Everything the page can read from a game.
function snapshot(game) {
  const range = (n, f) => Array.from({ length: n }, (_, i) => f(i));
  const items = ['AddWave', 'RemoveWave', 'HighFidelity'];
  return {
    boxes: range(12, (i) => [game.boxText(i), game.boxVisible(i), game.boxEnabled(i)]),
    arrows: range(6, (i) => game.arrowsVisible(i)),
    menus: items.map((m) => [game.menuEnabled(m), game.menuChecked(m)]),
    state: game.state(),
    description: game.description(),
    closed: game.closed(),
    timer: game.timerEnabled(),
    redraws: game.redraws(),
    descriptions: game.descriptions(),
  };
}

function withGame(body) {
  const game = new M.WebGame();
  try {
    body(game);
  } finally {
    game.delete();
  }
}

test('before the load sequence the page shows what the desktop form holds before its load', () => {
  withGame((game) => {
    const s = snapshot(game);
    assert.deepEqual(s.boxes, Array(12).fill(['0.0', false, true]));
    assert.deepEqual(s.arrows, Array(6).fill(false));
    assert.deepEqual(s.menus, [[true, false], [true, false], [true, false]]);
    assert.equal(s.description, '');
    assert.equal(s.timer, true);
    assert.equal(s.redraws, 0);
  });
});

test('the seeded load sequence: three waves, settings at 0, the solution row hidden and disabled, one description', () => {
  withGame((game) => {
    game.loadSeeded(7);
    const s = snapshot(game);
    assert.deepEqual(s.boxes.slice(0, 6), [...Array(3).fill([' 0', true, true]), ...Array(3).fill(['0.0', false, true])]);
    for (const [, visible, enabled] of s.boxes.slice(6)) assert.deepEqual([visible, enabled], [false, false]);
    assert.deepEqual(s.arrows, [true, true, true, false, false, false]);
    assert.equal(s.state.waveCount, 3);
    const hidden = s.state.solution.slice(0, 3);
    assert.deepEqual(hidden, [...hidden].sort((a, b) => b - a), 'hidden periods largest first');
    for (const p of hidden) assert.ok(Number.isInteger(p) && p >= 1 && p <= 15, `whole period from 1 to 15: ${p}`);
    assert.match(s.description, /^The trace /);
    assert.equal(s.descriptions, 1);
    assert.ok(s.redraws >= 1);

    // The same seed draws the same game; the trace is the plot's.
    withGame((again) => {
      again.loadSeeded(7);
      assert.deepEqual(again.state(), s.state);
      assert.deepEqual(Array.from(again.tracePoints()), Array.from(game.tracePoints()));
    });
    const trace = game.tracePoints();
    assert.ok(trace instanceof Float32Array);
    assert.equal(trace.length, 1002);
    assert.deepEqual([trace[0], trace[1]], [0, 94.5], 'the start point lies on the centre row of 509 x 189');
  });
});

test('loading again starts from a fresh form, whatever the last game left on it', () => {
  withGame((fresh) => {
    fresh.loadSeeded(7);
    withGame((played) => {
      played.loadSeeded(1);
      for (let k = 0; k < 3; k++) played.AddWaveMenu_Click();  // six waves: Add Wave disabled
      played.HighFidelityMenu_Click();
      played.ShowSolutionMenu_Click();
      played.type(5, '3.5');
      played.Timer1_Timer();
      played.ExitMenu_Click();
      const descriptions = played.descriptions();
      played.loadSeeded(7);
      const { redraws: _r, descriptions: _d, ...again } = snapshot(played);
      const { redraws: _fr, descriptions: _fd, ...first } = snapshot(fresh);
      assert.deepEqual(again, first);
      assert.equal(played.descriptions(), descriptions + 1, 'the new game is described, the counter goes on');
    });
  });
});

test('typing raises the change handler only when the text changes, and only in a setting box', () => {
  withGame((game) => {
    game.loadSeeded(3);
    const before = snapshot(game);
    game.type(1, ' 0');
    assert.deepEqual(snapshot(game), before, 'the same text again changes nothing');

    game.type(1, '7.5');
    assert.equal(game.boxText(1), '7.5');
    assert.equal(game.state().periodSetting[1], 7.5);
    assert.equal(game.redraws(), before.redraws + 1);

    // Typed values are stored as typed, even beyond the float range.
    game.type(2, '1e39');
    assert.equal(game.state().periodSetting[2], Infinity);
    assert.ok(Array.from(game.tracePoints()).some((v) => !Number.isFinite(v)));
    game.type(0, '&HFFFF');
    assert.equal(game.state().periodSetting[0], -1);
    game.type(0, 'x'.repeat(1 << 20));
    assert.equal(game.boxText(0).length, 1 << 20);
    assert.equal(game.state().periodSetting[0], 0);
  });
});

test('indices that are not whole numbers in range are ignored by commands and answered empty by getters', () => {
  const bad = [-1, 6, 12, 2.5, -0.5, NaN, Infinity, -Infinity, 2 ** 32, 2 ** 32 + 1, 2 ** 53, Number.MAX_VALUE];
  withGame((game) => {
    game.loadSeeded(11);
    const before = snapshot(game);
    for (const i of bad) {
      game.Up_Click(i);
      game.Down_Click(i);
      game.type(i, '9');
    }
    // The solution row is the game's to write.
    for (const i of [6, 7, 11]) game.type(i, '9');
    assert.deepEqual(snapshot(game), before);

    for (const i of [...bad.filter((i) => i !== 6), 12]) {
      assert.equal(game.boxText(i), '', `boxText(${i})`);
      assert.equal(game.boxVisible(i), false, `boxVisible(${i})`);
      assert.equal(game.boxEnabled(i), false, `boxEnabled(${i})`);
      assert.equal(M.periodName(i), '', `periodName(${i})`);
    }
    for (const i of bad) {
      assert.equal(game.arrowsVisible(i), false, `arrowsVisible(${i})`);
      assert.equal(M.upName(i), '', `upName(${i})`);
      assert.equal(M.downName(i), '', `downName(${i})`);
    }
    for (const name of ['', 'addwave', 'AddWaveMenu', 'Exit']) {
      assert.equal(game.menuEnabled(name), false, `menuEnabled(${name})`);
      assert.equal(game.menuChecked(name), false, `menuChecked(${name})`);
    }
    assert.equal(M.formText('nothing'), '');
    assert.throws(() => game.type(0, 5), /non-string/, 'a box holds text only');

    // The last index of each kind is taken.
    game.Up_Click(2);
    assert.notEqual(game.boxText(2), before.boxes[2][0]);
    assert.equal(game.boxText(11), '0.0');
    assert.equal(M.periodName(11), 'Wave 6 hidden period');
    assert.equal(M.downName(5), 'Lower wave 6 period');
  });
});

test('the timer draws once; Exit closes the form', () => {
  withGame((game) => {
    game.loadSeeded(5);
    const redraws = game.redraws();
    game.Timer1_Timer();
    assert.equal(game.timerEnabled(), false);
    assert.equal(game.redraws(), redraws + 1);
    assert.equal(game.closed(), false);
    game.ExitMenu_Click();
    assert.equal(game.closed(), true);
  });
});

test('a plot size the page names is taken only when it is a real one', () => {
  const sizes = [[509, 189, 509, 189], [300, 100, 300, 100], [NaN, 189, 509, 189], [0, 0, 509, 189], [-5, 20, 509, 189],
    [Infinity, 189, 509, 189], [1e9, 189, 509, 189]];
  for (const [w, h, width, height] of sizes) {
    withGame((game) => {
      game.load(w, h);
      assert.deepEqual([game.plotWidth(), game.plotHeight()], [width, height], `load(${w}, ${h})`);
      assert.equal(game.tracePoints()[1], height / 2);
    });
  }
});

test('each event answers with the whole form the core then holds, every text as it is', () => {
  withGame((game) => {
    const held = () => JSON.parse(M.core.text(M.core.x.kymora_test_form(game.game)));
    const steps = [
      ['loaded', () => game.loadSeeded(7)],
      ['six waves', () => { for (let k = 0; k < 4; ++k) game.AddWaveMenu_Click(); }],
      ['high fidelity', () => game.HighFidelityMenu_Click()],
      ['solution shown', () => game.ShowSolutionMenu_Click()],
      ['typed', () => game.type(0, 'a "quoted" \\ back\u0000slash,\nnew line, \u{1F30A} and \u00e9')],
      ['stepped', () => game.Up_Click(1)],
      ['one wave', () => { for (let k = 0; k < 6; ++k) game.RemoveWaveMenu_Click(); }],
      ['closed', () => game.ExitMenu_Click()],
    ];
    for (const [where, step] of steps) {
      step();
      const { redraw, open, ...answered } = game.last;
      const { redraw: _, open: __, ...now } = held();
      assert.deepEqual(answered, now, where);
    }
  });
  withGame((game) => {
    game.loadSeeded(3);
    const text = 'a "quoted" \\ back\u0000slash,\nnew line, \u{1F30A} and \u00e9';
    assert.equal(game.type(0, text).period[0].text, text, 'a typed text comes back as typed');
    assert.equal(game.type(0, '4').period[0].value, 4, 'a setting box says the period it holds');
    assert.equal(game.type(0, '1e999').period[0].value, null, 'an infinite setting has no value');
  });
});

test('the plot is painted only for a real canvas, from the trace the game computes', () => {
  withGame((game) => {
    game.loadSeeded(7);
    assert.equal(game.paintedPoints().length, 0, 'nothing painted yet');
    // Not whole, not positive, not a number, or absurdly large: no pixels.
    const bad = [[0, 193, 1], [513, -1, 1], [512.5, 193, 1], [NaN, 193, 1], [513, 193, NaN], [513, 193, 0],
      [513, 193, -1], [513, 193, Infinity], [16385, 193, 1], [513, 2 ** 32, 1]];
    for (const [w, h, ratio] of bad) assert.equal(game.paintPlot(w, h, ratio).length, 0, `paintPlot(${w}, ${h}, ${ratio})`);
    assert.equal(game.paintedPoints().length, 0, 'nothing painted by a paint that gave no pixels');

    // One form pixel to the device pixel: the face outside the border, the
    // border's shadow and light, the field, the graticule's centre line and
    // a trace that starts on it.
    const bytes = game.paintPlot(515, 195, 1);
    assert.equal(bytes.length, 515 * 195 * 4);
    const pixels = new Uint32Array(bytes.slice().buffer);
    const at = (x, y) => pixels[y * 515 + x].toString(16);
    assert.deepEqual([at(514, 194), at(0, 0), at(512, 192), at(100, 50)], ['ffefefef', 'ff9f9f9f', 'ffffffff', 'ff008000']);
    assert.equal(at(258, 60), 'ff808080', 'the centre column');
    assert.equal(at(2, 2 + 94), 'ff00ff00', 'the trace starts on the centre row');
    assert.deepEqual(Array.from(game.paintedPoints()), Array.from(game.tracePoints()));

    // A flat trace: only the centre row of the field is bright green.
    for (let i = 0; i < 3; ++i) game.type(i, String(game.state().solution[i]));
    const flat = new Uint32Array(game.paintPlot(513, 193, 1).slice().buffer);
    const greenRows = new Set();
    flat.forEach((v, k) => { if (v === 0xff00ff00) greenRows.add(Math.floor(k / 513)); });
    assert.deepEqual([...greenRows], [2 + 94]);
  });

});

test('the module grows its memory for a long paste and a large plot, and reads it right afterwards', () => {
  withGame((game) => {
    game.loadSeeded(3);
    const before = game.paintPlot(513, 193, 1).buffer.byteLength;
    // Three bytes of room for each character: more than the module starts with.
    const text = '9'.repeat(8 << 20);
    game.type(1, text);
    assert.equal(game.boxText(1), text);
    assert.equal(game.state().periodSetting[1], Infinity);
    const pixels = game.paintPlot(4000, 4000, 7);
    assert.ok(pixels.buffer.byteLength > before, `the memory grew past ${before} bytes`);
    assert.equal(pixels.length, 4000 * 4000 * 4);
    const last = new Uint32Array(pixels.slice(pixels.length - 4).buffer)[0];
    assert.equal(last.toString(16), 'ffefefef', 'the face in the far corner');
    assert.equal(M.formatNumber(1.5), ' 1.5');
    assert.equal(M.parseNumber('2.25'), 2.25);
  });
});

test('a game given back is refused, not read from freed memory', () => {
  const gone = new M.WebGame();
  gone.delete();
  assert.throws(() => gone.boxText(0), /deleted/);
  assert.throws(() => gone.Up_Click(0), /deleted/);
  assert.throws(() => gone.delete(), /deleted/);
});

test('the contract: its menus are the command table\'s, and its counts and layout are the game\'s', () => {
  const { menus, items, tabOrder, boxes, firstSolutionBox, waves, layout, timer1IntervalMs } = M.contract;
  assert.ok(Object.isFrozen(M.contract) && Object.isFrozen(M.contract.items[0]), 'the page cannot change it');
  assert.deepEqual(menus.map((m) => m.name), ['GAmeMenu', 'OptionsMenu', 'HelpMenu']);
  assert.equal(new Set(items.map((item) => item.name)).size, items.length, 'each item has a name of its own');
  assert.ok(items.every((item) => item.menu >= 0 && item.menu < menus.length));
  // Each command is an item with a caption that marks its mnemonic letter.
  const commands = items.filter((item) => !item.separator);
  assert.ok(commands.length >= 8);
  for (const item of commands) assert.match(item.caption, /&[^&]/, item.name);
  assert.deepEqual(items.filter((item) => item.separator).map((item) => item.name), ['dash1', 'dash2', 'dash3']);
  assert.equal(tabOrder[0], 'plot');
  assert.equal(new Set(tabOrder).size, 1 + boxes + 2 * waves, 'every control once in the tab order');

  // Each menu command, by its item's name, is the event of its handler.
  for (const { name } of commands) {
    withGame((byName) => withGame((byHandler) => {
      for (const game of [byName, byHandler]) {
        game.loadSeeded(9);
        game.Timer1_Timer();
      }
      byName.menu(name);
      byHandler[`${name}_Click`]();
      assert.deepEqual(snapshot(byName), snapshot(byHandler), name);
    }));
  }
  // The help and the About box are the game's commands too, which ask the
  // page to open them.
  withGame((game) => {
    game.loadSeeded(9);
    assert.equal(game.menu('StartHelpMenu').open, 'help');
    assert.equal(game.menu('AboutMenu').open, 'about');
    assert.equal(game.up(0).open, '');
    assert.throws(() => game.menu('dash1'), RangeError, 'a separator is no command');
    assert.throws(() => game.menu('GAmeMenu'), RangeError, 'a menu is no command');
  });

  // The counts: the last box and wave have names, the next ones none.
  assert.notEqual(M.periodName(boxes - 1), '');
  assert.equal(M.periodName(boxes), '');
  assert.notEqual(M.upName(waves - 1), '');
  assert.equal(M.upName(waves), '');
  assert.equal(firstSolutionBox, waves, 'a hidden period\'s box for each wave');
  withGame((game) => {
    game.loadSeeded(4);
    game.type(firstSolutionBox - 1, '3');
    assert.equal(game.state().periodSetting[firstSolutionBox - 1], 3);
    game.type(firstSolutionBox, '3');
    assert.equal(game.boxText(firstSolutionBox), '0.0', 'the first hidden period is not typed into');
  });

  // The plot's inside is what a game is computed for when the page names no size.
  assert.equal(layout.plotInsideWidth, layout.plotWidth - 2 * layout.plotBorder);
  assert.equal(layout.plotInsideHeight, layout.plotHeight - 2 * layout.plotBorder);
  withGame((game) => {
    game.load(NaN, NaN);
    assert.deepEqual([game.plotWidth(), game.plotHeight()], [layout.plotInsideWidth, layout.plotInsideHeight]);
  });
  // Every control stands inside the client area.
  const right = (left, width) => left + (waves - 1) * layout.columnPitch + width;
  assert.ok(right(layout.boxLeft, layout.boxWidth) <= layout.clientWidth);
  assert.ok(right(layout.arrowLeft, layout.arrowSize) <= layout.clientWidth);
  assert.ok(layout.solutionTop + layout.boxHeight <= layout.clientHeight);
  assert.ok(layout.plotLeft + layout.plotWidth <= layout.clientWidth);
  assert.ok(Number.isInteger(timer1IntervalMs) && timer1IntervalMs > 0);
});
