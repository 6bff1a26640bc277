// A static server for the tests of releases and slow networks: the built
// site under the harness's folder, where each file can be replaced (a new
// release deployed, a damaged file), answered late, trickled slowly, or
// every request left unanswered (a stalled network).  The harness's server
// has no answers that come late; this one has, and nothing else.
import { createHash } from 'node:crypto';
import { createServer } from 'node:http';
import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import { FOLDER, mimeType } from './harness.mjs';

// With `precompressed`, a file's .br or .gz form beside it is sent to a
// browser that asks for it, as a static host that serves them does.
export async function startReleaseServer(root, { precompressed = false } = {}) {
  const files = new Map();
  const late = new Map();
  const trickle = new Map();
  const requests = [];
  const sockets = new Set();
  const state = { stalled: false };
  const body = (path) => files.get(path) ?? readFileSync(join(root, path));
  const server = createServer((req, res) => {
    let path = new URL(req.url, 'http://127.0.0.1').pathname;
    requests.push(path);
    if (state.stalled || !path.startsWith(FOLDER)) {
      if (!state.stalled) res.writeHead(404).end();
      return;
    }
    path = path.slice(FOLDER.length) || 'index.html';
    if (path.endsWith('/')) path += 'index.html';
    let data;
    try {
      data = body(path);
    } catch {
      res.writeHead(404).end();
      return;
    }
    const headers = {};
    if (precompressed && !files.has(path)) {
      const accepts = String(req.headers['accept-encoding'] ?? '');
      for (const [coding, suffix] of [['br', 'br'], ['gzip', 'gz']]) {
        if (!new RegExp(`\\b${coding}\\b`).test(accepts)) continue;
        try {
          data = readFileSync(join(root, `${path}.${suffix}`));
          headers['Content-Encoding'] = coding;
          break;
        } catch {
          // No such form: the next, or the file itself.
        }
      }
      headers.Vary = 'Accept-Encoding';
    }
    const etag = `"${createHash('sha1').update(data).digest('hex')}"`;
    const answer = () => {
      if (req.headers['if-none-match'] === etag) {
        res.writeHead(304, { ETag: etag, 'Cache-Control': 'no-cache' }).end();
        return;
      }
      res.writeHead(200, { 'Content-Type': mimeType(path), 'Content-Length': data.length, 'Cache-Control': 'no-cache', ETag: etag, ...headers });
      const over = trickle.get(path);
      if (!over) {
        res.end(data);
        return;
      }
      // The body in twenty pieces over `over` milliseconds.
      const pieces = 20;
      let sent = 0;
      const next = () => {
        const end = Math.round((data.length * (sent + 1)) / pieces);
        res.write(data.subarray(Math.round((data.length * sent) / pieces), end));
        if (++sent < pieces) setTimeout(next, over / pieces);
        else res.end();
      };
      next();
    };
    const wait = late.get(path) ?? 0;
    if (wait > 0) setTimeout(answer, wait);
    else answer();
  });
  server.on('connection', (s) => {
    sockets.add(s);
    s.on('close', () => sockets.delete(s));
  });
  await new Promise((ok) => server.listen(0, '127.0.0.1', ok));
  const origin = `http://127.0.0.1:${server.address().port}`;
  return {
    url: origin + FOLDER,
    origin,
    requests,
    file: (path) => body(path),
    serve(path, data) { files.set(path, Buffer.from(data)); },
    late(path, ms) { late.set(path, ms); },
    trickle(path, ms) { trickle.set(path, ms); },
    set stalled(value) { state.stalled = value; },
    reset() {
      files.clear();
      late.clear();
      trickle.clear();
      state.stalled = false;
    },
    async close() {
      for (const s of sockets) s.destroy();
      await new Promise((ok) => server.close(ok));
    },
  };
}

// The site's module with a custom section that names `release`: still a
// valid module of the same game, with other bytes, as a new release's is.
export function moduleOfRelease(module, release) {
  const name = Buffer.from('kymora-release');
  const payload = Buffer.concat([Buffer.from([name.length]), name, Buffer.from(release)]);
  if (payload.length > 127) throw new Error('a release name too long for this test');
  return Buffer.concat([module, Buffer.from([0, payload.length]), payload]);
}

// Put in the page before its own scripts: records which release each
// module the page compiles belongs to (by its custom section), in
// window.kymoraReleases.
export function recordReleases() {
  window.kymoraReleases = [];
  const note = (module) => {
    const section = WebAssembly.Module.customSections(module, 'kymora-release')[0];
    window.kymoraReleases.push(section ? new TextDecoder().decode(section) : 'first');
    return module;
  };
  const streaming = WebAssembly.compileStreaming;
  WebAssembly.compileStreaming = (...args) => streaming.apply(WebAssembly, args).then(note);
  const compile = WebAssembly.compile;
  WebAssembly.compile = (...args) => compile.apply(WebAssembly, args).then(note);
  const Module = WebAssembly.Module;
  WebAssembly.Module = function RecordedModule(...args) {
    return note(new Module(...args));
  };
  WebAssembly.Module.prototype = Module.prototype;
  WebAssembly.Module.customSections = Module.customSections;
  WebAssembly.Module.exports = Module.exports;
  WebAssembly.Module.imports = Module.imports;
}
