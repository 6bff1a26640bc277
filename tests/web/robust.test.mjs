// What the desktop boxes survive the page survives: extreme and malformed
// numbers, a megabyte pasted into a box, and a long seeded random play in
// which every box must keep saying what the core's state says.  And the
// page itself: it runs under its own strict Content-Security-Policy, in a
// <meta> or sent as a header, and whatever keeps the game from starting
// shows a message that names the cause.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { createHash } from 'node:crypto';
import {
  assertPageMatchesCore, cannot, openGame, pagePerFile, settled, site, snapshot, WAIT,
} from './harness.mjs';

let env;
let page;
pagePerFile((e, p) => { env = e; page = p; });

// Puts `text` into box i as one insertion, as a paste or an input method
// delivers it, replacing what the box held.
async function insert(i, text) {
  await page.focus(`#period${i}`);
  await page.$eval(`#period${i}`, (e) => e.select());
  await page.keyboard.sendCharacter(text);
  await page.waitForFunction((k, n) => window.kymoraTest.game.boxText(k).length === n, WAIT, i, text.length);
  await settled(page);
}

async function step(id) {
  const before = await page.evaluate(() => window.kymoraTest.game.redraws());
  await page.click(`#${id}`);
  await page.waitForFunction((n) => window.kymoraTest.game.redraws() > n, WAIT, before);
  await settled(page);
}

// The setting the core must hold after box i was given `text`.
const readBack = (text) => page.evaluate((t) => Math.fround(window.kymoraProbe.M.parseNumber(t)), text);

const megabyte = (alphabet) => {
  let s = '';
  let x = 12345;
  while (s.length < 1 << 20) {
    x = (x * 1103515245 + 12345) % 2147483648;
    s += alphabet[x % alphabet.length];
  }
  return s;
};

const CASES = [
  { name: '1e30', text: '1e30' },
  { name: '1e39 (beyond a float)', text: '1e39' },
  { name: '1e400 (beyond a double)', text: '1e400' },
  { name: '-1e400', text: '-1e400' },
  { name: '&HFFFF', text: '&HFFFF' },
  { name: 'a megabyte of digits', text: megabyte('0123456789') },
  { name: 'a megabyte of number-like noise', text: megabyte('0123456789.eE-+ &Habc') },
  { name: 'non-ASCII digits and signs', text: '١٢٣４５６€−7' },
];

test('extreme and malformed numbers typed, then stepped, keep the page and the core in step', async (t) => {
  await openGame(page, env.server.url);
  for (const c of CASES) {
    // WebKit's text fields hold at most 524,288 characters.
    const skip = c.text.length > 524_288 && cannot('megabyteBox');
    await t.test(c.name, { skip }, async () => {
      // A megabyte takes Chromium seconds to put into a box: one box will do.
      for (const box of c.text.length > 1000 ? [1] : [0, 2]) {
        await insert(box, c.text);
        let s = await snapshot(page);
        const held = await page.evaluate((k) => window.kymoraTest.game.boxText(k), box);
        assert.ok(held === c.text, `${c.name}: the core holds the typed text`);
        assert.ok(s.boxes[box].same, `${c.name}: the box shows the typed text`);
        assert.ok(Object.is(s.state.periodSetting[box], await readBack(c.text)), `${c.name}: the setting reads the text`);
        assertPageMatchesCore(assert, s, c.name);
        for (const id of [`up${box}`, `down${box}`, `down${box}`]) {
          await step(id);
          s = await snapshot(page);
          assert.equal(s.boxes[box].value, s.formatted.setting[box], `${c.name}, then ${id}: the box shows the setting`);
          assertPageMatchesCore(assert, s, `${c.name}, then ${id}`);
        }
        // Up from an infinite setting leaves minus infinity as it is, and
        // Down plus infinity; the other way each wraps into the range.
        // After up, down, down every setting is back in 0 to 15.
        const v = (await snapshot(page)).state.periodSetting[box];
        assert.ok(v >= 0 && v <= 15, `${c.name}, then up, down, down: the setting lies in 0 to 15, not ${v}`);
        // The drawing followed, with nothing non-finite left behind in a
        // stepped state.
        const drawn = await page.evaluate(() => Array.from(window.kymoraTest.lastDrawn()));
        assert.ok(drawn.every(Number.isFinite), `${c.name}: the stepped trace is finite`);
      }
    });
  }
  env.watch.check();
});

