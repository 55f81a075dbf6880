// The site's service worker: once a visit has fetched the whole site, it
// keeps a copy of every file of this build (manifest.json lists them) in a
// cache named after the build, so the game starts and plays without a
// network. Requests go to the network first, so that a new build is seen
// at once; the copy answers only when the network cannot. A new build
// registers this script again under its own version (sw.js?v=...), fills
// its own cache and, once it is in charge, deletes every other.
"use strict";

var version = new URL(self.location.href).searchParams.get("v") || "unversioned";
var cacheName = "latchkey-" + version;

self.addEventListener("install", function (e) {
  e.waitUntil(fetch("manifest.json", { cache: "no-store" }).then(function (res) {
    if (!res.ok) throw new Error("manifest.json: HTTP " + res.status);
    return res.json();
  }).then(function (m) {
    if (m.version !== version) throw new Error("manifest.json is of build " + m.version + ", not " + version);
    var names = ["./"].concat(Array.isArray(m.site) ? m.site : []);
    return caches.open(cacheName).then(function (cache) {
      return cache.addAll(names.map(function (n) { return new Request(n, { cache: "no-store" }); }));
    });
  }).then(function () { return self.skipWaiting(); }));
});

self.addEventListener("activate", function (e) {
  e.waitUntil(caches.keys().then(function (keys) {
    return Promise.all(keys.filter(function (k) {
      return k.indexOf("latchkey-") === 0 && k !== cacheName;
    }).map(function (k) { return caches.delete(k); }));
  }).then(function () { return self.clients.claim(); }));
});

self.addEventListener("fetch", function (e) {
  var req = e.request;
  if (req.method !== "GET" || new URL(req.url).origin !== self.location.origin) return;
  e.respondWith(fetch(req).catch(function (err) {
    return caches.open(cacheName).then(function (cache) {
      return cache.match(req, { ignoreSearch: true });
    }).then(function (copy) {
      if (copy) return copy;
      throw err;
    });
  }));
});
