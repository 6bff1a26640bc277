// The clocks the game's core seeds its games from, stopped for the tests
// that play the site's module in node.

// Runs `body` with Date.now and performance.now stopped at `clock`
// milliseconds, as the browser tests' driver stops the page's.  Node 18's
// performance.now cannot be assigned, only defined over.
export function onClock(clock, body) {
  const date = Date.now;
  Date.now = () => 1_700_000_000_000 + clock;
  Object.defineProperty(performance, 'now', { value: () => clock, configurable: true, writable: true });
  try {
    return body();
  } finally {
    delete performance.now;
    Date.now = date;
  }
}
