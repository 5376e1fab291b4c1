// The page's service worker: keeps every file of one build, so the page
// starts offline, and a reload asks the server only about the page itself
// (a 304 when it has not changed). The files with a hash in their names
// never change, so they are taken from the cache without asking.
'use strict';

const version = 'eqplot @VERSION@';
const files = '@FILES@';

self.addEventListener('install', (e) => {
  e.waitUntil(caches.open(version).then((c) => c.addAll(files)).then(() => self.skipWaiting()));
});

self.addEventListener('activate', (e) => {
  e.waitUntil(caches.keys()
    .then((keys) => Promise.all(keys.filter((k) => k !== version).map((k) => caches.delete(k))))
    .then(() => self.clients.claim()));
});

const hashed = /\.[0-9a-f]{12}\.[a-z]+$/;

self.addEventListener('fetch', (e) => {
  const url = new URL(e.request.url);
  if (e.request.method !== 'GET' || url.origin !== self.location.origin) return;
  if (hashed.test(url.pathname)) {
    e.respondWith(caches.match(e.request).then((hit) => hit ?? fetch(e.request)));
    return;
  }
  // The page and its unhashed files: the server's answer when there is one,
  // kept for the next start offline; the kept one when there is none.
  e.respondWith(fetch(e.request).then((res) => {
    if (res.ok) {
      const copy = res.clone();
      caches.open(version).then((c) => c.put(e.request, copy));
    }
    return res;
  }).catch(() => caches.match(e.request, { ignoreSearch: true }).then((hit) => hit ?? Response.error())));
});
