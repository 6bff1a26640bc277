// Screenshots of the plot at several device pixel ratios, their pixels
// checked: the field whole and reaching its border, the graticule's dashed
// lines dashed and sharp, the trace inside the field, the canvas the very
// picture the site's module paints for the game (run in node on the page's
// clock), and a solved game's trace flat on the centre row.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { mkdirSync, writeFileSync } from 'node:fs';
import { assertPlotMatches, cannot, menuCommand, openGame, settled, setUp, siteLayout } from './harness.mjs';
import pngjs from 'pngjs';

// A screenshot's RGBA pixels, read with pngjs.
function decodePng(png) {
  const { width, height, data } = pngjs.PNG.sync.read(Buffer.from(png));
  return { width, height, at: (x, y) => Array.from(data.subarray(4 * (y * width + x), 4 * (y * width + x) + 4)) };
}

// The plot's inside, in CSS pixels, whatever the page scales it to.
const { plotInsideWidth: W, plotInsideHeight: H } = siteLayout();
const FIELD = [0, 128, 0];
const GRATICULE = [128, 128, 128];
// The graticule's rows and column, in pixels of the inside.
const DASHED_ROWS = [32, 64, 128, 160];
const SOLID_ROW = 96;
const SOLID_COLUMN = 256;


const near = (p, c, tolerance = 3) => Math.abs(p[0] - c[0]) <= tolerance && Math.abs(p[1] - c[1]) <= tolerance && Math.abs(p[2] - c[2]) <= tolerance;
// How much of the bright trace green a pixel holds over the field or the graticule.
const traceness = (p) => p[1] - Math.max(p[0], p[2]);
const isTrace = (p) => traceness(p) >= 150;
// Field, graticule, trace and their blends: red equals blue, green the largest, no brighter than the graticule.
const isPlot = (p) => Math.abs(p[0] - p[2]) <= 4 && p[1] >= p[0] && p[0] <= 132;

// Takes a screenshot around the plot and finds where its inside lies.  The
// page lays the form out larger than the desktop on a large window: the
// shot's `ratio` is device pixels to the form pixel, `ratio` device pixels
// to the CSS pixel times the form's CSS pixels to its pixel.
async function shoot(page, ratio, label) {
  const box = await page.$eval('#plot', (c) => {
    const r = c.getBoundingClientRect();
    return { x: r.x, y: r.y, width: r.width, height: r.height };
  });
  // The inside is the canvas less the border it draws around it (or the
  // whole canvas, should the border be the box's).
  const scale = box.width / (W + 4);
  const border = { x: (box.width - W * scale) / 2, y: (box.height - H * scale) / 2 };
  assert.ok(border.x >= 0 && border.y >= 0, `the plot is drawn at its full size: ${JSON.stringify(box)}`);
  // A clip on whole CSS pixels that also start on a whole device pixel.
  const step = ratio === 1.5 ? 2 : ratio === 1.25 ? 4 : 1;
  const clip = {
    x: Math.floor((box.x - 6) / step) * step,
    y: Math.floor((box.y - 6) / step) * step,
  };
  clip.width = Math.ceil((box.x + box.width + 6 - clip.x) / step) * step;
  clip.height = Math.ceil((box.y + box.height + 6 - clip.y) / step) * step;
  const png = await page.screenshot({ clip, type: 'png', captureBeyondViewport: false });
  if (process.env.KYMORA_SCREENSHOTS) {
    mkdirSync(process.env.KYMORA_SCREENSHOTS, { recursive: true });
    writeFileSync(`${process.env.KYMORA_SCREENSHOTS}/plot-${ratio}-${label}.png`, png);
  }
  const image = decodePng(png);
  assert.equal(image.width, Math.round(clip.width * ratio), 'the screenshot is in device pixels');
  // Where the inside's top-left corner lies, in device pixels of the shot.
  // The canvas stands on the device pixel its CSS position rounds to.
  const origin = {
    x: Math.round(box.x * ratio) - clip.x * ratio + border.x * ratio,
    y: Math.round(box.y * ratio) - clip.y * ratio + border.y * ratio,
  };
  return { image, origin, ratio: ratio * scale, background: image.at(0, 0) };
}

