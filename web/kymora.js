// The game's core for JavaScript: starts kymora.wasm (the core, built as a
// WebAssembly module that needs nothing of emcc's JavaScript) and gives the
// class WebGame (the page's form, see bindings.cpp) and the form's words and
// number text.  The page and the tests under node use it alike.
//
// Every code the module is called with (events, flags, numbers, kinds of
// name) and everything else the page must agree on with it (the bit layout
// of WebGame.shown(), the counts of boxes and waves, the form's layout, the
// timer's delay) is the module's own: it hands them over by name, as
// `contract`, when it starts, and nothing here numbers them again.
//
//   startKymora(module)         the core at once, from a compiled module
//   instantiateKymora(source)   a promise of the core, from a compiled module
//                               or its bytes, set up in the background
//
// Texts go in UTF-8 through the module's input buffer and come out as a
// pointer and kymora_result_size(); arrays come out the same way.  A text
// argument that is not a string is refused with a TypeError, as a number
// is never taken for a box's text.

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
    this.floats = new Float32Array(buffer);
    this.ints = new Int32Array(buffer);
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
    return decoder.decode(this.bytes.subarray(at, at + this.x.kymora_result_size()));
  }

  floatArray(at) {
    const first = at >> 2;
    return this.floats.slice(first, first + this.x.kymora_result_size());
  }

  intArray(at) {
    const first = at >> 2;
    return this.ints.slice(first, first + this.x.kymora_result_size());
  }
}

// The interface the page and the tests use, on a started core.
function interfaceOf(core) {
  const x = core.x;
  const contract = deepFreeze(JSON.parse(core.text(x.kymora_contract())));
  const { events, commands, flags, numbers, names } = contract;

  class WebGame {
    constructor() {
      this.pointer = x.kymora_game_new();
    }

    // The form in the module's memory.
    get game() {
      if (!this.pointer) throw new Error("this WebGame has been deleted");
      return this.pointer;
    }

    // Gives the form's memory back; the object is of no use afterwards.
    delete() {
      x.kymora_game_delete(this.game);
      this.pointer = 0;
    }

    load(plotWidth, plotHeight) {
      x.kymora_game_load(this.game, plotWidth, plotHeight);
    }

    loadSeeded(seed) {
      x.kymora_game_load_seeded(this.game, seed);
    }

    type(index, text) {
      const length = core.input(text, "type");
      x.kymora_game_type(this.game, index, length);
    }

    boxText(index) {
      return core.text(x.kymora_game_box_text(this.game, index));
    }

    menuEnabled(name) {
      return x.kymora_game_menu_flag(this.game, 0, core.input(name, "menuEnabled")) !== 0;
    }

    menuChecked(name) {
      return x.kymora_game_menu_flag(this.game, 1, core.input(name, "menuChecked")) !== 0;
    }

    shown() {
      return x.kymora_game_shown(this.game);
    }

    description() {
      return core.text(x.kymora_game_description(this.game));
    }

    // What the game last announced; announcements() counts them, so that
    // the same words said again are told from none.
    announcement() {
      return core.text(x.kymora_game_announcement(this.game));
    }

    tracePoints() {
      return core.floatArray(x.kymora_game_trace(this.game));
    }

    // The plot's pixels for a canvas of width x height device pixels: a view
    // into the module's memory, to be used at once (it goes stale when the
    // memory grows, and the next paint overwrites it).
    paintPlot(width, height, ratio) {
      const at = x.kymora_game_paint(this.game, width, height, ratio);
      return core.bytes.subarray(at, at + x.kymora_result_size());
    }

    // Where the last paint changed the pixels of the one before it:
    // x, y, width and height of each rectangle, in device pixels.  paints()
    // counts the paints, so that a canvas that shows an older one is put
    // whole.
    paintedChanges() {
      return core.intArray(x.kymora_game_paint_changes(this.game));
    }

    paintedPoints() {
      return core.floatArray(x.kymora_game_painted(this.game));
    }

    // The handler of the menu item `name` (as the page's markup names it).
    command(name) {
      if (!Object.hasOwn(commands, name)) throw new RangeError(`no menu command ${name}`);
      x.kymora_game_event(this.game, commands[name], 0);
    }

    state() {
      const waves = (setting) =>
        Array.from({ length: contract.waves }, (_, i) => x.kymora_game_wave(this.game, setting, i));
      return {
        waveCount: this.number(numbers.waveCount),
        highFidelity: this.number(numbers.highFidelity) !== 0,
        solution: waves(0),
        periodSetting: waves(1),
      };
    }

    number(which) {
      return x.kymora_game_number(this.game, which);
    }
  }

  for (const [name, event] of Object.entries(events)) {
    WebGame.prototype[name] = function (index) {
      x.kymora_game_event(this.game, event, index);
    };
  }
  for (const [name, flag] of Object.entries(flags)) {
    WebGame.prototype[name] = function (index) {
      return x.kymora_game_flag(this.game, flag, index) !== 0;
    };
  }
  for (const name of ["closed", "timerEnabled"]) {
    WebGame.prototype[name] = function () {
      return this.number(numbers[name]) !== 0;
    };
  }
  for (const name of ["redraws", "descriptions", "announcements", "paints", "plotWidth", "plotHeight", "opened"]) {
    WebGame.prototype[name] = function () {
      return this.number(numbers[name]);
    };
  }

  const nameOf = (kind) => (index) => core.text(x.kymora_control_name(kind, index));
  return {
    WebGame,
    contract,
    formText: (key) => core.text(x.kymora_form_text(core.input(key, "formText"))),
    periodName: nameOf(names.periodName),
    upName: nameOf(names.upName),
    downName: nameOf(names.downName),
    aboutLines: () => {
      const lines = [];
      for (let i = 0; ; ++i) {
        const line = core.text(x.kymora_about_line(i));
        if (line === "") return lines;
        lines.push(line);
      }
    },
    helpFile: () => core.text(x.kymora_help_file()),
    formatNumber: (value) => core.text(x.kymora_format_number(value)),
    parseNumber: (text) => x.kymora_parse_number(core.input(text, "parseNumber")),
  };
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
