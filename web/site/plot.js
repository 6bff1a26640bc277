// The oscilloscope screen on a canvas, kept as sharp as the screen allows.
// The game's module paints the screen in whole device pixels (the sunken
// border, the field, the graticule and the trace: the very pixels the
// desktop plot shows); this lays the canvas over whole device pixels and
// puts those pixels on it, one canvas pixel for each.

// The plot's canvas lies in a box of the plot's size on the form; it is
// laid over exactly the device pixels that box covers, rounded to whole
// ones, and its backing store has one pixel for each of them, so the
// browser shows it without resampling; `formWidth` is the box's width in
// form pixels.  This follows every change of size,
// place and devicePixelRatio (browser zoom, a move to another screen), and
// each one repaints the plot.  `paint(width, height, ratio)` paints the
// screen for a canvas of that many device pixels at `ratio` device pixels
// to the form pixel and gives its RGBA pixels, which go on the canvas
// whole.  `onDrawn` hears of each paint.
export class Plot {
  constructor(canvas, formWidth, paint, onDrawn) {
    this.canvas = canvas;
    this.formWidth = formWidth;
    this.box = canvas.parentElement;
    this.ctx = canvas.getContext("2d", { alpha: false });
    this.paint = paint;
    this.onDrawn = onDrawn;
    this.ratio = 0;
    // One ImageData over the module's pixels, made anew when they move
    // (another size, or the module's memory grown).
    this.image = null;
    // A 2D context the browser lost and gave back comes back blank.
    canvas.addEventListener("contextrestored", () => this.redraw());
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
    const ratio = (rect.width / this.formWidth) * dpr;
    // The first notice of the resize observer, and any other that changes
    // nothing, leaves the plot as it is.
    if (width === this.canvas.width && height === this.canvas.height && ratio === this.ratio) return;
    const style = this.canvas.style;
    style.width = `${width / dpr}px`;
    style.height = `${height / dpr}px`;
    if (this.canvas.width !== width) this.canvas.width = width;
    if (this.canvas.height !== height) this.canvas.height = height;
    this.ratio = ratio;
    this.redraw();
  }

  // Paints the plot of the game's current state.
  redraw() {
    const { width, height } = this.canvas;
    if (this.ratio <= 0 || width <= 0 || height <= 0) return;
    const pixels = this.paint(width, height, this.ratio);
    if (pixels.length !== width * height * 4) return;
    let image = this.image;
    if (image === null || image.width !== width || image.height !== height ||
        image.data.buffer !== pixels.buffer || image.data.byteOffset !== pixels.byteOffset) {
      image = new ImageData(new Uint8ClampedArray(pixels.buffer, pixels.byteOffset, pixels.length), width, height);
      this.image = image;
    }
    this.ctx.putImageData(image, 0, 0);
    this.onDrawn();
  }
}
