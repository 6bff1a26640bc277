// Kymora's service worker: keeps one release of the site, whole, so that
// after one visit the game loads and plays without a network, and never
// serves the page of one release with the game's module of another.  Its
// scope is the folder it is served from.
//
// One cache per release, swapped whole: the build writes the release's
// version into the cache's name and the SHA-256 of each of its files into
// RELEASE.  Installing fetches every file afresh and keeps the release only
// if each one is the file of this release, whole: a file cut short, damaged,
// or of another release deployed meanwhile fails the install, and the
// release kept before stays.  Nothing else is ever written into the cache.
// Once the new release is kept, the worker takes over and drops the old
// one.  The name also holds the worker's scope: another copy of the site on
// the same origin, in another folder, keeps caches of its own, which this
// one leaves alone.
//
// A visit asks the server for the page first.  If the server answers in
// time, its page is served; if that page is the kept release's, the game's
// module comes from the cache with it, and if it is another release's (a
// new deploy), the module comes from the server alone, never from the kept
// release.  If the server fails, or has not brought the whole page within
// PAGE_PATIENCE_MS, the kept page serves, and the kept module with it, at
// once.  Other files (the help, the icons, the manifest) come fresh from
// the server while it answers, else from the cache.

const VERSION = "@KYMORA_SITE_VERSION@";
const RELEASE = @KYMORA_SITE_FILES@;
const PREFIX = `kymora ${self.registration.scope} `;
const CACHE = PREFIX + VERSION;
// How long a page waits for the network before the kept page serves, and
// any other file before its kept copy does.
const PAGE_PATIENCE_MS = 1500;
const PATIENCE_MS = 3000;
const MODULE = "kymora.wasm";
// The page is kept once, as "./", the address a visit starts from; a visit
// to index.html is served that copy.  Every file here but the help and its
// stylesheet the first visit has loaded already.  The maskable icon is
// left to the network: only a launcher asks for it, when the game is
// installed, which needs the network anyway.
const FILES = [
  "./",
  MODULE,
  "help.html",
  "help.css",
  "manifest.webmanifest",
  "kymora.svg",
  "icon-192.png",
  "icon-512.png",
];

const hex = (buffer) => Array.from(new Uint8Array(buffer), (b) => b.toString(16).padStart(2, "0")).join("");

// The release's file `file`, fetched afresh and checked against RELEASE.
async function fetchChecked(file) {
  const response = await fetch(new Request(file, { cache: "no-cache" }));
  if (!response.ok) throw new Error(`${file}: HTTP ${response.status}`);
  const body = await response.arrayBuffer();
  const hash = hex(await crypto.subtle.digest("SHA-256", body));
  if (hash !== RELEASE[file]) throw new Error(`${file} is not this release's file, whole`);
  if (file === MODULE && !WebAssembly.validate(body)) throw new Error(`${file} is no WebAssembly module`);
  return new Response(body, { status: response.status, statusText: response.statusText, headers: response.headers });
}

self.addEventListener("install", (event) => {
  event.waitUntil((async () => {
    const checked = await Promise.all(FILES.map(async (file) => [file, await fetchChecked(file)]));
    const cache = await caches.open(CACHE);
    await Promise.all(checked.map(([file, response]) => cache.put(file, response)));
    await self.skipWaiting();
  })().catch(async (error) => {
    await caches.delete(CACHE);
    throw error;
  }));
});

self.addEventListener("activate", (event) => {
  event.waitUntil(
    caches.keys()
      .then((names) => Promise.all(names
        .filter((name) => name.startsWith(PREFIX) && name !== CACHE)
        .map((name) => caches.delete(name))))
      .then(() => self.clients.claim()),
  );
});

// For each page this worker served, whether it is the kept release's
// ("kept") or another's ("other"), by the id of the page's client.
const pages = new Map();

