// The oscilloscope screen on a canvas: the sunken border, the dark green
// field, the grey graticule and the bright green trace, drawn from the trace
// points the game computes.
//
// Everything is drawn in whole device pixels, as the desktop plot paints
// itself.  The canvas's backing store is as many device pixels as the canvas
// covers on the screen, and one form pixel is `ratio` device pixels (CSS
// pixels per form pixel times devicePixelRatio).  Every line is as thick as
// one form pixel scaled and rounded, every dash and gap as long as its
// scaled length rounded, and the field covers every device pixel the inside
// touches, so that the plot looks like its one-pixel picture enlarged at any
// scale, fractional ones included.  Nothing is antialiased: the plot is
// laid down pixel by pixel in a buffer of the canvas's size, which goes to
// the canvas in one piece.

// The plot's size on the form, and its border.
export const OUTER_WIDTH = 513;
export const OUTER_HEIGHT = 193;
const BORDER = 2;
// The inside, which the trace is computed for.
export const INSIDE_WIDTH = OUTER_WIDTH - 2 * BORDER;
export const INSIDE_HEIGHT = OUTER_HEIGHT - 2 * BORDER;

// Colours as the canvas's pixels hold them: red, green, blue, alpha in
// memory order, read as one little-endian 32-bit word.
const rgb = (r, g, b) => (0xff000000 | (b << 16) | (g << 8) | r) >>> 0;
const FACE = rgb(0xef, 0xef, 0xef);
const SHADOW = rgb(0x9f, 0x9f, 0x9f);
const LIGHT = rgb(0xff, 0xff, 0xff);
const FIELD = rgb(0, 128, 0);
const GRATICULE = rgb(128, 128, 128);
const TRACE = rgb(0, 255, 0);

// The graticule lies at fixed places, in pixels from the top-left corner of
// the inside; each line covers the pixels from its first to its last one.
const GRATICULE_LINES = [
  { x0: 0, y0: 32, x1: 504, y1: 32, dashed: true },
  { x0: 0, y0: 64, x1: 512, y1: 64, dashed: true },
  { x0: 0, y0: 96, x1: 512, y1: 96, dashed: false },
  { x0: 0, y0: 128, x1: 504, y1: 128, dashed: true },
  { x0: 0, y0: 160, x1: 504, y1: 160, dashed: true },
  { x0: 256, y0: 0, x1: 256, y1: 184, dashed: false },
];
// Dashes of four pixels with gaps of two, from the first pixel on.
const DASH = 4;
const GAP = 2;

// A margin of a few pixels keeps a segment's end that lies just outside the
// inside from moving; the clip to the field cuts it at the edge.
const MARGIN = 4;

// A buffer of device pixels that rectangles are filled into, in one colour
// at a time, cut off at a clip rectangle.
class Surface {
  constructor(width, height) {
    this.width = width;
    this.height = height;
    this.image = new ImageData(width, height);
    this.pixels = new Uint32Array(this.image.data.buffer);
    this.color = 0;
    this.unclip();
  }
  unclip() { this.clip = [0, 0, this.width, this.height]; }
  // Cuts everything from here on to [left, right) × [top, bottom).
  clipTo(left, top, right, bottom) {
    this.clip = [Math.max(0, left), Math.max(0, top), Math.min(this.width, right), Math.min(this.height, bottom)];
  }
  rect(x, y, w, h) {
    const [cl, ct, cr, cb] = this.clip;
    const x0 = Math.max(cl, x);
    const x1 = Math.min(cr, x + w);
    const y0 = Math.max(ct, y);
    const y1 = Math.min(cb, y + h);
    if (x0 >= x1 || y0 >= y1) return;
    const { pixels, width, color } = this;
    for (let row = y0; row < y1; ++row) pixels.fill(color, row * width + x0, row * width + x1);
  }
}

