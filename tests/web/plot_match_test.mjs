// The page and the desktop show the same plot, pixel for pixel: the web
// module's painted pixels against the desktop widget grabbed on Qt's
// offscreen platform (plot_grab of the desktop build), for the same game at
// the screen scales people use.
//
//   node --test tests/web/plot_match_test.mjs
//     KYMORA_WEB_MODULE: the folder of the built kymora.js
//     KYMORA_PLOT_GRAB:  the desktop build's web/plot_grab
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import { existsSync, readFileSync } from 'node:fs';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath, pathToFileURL } from 'node:url';
import { onClock } from './clock.mjs';

const here = dirname(fileURLToPath(import.meta.url));
const moduleDir = resolve(process.env.KYMORA_WEB_MODULE ?? join(here, '../../build-web/web/module'));
const PLOT_GRAB = resolve(process.env.KYMORA_PLOT_GRAB ?? join(here, '../../build/web/plot_grab'));
const { instantiateKymora } = await import(pathToFileURL(join(moduleDir, 'kymora.js')).href);
const M = await instantiateKymora(readFileSync(join(moduleDir, 'kymora.wasm')));

// The plot's size on the form, border included.
const PLOT = { width: 513, height: 193 };
const SCALES = [1, 1.25, 1.5, 2, 3];

const hex = (v) => new Uint32Array(new Float32Array([v]).buffer)[0].toString(16).padStart(8, '0');
// A state as plot_grab reads it: wave count, fidelity, the six hidden
// periods and the six settings as the bits of their floats.
const stateLine = (s) =>
  [s.waveCount, s.highFidelity ? 1 : 0, ...s.solution.slice(0, 6).map(hex), ...s.periodSetting.slice(0, 6).map(hex)].join(' ');

// A game on a clock stopped at `clock` ms, played with `events`: its state
// as the form shows it (the hidden periods as Show Solution shows them, a
// setting the value of its box or, where that is no finite number, what
// its text reads), and the game itself to paint.
function play(clock, events) {
  const game = new M.WebGame();
  const updates = [onClock(clock, () => game.load())];
  const boxes = Array.from({ length: 12 }, () => ({ text: '', visible: false, value: 0 }));
  let highFidelity = false;
  const take = (u) => {
    for (const { i, ...parts } of u.period) Object.assign(boxes[i], parts);
    const item = u.items.find(({ row }) => M.contract.items[row].name === 'HighFidelityMenu');
    if (item) highFidelity = item.checked;
    return u;
  };
  take(updates[0]);
  const solution = () => {
    const twin = new M.WebGame();
    onClock(clock, () => twin.load());
    for (const [name, ...args] of events) twin[name](...args);
    const texts = twin.menu('ShowSolutionMenu').period.map((b) => b.text);
    twin.delete();
    return texts.map(Number);
  };
  for (const [name, ...args] of events) {
    if (name === 'type') boxes[args[0]].text = args[1];
    take(game[name](...args));
  }
  const hidden = solution();
  const waveCount = boxes.slice(0, 6).filter((b) => b.visible).length;
  const state = {
    waveCount,
    highFidelity,
    solution: [...hidden, ...Array(6 - hidden.length).fill(0)].map(Math.fround),
    periodSetting: boxes.slice(0, 6).map((b) => (b.value === null ? Math.fround(Number(b.text.trim())) : b.value)),
  };
  return { game, state, hidden };
}

// Rows of the picture at scale 1 that hold the trace's bright green.
function traceRows(game) {
  const pixels = new Uint32Array(game.paint(PLOT.width, PLOT.height, 1).slice().buffer);
  const rows = new Set();
  pixels.forEach((v, k) => { if (v === 0xff00ff00) rows.add(Math.floor(k / PLOT.width)); });
  return [...rows].sort((a, b) => a - b);
}

// The four games, each played as the page plays it, and what makes each
// the case it stands for.
const CASES = {
  flat() {
    const { hidden } = play(5, []);
    const solved = play(5, hidden.map((h, i) => ['type', i, String(h)]));
    assert.deepEqual(traceRows(solved.game), [2 + 94], 'the solved trace lies on the centre row');
    return solved;
  },
  ordinary() {
    const g = play(10, [['up', 0], ['up', 0], ['down', 1]]);
    const rows = traceRows(g.game);
    assert.ok(rows[0] > 2 && rows.at(-1) < PLOT.height - 3, 'the trace stays inside the field');
    assert.ok(rows.at(-1) - rows[0] > 20, 'and swings across it');
    return g;
  },
  cutOff() {
    const one = play(9, [['menu', 'RemoveWaveMenu'], ['menu', 'RemoveWaveMenu']]);
    one.game.delete();
    // One wave against its own mirror swings twice as far as the plot shows.
    const g = play(9, [['menu', 'RemoveWaveMenu'], ['menu', 'RemoveWaveMenu'], ['type', 0, String(-one.hidden[0])]]);
    const rows = traceRows(g.game);
    assert.deepEqual([rows[0], rows.at(-1)], [2, PLOT.height - 3], 'the trace leaves the field at the top and the bottom');
    return g;
  },
  nonFinite() {
    return play(11, [['type', 1, '1e39']]);
  },
};

