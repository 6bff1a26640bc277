// Kymora's service worker: keeps every file of the site, so that after one
// visit the game loads and plays without a network.  Its scope is the folder
// it is served from.
//
// Network first: while the server answers, every file comes fresh from it
// (revalidated, so a new version is picked up on the next visit) and the
// copy kept here is brought up to date; without a network the kept copy
// serves.  The build writes the site's version into the cache's name, so a
// new version starts a cache of its own and the old one is dropped.

const VERSION = "@KYMORA_SITE_VERSION@";
const CACHE = `kymora-${VERSION}`;
const FILES = [
  "./",
  "index.html",
  "help.html",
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
        .filter((name) => name.startsWith("kymora-") && name !== CACHE)
        .map((name) => caches.delete(name))))
      .then(() => self.clients.claim()),
  );
});

self.addEventListener("fetch", (event) => {
  const request = event.request;
  if (request.method !== "GET") return;
  const url = new URL(request.url);
  if (url.origin !== self.location.origin || !url.pathname.startsWith(new URL(self.registration.scope).pathname)) return;
  event.respondWith(fromNetworkFirst(request, url));
});

async function fromNetworkFirst(request, url) {
  const cache = await caches.open(CACHE);
  try {
    // Revalidated with the server rather than taken from the HTTP cache,
    // so that every file of a visit comes from the same version.
    const fresh = await fetch(request.mode === "navigate"
      ? new Request(url.href, { cache: "no-cache", credentials: "same-origin" })
      : new Request(request, { cache: "no-cache" }));
    if (fresh.ok && fresh.type === "basic") {
      await cache.put(keyOf(request, url), fresh.clone());
    }
    return fresh;
  } catch (error) {
    const kept = await cache.match(keyOf(request, url), { ignoreSearch: true });
    if (kept) return kept;
    if (request.mode === "navigate") {
      const page = await cache.match("./");
      if (page) return page;
    }
    throw error;
  }
}

// Pages are kept by their path alone: the game takes no query.
function keyOf(request, url) {
  if (request.mode !== "navigate" || url.search === "") return request;
  return new Request(url.origin + url.pathname);
}
