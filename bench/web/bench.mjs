// The web build's performance figures in headless Chromium and Firefox, each
// a ratio against a baseline measured in the same run of the same browser:
//   - load: navigation to the first drawn trace, over loading the same page
//     without the game (index.html with its scripts taken out) up to its
//     load event and its first layout;
//   - throttled (Chromium): the first trace on a throttled phone (Fast 3G,
//     the processor slowed 4 times, the precompressed files sent), over a
//     blank page's first paint on the same profile;
//   - redraw: one arrow press (the core's step, the redraw and the trace put
//     in words, the page brought up to date), over 500 segments of a wave
//     across the plot drawn as plain lines, one by one, on the same canvas;
//   - size: the bytes a first visit from a plain static host is sent, over
//     every request (the page's, the browser's own and the service
//     worker's), before compression, with what gzip makes of them beside.
// All on the site players get; the moment its first trace is drawn is the
// first picture put on a canvas, which the driver notes from a script it
// puts in before the page's own.
//
//   node bench/web/bench.mjs        (KYMORA_WEB_SITE: the site players get,
//                                    KYMORA_BENCH_RUNS: page loads per side,
//                                    KYMORA_BENCH_ENGINES: chromium,firefox)
//
// Prints the medians and ratios; exits 1 when a target is missed.
import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import { gzipSync } from 'node:zlib';
import { launchBrowser, PRODUCTION_SITE, setUp, SITE, site, WAIT } from '../../tests/web/harness.mjs';
import { startReleaseServer } from '../../tests/web/release_server.mjs';

const TARGETS = {
  chromium: { load: 1.3, throttled: 2, redraw: 1.2, bytes: 150_000 },
  firefox: { load: 1.3, bytes: 150_000 },
};
// Loads per side on the throttled phone profile, each a second or two.
const THROTTLED_LOADS = Number(process.env.KYMORA_BENCH_THROTTLED_RUNS ?? 7);
const LOADS = Number(process.env.KYMORA_BENCH_RUNS ?? 15);
// Samples of the redraw, each a run of RUN presses or drawings.
const SAMPLES = 40;
const RUN = 20;

// The value below which a fraction q of `values` lie, read between the two
// nearest of them.
const quantile = (values, q) => {
  const v = [...values].sort((a, b) => a - b);
  const at = (v.length - 1) * q;
  const below = Math.floor(at);
  return below + 1 < v.length ? v[below] + (v[below + 1] - v[below]) * (at - below) : v[below];
};
const median = (values) => quantile(values, 0.5);
const ms = (v) => `${v.toFixed(2)} ms`;

// The same page without the game: its module script, which holds the
// page's code and the core, taken out.  Its stylesheet, icons, markup and
// the small script that watches the start load as the game's do.
function baselinePage() {
  const html = site('index.html').toString('utf8');
  const stripped = html.replace(/<script\b[^>]*type="module"[^>]*>[\s\S]*?<\/script>/g, '');
  if (stripped === html || /<script\b[^>]*type="module"|coreCode/.test(stripped)) {
    throw new Error('could not take the game out of index.html');
  }
  return stripped;
}

// Put in before the page's own scripts: notes the moment the first picture
// is put on a canvas, the page's first trace.
function noteFirstPicture() {
  const put = CanvasRenderingContext2D.prototype.putImageData;
  CanvasRenderingContext2D.prototype.putImageData = function (...args) {
    put.apply(this, args);
    window.kymoraBenchFirstDrawn ??= performance.now();
  };
}

