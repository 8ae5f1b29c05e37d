// The page's offline copy: after the first visit the page, its code and its data set are kept in the
// browser's cache. One copy a build: the build's digest of its files names it, and it is filled whole when this
// worker is installed, before it is ever used (a worker whose copy could not be filled is not installed, and
// the one before it stays with its own). Once this one is in charge, the copies of other builds are removed.
//
// A page load comes whole from one build: every request goes to the server first, so that a changed file is
// seen at once (an unchanged one is answered 304, no body); only a page whose own address the server did not
// answer (no network) is played from the copy, every file of it. A page the server gave never gets a file of
// the copy, which may be another build's: a file the server then fails to give fails the page, which says so.
'use strict';

const BUILD = '@RI3_BUILD@';
const CACHE = `ri3plus-${BUILD}`;
// Every file of the page, its modules, its code and its data set: web/web.cmake writes them in from the page's
// list of files.
const FILES = ['@RI3_OFFLINE_FILES@'];
const KEPT = new Set(FILES.map((f) => new URL(f, self.registration.scope).href));
// The pages (by client id) this worker gave from the copy.
const fromCopy = new Set();

self.addEventListener('install', (event) => {
  event.waitUntil((async () => {
    const cache = await caches.open(CACHE);
    try {
      // Asked of the server again (304 when the browser has it already), never a file of an older build.
      await cache.addAll(FILES.map((f) => new Request(f, { cache: 'no-cache' })));
    } catch (error) {
      await caches.delete(CACHE);
      throw error;
    }
    await self.skipWaiting();
  })());
});

self.addEventListener('activate', (event) => {
  event.waitUntil((async () => {
    for (const name of await caches.keys())
      if (name !== CACHE && (name === 'ri3plus' || name.startsWith('ri3plus-'))) await caches.delete(name);
    await self.clients.claim();
  })());
});

self.addEventListener('fetch', (event) => {
  const request = event.request;
  if (request.method !== 'GET' || request.headers.has('range')) return;
  const url = new URL(request.url);
  // The page at any address of its own (?trace=1, ?input=...) is the one page.
  const key = request.mode === 'navigate' && url.origin === location.origin
    ? new URL('index.html', self.registration.scope).href
    : url.origin + url.pathname;
  if (!KEPT.has(key)) return;
  const kept = () => caches.match(key, { cacheName: CACHE });
  if (request.mode === 'navigate') {
    event.respondWith((async () => {
      try {
        return await fetch(request);
      } catch (error) {
        const copy = await kept();
        if (!copy) throw error;
        if (event.resultingClientId) fromCopy.add(event.resultingClientId);
        return copy;
      }
    })());
  } else if (fromCopy.has(event.clientId)) {
    event.respondWith((async () => (await kept()) || fetch(request))());
  }
});
