// The game's core for JavaScript: starts kymora.wasm (the core, built as a
// WebAssembly module that needs nothing of emcc's JavaScript) and gives the
// class WebGame, one call into the core for each event of the page, and the
// core's `contract`: everything the page must agree on with it (the form's
// words, its menus, its tab order and layout, the timer's delay, the About
// box and the help), handed over by name when it starts.
//
//   startKymora(module)         the core at once, from a compiled module
//   instantiateKymora(source)   a promise of the core, from a compiled module
//                               or its bytes, set up in the background
//
// Texts go in UTF-8 through the module's input buffer and come out as a
// pointer to their length (four bytes) and their bytes.  A text argument
// that is not a string is refused with a TypeError, as a number is never
// taken for a box's text.

// The clocks the C library asks for (WASI's numbering), in milliseconds.
const CLOCKS = [() => Date.now(), () => performance.now()];
const EINVAL = 28;

const encoder = new TextEncoder();
const decoder = new TextDecoder();

// What the module asks of its host.  `host.core` is set once the module is
// instantiated; nothing here is called before.
function importsFor(host) {
  return {
    env: {
      // The memory grew: its old views are detached.
      emscripten_notify_memory_growth: () => host.core.viewMemory(),
    },
    wasi_snapshot_preview1: {
      clock_time_get(id, precision, at) {
        const clock = CLOCKS[id];
        if (!clock) return EINVAL;
        host.core.view.setBigUint64(at, BigInt(Math.round(clock() * 1e6)), true);
        return 0;
      },
      proc_exit(code) {
        throw new WebAssembly.RuntimeError(`the game's core stopped (${code})`);
      },
    },
  };
}

// The core of an instance of kymora.wasm.
class Core {
  constructor(exports) {
    this.x = exports;
    this.viewMemory();
  }

  viewMemory() {
    const { buffer } = this.x.memory;
    this.bytes = new Uint8Array(buffer);
    this.view = new DataView(buffer);
  }

  // The string `text` in the input buffer; returns its length in bytes.
  input(text, what) {
    if (typeof text !== "string") throw new TypeError(`${what}: cannot pass a non-string as text`);
    // Each UTF-16 unit takes at most three bytes.
    const room = text.length * 3;
    const at = this.x.kymora_input(room);
    const { written } = encoder.encodeInto(text, this.bytes.subarray(at, at + room));
    return written;
  }

  text(at) {
    return decoder.decode(this.bytes.subarray(at + 4, at + 4 + this.view.getUint32(at, true)));
  }
}

// The interface the page and the tests use, on a started core.
function interfaceOf(core) {
  const x = core.x;
  const contract = deepFreeze(JSON.parse(core.text(x.kymora_contract())));

  // One game: each event is one call into the core, which answers with its
  // update (see bindings.cpp); one that redraws the plot brings its picture
  // at the size last painted.
  class WebGame {
    constructor() {
      this.pointer = x.kymora_game_new();
      this.picture = null;
    }

    get game() {
      if (!this.pointer) throw new Error("this WebGame has been deleted");
      return this.pointer;
    }

    delete() {
      x.kymora_game_delete(this.game);
      this.pointer = 0;
    }

    // One event: `call` into the core with the game and `args`, and the
    // update it answers with.
    event(call, ...args) {
      const update = JSON.parse(core.text(call(this.game, ...args)));
      if (update.picture !== undefined) this.picture = { ...this.size, at: update.picture };
      return update;
    }

    load() { return this.event(x.kymora_game_load); }
    // The menu item named `name` ("NewGameMenu") was chosen; a name of no
    // command does nothing.
    menu(name) { return this.event(x.kymora_game_menu, core.input(name, "menu")); }
    up(wave) { return this.event(x.kymora_game_up, wave); }
    down(wave) { return this.event(x.kymora_game_down, wave); }
    // Setting box `box` now holds `text`, by any means but the game's own.
    type(box, text) { return this.event(x.kymora_game_typed, box, core.input(text, "type")); }
    timer() { return this.event(x.kymora_game_timer); }
    plotPressed() { return this.event(x.kymora_game_plot_pressed); }

    // The focus came to `control`, an id of the core's tab order ("up0").
    focused(control) {
      const at = contract.tabOrder.indexOf(control);
      if (at >= 0) x.kymora_game_focused(this.game, at);
    }

    // The plot's picture, `width` x `height` device pixels at `ratio`: its
    // RGBA pixels, empty when a size is not a real one.  The picture the
    // last update brought is taken when it is of that size.
    paint(width, height, ratio) {
      const p = this.picture;
      this.picture = null;
      const at = p && p.width === width && p.height === height && p.ratio === ratio
        ? p.at : x.kymora_game_paint(this.game, width, height, ratio);
      if (at) this.size = { width, height, ratio };
      return at ? core.bytes.subarray(at, at + width * height * 4) : core.bytes.subarray(0, 0);
    }
  }

  return { WebGame, contract, core };
}

function deepFreeze(value) {
  if (typeof value === "object" && value !== null) Object.values(value).forEach(deepFreeze);
  return Object.freeze(value);
}

// The module's static objects are made before anything else is called.
function started(instance, host) {
  host.core = new Core(instance.exports);
  instance.exports._initialize();
  return interfaceOf(host.core);
}

export function startKymora(module) {
  const host = {};
  return started(new WebAssembly.Instance(module, importsFor(host)), host);
}

export async function instantiateKymora(source) {
  const host = {};
  const result = await WebAssembly.instantiate(source, importsFor(host));
  return started(result instanceof WebAssembly.Instance ? result : result.instance, host);
}
