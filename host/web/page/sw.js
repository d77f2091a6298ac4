// The page's service worker: keeps every file of this version of the game, so that a second visit
// downloads nothing and the game starts and plays with the network off. The build writes the version
// and the list in (finish_site.py); a new version is a new text, which the browser finds when the
// page registers it again, installs, and opens at the visit after (the old version's files go when
// the new one takes over).
"use strict";
const VERSION = "/*VERSION*/";
const FILES = /*FILES*/[];
const CACHE = "tovanelle-" + VERSION;

self.addEventListener("install", event => {
  event.waitUntil(caches.open(CACHE).then(cache => cache.addAll(FILES)).then(() => self.skipWaiting()));
});

self.addEventListener("activate", event => {
  event.waitUntil(caches.keys()
    .then(keys => Promise.all(keys.filter(k => k.startsWith("tovanelle-") && k !== CACHE).map(k => caches.delete(k))))
    .then(() => self.clients.claim()));
});

self.addEventListener("fetch", event => {
  const request = event.request;
  if (request.method !== "GET" || new URL(request.url).origin !== self.location.origin) return;
  if (request.mode === "navigate") {
    // The page as kept with this version: it opens at once, on any network or none. A new version
    // (a new sw.js, which the browser looks for at every visit) brings its own page for the next visit.
    event.respondWith(caches.match("index.html", {cacheName: CACHE, ignoreSearch: true})
      .then(kept => kept || fetch(request)));
    return;
  }
  // Every other file has its content in its name (or is an icon): kept first, the network if not.
  event.respondWith(caches.match(request, {ignoreSearch: true}).then(kept => kept || fetch(request)));
});
