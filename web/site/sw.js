// Kymora's service worker: keeps every file of the site, so that after one
// visit the game loads and plays without a network.  Its scope is the folder
// it is served from.
//
// Network first: while the server answers, every file comes fresh from it
// (revalidated, so a new version is picked up on the next visit) and the
// copy kept here is brought up to date after the answer has gone to the
// page; without a network, or with one that has not answered within a few
// seconds, the kept copy serves.  The build writes the site's version into
// the cache's name, so a new version starts a cache of its own and the old
// one is dropped.  The name also holds the worker's scope: another copy of
// the site on the same origin, in another folder, keeps caches of its own,
// which this one leaves alone.

const VERSION = "@KYMORA_SITE_VERSION@";
const PREFIX = `kymora ${self.registration.scope} `;
const CACHE = PREFIX + VERSION;
// How long a request waits for the network before a kept copy serves.
const PATIENCE_MS = 3000;
// The page is kept once, as "./", the address a visit starts from; a visit
// to index.html is served that copy (keptCopy).  Every file here but the
// help and its stylesheet the first visit has loaded already, so the
// worker's requests for them are revalidations that cost no body.
const FILES = [
  "./",
  "kymora.wasm",
  "help.html",
  "help.css",
  "manifest.webmanifest",
  "kymora.svg",
  "icon-192.png",
  "icon-512.png",
];

self.addEventListener("install", (event) => {
  event.waitUntil(
    caches.open(CACHE)
      .then((cache) => cache.addAll(FILES.map((file) => new Request(file, { cache: "no-cache" }))))
      .then(() => self.skipWaiting()),
  );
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

self.addEventListener("fetch", (event) => {
  const request = event.request;
  if (request.method !== "GET") return;
  const url = new URL(request.url);
  if (url.origin !== self.location.origin || !url.pathname.startsWith(new URL(self.registration.scope).pathname)) return;
  event.respondWith(fromNetworkFirst(event, request, url));
});

async function fromNetworkFirst(event, request, url) {
  // Revalidated with the server rather than taken from the HTTP cache,
  // so that every file of a visit comes from the same version.
  const fresh = fetch(request.mode === "navigate"
    ? new Request(url.href, { cache: "no-cache", credentials: "same-origin" })
    : new Request(request, { cache: "no-cache" }));
  // The copy is written while the page already reads the answer.
  const kept = fresh.then((response) => {
    if (response.ok && response.type === "basic") {
      const copy = response.clone();
      event.waitUntil(caches.open(CACHE).then((cache) => cache.put(keyOf(request, url), copy)).catch(() => {}));
    }
    return response;
  });
  let timer = 0;
  const late = new Promise((resolve) => { timer = setTimeout(resolve, PATIENCE_MS); });
  try {
    const first = await Promise.race([kept, late.then(() => null)]);
    if (first) return first;
    // The network is slow to answer: a kept copy serves now, and the
    // answer, when it comes, still updates the cache.
    event.waitUntil(kept.catch(() => {}));
    const copy = await keptCopy(request, url);
    return copy ?? await kept;
  } catch (error) {
    const copy = await keptCopy(request, url);
    if (copy) return copy;
    throw error;
  } finally {
    clearTimeout(timer);
  }
}

async function keptCopy(request, url) {
  const cache = await caches.open(CACHE);
  const kept = await cache.match(keyOf(request, url), { ignoreSearch: true });
  if (kept) return kept;
  if (request.mode === "navigate") return (await cache.match("./")) ?? null;
  return null;
}
// Pages are kept by their path alone: the game takes no query.
function keyOf(request, url) {
  if (request.mode !== "navigate" || url.search === "") return request;
  return new Request(url.origin + url.pathname);
}
