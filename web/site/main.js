// Kymora's page: starts the game's core (WebAssembly), passes every click,
// key and keystroke to the core as one event, and does what the core
// answers with: shows what changed on the form (the boxes' texts, what is
// shown, enabled and checked, the trace's description), says what it is to
// say, opens what it is to open and moves the focus where it is told.  The form's words,
// its menus and its tab order are the core's too, written into the page
// when the site is built, and so are the counts and sizes the page shares
// with the core: it reads them from the core's contract.  The page decides
// nothing about the game.

import { Plot } from "./plot.js";
import { MenuBar, mnemonicOf } from "./menus.js";
import { startKymora, instantiateKymora } from "./kymora.js";

const byId = (id) => document.getElementById(id);
// How long after an announcement's live region is emptied it is given the
// words: long enough for the browser to pass on the empty region first.
const ANNOUNCE_DELAY_MS = 100;

// Replaces the message that the game is starting with the one that names
// why it cannot: the page's first script does this, and this is the same
// for a page without it.
function showMessage(id, cause = "") {
  if (typeof window.kymoraMessage === "function") {
    window.kymoraMessage(id, cause);
    return;
  }
  for (const message of document.querySelectorAll(".message")) message.hidden = message.id !== id;
  byId("window").hidden = true;
  byId("window").classList.remove("loading");
  const where = byId(id).querySelector(".cause");
  if (where && cause) where.textContent = cause;
}

// The core's WebAssembly code beside the page, named in the first script's
// data-core, which that script has already asked for and has the browser
// compile as it comes.  Where that script could not (no streaming compile,
// a host that sends the file under another type), it is fetched here and
// compiled at once; or, in a browser that will not compile this much code
// at once on a page's main thread, in the background.  A compile the
// browser refuses is not tried again.
// A core that is no WebAssembly module: cut short or changed on the way.
class DamagedCore extends Error {}
const coreFile = () => document.getElementById("early").dataset.core;
const coreUrl = () => new URL(coreFile(), document.baseURI).href;

// A compile the browser refused: of a damaged file, or of a good one.
async function whyRefused(error) {
  try {
    const bytes = await (await fetch(coreUrl(), { cache: "no-store" })).arrayBuffer();
    if (!WebAssembly.validate(bytes)) return new DamagedCore(`${coreFile()} is no WebAssembly module`);
  } catch {
    // The file cannot be had again: the refusal stands.
  }
  return error;
}

async function startCore() {
  const early = document.getElementById("early")?.kymoraCore;
  if (early) {
    try {
      return startKymora(await early);
    } catch (error) {
      if (error instanceof WebAssembly.CompileError) throw await whyRefused(error);
    }
  }
  const response = await fetch(coreUrl());
  if (!response.ok) throw new Error(`${coreFile()}: HTTP ${response.status}`);
  const bytes = new Uint8Array(await response.arrayBuffer());
  if (!WebAssembly.validate(bytes)) throw new DamagedCore(`${coreFile()} is no WebAssembly module`);
  let module = bytes;
  try {
    module = new WebAssembly.Module(bytes);
    return startKymora(module);
  } catch (error) {
    if (!(error instanceof RangeError)) throw error;
  }
  return instantiateKymora(module);
}

function start() {
  document.dispatchEvent(new Event("kymora-running"));
  if (typeof WebAssembly !== "object" || typeof WebAssembly.instantiate !== "function") {
    showMessage("unsupported");
    return;
  }
  const failed = (error) => {
    // A plain message that names the cause rather than a broken page; the
    // error itself still goes to the console.
    const said = error?.message ? `The browser said: ${error.message}` : "";
    if (error instanceof DamagedCore) showMessage("damaged");
    else if (error instanceof WebAssembly.CompileError) showMessage("refused", said);
    else showMessage("failed", said);
    if (typeof window.reportError === "function") window.reportError(error);
  };
  startCore().then((M) => buildForm(M, new M.WebGame())).catch(failed);
  // While the core comes: the plot's drawing context, which the plot takes
  // up once the game starts (the same context for the same canvas).
  byId("plot").getContext("2d", { alpha: false });
}