// The random play runs inside the page: the DOM's own controls are clicked
// and typed into by script, thousands of times, and every action is checked
// against the core's state at once; the page's rendering is checked every
// few hundred actions, after it has had its frames.
function playInPage({ seed, actions, from }) {
  const g = window.kymoraTest.game;
  const M = window.kymoraProbe.M;
  const byId = (id) => document.getElementById(id);
  // (xorshift never leaves 0, so a zero seed starts elsewhere)
  const p = (window.kymoraPlay ??= {
    rng: seed >>> 0 || 0x9e3779b9,
    programWrote: [true, true, true, true, true, true],
    solutionShown: false,
    recent: [],
  });
  const next = () => {
    // xorshift32
    let x = p.rng;
    x ^= x << 13;
    x >>>= 0;
    x ^= x >>> 17;
    x ^= x << 5;
    p.rng = x >>> 0;
    return p.rng;
  };
  const pick = (n) => next() % n;
  const randomFrom = (alphabet, length) => {
    const chars = Array.from(alphabet);
    let s = '';
    for (let k = 0; k < length; ++k) s += chars[pick(chars.length)];
    return s;
  };
  const FIXED = ['0', '-0', '0.00', '15', '14.9', '.5', '-.25', '3.14', '12', '1234567.4', '  7 ', '1 2', '1e39', '-1e39',
    '1e38', '3.4028236e38', '1e308', '1e400', '-1e400', '9e999999999999', '1e-400', '1E+', '1e-5x', '2.5e1', '&HFFFF',
    '&H8000', '&H7FFF', '&H1FFFFFFFF', '&HFFFFFFFF', '&O777', '&O177777', '&H', '&O', '&hff', '&Z1', 'abc', 'e', 'E5',
    'inf', '-inf', 'nan', 'NaN', 'Infinity', '+', '-', '.', '-.', '1,5', '1.2.3', '--1', '+-1', '\t3\n'];
  const text = () => {
    switch (pick(8)) {
      case 0: case 1: return FIXED[pick(FIXED.length)];
      case 2: return String(pick(200) / 10 - 2);
      case 3: return randomFrom('0123456789', 50 + pick(600)) + (pick(2) ? 'e' + pick(700) : '');
      case 4: return randomFrom('é٣１２€ß漢字\u00a0🙂ｅ', 1 + pick(6)) + randomFrom('0123456789.', pick(4));
      case 5: return randomFrom('0123456789.+-eE&HO ', 1 + pick(12));
      case 6: return randomFrom('abcdefxyzABCDEFXYZ!?,;:\'"/\\()[]{}<>=_*%$#@~`|^', 1 + pick(20));
      default: return randomFrom('0123456789.eE-+ &Habc', 200 + pick(2000));
    }
  };
  const fail = (n, message) => {
    throw new Error(`seed ${seed}, action ${n + 1}: ${message}; the last actions: ${p.recent.join(' | ')}`);
  };
  const read = (t) => Math.fround(M.parseNumber(t));
  // The rules that tie the core's box texts to its state.
  const checkCore = (n) => {
    const s = g.state();
    if (s.waveCount < 1 || s.waveCount > 6) fail(n, `wave count ${s.waveCount}`);
    for (let i = 0; i < 6; ++i) {
      const inPlay = i < s.waveCount;
      if (g.boxVisible(i) !== inPlay || g.arrowsVisible(i) !== inPlay) fail(n, `wave ${i} shown: ${!inPlay}`);
      if (!inPlay) continue;
      const t = g.boxText(i);
      const v = s.periodSetting[i];
      if (p.programWrote[i]) {
        if (t !== M.formatNumber(v)) fail(n, `box ${i} shows '${t.slice(0, 60)}', setting ${v}`);
        if (read(M.formatNumber(v)) === v && read(t) !== v) fail(n, `box ${i} '${t}' does not read back as ${v}`);
      } else if (!Object.is(read(t), v) && !(read(t) === v)) {
        fail(n, `typed box ${i} '${t.slice(0, 60)}' (${t.length} chars) reads ${read(t)}, setting ${v}`);
      }
      if (g.boxVisible(6 + i) !== p.solutionShown) fail(n, `solution box ${i} shown`);
      if (p.solutionShown && g.boxText(6 + i) !== M.formatNumber(s.solution[i])) fail(n, `solution box ${i}`);
    }
    for (let i = 6; i < 12; ++i) {
      if (g.boxEnabled(i)) fail(n, `solution box ${i - 6} enabled`);
      if (i - 6 >= s.waveCount && g.boxVisible(i)) fail(n, `solution box ${i - 6} shown beyond the waves`);
    }
    if (g.menuEnabled('AddWave') !== s.waveCount < 6) fail(n, 'Add Wave enabled');
    if (g.menuEnabled('RemoveWave') !== s.waveCount > 1) fail(n, 'Remove Wave enabled');
    if (g.menuChecked('HighFidelity') !== s.highFidelity) fail(n, 'High Fidelity check');
  };
  const checkNewGame = (n) => {
    const s = g.state();
    for (let i = 0; i < s.waveCount; ++i) {
      const h = s.solution[i];
      if (s.periodSetting[i] !== 0 || g.boxText(i) !== ' 0') fail(n, `new game: box ${i}`);
      if (!(h >= (s.highFidelity ? Math.fround(0.1) : 1) && h <= 15)) fail(n, `new game: hidden period ${h}`);
      if (i > 0 && s.solution[i - 1] < h) fail(n, 'new game: hidden periods out of order');
    }
  };
  const type = (i, t) => {
    const box = byId(`period${i}`);
    box.focus();
    let value = box.value;
    switch (pick(4)) {
      case 0: value = ''; break;
      case 1: value = value.slice(0, Math.max(0, value.length - 1 - pick(4))); break;
      default: break;
    }
    box.value = value + t;
    box.dispatchEvent(new InputEvent('input', { bubbles: true, inputType: t.length > 40 ? 'insertFromPaste' : 'insertText', data: t }));
    p.programWrote[i] = false;
  };
  const command = (id) => {
    const item = byId(id);
    if (item.getAttribute('aria-disabled') === 'true') return false;  // a player cannot choose it
    item.click();
    return true;
  };

  for (let n = from; n < from + actions; ++n) {
    const s = g.state();
    const wave = pick(s.waveCount);
    const roll = pick(100);
    let what;
    if (roll < 35) {
      const up = roll % 2 === 0;
      what = `${up ? 'Up' : 'Down'}(${wave})`;
      byId(`${up ? 'up' : 'down'}${wave}`).click();
      p.programWrote[wave] = true;
    } else if (roll < 70) {
      const t = text();
      what = `type '${t.slice(0, 40)}' (${t.length} chars) into ${wave}`;
      type(wave, t);
    } else if (roll < 76) {
      what = 'NewGameMenu';
      command('NewGameMenu');
      p.solutionShown = false;
      p.programWrote.fill(true);
      checkNewGame(n);
    } else if (roll < 82) {
      what = 'ShowSolutionMenu';
      command('ShowSolutionMenu');
      p.solutionShown = true;
    } else {
      const id = ['AddWaveMenu', 'RemoveWaveMenu', 'HighFidelityMenu'][roll % 3];
      what = id;
      const before = g.state();
      if (command(id)) {
        const after = g.state();
        const change = id === 'AddWaveMenu' ? 1 : id === 'RemoveWaveMenu' ? -1 : 0;
        if (after.waveCount !== before.waveCount + change) fail(n, `${id}: ${before.waveCount} waves became ${after.waveCount}`);
        if (after.highFidelity !== (before.highFidelity !== (id === 'HighFidelityMenu'))) fail(n, `${id}: fidelity`);
        p.solutionShown = false;
        p.programWrote.fill(true);
        checkNewGame(n);
      } else if (!(id === 'AddWaveMenu' ? before.waveCount === 6 : id === 'RemoveWaveMenu' ? before.waveCount === 1 : false)) {
        fail(n, `${id} is disabled with ${before.waveCount} waves`);
      }
    }
    p.recent.push(`${n + 1}: ${what}`);
    if (p.recent.length > 8) p.recent.shift();
    checkCore(n);
  }
  return { recent: p.recent.slice(-3) };
}

