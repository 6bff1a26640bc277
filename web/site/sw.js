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
// The game's module is named by its content, and a page asks for its own
// release's by that name: the kept module serves only the kept page, and a
// page of another release (a new deploy) gets its module from the server.
// A visit asks the server for the page first.  If the server answers in
// time, its page is served; if the server fails, or has not brought the
// whole page within PAGE_PATIENCE_MS, the kept page serves at once.  Other
// files (the help, the icons, the manifest) come fresh from the server
// while it answers, else from the cache.

const VERSION = "@KYMORA_SITE_VERSION@";
const RELEASE = @KYMORA_SITE_FILES@;
const PREFIX = `kymora ${self.registration.scope} `;
const CACHE = PREFIX + VERSION;
// How long a page waits for the network before the kept page serves, and
// any other file before its kept copy does.
const PAGE_PATIENCE_MS = 1500;
const PATIENCE_MS = 3000;
const MODULE = "@KYMORA_CORE_FILE@";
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
    event.respondWith(module(request));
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
      // A page of another release: the worker looks for that release.
      if (!same) event.waitUntil(self.registration.update().catch(() => {}));
      return new Response(body, { status: answer.status, statusText: answer.statusText, headers: answer.headers });
    }
    if (!keptPage) return Response.error();
  }
  if (keptPage) {
    // The server's answer, when it comes, may be a new release's.
    event.waitUntil(fresh.then(() => self.registration.update()).catch(() => {}));
    return keptPage;
  }
  return answer ?? fresh;
}

// The kept release's module, checked whole when it was kept; the server's
// while the release is not kept yet.
async function module(request) {
  return (await kept(MODULE)) ?? fetch(request);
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
