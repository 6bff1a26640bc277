// The core for the tests: the players' kymora.js (beside this file as
// kymora-core.js in the tests' module folder, whose kymora.wasm is built
// with the calls only tests need), and on the game the readers the tests
// observe it with.  Each reader reads the form's value the game's last event
// answered with; the counters count what the events asked for.  The page
// players get carries none of this.

import { startKymora as startCore, instantiateKymora as instantiateCore } from "./kymora-core.js";

export function startKymora(module) {
  return withTestCalls(startCore(module));
}

export async function instantiateKymora(source) {
  return withTestCalls(await instantiateCore(source));
}

function withTestCalls(M) {
  const { core, contract, WebGame } = M;
  const x = core.x;
  const whole = (i, count) => Number.isInteger(i) && i >= 0 && i < count;
  const rowOf = (name) => contract.items.findIndex((item) => item.name === name);
  const proto = WebGame.prototype;
  // The floats an answer of the core's points at, copied out.
  const floats = (at) => {
    const first = at >> 2;
    return new Float32Array(x.memory.buffer).slice(first, first + x.kymora_result_size());
  };

  // Every event counts the redraws, descriptions and announcements it asks for.
  const took = proto.took;
  proto.took = function (at) {
    const before = this.last;
    const update = took.call(this, at);
    this.counts ??= { redraws: 0, descriptions: 0, announcements: 0 };
    if (update.redraw) this.counts.redraws += 1;
    if (update.description !== (before?.description ?? "")) this.counts.descriptions += 1;
    if (update.announcements !== (before?.announcements ?? 0)) this.counts.announcements += 1;
    return update;
  };
  proto.loadSeeded = function (seed) {
    return this.took(x.kymora_test_load_seeded(this.game, seed));
  };
  // The form the last event answered with; before the first, the form as
  // the core holds it.
  const form = (game) => {
    const pointer = game.game;
    return game.last ?? JSON.parse(core.text(x.kymora_test_form(pointer)));
  };
  const stateful = (name) => {
    const row = rowOf(`${name}Menu`);
    return row >= 0 && contract.items[row].state !== "fixed" ? row : -1;
  };
  const box = (game, i) => (whole(i, contract.boxes) ? form(game).period[i] : undefined);
  Object.assign(proto, {
    // The events by their handlers' names.
    command(name) {
      return this.menu(name);
    },
    Up_Click(i) {
      return this.up(i);
    },
    Down_Click(i) {
      return this.down(i);
    },
    Timer1_Timer() {
      return this.timer();
    },
    boxText: function (i) { return box(this, i)?.text ?? ""; },
    boxVisible: function (i) { return box(this, i)?.visible ?? false; },
    boxEnabled: function (i) { return box(this, i)?.enabled ?? false; },
    arrowsVisible: function (i) { return whole(i, contract.waves) ? form(this).arrows[i] ?? false : false; },
    menuEnabled: function (name) { return form(this).items[stateful(name)]?.enabled ?? false; },
    menuChecked: function (name) { return form(this).items[stateful(name)]?.checked ?? false; },
    description: function () { return form(this).description ?? ""; },
    announcement: function () { return form(this).announcement ?? ""; },
    opened: function () { return form(this).open ?? ""; },
    closed: function () { return form(this).closed ?? false; },
    timerEnabled: function () { return form(this).timer ?? true; },
    redraws: function () { return this.counts?.redraws ?? 0; },
    descriptions: function () { return this.counts?.descriptions ?? 0; },
    announcements: function () { return this.counts?.announcements ?? 0; },
    plotWidth: function () { return x.kymora_test_plot_size(this.game, 0); },
    plotHeight: function () { return x.kymora_test_plot_size(this.game, 1); },
    paints: function () { return x.kymora_game_paints(this.game); },
    paintPlot: function (width, height, ratio) { return this.paint(width, height, ratio); },
    tracePoints: function () { return floats(x.kymora_test_trace(this.game)); },
    paintedPoints: function () { return floats(x.kymora_test_painted(this.game)); },
    state: function () {
      const waves = (setting) =>
        Array.from({ length: contract.waves }, (_, i) => x.kymora_test_wave(this.game, setting, i));
      return {
        waveCount: x.kymora_test_wave_count(this.game),
        highFidelity: x.kymora_test_high_fidelity(this.game) !== 0,
        solution: waves(0),
        periodSetting: waves(1),
      };
    },
  });

  for (const item of contract.items) {
    if (!item.separator) proto[`${item.name}_Click`] = function () { return this.menu(item.name); };
  }

  return {
    ...M,
    formText: (key) => contract.texts[key] ?? contract.menus.find((m) => m.name === key)?.caption ??
      contract.items.find((item) => item.name === key)?.caption ?? "",
    periodName: (i) => contract.names.period[i] ?? "",
    upName: (i) => contract.names.up[i] ?? "",
    downName: (i) => contract.names.down[i] ?? "",
    aboutLines: () => [contract.about.title, ...contract.about.lines],
    helpFile: () => contract.helpFile,
    formatNumber: (value) => core.text(x.kymora_test_format_number(value)),
    parseNumber: (text) => x.kymora_test_parse_number(core.input(text, "parseNumber")),
  };
}