test('a seeded random play of 10,000 actions keeps every box equal to the core', async () => {
  const seed = Number(process.env.KYMORA_RANDOM_PLAY_SEED ?? (Date.now() % 2 ** 31));
  const actions = Math.max(10_000, Number(process.env.KYMORA_RANDOM_PLAY_ACTIONS ?? 0));
  console.log(`random play seed ${seed} (set KYMORA_RANDOM_PLAY_SEED to replay), ${actions} actions`);
  // The core draws its games from the same seed, so that a replay plays the
  // same games.
  await openGame(page, env.server.url, { seed });
  const batch = 250;
  const started = Date.now();
  for (let from = 0; from < actions; from += batch) {
    try {
      await page.evaluate(playInPage, { seed, actions: Math.min(batch, actions - from), from });
    } catch (e) {
      throw new Error(`random play seed ${seed}: ${e.message}`);
    }
    // The page's own rendering, once it has had its frames.
    await settled(page);
    const s = await snapshot(page);
    assertPageMatchesCore(assert, s, `random play seed ${seed} after ${from + batch} actions`);
    env.watch.check();
  }
  console.log(`random play: ${actions} actions in ${((Date.now() - started) / 1000).toFixed(1)} s`);
  env.watch.check();
});

// --- The page's policy and its failures -----------------------------------------------

