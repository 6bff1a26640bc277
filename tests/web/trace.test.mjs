// The plot the page shows is, pixel for pixel, the picture the site's
// module paints for the game (run in node on the page's clock, with the
// same events), and that picture is the desktop plot's: for fresh games on
// several clocks, stepped and typed settings, high fidelity, one to six
// waves, and settings far beyond the float range.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import { existsSync } from 'node:fs';
import { join } from 'node:path';
import {
  assertPlotMatches, cannot, menuCommand, NATIVE_BUILD, openGame, pagePerFile, settled,
} from './harness.mjs';

// The desktop's plot: reads states, one a line, and writes the plot's
// pixels for each at a device scale.
const PLOT_GRAB = process.env.KYMORA_PLOT_GRAB || join(NATIVE_BUILD, 'web/plot_grab');

let env;
let page;
pagePerFile((e, p) => { env = e; page = p; });

const hex = (v) => new Uint32Array(new Float32Array([v]).buffer)[0].toString(16).padStart(8, '0');

// One line per state: the wave count, the fidelity (0 or 1), then the six
// hidden periods and the six settings as the bits of their floats.
function stateLine(s) {
  return [s.waveCount, s.highFidelity ? 1 : 0, ...s.solution.slice(0, 6).map(hex), ...s.periodSetting.slice(0, 6).map(hex)].join(' ');
}

// The desktop plot at scale 1 for each state, RGBA.
function desktopPlots(states) {
  const run = spawnSync(PLOT_GRAB, ['1'], {
    input: states.map(stateLine).join('\n') + '\n',
    maxBuffer: 1 << 28,
    env: { ...process.env, QT_QPA_PLATFORM: 'offscreen' },
    timeout: 120_000,
  });
  assert.equal(run.status, 0, `${PLOT_GRAB} failed: ${run.error ?? ''} ${run.stderr}`);
  const images = [];
  let at = 0;
  for (let k = 0; k < states.length; ++k) {
    const newline = run.stdout.indexOf(0x0a, at);
    const [width, height] = run.stdout.subarray(at, newline).toString('latin1').split(' ').map(Number);
    images.push({ width, height, pixels: run.stdout.subarray(newline + 1, newline + 1 + width * height * 4) });
    at = newline + 1 + width * height * 4;
  }
  return images;
}

// The page's canvas against the module's picture, and the state kept for
// the desktop's.
async function capture(label) {
  await settled(page);
  await assertPlotMatches(assert, page, label);
  return { label, state: page.reference.state(), picture: page.reference.picture(513, 193, 1) };
}

async function press(id) {
  await page.click(`#${id}`);
  page.reference.click(id);
}

async function typeInto(i, text) {
  await page.focus(`#period${i}`);
  await page.$eval(`#period${i}`, (e) => e.select());
  await page.keyboard.sendCharacter(text);
  page.reference.type(i, text);
}

test("the page shows the module's picture, and the module's picture is the desktop's", { skip: cannot('beforeScripts') }, async (t) => {
  assert.ok(existsSync(PLOT_GRAB), `the desktop's plot_grab is missing at ${PLOT_GRAB}: build the desktop tree first (KYMORA_NATIVE_BUILD)`);
  const samples = [];
  for (const clock of [1, 2, 7, 1234, 99999, 2 ** 31 + 5]) {
    await openGame(page, env.server.url, { seed: clock });
    samples.push(await capture(`a game on the clock ${clock}`));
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
  await menuCommand(page, 'OptionsMenu', 'HighFidelityMenu');
  await press('up0');
  await press('down1');
  await press('down1');
  samples.push(await capture('high fidelity, stepped'));
  await typeInto(2, '4.35');
  samples.push(await capture('high fidelity, typed 4.35'));
  for (let n = 4; n <= 6; ++n) {
    await menuCommand(page, 'OptionsMenu', 'AddWaveMenu');
    await press(`up${n - 1}`);
    samples.push(await capture(`${n} waves, high fidelity`));
  }
  await menuCommand(page, 'OptionsMenu', 'HighFidelityMenu');
  for (let i = 0; i < 6; ++i) await press(i % 2 ? `up${i}` : `down${i}`);
  samples.push(await capture('6 waves, stepped'));
  await typeInto(5, '1e39');
  samples.push(await capture('6 waves, one infinite'));
  for (let n = 5; n >= 1; --n) {
    await menuCommand(page, 'OptionsMenu', 'RemoveWaveMenu');
    await press('up0');
    samples.push(await capture(`${n} waves`));
  }
  env.watch.check();

  const desktop = desktopPlots(samples.map((s) => s.state));
  samples.forEach((s, k) => {
    assert.deepEqual([desktop[k].width, desktop[k].height], [513, 193], `${s.label}: the desktop plot's size`);
    let differ = 0;
    for (let i = 0; i < s.picture.length; ++i) if (s.picture[i] !== desktop[k].pixels[i]) ++differ;
    assert.equal(differ, 0, `${s.label}: ${differ} bytes differ from the desktop's plot; state ${stateLine(s.state)}`);
  });
  t.diagnostic(`${samples.length} games compared`);
});