async function loadTimes(env) {
  env.server.override('baseline.html', baselinePage());
  const game = [];
  const plain = [];
  for (let run = 0; run < LOADS; ++run) {
    for (const side of run % 2 ? ['plain', 'game'] : ['game', 'plain']) {
      // Each load is a first visit: a context of its own, nothing cached.
      const context = await env.browser.createBrowserContext();
      const page = await env.newPage({ context });
      if (side === 'game') {
        // Notes the moment the first picture is put on a canvas: the
        // page's first trace.
        await page.evaluateOnNewDocument(noteFirstPicture);
        await page.goto(env.server.url, { waitUntil: 'load', timeout: WAIT.timeout });
        // The moment the first trace was drawn, from the start of navigation.
        await page.waitForFunction(() => window.kymoraBenchFirstDrawn !== undefined, WAIT);
        game.push(await page.evaluate(() => window.kymoraBenchFirstDrawn));
      } else {
        // The game's first trace comes after the page's first layout (the
        // plot is drawn to the size and place that gives it), so the page
        // without the game is timed to its first layout too.  Depending on
        // how the browser schedules its first frame, that layout comes before
        // the load event or after it; read in a handler of the load event, it
        // is in loadEventEnd either way (and costs nothing when already done).
        await page.evaluateOnNewDocument(() => {
          window.addEventListener('load', () => document.documentElement.getBoundingClientRect());
        });
        await page.goto(new URL('baseline.html', env.server.url).href, { waitUntil: 'load', timeout: WAIT.timeout });
        plain.push(await page.evaluate(() => performance.getEntriesByType('navigation')[0].loadEventEnd));
      }
      await context.close();
    }
  }
  return { game, plain };
}

// The middle half of a side's loads: a fresh browser process starts at a
// different speed each time, and the spread shows how far one run's
// medians can move.
const middleHalf = (values) => `${quantile(values, 0.25).toFixed(0)}–${quantile(values, 0.75).toFixed(0)} ms`;

// One arrow press against 500 plain lines, in one page.  The browser's
// clock is coarse (a tenth of a millisecond), so each sample times a run of
// presses or of line drawings, and the runs alternate.
// On a 1920 x 1080 window, where the form grows to fill it and the plot's
// picture has the most pixels a desktop player meets.
async function redrawTimes(env) {
  const context = await env.browser.createBrowserContext();
  const page = await env.newPage({ context, viewport: { width: 1920, height: 1080, deviceScaleFactor: 1 } });
  await page.goto(env.server.url, { waitUntil: 'load', timeout: WAIT.timeout });
  await page.waitForFunction(() => document.getElementById('plot').hasAttribute('aria-label'), WAIT);
  const result = await page.evaluate(async (samples, run) => {
    const canvas = document.getElementById('plot');
    const ctx = canvas.getContext('2d', { alpha: false });
    const up = document.getElementById('up0');
    const down = document.getElementById('down0');
    const scale = canvas.width / canvas.getBoundingClientRect().width;
    // Reading one pixel back makes the canvas carry out what it was told.
    const flush = () => ctx.getImageData(0, 0, 1, 1);
    const frame = () => new Promise((ok) => requestAnimationFrame(() => ok()));
    // The press: the core steps the setting, writes the box, redraws and
    // describes the trace, and the page brings its controls, the plot and
    // the live region up to date (the layout that follows is the browser's
    // own, as a window's is on the desktop, and is left out).
    const press = (k) => {
      (k % 3 === 2 ? down : up).click();
      flush();
    };
    // The least a redraw can do: 500 segments of a wave across the plot's
    // inside drawn one by one as plain lines on the same canvas.
    const p = [];
    for (let k = 0; k <= 500; ++k) p.push((k * 509) / 500, 94.5 + 60 * Math.sin(k / 9) * Math.cos(k / 31));
    const lines = () => {
      ctx.save();
      ctx.setTransform(scale, 0, 0, scale, 2 * scale, 2 * scale);
      ctx.strokeStyle = '#00ff00';
      ctx.lineWidth = 1;
      for (let i = 0; i + 3 < p.length; i += 2) {
        ctx.beginPath();
        ctx.moveTo(p[i], p[i + 1]);
        ctx.lineTo(p[i + 2], p[i + 3]);
        ctx.stroke();
      }
      ctx.restore();
      flush();
    };
    const timed = (f) => {
      const t0 = performance.now();
      for (let k = 0; k < run; ++k) f(k);
      return (performance.now() - t0) / run;
    };
    // For the record, not a target: the press with the layout it causes.
    const laidOut = (k) => {
      press(k);
      document.body.getBoundingClientRect();
    };
    const presses = [];
    const drawings = [];
    const layouts = [];
    for (let k = 0; k < samples; ++k) {
      presses.push(timed(press));
      drawings.push(timed(lines));
      layouts.push(timed(laidOut));
      await frame();
    }
    return { presses, drawings, layouts };
  }, SAMPLES, RUN);
  await context.close();
  // The first samples warm the code up; they are left out.
  const warm = Math.floor(SAMPLES / 5);
  return {
    press: median(result.presses.slice(warm)),
    lines: median(result.drawings.slice(warm)),
    laidOut: median(result.layouts.slice(warm)),
  };
}