const PAGE = () => site('index.html').toString('utf8');
const POLICY = /<meta http-equiv="Content-Security-Policy" content="([^"]*)">\n?/;

function policyOf(html) {
  const m = POLICY.exec(html);
  assert.ok(m, 'the page declares its Content-Security-Policy in a <meta>');
  return Object.fromEntries(m[1].split(';').map((d) => d.trim().split(/\s+/)).map(([name, ...values]) => [name, values]));
}

test('the page declares a strict policy: nothing by default, its scripts by their hashes, no inline style, only its own origin', () => {
  const html = PAGE();
  const policy = policyOf(html);
  assert.deepEqual(policy['default-src'], ["'none'"]);
  const text = JSON.stringify(policy);
  assert.doesNotMatch(text, /unsafe-inline|'unsafe-eval'|\*|https?:|data:|blob:/, 'nothing beyond hashes and the own origin');
  assert.ok(policy['script-src'].includes("'wasm-unsafe-eval'"));
  // Each inline script and style element is allowed by its own hash, and
  // nothing else is.
  for (const [tag, directive] of [['script', 'script-src'], ['style', 'style-src']]) {
    const inline = [...html.matchAll(new RegExp(`<${tag}(?:\\s[^>]*)?>([\\s\\S]*?)</${tag}>`, 'g'))]
      .filter((m) => !/\ssrc=/.test(m[0].slice(0, m[0].indexOf('>'))));
    assert.ok(inline.length >= 1, `the page has inline ${tag} elements`);
    const hashes = inline.map((m) => `'sha256-${createHash('sha256').update(m[1]).digest('base64')}'`);
    for (const h of hashes) assert.ok(policy[directive].includes(h), `${directive} allows the ${tag} hashed ${h}`);
    const others = policy[directive].filter((v) => v.startsWith("'sha") && !hashes.includes(v));
    assert.deepEqual(others, [], `${directive} allows no other hashes`);
  }
  assert.doesNotMatch(html, /\sstyle=/, 'no style attributes, which the policy would refuse');
});

// A page of the site's, its policy sent as a header rather than (or as
// well as) in the <meta>.
function serveWithHeader(policy, { meta = true, page = PAGE() } = {}) {
  env.server.override('index.html', meta ? page : page.replace(POLICY, ''));
  env.server.header('index.html', 'Content-Security-Policy', policy);
}

function restore() {
  env.server.override('index.html', site('index.html'));
  env.server.header('index.html', 'Content-Security-Policy', null);
}

test('the game plays under its policy sent as a header, with or without the <meta>', async () => {
  const policy = POLICY.exec(PAGE())[1];
  try {
    for (const meta of [false, true]) {
      serveWithHeader(policy, { meta });
      const p = await env.newPage();
      const violations = [];
      // Where a script cannot be put before the page's own, the game playing
      // is the proof that nothing it needs was refused.
      const listen = !cannot('beforeScripts');
      if (listen) {
        await p.exposeFunction('kymoraViolation', (v) => violations.push(v));
        await p.evaluateOnNewDocument(() => {
          document.addEventListener('securitypolicyviolation', (e) => window.kymoraViolation(`${e.effectiveDirective} ${e.blockedURI}`));
        });
      }
      await openGame(p, env.server.url);
      assert.equal(await p.evaluate(() => document.querySelector('meta[http-equiv="Content-Security-Policy"]') !== null), meta);
      await p.click('#up0');
      await p.waitForFunction(() => window.kymoraTest.game.boxText(0) === ' 1', WAIT);
      await settled(p);
      assertPageMatchesCore(assert, await snapshot(p), `the policy as a header${meta ? ' and a <meta>' : ''}`);
      // The help page opens under the same header.
      await p.goto(new URL('help.html', env.server.url).href, { waitUntil: 'load', timeout: WAIT.timeout });
      if (listen) assert.deepEqual(violations, [], 'nothing the page does is refused');
      await p.close();
    }
  } finally {
    restore();
  }
  env.watch.check();
});

