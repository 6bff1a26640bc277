// The numbers the page draws the trace from are, bit for bit, what the
// native build's ComputeTrace gives for the same state: for fresh and
// seeded games, stepped and typed settings, high fidelity, one to six
// waves, and settings far beyond the float range.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import { existsSync } from 'node:fs';
import { join } from 'node:path';
import {
  menuCommand, NATIVE_BUILD, openGame, pagePerFile, settled, WAIT,
} from './harness.mjs';

// The native tool: reads states, one a line, and writes the trace of each
// for the plot's inside of 509 × 189 pixels.
const TRACE_DUMP = process.env.KYMORA_TRACE_DUMP || join(NATIVE_BUILD, 'web/trace_dump');

let env;
let page;
pagePerFile((e, p) => { env = e; page = p; });

const hex = (v) => new Uint32Array(new Float32Array([v]).buffer)[0].toString(16).padStart(8, '0');
const fromHex = (h) => new Float32Array(new Uint32Array([parseInt(h, 16)]).buffer)[0];

// One line per state: the wave count, the fidelity (0 or 1), then the six
// hidden periods and the six settings as the bits of their floats.
function stateLine(s) {
  return [s.waveCount, s.highFidelity ? 1 : 0, ...s.solution.slice(0, 6).map(hex), ...s.periodSetting.slice(0, 6).map(hex)].join(' ');
}

function nativeTraces(states) {
  const run = spawnSync(TRACE_DUMP, [], { input: states.map(stateLine).join('\n') + '\n', encoding: 'utf8', maxBuffer: 1 << 28 });
  assert.equal(run.status, 0, `${TRACE_DUMP} failed: ${run.stderr}`);
  const lines = run.stdout.trim().split('\n');
  assert.equal(lines.length, states.length, 'one trace per state');
  return lines.map((line) => line.trim().split(/\s+/).map(fromHex));
}

// The state and the drawn trace, every number as the bits of its float
// (infinities and NaN do not leave the page as numbers).
async function capture(label) {
  await settled(page);
  const r = await page.evaluate(() => {
    const bits = (values) => Array.from(new Uint32Array(Float32Array.from(values).buffer));
    const s = window.kymoraTest.game.state();
    return {
      waveCount: s.waveCount,
      highFidelity: s.highFidelity,
      solution: bits(s.solution),
      periodSetting: bits(s.periodSetting),
      drawn: bits(window.kymoraTest.lastDrawn()),
    };
  });
  const floats = (words) => Array.from(new Float32Array(Uint32Array.from(words).buffer));
  return {
    label,
    state: {
      waveCount: r.waveCount,
      highFidelity: r.highFidelity,
      solution: floats(r.solution),
      periodSetting: floats(r.periodSetting),
    },
    drawn: floats(r.drawn),
  };
}

async function press(id) {
  const before = await page.evaluate(() => window.kymoraTest.game.redraws());
  await page.click(`#${id}`);
  await page.waitForFunction((n) => window.kymoraTest.game.redraws() > n, WAIT, before);
}

async function typeInto(i, text) {
  await page.focus(`#period${i}`);
  await page.$eval(`#period${i}`, (e) => e.select());
  await page.keyboard.sendCharacter(text);
  await page.waitForFunction((k, t) => window.kymoraTest.game.boxText(k) === t, WAIT, i, text);
}

async function command(menu, item) {
  const before = await page.evaluate(() => window.kymoraTest.game.redraws());
  await menuCommand(page, menu, item);
  await page.waitForFunction((n) => window.kymoraTest.game.redraws() > n, WAIT, before);
}

test("the page draws the native build's trace, bit for bit", async (t) => {
  if (!existsSync(TRACE_DUMP)) {
    assert.fail(`the native trace tool ${TRACE_DUMP} is missing: build the desktop tree first (KYMORA_NATIVE_BUILD)`);
  }
  const samples = [];
  await openGame(page, env.server.url);
  samples.push(await capture('a fresh game'));
  for (const seed of [1, 2, 7, 1234, 99999, 2 ** 31 + 5]) {
    await openGame(page, env.server.url, { seed });
    samples.push(await capture(`seeded load ${seed}`));
  }
  await press('up0');
  await press('up0');
  await press('down1');
  await press('down2');
  samples.push(await capture('stepped'));
  for (const [text, box] of [['7.5', 0], ['0.001', 1], ['-3.25', 2], ['1234567.4', 0], ['14.99999', 1], ['1e30', 2],
    ['1e39', 0], ['-1e39', 1], ['&HFFFF', 2], ['3.4028235e38', 0], ['1e-40', 1]]) {
    await typeInto(box, text);
    samples.push(await capture(`typed ${text} into box ${box}`));
  }
  await command('OptionsMenu', 'HighFidelityMenu');
  await press('up0');
  await press('down1');
  await press('down1');
  samples.push(await capture('high fidelity, stepped'));
  await typeInto(2, '4.35');
  samples.push(await capture('high fidelity, typed 4.35'));
  for (let n = 4; n <= 6; ++n) {
    await command('OptionsMenu', 'AddWaveMenu');
    await press(`up${n - 1}`);
    samples.push(await capture(`${n} waves, high fidelity`));
  }
  await command('OptionsMenu', 'HighFidelityMenu');
  for (let i = 0; i < 6; ++i) await press(i % 2 ? `up${i}` : `down${i}`);
  samples.push(await capture('6 waves, stepped'));
  await typeInto(5, '1e39');
  samples.push(await capture('6 waves, one infinite'));
  for (let n = 5; n >= 1; --n) {
    await command('OptionsMenu', 'RemoveWaveMenu');
    await press('up0');
    samples.push(await capture(`${n} waves`));
  }
  env.watch.check();

  const native = nativeTraces(samples.map((s) => s.state));
  let nonFinite = 0;
  samples.forEach((s, k) => {
    assert.equal(s.drawn.length, 1002, `${s.label}: the start point and 500 points`);
    const expected = native[k];
    assert.equal(expected.length, 1002, `${s.label}: the native trace has the start point and 500 points`);
    for (let i = 0; i < 1002; ++i) {
      const a = s.drawn[i];
      const b = expected[i];
      if (Number.isNaN(a) || Number.isNaN(b)) {
        assert.ok(Number.isNaN(a) && Number.isNaN(b), `${s.label}: value ${i} is ${a} on the page, ${b} natively`);
        ++nonFinite;
        continue;
      }
      if (!Number.isFinite(a)) ++nonFinite;
      assert.equal(hex(a), hex(b), `${s.label}: value ${i} (${i < 2 ? 'start' : `point ${(i >> 1) - 1}`} ${i % 2 ? 'y' : 'x'}) ` +
        `is ${a} on the page, ${b} natively; state ${stateLine(s.state)}`);
    }
  });
  assert.ok(nonFinite > 0, 'the infinite settings were among the samples');
  t.diagnostic(`${samples.length} states compared, ${samples.length * 1002} numbers`);
});
