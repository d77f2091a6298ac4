// The page's service worker: keeps every file of this version of the game, so that a second visit
// downloads nothing and the game starts and plays with the network off. The build writes the version
// and the list in (finish_site.py); a new version is a new text, which the browser installs at the
// next visit, and the old version's files go when it takes over.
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
    // The page itself from the network when there is one (that is how an update arrives), else kept.
    event.respondWith(fetch(request).catch(() => caches.match("index.html", {cacheName: CACHE, ignoreSearch: true})
      .then(kept => kept || caches.match(request, {ignoreSearch: true}))));
    return;
  }
  // Every other file has its content in its name (or is an icon): kept first, the network if not.
  event.respondWith(caches.match(request, {ignoreSearch: true}).then(kept => kept || fetch(request)));
});
