// The game's interface for the page, put on the module object: the class
// WebGame (the page's form, see bindings.cpp) and the form's words and
// number text.  Built into kymora.js after emcc's own code (--post-js), so
// it reads the module's memory and calls its C functions by their names.
//
// Texts go in UTF-8 through the module's input buffer and come out as a
// pointer and kymora_result_size(); arrays come out the same way.  A text
// argument that is not a string is refused with a TypeError, as a number
// is never taken for a box's text.

const kymoraEncoder = new TextEncoder();
const kymoraDecoder = new TextDecoder();

// The string `text` in the input buffer; returns its length in bytes.
function kymoraInput(text, what) {
  if (typeof text !== "string") throw new TypeError(`${what}: cannot pass a non-string as text`);
  // Each UTF-16 unit takes at most three bytes.
  const room = text.length * 3;
  const at = _kymora_input(room);
  const { written } = kymoraEncoder.encodeInto(text, HEAPU8.subarray(at, at + room));
  return written;
}

function kymoraText(at) {
  return kymoraDecoder.decode(HEAPU8.subarray(at, at + _kymora_result_size()));
}

// The events of the form, numbered as bindings.cpp has them.
const KYMORA_EVENTS = [
  "Timer1_Timer", "NewGameMenu_Click", "ShowSolutionMenu_Click", "ExitMenu_Click", "AddWaveMenu_Click",
  "RemoveWaveMenu_Click", "HighFidelityMenu_Click", "Up_Click", "Down_Click",
];
const KYMORA_FLAG = { boxVisible: 0, boxEnabled: 1, arrowsVisible: 2 };
const KYMORA_NUMBER = {
  closed: 0, timerEnabled: 1, redraws: 2, descriptions: 3, plotWidth: 4, plotHeight: 5, waveCount: 6, highFidelity: 7,
};

class WebGame {
  constructor() {
    this.pointer = _kymora_game_new();
  }

  // The form in the module's memory.
  get game() {
    if (!this.pointer) throw new Error("this WebGame has been deleted");
    return this.pointer;
  }

  // Gives the form's memory back; the object is of no use afterwards.
  delete() {
    _kymora_game_delete(this.game);
    this.pointer = 0;
  }

  load(plotWidth, plotHeight) {
    _kymora_game_load(this.game, plotWidth, plotHeight);
  }

  loadSeeded(seed) {
    _kymora_game_load_seeded(this.game, seed);
  }

  type(index, text) {
    const length = kymoraInput(text, "type");
    _kymora_game_type(this.game, index, length);
  }

  boxText(index) {
    return kymoraText(_kymora_game_box_text(this.game, index));
  }

  menuEnabled(name) {
    return _kymora_game_menu_flag(this.game, 0, kymoraInput(name, "menuEnabled")) !== 0;
  }

  menuChecked(name) {
    return _kymora_game_menu_flag(this.game, 1, kymoraInput(name, "menuChecked")) !== 0;
  }

  shown() {
    return _kymora_game_shown(this.game);
  }

  description() {
    return kymoraText(_kymora_game_description(this.game));
  }

  tracePoints() {
    const at = _kymora_game_trace(this.game) >> 2;
    return HEAPF32.slice(at, at + _kymora_result_size());
  }

  // The plot's pixels for a canvas of width x height device pixels: a view
  // into the module's memory, to be used at once (it goes stale when the
  // memory grows, and the next paint overwrites it).
  paintPlot(width, height, ratio) {
    const at = _kymora_game_paint(this.game, width, height, ratio);
    return HEAPU8.subarray(at, at + _kymora_result_size());
  }

  paintedPoints() {
    const at = _kymora_game_painted(this.game) >> 2;
    return HEAPF32.slice(at, at + _kymora_result_size());
  }

  state() {
    const waves = (setting) => Array.from({ length: 6 }, (_, i) => _kymora_game_wave(this.game, setting, i));
    return {
      waveCount: this.number(KYMORA_NUMBER.waveCount),
      highFidelity: this.number(KYMORA_NUMBER.highFidelity) !== 0,
      solution: waves(0),
      periodSetting: waves(1),
    };
  }

  number(which) {
    return _kymora_game_number(this.game, which);
  }
}

KYMORA_EVENTS.forEach((name, event) => {
  WebGame.prototype[name] = function (index) {
    _kymora_game_event(this.game, event, index);
  };
});
for (const [name, flag] of Object.entries(KYMORA_FLAG)) {
  WebGame.prototype[name] = function (index) {
    return _kymora_game_flag(this.game, flag, index) !== 0;
  };
}
for (const name of ["closed", "timerEnabled"]) {
  WebGame.prototype[name] = function () {
    return this.number(KYMORA_NUMBER[name]) !== 0;
  };
}
for (const name of ["redraws", "descriptions", "plotWidth", "plotHeight"]) {
  WebGame.prototype[name] = function () {
    return this.number(KYMORA_NUMBER[name]);
  };
}

Module["WebGame"] = WebGame;
Module["formText"] = (key) => kymoraText(_kymora_form_text(kymoraInput(key, "formText")));
Module["periodName"] = (index) => kymoraText(_kymora_control_name(0, index));
Module["upName"] = (index) => kymoraText(_kymora_control_name(1, index));
Module["downName"] = (index) => kymoraText(_kymora_control_name(2, index));
Module["aboutLines"] = () => {
  const lines = [];
  for (let i = 0; ; ++i) {
    const line = kymoraText(_kymora_about_line(i));
    if (line === "") return lines;
    lines.push(line);
  }
};
Module["helpFile"] = () => kymoraText(_kymora_help_file());
Module["formatNumber"] = (value) => kymoraText(_kymora_format_number(value));
Module["parseNumber"] = (text) => _kymora_parse_number(kymoraInput(text, "parseNumber"));