// Form pixels mapped to device pixels: `ratio` device pixels to the pixel,
// with the form's origin at (ox, oy) in device pixels.
class DeviceGrid {
  constructor(ratio, ox, oy) {
    this.ratio = ratio;
    this.ox = ox;
    this.oy = oy;
  }
  px(x) { return this.ox + x * this.ratio; }
  py(y) { return this.oy + y * this.ratio; }
  X(x) { return Math.floor(this.px(x)); }
  Y(y) { return Math.floor(this.py(y)); }
  length(pixels) { return Math.max(1, Math.round(pixels * this.ratio)); }
  // Every device pixel an area of width × height pixels at the origin
  // touches, as [left, top, right, bottom) in device pixels.
  covering(width, height) {
    return [this.X(0), this.Y(0), Math.ceil(this.px(width)), Math.ceil(this.py(height))];
  }
  // A row of the border from x0 to x1 (both included) at row y, covering
  // every device pixel of the row: the two rows of the border fill its
  // band whole, so that no pixel of the window's face shows between the
  // border and the field.
  addBorderRow(surface, x0, x1, y) {
    const left = this.X(x0);
    const top = this.Y(y);
    surface.rect(left, top, this.X(x1 + 1) - left, Math.max(1, this.Y(y + 1) - top));
  }
  // A column of the border from y0 to y1 (both included) at column x.
  addBorderColumn(surface, x, y0, y1) {
    const left = this.X(x);
    const top = this.Y(y0);
    surface.rect(left, top, Math.max(1, this.X(x + 1) - left), this.Y(y1 + 1) - top);
  }
}

function addGraticuleLine(grid, line, surface) {
  const thickness = grid.length(1);
  const across = line.y0 === line.y1;
  // The run along the line, in device pixels, from its first pixel to the
  // end of its last one.
  const from = across ? grid.X(line.x0) : grid.Y(line.y0);
  const to = across ? grid.X(line.x1 + 1) : grid.Y(line.y1 + 1);
  const at = across ? grid.Y(line.y0) : grid.X(line.x0);
  const dash = line.dashed ? grid.length(DASH) : to - from;
  const period = line.dashed ? dash + grid.length(GAP) : to - from;
  for (let start = from; start < to; start += period) {
    const length = Math.min(dash, to - start);
    if (across) surface.rect(start, at, length, thickness);
    else surface.rect(at, start, thickness, length);
  }
}

// Cuts the segment to the box [lo, hiX] × [lo, hiY] (Liang-Barsky) and
// leaves the cut segment in `cut`.  Returns false when nothing of it lies
// inside.  Most of a steep trace lies far outside the plot; dropping it
// here keeps the rasteriser from walking pixels it would only throw away.
const cut = new Float64Array(4);
function clipSegment(ax, ay, bx, by, lo, hiX, hiY) {
  const dx = bx - ax;
  const dy = by - ay;
  let t0 = 0;
  let t1 = 1;
  // The four edges in turn: p is the segment's speed towards the outside,
  // q the room left before it.
  for (let edge = 0; edge < 4; ++edge) {
    const p = edge === 0 ? -dx : edge === 1 ? dx : edge === 2 ? -dy : dy;
    const q = edge === 0 ? ax - lo : edge === 1 ? hiX - ax : edge === 2 ? ay - lo : hiY - ay;
    if (p === 0) {
      if (!(q >= 0)) return false;
      continue;
    }
    const r = q / p;
    if (p < 0) {
      if (r > t1) return false;
      if (r > t0) t0 = r;
    } else {
      if (r < t0) return false;
      if (r < t1) t1 = r;
    }
  }
  cut[0] = ax + t0 * dx;
  cut[1] = ay + t0 * dy;
  cut[2] = ax + t1 * dx;
  cut[3] = ay + t1 * dy;
  return true;
}