// Opens the page, which is not to start, and waits for the message with `id`.
async function failing(id, setUp = async () => {}) {
  const p = await env.newPage();
  env.watch.mute(p);
  await setUp(p);
  await p.goto(env.server.url, { waitUntil: 'load', timeout: WAIT.timeout });
  await p.waitForSelector(`#${id}`, { ...WAIT, visible: true });
  const found = await p.evaluate((i) => ({
    text: document.getElementById(i).innerText,
    others: [...document.querySelectorAll('.message')].filter((m) => m.id !== i && m.getClientRects().length > 0).map((m) => m.id),
    window: document.getElementById('window').getClientRects().length > 0,
  }), id);
  assert.deepEqual(found.others, [], `#${id} is the one message shown`);
  assert.equal(found.window, false, 'no dead game window');
  await p.close();
  return found.text;
}

test('until the game starts a message says so, and each failure on the way names its cause', async (t) => {
  const page0 = PAGE();
  const withoutModule = page0.replace('<script type="module">', '<script type="text/x-not-run">');
  try {
    // A script that never runs: the message that the game is starting
    // stays, and after a while says what may be the cause.
    env.server.override('index.html', withoutModule);
    const stuck = await env.newPage();
    env.watch.mute(stuck);
    await stuck.goto(env.server.url, { waitUntil: 'load', timeout: WAIT.timeout });
    await stuck.waitForSelector('#starting', { ...WAIT, visible: true });
    await stuck.waitForSelector('#starting .late', { ...WAIT, visible: true });
    assert.match(await stuck.$eval('#starting', (e) => e.innerText), /modules[\s\S]*Content-Security-Policy/);
    await stuck.close();

    // No module support, and a compile the browser refuses: each made by a
    // script run before the page's own.
    if (cannot('beforeScripts')) {
      t.diagnostic(`no module support and a refused compile left out: ${cannot('beforeScripts')}`);
    } else {
      // No module support.
      assert.match(await failing('nomodule', (p) => p.evaluateOnNewDocument(() => {
        delete HTMLScriptElement.prototype.noModule;
      })), /JavaScript modules/);
      restore();

      // A compile the browser refuses.
      assert.match(await failing('refused', (p) => p.evaluateOnNewDocument(() => {
        const refuse = () => {
          throw new WebAssembly.CompileError('compiling is turned off here');
        };
        window.WebAssembly.Module = function Module() { refuse(); };
        window.WebAssembly.compileStreaming = async () => refuse();
      })), /refused to compile[\s\S]*compiling is turned off here/);
    }

    // A host's policy that does not allow the compile, or the script.
    const policy = POLICY.exec(page0)[1];
    serveWithHeader(policy.replace(" 'wasm-unsafe-eval'", ''), { meta: false });
    if (cannot('wasmPolicyEvent')) {
      // The compile is still refused, and the page says so.
      assert.match(await failing('refused'), /refused to compile/);
    } else {
      assert.match(await failing('blocked'), /Content-Security-Policy[\s\S]*WebAssembly/);
    }
    serveWithHeader("default-src 'none'; script-src 'none'", { meta: false });
    const refused = await env.newPage();
    env.watch.mute(refused);
    await refused.goto(env.server.url, { waitUntil: 'load', timeout: WAIT.timeout });
    await refused.waitForSelector('#starting .late', { ...WAIT, visible: true });
    assert.equal(await refused.$eval('#window', (e) => e.getClientRects().length > 0), false, 'no dead game window');
    await refused.close();
    restore();

    // An error in the game's script before the game has started.
    // (the policy's hash no longer matches the changed script: sent without one)
    env.server.override('index.html', page0.replace(POLICY, '').replace('<script type="module">\n', '<script type="module">\nthrow new Error("the page is broken");\n'));
    assert.match(await failing('failed'), /could not be loaded[\s\S]*the page is broken/);
  } finally {
    restore();
  }
  env.watch.check();
});