// The field's edges, found by walking from inside the field outward along
// rows and columns that no graticule line or trace crosses.  Each side must
// end on one straight edge.
function fieldEdges(shot) {
  const { image, origin, ratio } = shot;
  const px = (x) => Math.floor(origin.x + x * ratio);
  const py = (y) => Math.floor(origin.y + y * ratio);
  const walk = (x, y, dx, dy) => {
    assert.ok(near(image.at(x, y), FIELD), `field colour at ${x},${y} to start from: ${image.at(x, y)}`);
    while (near(image.at(x + dx, y + dy), FIELD)) {
      x += dx;
      y += dy;
    }
    return { x, y, beyond: image.at(x + dx, y + dy) };
  };
  const rows = [5, 10, 16, 22, 27, 170, 176, 182];
  const columns = [20, 60, 100, 140, 200, 300, 350, 400, 450, 490];
  const sides = {
    left: rows.map((y) => walk(px(128), py(y), -1, 0)),
    right: rows.map((y) => walk(px(384), py(y), 1, 0)),
    top: columns.map((x) => walk(px(x), py(16), 0, -1)),
    bottom: columns.map((x) => walk(px(x), py(176), 0, 1)),
  };
  const edges = {};
  for (const [side, ends] of Object.entries(sides)) {
    const along = side === 'left' || side === 'right' ? 'x' : 'y';
    const at = new Set(ends.map((e) => e[along]));
    assert.equal(at.size, 1, `the field's ${side} edge is straight at ratio ${ratio}: ${[...at]}`);
    edges[side] = ends[0][along];
    for (const e of ends) {
      assert.ok(!near(e.beyond, shot.background, 8),
        `no gap of background between the field and the border (${side}, ratio ${ratio}): ${e.beyond}`);
    }
  }
  // The field covers every device pixel the inside touches, give or take the
  // pixel the page's placement of the canvas may shift it by.
  const expected = {
    left: Math.floor(origin.x),
    top: Math.floor(origin.y),
    right: Math.ceil(origin.x + W * ratio) - 1,
    bottom: Math.ceil(origin.y + H * ratio) - 1,
  };
  for (const side of Object.keys(expected)) {
    assert.ok(Math.abs(edges[side] - expected[side]) <= 1,
      `the field's ${side} edge at ${edges[side]}, the inside's at ${expected[side]} (ratio ${ratio})`);
  }
  return edges;
}

function checkFieldWhole(shot, edges) {
  const { image, ratio } = shot;
  let foreign = 0;
  let example = null;
  for (let y = edges.top; y <= edges.bottom; ++y) {
    for (let x = edges.left; x <= edges.right; ++x) {
      if (!isPlot(image.at(x, y))) {
        ++foreign;
        example ??= `${x},${y}: ${image.at(x, y)}`;
      }
    }
  }
  assert.equal(foreign, 0, `every pixel inside the field is field, graticule or trace at ratio ${ratio} (${example})`);
}

function runs(colours) {
  const out = [];
  for (const c of colours) {
    if (out.length && out[out.length - 1].c === c) out[out.length - 1].n += 1;
    else out.push({ c, n: 1 });
  }
  return out;
}

const mode = (values) => {
  const count = new Map();
  for (const v of values) count.set(v, (count.get(v) ?? 0) + 1);
  return [...count.entries()].sort((a, b) => b[1] - a[1])[0]?.[0];
};

// The graticule: dashes of Length(4) with gaps of Length(2) device pixels,
// in exactly the two colours; the solid row and column grey end to end.
function checkGraticule(shot, edges) {
  const { image, ratio } = shot;
  const length = (n) => Math.max(1, Math.round(n * ratio));
  const rowColours = (y, from, to) => {
    const out = [];
    for (let x = from; x <= to; ++x) {
      const p = image.at(x, y);
      out.push(near(p, GRATICULE, 2) ? 'g' : near(p, FIELD, 2) ? 'f' : isTrace(p) ? 't' : '?');
    }
    return out;
  };
  const greyest = (y0) => {
    let best = null;
    for (let y = y0 - 1; y <= y0 + Math.ceil(ratio) + 1; ++y) {
      const n = rowColours(y, edges.left, edges.right).filter((c) => c === 'g').length;
      if (!best || n > best.n) best = { y, n };
    }
    return best.y;
  };
  for (const row of DASHED_ROWS) {
    const y = greyest(Math.floor(shot.origin.y + row * ratio));
    const end = Math.min(edges.right, Math.floor(shot.origin.x + 505 * ratio) - 1);
    const colours = rowColours(y, edges.left, end);
    const clean = colours.filter((c) => c === 'g' || c === 'f').length;
    assert.ok(clean >= colours.length * 0.97, `the dashed row ${row} is sharp at ratio ${ratio}: ${colours.join('').slice(0, 120)}`);
    const r = runs(colours).slice(1, -1);  // the ends may be cut short
    const dashes = r.filter((x) => x.c === 'g').map((x) => x.n);
    const gaps = r.filter((x) => x.c === 'f').map((x) => x.n);
    const around = [];
    for (let yy = y - 2; yy <= y + 2; ++yy) around.push(image.at(edges.left + 3, yy).slice(0, 3).join(','));
    assert.ok(dashes.length >= 70, `row ${row} is dashed at ratio ${ratio}: ${dashes.length} dashes in the ` +
      `graticule's grey; the column across it reads ${around.join(' | ')}`);
    assert.equal(mode(dashes), length(4), `dash length of row ${row} at ratio ${ratio}`);
    assert.equal(mode(gaps), length(2), `gap length of row ${row} at ratio ${ratio}`);
  }
  const y = greyest(Math.floor(shot.origin.y + SOLID_ROW * ratio));
  const solid = rowColours(y, edges.left, edges.right);
  assert.ok(solid.filter((c) => c === 'g').length >= solid.length * 0.97, `row ${SOLID_ROW} is solid at ratio ${ratio}`);
  const x = Math.floor(shot.origin.x + SOLID_COLUMN * ratio);
  let grey = 0;
  const top = edges.top;
  const bottom = Math.floor(shot.origin.y + 185 * ratio) - 1;
  for (let yy = top; yy <= bottom; ++yy) {
    if ([x - 1, x, x + 1].some((xx) => near(image.at(xx, yy), GRATICULE, 2) || isTrace(image.at(xx, yy)))) ++grey;
  }
  assert.ok(grey >= (bottom - top + 1) * 0.97, `column ${SOLID_COLUMN} is solid at ratio ${ratio}`);
}