// Lays the segment from (ax, ay) to (bx, by), in device pixels, down as
// runs of whole pixels `thickness` thick across its direction: one run per
// column where the segment runs flatter than 45 degrees, one per row where
// it runs steeper, each centred on the segment at the pixel's centre.  Each
// end reaches half the thickness beyond the end point, so that consecutive
// segments join without a gap.
function addSegment(surface, ax, ay, bx, by, thickness) {
  const half = thickness / 2;
  const dx = bx - ax;
  const dy = by - ay;
  const flat = Math.abs(dx) >= Math.abs(dy);
  // Along the major axis (u) and across it (v).
  const u0 = flat ? ax : ay;
  const v0 = flat ? ay : ax;
  const du = flat ? dx : dy;
  const dv = flat ? dy : dx;
  const uMin = du < 0 ? u0 + du : u0;
  const uMax = du < 0 ? u0 : u0 + du;
  const slope = du === 0 ? 0 : dv / du;
  const clip = surface.clip;
  // The columns (rows) the segment covers, cut to the clip.
  const first = Math.max(Math.ceil(uMin - half - 0.5), flat ? clip[0] : clip[1]);
  const end = Math.min(Math.ceil(uMax + half - 0.5), flat ? clip[2] : clip[3]);
  const vLo = flat ? clip[1] : clip[0];
  const vHi = flat ? clip[3] : clip[2];
  const pixels = surface.pixels;
  const width = surface.width;
  const color = surface.color;
  // Across a column the pixels lie a row apart; across a row, side by side.
  const across = flat ? width : 1;
  const along = flat ? 1 : width;
  for (let c = first; c < end; ++c) {
    const u = c + 0.5 < uMin ? uMin : c + 0.5 > uMax ? uMax : c + 0.5;
    const at = Math.floor(v0 + (u - u0) * slope - half + 0.5);
    const from = at < vLo ? vLo : at;
    const to = at + thickness > vHi ? vHi : at + thickness;
    for (let v = from, i = c * along + from * across; v < to; ++v, i += across) pixels[i] = color;
  }
}

// What stays the same from one trace to the next: the window's face, the
// border, the field and the graticule, painted into `surface` (a buffer of
// device pixels) at `ratio` device pixels to the form pixel.  Leaves the
// surface cut to the field, where the trace goes.
export function paintBackground(surface, ratio) {
  surface.unclip();
  // The window's face shows wherever the canvas reaches beyond the border
  // by a fraction of a pixel.
  surface.color = FACE;
  surface.rect(0, 0, surface.width, surface.height);

  // The sunken border: two lines of shadow along the top and the left, two
  // of light along the bottom and the right, from the outside in.
  const outer = new DeviceGrid(ratio, 0, 0);
  const w = OUTER_WIDTH;
  const h = OUTER_HEIGHT;
  surface.color = SHADOW;
  for (let k = 0; k < BORDER; ++k) {
    outer.addBorderRow(surface, 0, w - 2 - k, k);
    outer.addBorderColumn(surface, k, 0, h - 2 - k);
  }
  surface.color = LIGHT;
  for (let k = 0; k < BORDER; ++k) {
    outer.addBorderRow(surface, k, w - 1, h - 1 - k);
    outer.addBorderColumn(surface, w - 1 - k, k, h - 1);
  }

  // The field covers every device pixel the inside touches; everything
  // inside is cut off at its edges.
  const grid = new DeviceGrid(ratio, BORDER * ratio, BORDER * ratio);
  const [left, top, right, bottom] = grid.covering(INSIDE_WIDTH, INSIDE_HEIGHT);
  surface.clipTo(left, top, right, bottom);
  surface.color = FIELD;
  surface.rect(left, top, right - left, bottom - top);
  surface.color = GRATICULE;
  for (const line of GRATICULE_LINES) addGraticuleLine(grid, line, surface);
}