function buildForm(M, game) {
  const { contract } = M;
  // --- The controls ---------------------------------------------------------
  const boxes = Array.from({ length: contract.boxes }, (_, i) => byId(`period${i}`));
  const ups = Array.from({ length: contract.waves }, (_, i) => byId(`up${i}`));
  const downs = Array.from({ length: contract.waves }, (_, i) => byId(`down${i}`));
  // The menu items, in the order of the core's command table.
  const items = contract.items.map((item) => byId(item.name));
  const plotCanvas = byId("plot");
  const live = byId("live");
  let plot = null;

  // --- What the core says, done -----------------------------------------------
  // Only what changed is written, as the core tells, since each write makes
  // the browser look at the page again.

  // Each of the core's words are spoken once: the live region is emptied
  // at once and given the words in a later task, so that the same words
  // said again are a new addition to it, and only the addition is read.
  // Newer words replace ones not yet given.
  let fillLater = 0;
  function announce(text) {
    window.clearTimeout(fillLater);
    live.textContent = "";
    fillLater = window.setTimeout(() => { live.textContent = text; }, ANNOUNCE_DELAY_MS);
  }

  const setAttribute = (element, name, value) => {
    if (value === null) element.removeAttribute(name);
    else element.setAttribute(name, value);
  };

  // Does what the core answered an event with.
  let ended = false;
  let timer = 0;
  function render(update) {
    for (const { i, text, visible, enabled, value } of update.period) {
      const box = boxes[i];
      if (visible !== undefined) box.hidden = !visible;
      if (enabled !== undefined) box.disabled = !enabled;
      if (text !== undefined) box.value = text;
      if (i >= contract.firstSolutionBox) continue;
      // A setting box is a value control to assistive technology: its value
      // is the period the game reads from it, and its text what it holds.
      // It claims no range: a typed period may lie outside the arrows' 0
      // to 15, and text that is no number has no value at all.
      if (text !== undefined) setAttribute(box, "aria-valuetext", text.trim() || null);
      if (value !== undefined) setAttribute(box, "aria-valuenow", value === null ? null : String(value));
    }
    for (const { i, visible } of update.arrows) ups[i].hidden = downs[i].hidden = !visible;
    for (const { row, enabled, checked } of update.items) {
      setAttribute(items[row], "aria-disabled", String(!enabled));
      if (contract.items[row].checkable) setAttribute(items[row], "aria-checked", String(checked));
    }
    if (update.description !== undefined) setAttribute(plotCanvas, "aria-label", update.description);
    if (update.redraw && plot) plot.redraw();
    if (update.timer !== undefined) {
      window.clearInterval(timer);
      if (update.timer) timer = window.setInterval(handle(() => game.timer()), contract.timer1IntervalMs);
    }
    if (update.announce) announce(update.announce);
    if (update.closed) endGame();
    if (update.focus) byId(update.focus).focus({ preventScroll: true });
    if (update.open === "help") showHelp();
    else if (update.open === "about") showAbout();
  }

  // Passes one event to the core, then does what it answers.
  const handle = (event) => () => {
    if (!ended) render(event());
  };

  boxes.forEach((box, i) => {
    // Any text the player puts in the box, by any means, is the game's to
    // read; the box holds it, and its value text says so.
    const typed = (text) => {
      if (box.value !== text) box.value = text;
      setAttribute(box, "aria-valuetext", text.trim() || null);
      handle(() => game.type(i, text))();
    };
    box.addEventListener("input", () => typed(box.value));
    // A paste reaches the game as pasted, carriage returns and line feeds
    // included, which a one-line box would turn into spaces or drop: the
    // text the box holds with the pasted text in place of the selection.
    box.addEventListener("paste", (event) => {
      const pasted = event.clipboardData?.getData("text/plain");
      if (typeof pasted !== "string" || box.disabled || box.readOnly) return;
      event.preventDefault();
      typed(box.value.slice(0, box.selectionStart) + pasted + box.value.slice(box.selectionEnd));
    });
    // A setting box is a spin button: Up and Down step its wave, as its
    // arrows do.
    if (i < contract.waves) {
      box.addEventListener("keydown", (event) => {
        if ((event.key !== "ArrowUp" && event.key !== "ArrowDown") || event.altKey || event.ctrlKey || event.metaKey) return;
        event.preventDefault();
        handle(() => (event.key === "ArrowUp" ? game.up(i) : game.down(i)))();
      });
    }
  });
  ups.forEach((up, i) => up.addEventListener("click", handle(() => game.up(i))));
  downs.forEach((down, i) => down.addEventListener("click", handle(() => game.down(i))));
  // Held down, Return presses an arrow once, as Space does.
  for (const arrow of [...ups, ...downs]) {
    arrow.addEventListener("keydown", (event) => {
      if (event.key === "Enter" && event.repeat) event.preventDefault();
    });
  }
  // The core hears where the focus is, to move it on when a command hides
  // or disables the control that has it.
  for (const control of contract.tabOrder) {
    byId(control).addEventListener("focus", () => game.focused(control));
  }

  // The plot takes the focus as a control of its own, a button: pressed
  // (Space, Return, a click or a tap) it says the trace in words again.
  const pressPlot = handle(() => game.plotPressed());
  plotCanvas.addEventListener("click", pressPlot);
  plotCanvas.addEventListener("keydown", (event) => {
    if (event.key !== " " && event.key !== "Enter") return;
    event.preventDefault();
    if (!event.repeat) pressPlot();
  });

  // --- The menus -----------------------------------------------------------------
  const about = byId("AboutKymora");
  // The menu tree is the core's command table, which the site's build wrote
  // into the page: each title on the menu bar, the list it opens and the
  // items in it, with their mnemonic letters.
  const menus = [...byId("menubar").querySelectorAll("[aria-haspopup]")].map((title) => {
    const list = byId(title.getAttribute("aria-controls"));
    return {
      title,
      mnemonic: mnemonicOf(title),
      list,
      items: [...list.querySelectorAll("[role^='menuitem']")].map((element) => ({
        element,
        mnemonic: mnemonicOf(element),
        choose: handle(() => game.menu(element.id)),
      })),
    };
  });
  const helpBox = byId("HelpBox");
  new MenuBar(byId("menubar"), menus, () => about.open || helpBox.open || ended);

  // --- The About box -------------------------------------------------------------
  let aboutReturn = null;
  function showAbout() {
    aboutReturn = document.activeElement;
    about.showModal();
    byId("AboutKymora-ok").focus();
  }
  // Tab and Shift+Tab stay within the box.
  about.addEventListener("keydown", (event) => {
    if (event.key !== "Tab") return;
    const stops = [...about.querySelectorAll("button, [href], input, [tabindex]:not([tabindex='-1'])")]
      .filter((e) => !e.disabled && e.getClientRects().length > 0);
    if (stops.length === 0) return;
    const first = stops[0];
    const last = stops[stops.length - 1];
    if (event.shiftKey ? document.activeElement === first : document.activeElement === last) {
      event.preventDefault();
      (event.shiftKey ? last : first).focus();
    }
  });
  about.addEventListener("close", () => {
    const back = aboutReturn;
    aboutReturn = null;
    if (back && back !== document.body && back.isConnected && back.getClientRects().length > 0) {
      back.focus();
    } else {
      byId("HelpMenu").focus();
    }
  });

  // --- The help ----------------------------------------------------------------
  // The help document, over the game in a box of its own: its way back (the
  // box's button, the document's own link back, Escape) closes the box, and
  // the player is back in the game they left, as they left it.
  const helpFrame = document.createElement("iframe");
  helpFrame.id = "HelpBox-frame";
  // Named by the help document once it has come.
  helpFrame.title = document.title;
  let helpReturn = null;
  function showHelp() {
    helpReturn = document.activeElement;
    if (!helpFrame.isConnected) {
      helpFrame.src = contract.helpFile;
      helpBox.append(helpFrame);
    }
    helpBox.showModal();
    byId("HelpBox-back").focus();
  }
  byId("HelpBox-back").addEventListener("click", () => helpBox.close());
  helpFrame.addEventListener("load", () => {
    const inside = helpFrame.contentDocument;
    if (!inside) return;
    if (inside.title) helpFrame.title = inside.title;
    // Over the game, the box's bar is the way back: the document's own
    // link back, which would load a game of its own, is left out.
    inside.documentElement.classList.add("over-game");
    for (const back of inside.querySelectorAll('a[href="./"]')) {
      back.addEventListener("click", (event) => {
        event.preventDefault();
        helpBox.close();
      });
    }
    inside.addEventListener("keydown", (event) => {
      if (event.key === "Escape") helpBox.close();
    });
  });
  helpBox.addEventListener("close", () => {
    const back = helpReturn;
    helpReturn = null;
    if (back && back !== document.body && back.isConnected && back.getClientRects().length > 0) back.focus();
    else byId("HelpMenu").focus();
  });

  // --- Exit -------------------------------------------------------------------------
  function endGame() {
    if (ended) return;
    ended = true;
    for (const control of byId("client").querySelectorAll("canvas, input, .arrow")) control.hidden = true;
    byId("menubar").querySelectorAll("button").forEach((b) => { b.disabled = true; });
    byId("ended").hidden = false;
    byId("playAgain").focus();
  }
  byId("playAgain").addEventListener("click", () => window.location.reload());

  // --- Load ------------------------------------------------------------------------
  // The page shows, then the core's load is done: its words said, the focus
  // on the plot; the plot draws the game's trace from now on, the first one
  // at once.
  byId("window").hidden = false;
  byId("window").inert = false;
  byId("window").classList.remove("loading");
  byId("starting").hidden = true;
  document.dispatchEvent(new Event("kymora-started"));
  // The focus starts on the plot, as the load says; its ring shows once
  // the player uses the keyboard, not for a player who taps or clicks.
  plotCanvas.classList.add("quiet-focus");
  const ring = () => plotCanvas.classList.remove("quiet-focus");
  document.addEventListener("keydown", ring, { capture: true, once: true });
  plotCanvas.addEventListener("blur", ring, { once: true });
  render(game.load());
  plot = new Plot(plotCanvas, contract.layout.plotWidth, (width, height, ratio) => game.paint(width, height, ratio), () => {});

  window.addEventListener("load", registerServiceWorker);
  if (document.readyState === "complete") registerServiceWorker();
}

// The service worker keeps the site's files, so that the game also starts
// without a network.  Its scope is the page's own folder.
let registered = false;
function registerServiceWorker() {
  if (registered || !("serviceWorker" in navigator)) return;
  registered = true;
  navigator.serviceWorker.register("./sw.js").catch(() => {});
}

start();