self.addEventListener("fetch", (event) => {
  const request = event.request;
  if (request.method !== "GET") return;
  const url = new URL(request.url);
  const scope = new URL(self.registration.scope);
  if (url.origin !== scope.origin || !url.pathname.startsWith(scope.pathname)) return;
  const file = url.pathname.slice(scope.pathname.length);
  if (request.mode === "navigate" && (file === "" || file === "index.html")) {
    event.respondWith(page(event, url));
  } else if (file === MODULE) {
    event.respondWith(module(event, request));
  } else {
    event.respondWith(other(event, request, file));
  }
});

const kept = async (file) => (await (await caches.open(CACHE)).match(file)) ?? null;

// The server's answer, or null once `patience` has passed without one.
function inTime(fresh, patience) {
  let timer = 0;
  const late = new Promise((resolve) => { timer = setTimeout(() => resolve(null), patience); });
  return Promise.race([fresh, late]).finally(() => clearTimeout(timer));
}

async function page(event, url) {
  let settle;
  const release = new Promise((resolve) => { settle = resolve; });
  const client = event.resultingClientId;
  if (client) {
    // Pages that never asked for the module are forgotten in time.
    if (pages.size > 32) pages.clear();
    pages.set(client, release);
  }
  const asked = Date.now();
  const fresh = fetch(new Request(url.origin + url.pathname, { cache: "no-cache", credentials: "same-origin" }));
  fresh.catch(() => {});
  let answer = null;
  try {
    answer = await inTime(fresh, PAGE_PATIENCE_MS);
  } catch {
    answer = null;
  }
  const keptPage = await kept("./");
  if (answer && answer.ok && answer.type === "basic") {
    // The whole page is read, to tell its release; one whose body is slow
    // to come gives way to the kept page as one slow to answer does.
    let body = null;
    try {
      body = keptPage
        ? await inTime(answer.arrayBuffer(), Math.max(0, PAGE_PATIENCE_MS - (Date.now() - asked)))
        : await answer.arrayBuffer();
    } catch {
      body = null;
    }
    if (body) {
      const same = keptPage !== null && hex(await crypto.subtle.digest("SHA-256", body)) === RELEASE["./"];
      settle(same ? "kept" : "other");
      // A page of another release: the worker looks for that release.
      if (!same) event.waitUntil(self.registration.update().catch(() => {}));
      return new Response(body, { status: answer.status, statusText: answer.statusText, headers: answer.headers });
    }
    if (!keptPage) {
      settle("other");
      return Response.error();
    }
  }
  if (keptPage) {
    settle("kept");
    // The server's answer, when it comes, may be a new release's.
    event.waitUntil(fresh.then(() => self.registration.update()).catch(() => {}));
    return keptPage;
  }
  settle("other");
  return answer ?? fresh;
}

async function module(event, request) {
  const release = await (pages.get(event.clientId) ?? null);
  pages.delete(event.clientId);
  if (release === "kept") {
    const copy = await kept(MODULE);
    if (copy) return copy;
  }
  const fresh = fetch(new Request(request, { cache: "no-cache" }));
  // The page of another release has the module of its own release or none.
  if (release === "other") return fresh;
  // A page this worker did not serve (the worker started anew since):
  // the server's module, or the kept one if the server fails or is slow.
  return fromNetworkFirst(event, fresh, MODULE);
}

async function other(event, request, file) {
  const fresh = fetch(request.mode === "navigate"
    ? new Request(new URL(request.url).origin + new URL(request.url).pathname, { cache: "no-cache", credentials: "same-origin" })
    : new Request(request, { cache: "no-cache" }));
  return fromNetworkFirst(event, fresh, file);
}

async function fromNetworkFirst(event, fresh, file) {
  fresh.catch(() => {});
  try {
    const answer = await inTime(fresh, PATIENCE_MS);
    if (answer) return answer;
  } catch {
    const copy = FILES.includes(file) ? await kept(file) : null;
    if (copy) return copy;
    throw new TypeError(`${file}: no network and no kept copy`);
  }
  const copy = FILES.includes(file) ? await kept(file) : null;
  return copy ?? fresh;
}