// Solves the game as a player who has seen the solution: Show Solution,
// then each hidden period typed into its wave's box.
async function solve(page) {
  await menuCommand(page, 'GAmeMenu', 'ShowSolutionMenu');
  await page.waitForSelector('#period6', { visible: true });
  const solution = await page.$$eval('.box.solution', (boxes) => boxes.filter((e) => !e.hidden).map((e) => e.value));
  for (const [i, text] of solution.entries()) {
    await page.focus(`#period${i}`);
    await page.$eval(`#period${i}`, (e) => e.select());
    await page.keyboard.sendCharacter(text);
    page.reference.type(i, text);
  }
  await settled(page);
}

// After a run of presses, the canvas holds exactly the picture the module
// paints for the game, pixel for pixel.
async function checkCanvasShowsThePicture(page) {
  const arrows = ['up0', 'up0', 'down1', 'up1', 'down0', 'up1'];
  for (let round = 0; round < 3; ++round) {
    for (const arrow of arrows.slice(round)) {
      await page.click(`#${arrow}`);
      page.reference.click(arrow);
    }
    await settled(page);
    await assertPlotMatches(assert, page, `round ${round}`);
  }
}

// Each ratio in a browser whose screen has that ratio.
for (const ratio of [1, 1.25, 1.5, 2, 3]) {
  test(`the plot's pixels at device pixel ratio ${ratio}`, { skip: !Number.isInteger(ratio) && cannot('fractionalScale') }, async () => {
    const env = await setUp({ scale: ratio });
    try {
      await checkPlot(env, ratio);
    } finally {
      await env.tearDown();
    }
  });
}

async function checkPlot(env, ratio) {
    const page = await env.newPage();
    await openGame(page, env.server.url);
    assert.equal(await page.evaluate(() => window.devicePixelRatio), ratio);
    // The canvas is backed by whole device pixels.
    const backing = await page.$eval('#plot', (c) => {
      const r = c.getBoundingClientRect();
      return { width: c.width, height: c.height, css: [r.width, r.height] };
    });
    assert.ok(Math.abs(backing.width - backing.css[0] * ratio) <= 1, `backing width ${backing.width} for ${backing.css[0]} CSS pixels`);
    assert.ok(Math.abs(backing.height - backing.css[1] * ratio) <= 1, `backing height ${backing.height} for ${backing.css[1]} CSS pixels`);

    // An unsolved game: the trace lies inside the field, where the core's
    // points put it.
    for (const arrow of ['up0', 'down1']) {
      await page.click(`#${arrow}`);
      page.reference.click(arrow);
    }
    await settled(page);
    await checkCanvasShowsThePicture(page);
    const loose = await shoot(page, ratio, 'play');

    await solve(page);
    const solved = await shoot(page, ratio, 'solved');
    const edges = fieldEdges(solved);
    checkFieldWhole(solved, edges);
    checkGraticule(solved, edges);

    // The trace: inside the field and nowhere else.
    const { image } = loose;
    // From here on, device pixels to the form pixel.
    ratio = loose.ratio;
    let inside = 0;
    for (let y = 0; y < image.height; ++y) {
      for (let x = 0; x < image.width; ++x) {
        if (!isTrace(image.at(x, y))) continue;
        const within = x >= edges.left && x <= edges.right && y >= edges.top && y <= edges.bottom;
        assert.ok(within, `trace colour outside the field at ${x},${y} (ratio ${ratio})`);
        ++inside;
      }
    }
    assert.ok(inside >= W * ratio, `the trace is drawn (${inside} pixels)`);
    // Solved: the trace is flat, on the centre row, across the whole field.
    const centre = solved.origin.y + (H / 2) * ratio;
    const half = Math.max(1, Math.round(ratio)) / 2;
    const lowest = Math.floor(centre - half) - 1;
    const highest = Math.ceil(centre + half);
    const columns = new Set();
    for (let y = edges.top; y <= edges.bottom; ++y) {
      for (let x = edges.left; x <= edges.right; ++x) {
        if (!isTrace(solved.image.at(x, y))) continue;
        assert.ok(y >= lowest && y <= highest, `a solved trace pixel off the centre row at ${x},${y}, centre ${centre} (ratio ${ratio})`);
        columns.add(x);
      }
    }
    const width = edges.right - edges.left + 1;
    assert.ok(columns.size >= width - 2, `the flat trace spans the field: ${columns.size} of ${width} columns`);
    await page.close();
    env.watch.check();
}