// Lays the trace over the background, cut off at the field's edges.
// `points` holds it as the game gives
// it: the start point, then the 500 vertices, x and y in turn, in pixels of
// the inside.
export function paintTrace(surface, ratio, points) {
  const grid = new DeviceGrid(ratio, BORDER * ratio, BORDER * ratio);
  surface.clipTo(...grid.covering(INSIDE_WIDTH, INSIDE_HEIGHT));
  const thickness = grid.length(1);
  const hiX = INSIDE_WIDTH + MARGIN;
  const hiY = INSIDE_HEIGHT + MARGIN;
  surface.color = TRACE;
  let fx = points[0];
  let fy = points[1];
  for (let i = 2; i + 1 < points.length; i += 2) {
    const tx = points[i];
    const ty = points[i + 1];
    const ax = fx;
    const ay = fy;
    fx = tx;
    fy = ty;
    // Infinite typed settings leave points without a place; skip them.
    if (!Number.isFinite(ax) || !Number.isFinite(ay) || !Number.isFinite(tx) || !Number.isFinite(ty)) continue;
    if (!clipSegment(ax, ay, tx, ty, -MARGIN, hiX, hiY)) continue;
    addSegment(surface, grid.px(cut[0]), grid.py(cut[1]), grid.px(cut[2]), grid.py(cut[3]), thickness);
  }
}

// The plot's canvas, kept as sharp as the screen allows.  The canvas lies in
// a box of the plot's size on the form; it is laid over exactly the device
// pixels that box covers, rounded to whole ones, and its backing store has
// one pixel for each of them, so the browser shows it without resampling.
// This follows every change of size, place and devicePixelRatio (browser
// zoom, a move to another screen), and each one repaints the plot from the
// trace `source` gives at that moment.
export class Plot {
  constructor(canvas, source, onDrawn) {
    this.canvas = canvas;
    this.box = canvas.parentElement;
    this.ctx = canvas.getContext("2d", { alpha: false });
    this.source = source;
    this.onDrawn = onDrawn;
    this.ratio = 0;
    this.points = null;
    this.surface = null;
    this.surfaceRatio = 0;
    this.background = null;
    // The first paint comes at once rather than with the first resize
    // notification, a frame later.
    new ResizeObserver(() => this.measure()).observe(this.box);
    this.measure();
    window.addEventListener("resize", () => this.measure());
    this.watchPixelRatio();
  }

  watchPixelRatio() {
    const query = window.matchMedia(`(resolution: ${window.devicePixelRatio}dppx)`);
    query.addEventListener("change", () => {
      this.measure();
      this.watchPixelRatio();
    }, { once: true });
  }

  // Lays the canvas on whole device pixels, then repaints.
  measure() {
    const dpr = window.devicePixelRatio;
    const rect = this.box.getBoundingClientRect();
    if (rect.width <= 0 || rect.height <= 0) return;
    // In the page's coordinates, which do not move with scrolling.
    const x = rect.left + window.scrollX;
    const y = rect.top + window.scrollY;
    const left = Math.round(x * dpr);
    const top = Math.round(y * dpr);
    const width = Math.round((x + rect.width) * dpr) - left;
    const height = Math.round((y + rect.height) * dpr) - top;
    const style = this.canvas.style;
    style.width = `${width / dpr}px`;
    style.height = `${height / dpr}px`;
    if (this.canvas.width !== width) this.canvas.width = width;
    if (this.canvas.height !== height) this.canvas.height = height;
    this.ratio = (rect.width / OUTER_WIDTH) * dpr;
    this.redraw();
  }

  // Paints the trace of the game's current state.  The background is
  // painted once for each size and kept; each trace starts from a copy.
  redraw() {
    const { width, height } = this.canvas;
    if (this.ratio <= 0 || width <= 0 || height <= 0) return;
    if (!this.surface || this.surface.width !== width || this.surface.height !== height ||
        this.surfaceRatio !== this.ratio) {
      this.surface = new Surface(width, height);
      this.surfaceRatio = this.ratio;
      paintBackground(this.surface, this.ratio);
      this.background = this.surface.pixels.slice();
    } else {
      this.surface.pixels.set(this.background);
    }
    this.points = this.source();
    paintTrace(this.surface, this.ratio, this.points);
    this.ctx.putImageData(this.surface.image, 0, 0);
    this.onDrawn(this.points);
  }
}
