// The page's offline copy: after the first visit the page, its code and its data set are kept in the
// browser's cache. Every request still goes to the server first, so a changed file is seen at once (the server
// answers an unchanged one with 304, no body); without a network the kept copy answers.
'use strict';

const CACHE = 'ri3plus';
// Every file of the page, its modules, its code and its data set: web/web.cmake writes them in from the page's
// list of files.
const FILES = ['@RI3_OFFLINE_FILES@'];
const KEPT = new Set(FILES.map((f) => new URL(f, self.registration.scope).href));

self.addEventListener('install', (event) => {
  event.waitUntil(caches.open(CACHE).then((cache) => cache.addAll(FILES)).then(() => self.skipWaiting()));
});

self.addEventListener('activate', (event) => {
  event.waitUntil(self.clients.claim());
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
  event.respondWith((async () => {
    try {
      const response = await fetch(request);
      // Kept while the page reads it: the page's progress line still counts the bytes as they come.
      if (response.status === 200) {
        const copy = response.clone();
        event.waitUntil(caches.open(CACHE).then((cache) => cache.put(key, copy)));
      }
      return response;
    } catch (error) {
      const kept = await caches.match(key, { cacheName: CACHE });
      if (kept) return kept;
      throw error;
    }
  })());
});