// A first visit on a throttled phone: DevTools' Fast 3G profile (562.5 ms
// of latency, 1.44 Mbit/s down, 675 kbit/s up) and the processor slowed
// four times, from a host that sends the site's precompressed files.  The
// first trace, from the start of navigation, over a blank page's first
// paint (a page of one word) on the same profile.  Chromium alone: the
// profile is set over the DevTools Protocol.
async function throttledTimes() {
  const server = await startReleaseServer(SITE, { precompressed: true });
  const browser = await launchBrowser({ engine: 'chromium' });
  server.serve('blank.html', '<!DOCTYPE html><html lang="en"><title>Kymora</title><p>Kymora</p>\n');
  const game = [];
  const blank = [];
  try {
    for (let run = 0; run < THROTTLED_LOADS; ++run) {
      for (const side of run % 2 ? ['blank', 'game'] : ['game', 'blank']) {
        const context = await browser.createBrowserContext();
        const page = await context.newPage();
        await page.setViewport({ width: 412, height: 915, deviceScaleFactor: 2.625, isMobile: true, hasTouch: true });
        const cdp = await page.createCDPSession();
        await cdp.send('Network.enable');
        await cdp.send('Network.emulateNetworkConditions', {
          offline: false, latency: 562.5, downloadThroughput: 180_000, uploadThroughput: 84_375,
        });
        await cdp.send('Emulation.setCPUThrottlingRate', { rate: 4 });
        if (side === 'game') {
          await page.evaluateOnNewDocument(noteFirstPicture);
          await page.goto(server.url, { waitUntil: 'load', timeout: WAIT.timeout });
          await page.waitForFunction(() => window.kymoraBenchFirstDrawn !== undefined, WAIT);
          game.push(await page.evaluate(() => window.kymoraBenchFirstDrawn));
        } else {
          await page.goto(`${server.url}blank.html`, { waitUntil: 'load', timeout: WAIT.timeout });
          await page.waitForFunction(() => performance.getEntriesByType('paint').length > 0, WAIT);
          blank.push(await page.evaluate(() => performance.getEntriesByType('paint')[0].startTime));
        }
        await context.close();
      }
    }
  } finally {
    await browser.close();
    await server.close();
  }
  return { game, blank };
}

// A first visit, with the first trace described on the plot, the service
// worker installed and its copies made.
async function firstVisitBytes(env) {
  const context = await env.browser.createBrowserContext();
  const page = await env.newPage({ context });
  const from = env.server.requests.length;
  await page.goto(env.server.url, { waitUntil: 'load', timeout: WAIT.timeout });
  await page.waitForFunction(() => /^The trace /.test(document.getElementById('plot').getAttribute('aria-label') ?? ''), WAIT);
  await page.waitForFunction(() => navigator.serviceWorker.controller !== null, WAIT);
  await context.close();
  // Everything sent, request by request: a file asked for twice, under
  // one name or two ("./" and "index.html"), is counted twice; a
  // revalidation answered with a 304 costs no body.  Beside it, the same
  // bodies as a host that compresses them with gzip would send them.
  const requests = env.server.requests.slice(from);
  const gzipped = new Map();
  const compressed = (file) => {
    if (!gzipped.has(file)) gzipped.set(file, gzipSync(readFileSync(join(PRODUCTION_SITE, file)), { level: 9 }).length);
    return gzipped.get(file);
  };
  let sent = 0;
  let sentCompressed = 0;
  const lines = [];
  for (const r of requests) {
    sent += r.bytes;
    const packed = r.status === 200 && r.bytes > 0 ? compressed(r.file) : r.bytes;
    sentCompressed += packed;
    lines.push({ path: r.path, status: r.status, bytes: r.bytes, packed });
  }
  return { sent, sentCompressed, lines, requests: requests.length };
}

