// The entry script of the tests' flavour of the page (build-web/site-test/):
// the page as it is, and for the browser tests and benchmarks a hook on
// its window: a promise that resolves once the first trace is drawn, the
// core, the game, the numbers the page last drew the trace from, and a
// render of what the core says.  The page players get has no such hook.

import { session } from "./main.js";

window.kymoraTest = Object.freeze({
  ready: session.ready,
  get core() { return session.core; },
  get game() { return session.game; },
  lastDrawn: () => session.game?.paintedPoints() ?? null,
  render: () => session.render(),
});
