// The web build's performance figures, each a ratio against a baseline
// measured in the same headless Chromium run:
//   - load: navigation to the first drawn trace, over loading the same page
//     without the game (index.html with its scripts taken out);
//   - redraw: one arrow press (the core's step, the redraw and the trace put
//     in words, the page brought up to date), over drawing the trace's 500
//     segments as plain lines on the same canvas;
//   - size: the bytes of every file a first visit loads, the service
//     worker's own copies included, before compression.
//
//   node bench/web/bench.mjs        (KYMORA_WEB_SITE: the built site,
//                                    KYMORA_BENCH_RUNS: page loads per side)
//
// Prints the medians and ratios; exits 1 when a target is missed.
import { setUp, site, WAIT } from '../../tests/web/harness.mjs';

const TARGETS = { load: 1.5, redraw: 1.2, bytes: 250 * 1024 };
const LOADS = Number(process.env.KYMORA_BENCH_RUNS ?? 15);
const PRESSES = 400;

const median = (values) => {
  const v = [...values].sort((a, b) => a - b);
  return v.length % 2 ? v[(v.length - 1) / 2] : (v[v.length / 2 - 1] + v[v.length / 2]) / 2;
};
const ms = (v) => `${v.toFixed(2)} ms`;

// The same page without the game: no module scripts, nothing preloaded for
// them.  Its stylesheet, icons and markup load as the game's do.
function baselinePage() {
  const html = site('index.html').toString('utf8');
  const stripped = html
    .replace(/<script\b[^>]*type="module"[^>]*>[\s\S]*?<\/script>/g, '')
    .replace(/<link\b[^>]*rel="modulepreload"[^>]*>/g, '');
  if (stripped === html || /main\.js|kymora\.js/.test(stripped)) {
    throw new Error('could not take the game out of index.html');
  }
  return stripped;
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
        // Notes the moment the page's ready promise resolves: right after
        // its first trace is drawn.
        await page.evaluateOnNewDocument(() => {
          let hook;
          Object.defineProperty(window, 'kymoraTest', {
            configurable: true,
            get: () => hook,
            set: (value) => {
              hook = value;
              value.ready.then(() => {
                window.kymoraBenchFirstDrawn = performance.now();
              });
            },
          });
        });
        await page.goto(env.server.url, { waitUntil: 'load', timeout: WAIT.timeout });
        await page.waitForFunction(() => window.kymoraTest !== undefined, WAIT);
        // The moment the first trace was drawn, from the start of navigation.
        game.push(await page.evaluate(async () => {
          await window.kymoraTest.ready;
          return window.kymoraBenchFirstDrawn;
        }));
      } else {
        await page.goto(new URL('baseline.html', env.server.url).href, { waitUntil: 'load', timeout: WAIT.timeout });
        plain.push(await page.evaluate(() => performance.getEntriesByType('navigation')[0].loadEventEnd));
      }
      await context.close();
    }
  }
  return { game: median(game), plain: median(plain) };
}

// One arrow press against 500 plain lines, alternating, in one page.
async function redrawTimes(env) {
  const context = await env.browser.createBrowserContext();
  const page = await env.newPage({ context });
  await page.goto(env.server.url, { waitUntil: 'load', timeout: WAIT.timeout });
  await page.waitForFunction(() => window.kymoraTest !== undefined, WAIT);
  const result = await page.evaluate(async (presses) => {
    await window.kymoraTest.ready;
    const game = window.kymoraTest.game;
    const canvas = document.getElementById('plot');
    const ctx = canvas.getContext('2d');
    const up = document.getElementById('up0');
    const down = document.getElementById('down0');
    const scale = canvas.width / canvas.getBoundingClientRect().width;
    // Reading one pixel back makes the canvas carry out what it was told.
    const flush = () => ctx.getImageData(0, 0, 1, 1);
    const press = [];
    const lines = [];
    const frame = () => new Promise((ok) => requestAnimationFrame(() => ok()));
    for (let k = 0; k < presses; ++k) {
      // The press: the core steps the setting, writes the box, redraws and
      // describes the trace; the page shows it all, laid out.
      let t0 = performance.now();
      (k % 3 === 2 ? down : up).click();
      flush();
      document.body.getBoundingClientRect();
      press.push(performance.now() - t0);
      // The least a redraw can do: the trace's points from the core and
      // 500 plain line segments stroked on the same canvas.
      t0 = performance.now();
      const p = game.tracePoints();
      ctx.save();
      ctx.setTransform(scale, 0, 0, scale, 2 * scale, 2 * scale);
      ctx.strokeStyle = '#00ff00';
      ctx.lineWidth = 1;
      ctx.beginPath();
      for (let i = 0; i + 3 < p.length; i += 2) {
        ctx.moveTo(p[i], p[i + 1]);
        ctx.lineTo(p[i + 2], p[i + 3]);
      }
      ctx.stroke();
      ctx.restore();
      flush();
      lines.push(performance.now() - t0);
      if (k % 20 === 19) await frame();
    }
    return { press, lines, redraws: game.redraws() };
  }, PRESSES);
  await context.close();
  // The first presses warm the code up; they are left out.
  const warm = Math.floor(PRESSES / 10);
  return { press: median(result.press.slice(warm)), lines: median(result.lines.slice(warm)) };
}

// A first visit, with the service worker installed and its copies made.
async function firstVisitBytes(env) {
  const context = await env.browser.createBrowserContext();
  const page = await env.newPage({ context });
  const from = env.server.requests.length;
  await page.goto(env.server.url, { waitUntil: 'load', timeout: WAIT.timeout });
  await page.waitForFunction(() => window.kymoraTest !== undefined, WAIT);
  await page.evaluate(() => window.kymoraTest.ready);
  await page.waitForFunction(() => navigator.serviceWorker.controller !== null, WAIT);
  await context.close();
  const requests = env.server.requests.slice(from).filter((r) => r.status === 200);
  const files = new Map();
  let total = 0;
  for (const r of requests) {
    total += r.bytes;
    files.set(r.path, (files.get(r.path) ?? 0) + r.bytes);
  }
  return { total, files };
}

const env = await setUp();
let missed = false;
try {
  const report = (name, value, target, text) => {
    const ok = value <= target;
    missed ||= !ok;
    console.log(`${name}: ${text} ${ok ? 'ok' : 'MISSED'} (target <= ${target})`);
  };

  const size = await firstVisitBytes(env);
  console.log('first visit, every file the server sent (bytes):');
  for (const [path, bytes] of [...size.files.entries()].sort((a, b) => b[1] - a[1])) {
    console.log(`  ${String(bytes).padStart(8)}  ${path}`);
  }
  report('first visit size', size.total, TARGETS.bytes, `${size.total} bytes (${(size.total / 1024).toFixed(1)} KB)`);

  const load = await loadTimes(env);
  const loadRatio = load.game / load.plain;
  report('load ratio', Number(loadRatio.toFixed(3)), TARGETS.load,
    `navigation to first trace ${ms(load.game)} / page without the game ${ms(load.plain)} = ${loadRatio.toFixed(2)}`);

  const redraw = await redrawTimes(env);
  const redrawRatio = redraw.press / redraw.lines;
  report('redraw ratio', Number(redrawRatio.toFixed(3)), TARGETS.redraw,
    `arrow press ${ms(redraw.press)} / 500 plain lines ${ms(redraw.lines)} = ${redrawRatio.toFixed(2)}`);
  env.watch.check();
} finally {
  await env.tearDown();
}
process.exitCode = missed ? 1 : 0;