// Each engine's figures against its own baselines.  The redraw is a target
// in Chromium; in Firefox it is printed for the record.
async function benchmark(engine, targets) {
  console.log(`\n${engine}:`);
  const env = await setUp({ engine });
  let missed = false;
  try {
    const report = (name, value, target, text) => {
      if (target === undefined) {
        console.log(`${name}: ${text} (for the record)`);
        return;
      }
      const ok = value <= target;
      missed ||= !ok;
      console.log(`${name}: ${text} ${ok ? 'ok' : 'MISSED'} (target <= ${target})`);
    };

    const sizeEnv = await setUp({ root: PRODUCTION_SITE, engine });
    let size;
    try {
      size = await firstVisitBytes(sizeEnv);
      sizeEnv.watch.check();
    } finally {
      await sizeEnv.tearDown();
    }
    console.log(`first visit: ${size.requests} requests, each as sent (bytes, gzip -9 beside):`);
    for (const line of size.lines) {
      console.log(`  ${String(line.bytes).padStart(8)} ${String(line.packed).padStart(8)}  ${line.status}  ${line.path}`);
    }
    report('first visit size', size.sent, targets.bytes,
      `${size.sent} bytes (${(size.sent / 1000).toFixed(1)} kB) sent in all; compressed with gzip ` +
      `${size.sentCompressed} bytes (${(size.sentCompressed / 1000).toFixed(1)} kB)`);

    const load = await loadTimes(env);
    const game = median(load.game);
    const plain = median(load.plain);
    const loadRatio = game / plain;
    report('load ratio', Number(loadRatio.toFixed(3)), targets.load,
      `navigation to first trace ${ms(game)} / page without the game ${ms(plain)} = ${loadRatio.toFixed(2)}`);
    console.log(`  (the middle half of ${LOADS} loads each: the game ${middleHalf(load.game)}, ` +
      `the page without it ${middleHalf(load.plain)})`);

    if (targets.throttled !== undefined) {
      const throttled = await throttledTimes();
      const first = median(throttled.game);
      const paint = median(throttled.blank);
      report('throttled phone ratio', Number((first / paint).toFixed(3)), targets.throttled,
        `first trace ${ms(first)} / a blank page's first paint ${ms(paint)} = ${(first / paint).toFixed(2)} ` +
        `(Fast 3G, processor slowed 4 times, precompressed files)`);
      console.log(`  (the middle half of ${THROTTLED_LOADS} loads each: the game ${middleHalf(throttled.game)}, ` +
        `the blank page ${middleHalf(throttled.blank)})`);
    }

    const redraw = await redrawTimes(env);
    const redrawRatio = redraw.press / redraw.lines;
    report('redraw ratio', Number(redrawRatio.toFixed(3)), targets.redraw,
      `arrow press ${ms(redraw.press)} / 500 plain lines ${ms(redraw.lines)} = ${redrawRatio.toFixed(2)}`);
    console.log(`  (an arrow press with the layout of the page that follows it: ${ms(redraw.laidOut)})`);
    env.watch.check();
  } finally {
    await env.tearDown();
  }
  return !missed;
}

const ENGINES = (process.env.KYMORA_BENCH_ENGINES ?? Object.keys(TARGETS).join(',')).split(',').filter(Boolean);
let met = true;
for (const engine of ENGINES) {
  if (!TARGETS[engine]) throw new Error(`KYMORA_BENCH_ENGINES: no targets for ${engine} (${Object.keys(TARGETS).join(', ')})`);
  met = (await benchmark(engine, TARGETS[engine])) && met;
}
process.exitCode = met ? 0 : 1;
