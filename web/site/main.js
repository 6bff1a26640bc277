// Kymora's page: starts the game's core (WebAssembly), passes every click,
// key and keystroke to the core as one event, and shows the form's value
// the core answers with: the boxes' texts, what is shown, enabled and
// checked, the trace's description and what to announce.  The form's words,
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

// The page's session, for the module that imports this one: a promise that
// resolves once the first trace is drawn, the core, the game, and a render
// of what the core says.  Nothing of it is reachable from the page's window;
// the tests' flavour of the page hands it to the tests.
let resolveReady;
let rejectReady;
const ready = new Promise((resolve, reject) => {
  resolveReady = resolve;
  rejectReady = reject;
});
ready.catch(() => {});
export const session = { ready, core: null, game: null, render: () => {} };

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

// The core's WebAssembly code, kymora.wasm beside the page, which the
// page's first script has already asked for and has the browser compile as
// it comes.  Where that script could not (no streaming compile, a host that
// sends the file under another type), it is fetched here and compiled at
// once; or, in a browser that will not compile this much code at once on a
// page's main thread, in the background.  A compile the browser refuses
// is not tried again.
// A core that is no WebAssembly module: cut short or changed on the way.
class DamagedCore extends Error {}
const coreUrl = () => new URL("kymora.wasm", document.baseURI).href;

