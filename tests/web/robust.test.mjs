// What the desktop boxes survive the page survives: extreme and malformed
// numbers, a megabyte pasted into a box, and a long seeded random play in
// which every control must keep saying what the core says (the site's
// module in node, played alongside with the same events on the same clock).  And the
// page itself: it runs under its own strict Content-Security-Policy, in a
// <meta> or sent as a header, and whatever keeps the game from starting
// shows a message that names the cause.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { createHash } from 'node:crypto';
import {
  assertPageMatchesCore, assertPlotMatches, cannot, contract, openGame, pagePerFile, settled, site, snapshot, WAIT,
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
  page.reference.type(i, text);
  await settled(page);
}

async function step(id) {
  page.reference.click(id);
  await page.click(`#${id}`);
  await settled(page);
}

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
        assert.ok(s.boxes[box].same, `${c.name}: the box shows the typed text`);
        assertPageMatchesCore(assert, s, c.name);
        await assertPlotMatches(assert, page, c.name);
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
        // The drawing followed.
        await assertPlotMatches(assert, page, `${c.name}, stepped`);
      }
    });
  }
  env.watch.check();
});

// The random play: its actions are drawn here and played on the reference,
// which gives what the page must show after each; the page then plays them
// on its own controls by script, a batch at a time, and checks itself
// against that after every action.  The page's plot is compared pixel for
// pixel after each batch.
function randomPlay(seed) {
  // (xorshift never leaves 0, so a zero seed starts elsewhere)
  let rng = seed >>> 0 || 0x9e3779b9;
  const next = () => {
    rng ^= rng << 13;
    rng >>>= 0;
    rng ^= rng >>> 17;
    rng ^= rng << 5;
    rng >>>= 0;
    return rng;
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
  // The next action on `reference`, played there: what the page is to do,
  // and what it must show afterwards.
  return (reference) => {
    const f = reference.form;
    const waves = f.arrows.filter(Boolean).length;
    const wave = pick(waves);
    const roll = pick(100);
    let action;
    if (roll < 35) {
      action = { click: `${roll % 2 === 0 ? 'up' : 'down'}${wave}` };
      reference.click(action.click);
    } else if (roll < 70) {
      // What the box holds, or less of it, and the text after it.
      const held = f.boxes[wave].text;
      const keep = [0, Math.max(0, held.length - 1 - pick(4)), held.length, held.length][pick(4)];
      // A one-line box drops line breaks from what it is given.
      const t = text().replace(/[\r\n]/g, '');
      action = { type: wave, text: held.slice(0, keep) + t, paste: t.length > 40 };
      reference.type(wave, action.text);
    } else {
      const id = ['NewGameMenu', 'ShowSolutionMenu', 'AddWaveMenu', 'RemoveWaveMenu', 'HighFidelityMenu'][roll % 5];
      action = { click: id };
      const before = waves;
      reference.menu(id);
      const after = reference.form.arrows.filter(Boolean).length;
      const change = id === 'AddWaveMenu' ? (before < 6 ? 1 : 0) : id === 'RemoveWaveMenu' ? (before > 1 ? -1 : 0) : 0;
      if (after !== before + change) throw new Error(`${id}: ${before} waves became ${after}`);
    }
    const { boxes, arrows, items, description } = reference.form;
    action.want = {
      boxes: boxes.map((b) => [b.text, b.visible, b.enabled, b.value === null ? null : String(b.value)]),
      arrows: [...arrows],
      items: contract.items.map((item, k) => (item.separator ? null : [item.name, items[k].enabled, items[k].checked])),
      description: reference.clock === null ? null : description,
    };
    return action;
  };
}

// Plays `actions` in the page, checking it after each.
function playInPage(actions) {
  const byId = (id) => document.getElementById(id);
  const shown = (e) => !e.hidden && e.getClientRects().length > 0;
  actions.forEach((action, n) => {
    if (action.click) {
      const e = byId(action.click);
      // A disabled menu item is one a player cannot choose; clicking it
      // does nothing, as the reference's choice did nothing.
      e.click();
    } else {
      const box = byId(`period${action.type}`);
      box.focus();
      box.value = action.text;
      box.dispatchEvent(new InputEvent('input', { bubbles: true, inputType: action.paste ? 'insertFromPaste' : 'insertText' }));
    }
    const fail = (what) => {
      throw new Error(`action ${n + 1} of the batch (${JSON.stringify({ ...action, want: undefined }).slice(0, 120)}): ${what}`);
    };
    const want = action.want;
    want.boxes.forEach(([text, visible, enabled, value], i) => {
      const e = byId(`period${i}`);
      if (shown(e) !== visible) fail(`box ${i} shown ${!visible}`);
      if (e.disabled === enabled) fail(`box ${i} disabled ${!enabled}`);
      if (visible && (i < 6 || want.description !== null) && e.value !== text) fail(`box ${i} shows '${e.value.slice(0, 60)}', not '${text.slice(0, 60)}'`);
      if (visible && i < 6 && e.getAttribute('aria-valuenow') !== value) fail(`box ${i} value ${e.getAttribute('aria-valuenow')}, not ${value}`);
    });
    want.arrows.forEach((v, i) => {
      if (shown(byId(`up${i}`)) !== v || shown(byId(`down${i}`)) !== v) fail(`arrows ${i} shown ${!v}`);
    });
    for (const item of want.items) {
      if (!item) continue;
      const [name, enabled, checked] = item;
      if (byId(name).getAttribute('aria-disabled') !== String(!enabled)) fail(`${name} enabled ${!enabled}`);
      if (name === 'HighFidelityMenu' && byId(name).getAttribute('aria-checked') !== String(checked)) fail(`${name} checked ${!checked}`);
    }
    if (want.description !== null && byId('plot').getAttribute('aria-label') !== want.description) fail('the plot\'s description');
  });
}

test('a seeded random play of 10,000 actions keeps every control equal to the core', async () => {
  const seed = Number(process.env.KYMORA_RANDOM_PLAY_SEED ?? (Date.now() % 2 ** 31));
  const actions = Math.max(10_000, Number(process.env.KYMORA_RANDOM_PLAY_ACTIONS ?? 0));
  console.log(`random play seed ${seed} (set KYMORA_RANDOM_PLAY_SEED to replay), ${actions} actions`);
  // The page's clock stands at the seed, so that a replay plays the same
  // games.
  const reference = await openGame(page, env.server.url, { seed });
  const nextAction = randomPlay(seed);
  const batch = 250;
  const started = Date.now();
  for (let from = 0; from < actions; from += batch) {
    const played = [];
    for (let n = from; n < Math.min(from + batch, actions); ++n) played.push(nextAction(reference));
    try {
      await page.evaluate(playInPage, played);
    } catch (e) {
      throw new Error(`random play seed ${seed}, from action ${from + 1}: ${e.message}`);
    }
    await settled(page);
    const s = await snapshot(page);
    assertPageMatchesCore(assert, s, `random play seed ${seed} after ${from + batch} actions`);
    await assertPlotMatches(assert, page, `random play seed ${seed} after ${from + batch} actions`);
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
      p.reference.up(0);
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