// RGBA images in plot_grab's output: "WIDTH HEIGHT\n" then the bytes.
function parseGrabs(buffer, count) {
  const images = [];
  let at = 0;
  for (let k = 0; k < count; ++k) {
    const newline = buffer.indexOf(0x0a, at);
    assert.ok(newline > at, `plot_grab wrote image ${k}`);
    const [width, height] = buffer.subarray(at, newline).toString('latin1').split(' ').map(Number);
    const start = newline + 1;
    const end = start + width * height * 4;
    assert.ok(end <= buffer.length, `plot_grab wrote all of image ${k}`);
    images.push({ width, height, pixels: buffer.subarray(start, end) });
    at = end;
  }
  assert.equal(at, buffer.length, 'nothing follows the last image');
  return images;
}

// Where two pictures differ, in words: the count and the first pixels.
function differences(a, b, width) {
  const out = [];
  let count = 0;
  for (let i = 0; i < a.length; i += 4) {
    if (a[i] === b[i] && a[i + 1] === b[i + 1] && a[i + 2] === b[i + 2] && a[i + 3] === b[i + 3]) continue;
    ++count;
    if (out.length < 5) {
      const p = i / 4;
      out.push(`(${p % width}, ${Math.floor(p / width)}): page ${Array.from(a.subarray(i, i + 4))} desktop ${Array.from(b.subarray(i, i + 4))}`);
    }
  }
  return `${count} pixels differ: ${out.join('; ')}`;
}

test('the page paints the same pixels as the desktop plot, at every scale', (t) => {
  assert.ok(existsSync(PLOT_GRAB), `the desktop's plot_grab is missing at ${PLOT_GRAB}: build the desktop tree first`);
  const names = Object.keys(CASES);
  const played = names.map((name) => CASES[name]());
  const games = played.map((p) => p.game);
  try {
    const input = played.map((p) => stateLine(p.state)).join('\n') + '\n';
    for (const scale of SCALES) {
      const run = spawnSync(PLOT_GRAB, [String(scale)], {
        input,
        maxBuffer: 1 << 28,
        env: { ...process.env, QT_QPA_PLATFORM: 'offscreen' },
        timeout: 120000,
      });
      assert.equal(run.status, 0, `plot_grab ${scale} failed: ${run.error ?? ''} ${run.stderr}`);
      const grabs = parseGrabs(run.stdout, games.length);
      games.forEach((game, k) => {
        const desktop = grabs[k];
        // The page lays its canvas on the device pixels the plot's box
        // covers, one form pixel to `scale` of them.
        const width = Math.round(PLOT.width * scale);
        const height = Math.round(PLOT.height * scale);
        assert.deepEqual([desktop.width, desktop.height], [width, height],
          `the desktop plot at scale ${scale} covers the page's canvas (${names[k]})`);
        const page = game.paint(width, height, scale).slice();
        assert.equal(page.length, width * height * 4);
        if (!Buffer.from(page.buffer, page.byteOffset, page.length).equals(desktop.pixels)) {
          assert.fail(`${names[k]} at scale ${scale}: ${differences(page, desktop.pixels, width)}`);
        }
        // A picture of the plot, not of nothing: the border's shadow in the
        // corner, the field's green right inside the border, the trace's
        // bright green where there is one.
        const at = (x, y) => Array.from(page.subarray(4 * (y * width + x), 4 * (y * width + x) + 3));
        const corner = Math.floor(2 * scale);
        assert.deepEqual(at(0, 0), [0x9f, 0x9f, 0x9f], `border at scale ${scale}`);
        assert.deepEqual(at(corner, corner), [0, 128, 0], `field at scale ${scale}`);
        let trace = 0;
        for (let i = 0; i < page.length; i += 4) if (page[i] === 0 && page[i + 1] === 255 && page[i + 2] === 0) ++trace;
        if (names[k] === 'nonFinite') assert.equal(trace, 0, 'points without a place draw nothing');
        else assert.ok(trace >= ((PLOT.width - 4) / 2) * scale, `${names[k]} at scale ${scale}: the trace is drawn (${trace} pixels)`);
      });
      t.diagnostic(`scale ${scale}: ${games.length} plots the same`);
    }
  } finally {
    for (const game of games) game.delete();
  }
});