// A compile the browser refused: of a damaged file, or of a good one.
async function whyRefused(error) {
  try {
    const bytes = await (await fetch(coreUrl(), { cache: "no-store" })).arrayBuffer();
    if (!WebAssembly.validate(bytes)) return new DamagedCore("kymora.wasm is no WebAssembly module");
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
  if (!response.ok) throw new Error(`kymora.wasm: HTTP ${response.status}`);
  const bytes = new Uint8Array(await response.arrayBuffer());
  if (!WebAssembly.validate(bytes)) throw new DamagedCore("kymora.wasm is no WebAssembly module");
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
    rejectReady(new Error("no WebAssembly"));
    return;
  }
  const failed = (error) => {
    // A plain message that names the cause rather than a broken page; the
    // error itself still goes to the console.
    const said = error?.message ? `The browser said: ${error.message}` : "";
    if (error instanceof DamagedCore) showMessage("damaged");
    else if (error instanceof WebAssembly.CompileError) showMessage("refused", said);
    else showMessage("failed", said);
    rejectReady(error);
    if (typeof window.reportError === "function") window.reportError(error);
  };
  const begin = (M) => {
    session.core = M;
    const game = new M.WebGame();
    session.game = game;
    buildForm(M, game);
  };
  startCore().then(begin).catch(failed);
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
  let firstDrawn = false;
  let plot = null;

  // --- What the core says, shown ----------------------------------------------
  // Only what changed is written, as each write makes the browser look at
  // the page again; the page comes with the form as a new game first shows
  // it, so the first showing changes next to nothing.

  // Each announcement of the core is spoken once: the live region is
  // emptied at once and given the words in a later task, so that the same
  // words said again are a new addition to it, and only the addition is
  // read.  A newer announcement replaces one not yet given.
  let lastAnnouncements = -1;
  let fillLater = 0;
  function announce(text) {
    window.clearTimeout(fillLater);
    live.textContent = "";
    fillLater = window.setTimeout(() => { live.textContent = text; }, ANNOUNCE_DELAY_MS);
  }

  // The controls in the order the Tab key takes them, as the core says.
  const tabOrder = contract.tabOrder.map(byId);
  const takesFocus = (e) => !e.hidden && !e.disabled && e.closest("[hidden]") === null;
  // When a command hides or disables the control that has the focus, the
  // focus goes on to the next control in the tab order that can take it,
  // as on the desktop, and never falls to the page itself.
  function keepFocus(from) {
    const at = tabOrder.indexOf(from);
    if (at < 0 || takesFocus(from)) return;
    for (let k = 1; k < tabOrder.length; ++k) {
      const next = tabOrder[(at + k) % tabOrder.length];
      if (takesFocus(next)) {
        next.focus({ preventScroll: true });
        return;
      }
    }
  }

  const setAttribute = (element, name, value) => {
    if (value === null) element.removeAttribute(name);
    else if (element.getAttribute(name) !== value) element.setAttribute(name, value);
  };

  // Shows the form's value the core answered an event with.
  let ended = false;
  function render(update) {
    const focused = document.activeElement;
    update.period.forEach((shown, i) => {
      const box = boxes[i];
      if (box.hidden === shown.visible) box.hidden = !shown.visible;
      // A hidden box is brought up to date when it is shown.  A box the
      // player is typing into already holds what they typed; writing the
      // same text again would move their caret.
      if (shown.visible && box.value !== shown.text) box.value = shown.text;
      if (box.disabled === shown.enabled) box.disabled = !shown.enabled;
      // A setting box is a value control to assistive technology: its value
      // is the period the game reads from it, and its text what it holds.
      // It claims no range: a typed period may lie outside the arrows' 0
      // to 15, and text that is no number has no value at all.
      if (i < contract.firstSolutionBox) {
        setAttribute(box, "aria-valuenow", shown.value === null ? null : String(shown.value));
        setAttribute(box, "aria-valuetext", shown.text.trim() || null);
      }
    });
    update.arrows.forEach((shown, i) => {
      if (ups[i].hidden === shown) {
        ups[i].hidden = !shown;
        downs[i].hidden = !shown;
      }
    });
    update.items.forEach((shown, k) => {
      if (contract.items[k].separator) return;
      setAttribute(items[k], "aria-disabled", String(!shown.enabled));
      if (contract.items[k].checkable) setAttribute(items[k], "aria-checked", String(shown.checked));
    });
    if (update.redraw && plot) plot.redraw();
    setAttribute(plotCanvas, "aria-label", update.description);
    // What the core announces after a command; none for the load that
    // builds the page, which a screen reader reads as a page.
    if (update.announcements !== lastAnnouncements) {
      if (lastAnnouncements >= 0) announce(update.announcement);
      lastAnnouncements = update.announcements;
    }
    if (update.closed) endGame();
    else keepFocus(focused);
    if (update.open === "help") showHelp();
    else if (update.open === "about") showAbout();
  }
  session.render = () => render(game.last);

  // Passes one event to the core, then shows what it answers.
  const handle = (event) => () => {
    if (!ended) render(event());
  };

  boxes.forEach((box, i) => {
    box.addEventListener("input", handle(() => game.type(i, box.value)));
    // A paste reaches the game as pasted, carriage returns and line feeds
    // included, which a one-line box would turn into spaces or drop: the
    // text the box holds with the pasted text in place of the selection.
    box.addEventListener("paste", (event) => {
      const pasted = event.clipboardData?.getData("text/plain");
      if (typeof pasted !== "string" || box.disabled || box.readOnly) return;
      event.preventDefault();
      const text = box.value.slice(0, box.selectionStart) + pasted + box.value.slice(box.selectionEnd);
      handle(() => game.type(i, text))();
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

  // The plot takes the focus as a control of its own, a button: pressed
  // (Space, Return, a click or a tap) it says the trace in words again.
  const sayTrace = () => {
    if (!game.closed()) announce(game.description());
  };
  plotCanvas.addEventListener("click", sayTrace);
  plotCanvas.addEventListener("keydown", (event) => {
    if (event.key !== " " && event.key !== "Enter") return;
    event.preventDefault();
    if (!event.repeat) sayTrace();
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
  const start = game.load(contract.layout.plotInsideWidth, contract.layout.plotInsideHeight);
  byId("window").hidden = false;
  byId("window").inert = false;
  byId("window").classList.remove("loading");
  byId("starting").hidden = true;
  document.dispatchEvent(new Event("kymora-started"));
  render(start);
  // The focus starts on the plot, as in the desktop window, so that the
  // first Tab reaches the first box; unless the player has already put it
  // somewhere while the game was starting.
  // Its ring shows once the player uses the keyboard, not for a player who
  // taps or clicks.
  if (document.activeElement === null || document.activeElement === document.body) {
    plotCanvas.classList.add("quiet-focus");
    const ring = () => plotCanvas.classList.remove("quiet-focus");
    document.addEventListener("keydown", ring, { capture: true, once: true });
    plotCanvas.addEventListener("blur", ring, { once: true });
    plotCanvas.focus({ preventScroll: true });
  }
  // The plot draws the game's trace from now on, the first one at once.
  plot = new Plot(plotCanvas, contract.layout.plotWidth, (width, height, ratio) => game.paint(width, height, ratio), () => {
    if (!firstDrawn) {
      firstDrawn = true;
      resolveReady();
    }
  });
  window.setTimeout(handle(() => game.timer()), contract.timer1IntervalMs);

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
