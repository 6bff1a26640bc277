// Kymora's page: starts the game's core (WebAssembly), passes every click,
// key and keystroke to the core's handler of that event, and after each one
// shows what the core then says: the boxes' texts, what is shown, enabled
// and checked, the trace and its description.  The form's words are the
// core's too, written into the page when the site is built, and so are the
// counts, codes and sizes the page shares with the core: it reads them from
// the core's contract.  The page decides nothing about the game.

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
async function startCore() {
  const early = document.getElementById("early")?.kymoraCore;
  if (early) {
    try {
      return startKymora(await early);
    } catch (error) {
      if (error instanceof WebAssembly.CompileError) throw error;
    }
  }
  const response = await fetch(new URL("kymora.wasm", document.baseURI).href);
  if (!response.ok) throw new Error(`kymora.wasm: HTTP ${response.status}`);
  const bytes = new Uint8Array(await response.arrayBuffer());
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
  if (typeof WebAssembly !== "object" || typeof WebAssembly.instantiate !== "function") {
    showMessage("unsupported");
    rejectReady(new Error("no WebAssembly"));
    return;
  }
  const failed = (error) => {
    // A plain message that names the cause rather than a broken page; the
    // error itself still goes to the console.
    const said = error?.message ? `The browser said: ${error.message}` : "";
    if (error instanceof WebAssembly.CompileError) showMessage("refused", said);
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
}

function buildForm(M, game) {
  const { contract } = M;
  // --- The controls ---------------------------------------------------------
  const boxes = Array.from({ length: contract.boxes }, (_, i) => byId(`period${i}`));
  const ups = Array.from({ length: contract.waves }, (_, i) => byId(`up${i}`));
  const downs = Array.from({ length: contract.waves }, (_, i) => byId(`down${i}`));
  const plotCanvas = byId("plot");
  const live = byId("live");
  let firstDrawn = false;
  let lastRedraws = -1;
  let plot = null;

  // --- What the core says, shown ----------------------------------------------
  const menuItem = Object.fromEntries(Object.entries(contract.menuItems).map(([item, id]) => [item, byId(id)]));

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

  // The flags of WebGame.shown(), where the contract places them: a bit
  // below 30 is read from the low 30 bits, the others from the high ones.
  const bit = contract.shown;
  const SHOWN_HIGH = 2 ** 30;
  const on = (low, high, at) => (at < 30 ? ((low >>> at) & 1) : ((high >>> (at - 30)) & 1)) === 1;

  // The controls in the order the Tab key takes them.
  const tabOrder = [...byId("client").querySelectorAll("canvas, input, button")];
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

  // A setting box is a value control to assistive technology: its value is
  // the wave's period, the number the game reads from the box, and its text
  // what the box holds.  It claims no range: a typed period may lie outside
  // the arrows' 0 to 15, and one beyond a number has no value at all.
  let settings = null;
  function showValue(box, i) {
    settings ??= game.state().periodSetting;
    const value = settings[i];
    const now = Number.isFinite(value) ? String(value) : null;
    if (box.getAttribute("aria-valuenow") !== now) {
      if (now === null) box.removeAttribute("aria-valuenow");
      else box.setAttribute("aria-valuenow", now);
    }
    const text = box.value.trim() || M.formatNumber(value).trim();
    if (box.getAttribute("aria-valuetext") !== text) box.setAttribute("aria-valuetext", text);
  }

  function render() {
    const focused = document.activeElement;
    settings = null;
    const flags = game.shown();
    const low = flags % SHOWN_HIGH;
    const high = (flags - low) / SHOWN_HIGH;
    for (let i = 0; i < boxes.length; ++i) {
      const box = boxes[i];
      const shown = on(low, high, bit.boxVisible + i);
      if (box.hidden === shown) box.hidden = !shown;
      // A hidden box is brought up to date when it is shown.
      if (shown) {
        const value = game.boxText(i);
        // A box the player is typing into already holds what they typed;
        // writing the same text again would move their caret.
        if (box.value !== value) box.value = value;
        if (i < contract.waves) showValue(box, i);
      }
      const enabled = on(low, high, bit.boxEnabled + i);
      if (box.disabled === enabled) box.disabled = !enabled;
    }
    for (let i = 0; i < ups.length; ++i) {
      const shown = on(low, high, bit.arrowsVisible + i);
      if (ups[i].hidden === shown) {
        ups[i].hidden = !shown;
        downs[i].hidden = !shown;
      }
    }
    for (const [name, at] of Object.entries(bit.menuEnabled)) {
      const disabled = String(!on(low, high, at));
      const item = menuItem[name];
      if (item.getAttribute("aria-disabled") !== disabled) item.setAttribute("aria-disabled", disabled);
    }
    for (const [name, at] of Object.entries(bit.menuChecked)) {
      const checked = String(on(low, high, at));
      const item = menuItem[name];
      if (item.getAttribute("aria-checked") !== checked) item.setAttribute("aria-checked", checked);
    }

    const redraws = game.redraws();
    if (redraws !== lastRedraws && plot) {
      lastRedraws = redraws;
      plot.redraw();
    }
    const description = game.description();
    if (plotCanvas.getAttribute("aria-label") !== description) plotCanvas.setAttribute("aria-label", description);
    // What the core announces after a command; none for the load that
    // builds the page, which a screen reader reads as a page.
    const announcements = game.announcements();
    if (announcements !== lastAnnouncements) {
      if (lastAnnouncements >= 0) announce(game.announcement());
      lastAnnouncements = announcements;
    }
    if (on(low, high, bit.closed)) endGame();
    else keepFocus(focused);
  }
  session.render = render;

  // Runs a handler of the core, then shows what it changed.
  const handle = (handler) => () => {
    if (game.closed()) return;
    handler();
    render();
  };

  boxes.forEach((box, i) => {
    box.addEventListener("input", () => {
      if (game.closed()) return;
      game.type(i, box.value);
      render();
    });
  });
  ups.forEach((up, i) => up.addEventListener("click", handle(() => game.Up_Click(i))));
  downs.forEach((down, i) => down.addEventListener("click", handle(() => game.Down_Click(i))));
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
  // An item that names a command of the game runs the game's handler of it;
  // the page's own items open the help and the About box.
  const pageCommands = {
    StartHelpMenu: () => window.open(M.helpFile(), "_blank", "noopener"),
    AboutMenu: () => showAbout(),
  };
  const commandOf = (element) => {
    const { command } = element.dataset;
    return command ? handle(() => game.command(command)) : pageCommands[element.id];
  };
  // The menu tree is the page's: each title on the menu bar, the list it
  // opens and the items in it; the words, with their mnemonic letters, are
  // the core's.
  const menus = [...byId("menubar").querySelectorAll("[aria-haspopup]")].map((title) => {
    const list = byId(title.getAttribute("aria-controls"));
    return {
      title,
      mnemonic: mnemonicOf(title),
      list,
      items: [...list.querySelectorAll("[role^='menuitem']")].map((element) => ({
        element,
        mnemonic: mnemonicOf(element),
        choose: commandOf(element),
      })),
    };
  });
  new MenuBar(byId("menubar"), menus, () => about.open || game.closed());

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

  // --- Exit -------------------------------------------------------------------------
  function endGame() {
    if (!byId("ended").hidden) return;
    for (const control of byId("client").querySelectorAll("canvas, input, .arrow")) control.hidden = true;
    byId("menubar").querySelectorAll("button").forEach((b) => { b.disabled = true; });
    byId("ended").hidden = false;
    byId("playAgain").focus();
  }
  byId("playAgain").addEventListener("click", () => window.location.reload());

  // --- Load ------------------------------------------------------------------------
  const seed = new URLSearchParams(window.location.search).get("seed");
  if (seed !== null && /^\d+$/.test(seed)) game.loadSeeded(Number(seed) >>> 0);
  else game.load(contract.layout.plotInsideWidth, contract.layout.plotInsideHeight);
  byId("window").hidden = false;
  byId("starting").hidden = true;
  document.dispatchEvent(new Event("kymora-started"));
  render();
  // The focus starts on the plot, as in the desktop window, so that the
  // first Tab reaches the first box; unless the player has already put it
  // somewhere while the game was starting.
  if (document.activeElement === null || document.activeElement === document.body) {
    plotCanvas.focus({ preventScroll: true });
  }
  // The plot draws the game's trace from now on, the first one at once.
  const paint = (width, height, ratio) => {
    const pixels = game.paintPlot(width, height, ratio);
    return { pixels, paint: game.paints(), changes: game.paintedChanges() };
  };
  plot = new Plot(plotCanvas, contract.layout.plotWidth, paint, () => {
    if (!firstDrawn) {
      firstDrawn = true;
      resolveReady();
    }
  });
  lastRedraws = game.redraws();
  window.setTimeout(handle(() => game.Timer1_Timer()), contract.timer1IntervalMs);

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
