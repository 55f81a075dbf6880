// The hosting page's side of the browser build: the game's download with its
// progress bar and failures, the scene's pictures and sounds fetched while
// the title shows, the functions the game calls by name (SyncFiles
// and the advertisement functions), which tab owns the save, and the
// page-to-game call that reports the site (portal_call, also reachable from
// a portal that frames the page, by postMessage).
//
// window.latchkeyPage records what happened, for the page's own use and for
// tests: downloads, sync calls and flushes, advertisements asked for,
// portal calls, timings, failures.
"use strict";

(function () {
  var page = (window.latchkeyPage = {
    ready: false,
    firstFrameMs: null,
    download: { loaded: 0, total: 0 },  // bytes of the engine and the data, together
    storage: null,     // "indexeddb", "local" or "memory", once the game has mounted its folder
    owner: null,       // whether this tab keeps the save (another tab may have it)
    syncCalls: 0,      // SyncFiles calls by the game
    syncsStarted: 0,   // flushes begun (overlapping calls are folded into one)
    syncsDone: 0,
    syncsSkipped: 0,   // calls while another tab owns the save
    syncErrors: [],
    ads: [],           // names of the advertisement functions called, in order
    persisted: null,   // the browser's answer to the persistent-storage request
    portalCalls: [],   // domains handed to the game, in order
    portalRefused: [], // postMessage calls that were not taken, and why
    // The scene's files fetched after the first frame (stream.json in the
    // package): how many, how many are in, those that failed for now, and
    // when the last picture and the last file came in (ms since navigation).
    stream: { files: 0, arrived: 0, pictures: 0, picturesIn: 0, failed: [], picturesMs: null, doneMs: null },
    waiting: false,    // the next screen waits for its pictures, the last frame staying up
    waits: 0,          // how many times it did
    offline: null,     // the copy kept for playing offline: "installing", "ready" or "failed"
    failure: null,     // the sentence shown to the player when the game cannot run
    errors: [],        // what went wrong, in the engine's words
  });

  var canvas = document.getElementById("canvas");
  var loading = document.getElementById("loading");
  var label = loading.querySelector(".label");
  var fill = loading.querySelector(".fill");
  var retry = loading.querySelector(".retry");
  var retryAction = null;

  var sentences = {
    download: "The game could not be downloaded. Check your connection, then try again.",
    webgl: "This browser cannot draw the game: WebGL is switched off or not available. " +
      "Try another browser, or switch on hardware acceleration.",
    game: "The game's files could not be read. Please try again.",
    stopped: "Something went wrong and the game stopped. Please try again.",
  };

  // One sentence for the player and a way to try again; the details go to
  // the console.
  function showFailure(kind, detail, again) {
    page.failure = sentences[kind] || sentences.stopped;
    page.errors.push(detail || page.failure);
    if (detail) console.error(detail);
    loading.hidden = false;
    loading.classList.add("failed");
    label.textContent = page.failure;
    retryAction = again || function () { location.reload(); };
    retry.hidden = false;
    retry.focus();
  }
  retry.addEventListener("click", function () {
    var again = retryAction;
    retryAction = null;
    retry.hidden = true;
    loading.classList.remove("failed");
    page.failure = null;
    label.textContent = "Loading…";
    if (again) again();
  });

  // ---- the download -------------------------------------------------------------
  // The engine and the scene's data are fetched here, with one bar over both,
  // and handed to the game's script when both are in; a failed file is
  // fetched again on "Try again", the others are kept.

  var files = ["latchkey.wasm", "latchkey.data"];
  var expected = {};  // sizes from manifest.json, when the server has it
  var progress = {};
  var got = {};

  function showProgress() {
    var loaded = 0, total = 0;
    files.forEach(function (f) {
      var p = progress[f] || { loaded: 0, total: 0 };
      loaded += p.loaded;
      total += p.total;
    });
    page.download = { loaded: loaded, total: total };
    if (page.failure) return;
    if (total > 0) {
      var share = Math.min(1, loaded / total);
      fill.style.width = (100 * share).toFixed(1) + "%";
      label.textContent = "Loading… " + Math.floor(100 * share) + " %";
    }
  }

  function fetchFile(name) {
    progress[name] = { loaded: 0, total: expected[name] || 0 };
    return fetch(name).then(function (res) {
      if (!res.ok) throw new Error(name + ": HTTP " + res.status);
      var p = progress[name];
      if (!p.total) p.total = Number(res.headers.get("Content-Length")) || 0;
      if (!res.body || !res.body.getReader) {
        return res.arrayBuffer().then(function (b) {
          p.loaded = p.total = b.byteLength;
          showProgress();
          return b;
        });
      }
      var reader = res.body.getReader();
      var chunks = [];
      function pump() {
        return reader.read().then(function (step) {
          if (step.done) {
            var all = new Uint8Array(p.loaded);
            var at = 0;
            chunks.forEach(function (c) { all.set(c, at); at += c.length; });
            p.total = Math.max(p.total, p.loaded);
            showProgress();
            return all.buffer;
          }
          chunks.push(step.value);
          p.loaded += step.value.length;
          showProgress();
          return pump();
        });
      }
      return pump();
    });
  }

  function downloadAll() {
    var missing = files.filter(function (f) { return !got[f]; });
    return Promise.all(missing.map(function (f) {
      return fetchFile(f).then(function (b) { got[f] = b; });
    })).catch(function (e) {
      showFailure("download", "latchkey: " + (e && e.message ? e.message : e), function () {
        downloadAll().then(maybeStart);
      });
      throw e;
    });
  }

  var build = "";  // the site's version (manifest.json), for the offline copy
  var downloaded = fetch("manifest.json", { cache: "no-store" })
    .then(function (r) { return r.ok ? r.json() : {}; })
    .catch(function () { return {}; })
    .then(function (m) {
      if (m && m.files) expected = m.files;
      if (m && typeof m.version === "string") build = m.version;
      return downloadAll();
    });

  // ---- lasting storage ----------------------------------------------------------

  var syncing = false;
  var syncAgain = false;
  var afterSync = [];

  // Writes the game's data folder to lasting storage (Module.lkStore: the
  // browser's IndexedDB, or localStorage where that is refused). One flush
  // at a time: a call during a flush asks for one more flush after it,
  // which covers every write made meanwhile. `done` runs once what was
  // written before the call is stored.
  function flush(done) {
    if (done) afterSync.push(done);
    var store = window.Module && Module.lkStore;
    if (!store || !page.owner) {
      afterSync.splice(0).forEach(function (f) { f(); });
      return;
    }
    if (syncing) {
      syncAgain = true;
      return;
    }
    syncing = true;
    page.syncsStarted++;
    var waiting = afterSync.splice(0);
    store.flush(function (err) {
      syncing = false;
      if (err) {
        page.syncErrors.push(String(err && err.message ? err.message : err));
        console.warn("SyncFiles: the save could not be stored:", err);
      } else {
        page.syncsDone++;
      }
      waiting.forEach(function (f) { f(); });
      if (syncAgain) {
        syncAgain = false;
        flush();
      }
    });
  }

  window.SyncFiles = function () {
    page.syncCalls++;
    // Another tab owns the save: what this one writes must not replace it.
    if (page.owner === false) {
      page.syncsSkipped++;
      return;
    }
    flush();
  };

  // A tab being hidden may never come back; what is written must last.
  document.addEventListener("visibilitychange", function () {
    if (document.visibilityState === "hidden") flush();
  });
  window.addEventListener("pagehide", function () { flush(); });

  if (navigator.storage && navigator.storage.persist) {
    navigator.storage.persist().then(
      function (granted) { page.persisted = granted; },
      function () { page.persisted = false; }
    );
  }

  // ---- one tab owns the save ---------------------------------------------------
  // The first tab of the game on this site holds a Web Lock for as long as it
  // is open (where Web Locks are missing, tabs ask each other on a
  // BroadcastChannel). A second tab does not start the game: it says the
  // game is open elsewhere and offers to continue here, which asks the owner
  // to store its last state and let go, then starts with that save.

  var lockName = "latchkey-save:" + location.pathname;
  var channel = null;
  try { channel = new BroadcastChannel(lockName); } catch (e) { channel = null; }
  var releaseLock = null;
  var heard = { mine: false, released: false };
  var elsewhere = document.getElementById("elsewhere");
  var takeoverKey = "latchkey:take-over:" + location.pathname;

  function holdAudio(reason, on) {
    if (window.Module && Module.lkAudio) Module.lkAudio.hold(reason, on);
  }

  function hold(lock) {
    page.owner = true;
    return new Promise(function (resolve) { releaseLock = resolve; });
  }

  function claim() {
    if (navigator.locks && navigator.locks.request) {
      return new Promise(function (resolve) {
        try {
          navigator.locks.request(lockName, { ifAvailable: true }, function (lock) {
            resolve(!!lock);
            return lock ? hold(lock) : undefined;
          }).catch(function () { resolve(true); });
        } catch (e) {
          resolve(true);
        }
      });
    }
    if (!channel) return Promise.resolve(true);
    heard.mine = false;
    channel.postMessage({ type: "who" });
    return new Promise(function (resolve) {
      setTimeout(function () { resolve(!heard.mine); }, 300);
    });
  }

  // Asks the owning tab to let go and waits for the save; takes it anyway
  // after a few seconds (the other tab may be frozen in the background).
  function takeOver() {
    if (channel) channel.postMessage({ type: "takeover" });
    if (navigator.locks && navigator.locks.request) {
      return new Promise(function (resolve) {
        var granted = false;
        var grant = function (lock) {
          if (granted) return undefined;
          granted = true;
          resolve();
          return hold(lock);
        };
        navigator.locks.request(lockName, grant);
        setTimeout(function () {
          if (!granted) navigator.locks.request(lockName, { steal: true }, grant);
        }, 4000);
      });
    }
    heard.released = false;
    return new Promise(function (resolve) {
      var waited = 0;
      (function check() {
        if (heard.released || waited >= 2000) {
          page.owner = true;
          resolve();
          return;
        }
        waited += 100;
        setTimeout(check, 100);
      })();
    });
  }

  // The player goes on in another tab: store what is not stored yet, then let go.
  function giveUp() {
    flush(function () {
      page.owner = false;
      if (releaseLock) releaseLock();
      releaseLock = null;
      if (channel) channel.postMessage({ type: "released" });
      holdAudio("elsewhere", true);
      elsewhere.querySelector(".here").onclick = startAgainHere;
      elsewhere.hidden = false;
    });
  }

  if (channel) {
    channel.onmessage = function (e) {
      var m = e.data || {};
      if (m.type === "who" && page.owner) channel.postMessage({ type: "mine" });
      else if (m.type === "mine") heard.mine = true;
      else if (m.type === "released") heard.released = true;
      else if (m.type === "takeover" && page.owner) giveUp();
    };
  }

  var owned = new Promise(function (resolve) {
    var wanted = false;
    try {
      wanted = sessionStorage.getItem(takeoverKey) === "1";
      sessionStorage.removeItem(takeoverKey);
    } catch (e) { wanted = false; }
    (wanted ? takeOver().then(function () { return true; }) : claim()).then(function (mine) {
      if (mine) {
        page.owner = true;
        resolve();
        return;
      }
      page.owner = false;
      elsewhere.hidden = false;
      // Not started yet: continuing here starts the game on the owner's last save.
      elsewhere.querySelector(".here").onclick = function () {
        elsewhere.hidden = true;
        takeOver().then(resolve);
      };
    });
  });

  // A tab that gave the save away has an old state in memory: it starts
  // again to take the save back.
  function startAgainHere() {
    try { sessionStorage.setItem(takeoverKey, "1"); } catch (e) { /* asked again after the reload */ }
    location.reload();
  }

  // ---- advertisements -----------------------------------------------------------
  // Stand-ins for the providers' scripts: an overlay with a close button.
  // None of them blocks the game or reports back to it; the game's sound
  // is held while one is up.

  var ad = document.getElementById("ad");
  var adText = ad.querySelector(".text");
  ad.querySelector(".close").addEventListener("click", function () {
    ad.hidden = true;
    holdAudio("advertisement", false);
    canvas.focus();
  });

  function showAd(provider) {
    return function () {
      page.ads.push(provider);
      adText.textContent = "Advertisement (" + provider + ")";
      ad.hidden = false;
      holdAudio("advertisement", true);
      return "shown";
    };
  }
  window.gd_ad_fun = showAd("gd");
  window.a4g_ad_fun = showAd("a4g");
  window.adinplay_ad_fun = showAd("adinplay");
  window.cpm_ad_fun = showAd("cpm");

  // ---- links, the context menu, the upright hint -----------------------------------

  // The game opens links in a new tab; the new page gets no hold on this one.
  var openWindow = window.open;
  window.open = function (url, target, features) {
    if (target === "_blank") features = features ? features + ",noopener" : "noopener";
    return openWindow.call(window, url, target, features);
  };
  canvas.addEventListener("contextmenu", function (e) { e.preventDefault(); });
  // The hint to turn the device is for touch screens only (page.css).
  if (navigator.maxTouchPoints > 0 || "ontouchstart" in window) document.documentElement.classList.add("touch");
  var turn = document.getElementById("turn");
  turn.addEventListener("click", function () { turn.classList.add("dismissed"); });

  // ---- fullscreen --------------------------------------------------------------------
  // The control and the key F switch the page to fullscreen and back
  // (leaving it, by either or by the browser's own Escape, restores the
  // window). Hidden where the browser allows no fullscreen here (a frame
  // without allow="fullscreen").

  var fullscreen = document.getElementById("fullscreen");
  function toggleFullscreen() {
    var done = document.fullscreenElement ? document.exitFullscreen() : document.documentElement.requestFullscreen();
    if (done && done.catch) done.catch(function (e) { console.log("latchkey: fullscreen: " + (e && e.message ? e.message : e)); });
  }
  if (document.fullscreenEnabled && document.documentElement.requestFullscreen) {
    fullscreen.hidden = false;
    fullscreen.addEventListener("click", function () {
      toggleFullscreen();
      canvas.focus();
    });
    document.addEventListener("keydown", function (e) {
      if (e.repeat || e.ctrlKey || e.metaKey || e.altKey || (e.key !== "f" && e.key !== "F")) return;
      e.preventDefault();
      toggleFullscreen();
    });
  }

  // ---- the site the page runs on (portal_call) -------------------------------------

  var portalQueue = [];

  function hostOf(address) {
    try { return new URL(address).hostname; } catch (e) { return ""; }
  }

  // Framed by a portal, the site is the portal's (the top page's), not this
  // server's.
  function siteDomain() {
    if (window.top === window) return location.hostname;
    var ancestors = location.ancestorOrigins;
    if (ancestors && ancestors.length) return hostOf(ancestors[ancestors.length - 1]) || location.hostname;
    return hostOf(document.referrer) || location.hostname;
  }

  function deliver(domain) {
    page.portalCalls.push(domain);
    return Module.ccall("lk_web_portal_call", "number", ["string"], [domain]) === 1;
  }

  // Tells the game which site it runs on; a portal script may call it again.
  // Calls before the game is ready are kept and delivered, in order, once it is.
  window.latchkeyPortalCall = function (domain) {
    if (typeof domain !== "string") return false;
    if (!page.ready) {
      portalQueue.push(domain);
      return true;
    }
    return deliver(domain);
  };

  // A portal on another origin: parent.postMessage({type: "latchkey:portal_call",
  // domain: "games.example"}, "*") from the page that frames the game.
  var hostName = /^(?=.{1,253}$)[A-Za-z0-9](?:[A-Za-z0-9-]*[A-Za-z0-9])?(?:\.[A-Za-z0-9](?:[A-Za-z0-9-]*[A-Za-z0-9])?)*$/;
  window.addEventListener("message", function (e) {
    var m = e.data;
    if (!m || typeof m !== "object" || m.type !== "latchkey:portal_call") return;
    var why = "";
    if (window.parent === window || e.source !== window.parent) why = "not from the page that frames the game";
    else if (typeof m.domain !== "string" || !hostName.test(m.domain)) why = "the domain is not a host name";
    if (why) {
      page.portalRefused.push({ origin: e.origin, why: why });
      console.warn("portal_call from " + e.origin + " ignored: " + why);
      return;
    }
    window.latchkeyPortalCall(m.domain);
  });

  // ---- the scene's other files ----------------------------------------------------
  // The package holds what the title's first frames draw; the rest of the
  // scene's pictures, then its sounds, are fetched here once the title
  // shows, a few at a time in the package's order, and written into the
  // game's file system where the engine looks for them. A file that fails
  // is tried again twice; then a picture is reported to the engine (its
  // pictures fail) and to the player, whose "Try again" fetches it once
  // more, and a sound is told in the console and fetched again later while
  // the game goes on without it. A screen the game would show with a
  // picture still missing waits, its last frame staying up: the pictures it
  // needs are fetched before any other (Module.lkStream.hurry), and a hint
  // says the game is getting ready.

  var hint = document.getElementById("streaming");
  var stream = { list: null, waiting: {}, byFile: {}, queue: [], running: 0, failed: [], bytes: 0, bytesIn: 0,
                 urgent: 0 };
  // As many as a browser opens to one server at once: the files are small,
  // so each round trip, not the link, is what they wait on.
  var kParallel = 6;

  function streamList() {
    if (stream.list) return stream.list;
    var m = {};
    try { m = JSON.parse(Module.FS.readFile("/stream.json", { encoding: "utf8" })); } catch (e) { m = {}; }
    var folder = typeof m.folder === "string" ? m.folder : "scene";
    stream.list = (Array.isArray(m.files) ? m.files : []).filter(function (f) {
      return f && typeof f.path === "string" && f.path && f.path.split("/").indexOf("..") < 0;
    }).map(function (f) {
      return {
        path: f.path,
        file: "/scene/" + f.path,
        url: folder + "/" + f.path.split("/").map(encodeURIComponent).join("/"),
        bytes: Number(f.bytes) || 0,
        picture: f.width > 0 && f.height > 0,
        tries: 0,
      };
    });
    stream.list.forEach(function (f) {
      stream.waiting[f.file] = [];
      stream.byFile[f.file] = f;
      if (f.picture) {
        page.stream.pictures++;
        stream.bytes += f.bytes;
      }
    });
    page.stream.files = stream.list.length;
    return stream.list;
  }

  function showHint() {
    if (!page.waiting || page.failure) {
      hint.hidden = true;
      return;
    }
    var share = stream.bytes > 0 ? Math.min(0.99, stream.bytesIn / stream.bytes) : 0;
    hint.querySelector(".label").textContent = "Getting the rooms ready… " + Math.floor(100 * share) + " %";
    hint.hidden = false;
  }

  function arrived(f, bytes) {
    var FS = Module.FS;
    var dir = f.file.slice(0, f.file.lastIndexOf("/"));
    try { FS.mkdirTree(dir); } catch (e) { /* there already */ }
    FS.writeFile(f.file, bytes);
    Module.ccall("lk_web_file_arrived", null, ["string"], [f.file]);
    var waiters = stream.waiting[f.file] || [];
    delete stream.waiting[f.file];
    page.stream.arrived++;
    page.stream.failed = page.stream.failed.filter(function (p) { return p !== f.path; });
    if (f.picture) {
      page.stream.picturesIn++;
      stream.bytesIn += f.bytes;
      if (page.stream.picturesIn === page.stream.pictures) page.stream.picturesMs = performance.now();
    }
    if (page.stream.arrived === page.stream.files) {
      page.stream.doneMs = performance.now();
      keepOffline();
    }
    notUrgent(f);
    if (f.missing) console.log("latchkey: " + f.url + " came in after all");
    f.missing = false;
    waiters.forEach(function (w) { w(true); });
  }

  function fetchLater(f) {
    f.tries++;
    return fetch(f.url).then(function (res) {
      if (!res.ok) throw new Error("HTTP " + res.status);
      return res.arrayBuffer();
    }).then(function (b) {
      arrived(f, new Uint8Array(b));
    }, function (e) {
      var why = e && e.message ? e.message : String(e);
      if (f.tries < 3) {
        return new Promise(function (resolve) { setTimeout(resolve, 400 * f.tries); }).then(function () {
          return fetchLater(f);
        });
      }
      f.tries = 0;
      // A sound is not worth stopping the game for: it is told once, the
      // game goes on without it, and it is fetched again in the background.
      if (!f.picture) {
        if (!f.reported) console.warn("latchkey: " + f.url + " could not be downloaded (" + why +
          "); the game goes on without it and tries again");
        f.reported = true;
        f.missing = true;
        var waiters = stream.waiting[f.file] || [];
        stream.waiting[f.file] = [];
        waiters.forEach(function (w) { w(false); });
        f.later = Math.min(60000, (f.later || 2500) * 2);
        setTimeout(function () {
          stream.queue.push(f);
          pump();
        }, f.later);
        return;
      }
      // Given up for now: the engine reports its pictures, the player gets a retry.
      notUrgent(f);
      stream.failed.push(f);
      page.stream.failed.push(f.path);
      Module.ccall("lk_web_file_failed", null, ["string", "string"], [f.file, why]);
      showFailure("download", "latchkey: " + f.url + ": " + why, function () {
        loading.hidden = true;
        stream.queue = stream.queue.concat(stream.failed.splice(0));
        pump();
      });
    });
  }

  // The screen waits for this file: it goes before every other, and no other
  // starts until the waited-for ones are in.
  function hurry(file) {
    streamList();
    var f = stream.byFile[file];
    if (!f || f.urgent || !stream.waiting[file] || stream.failed.indexOf(f) >= 0) return;
    f.urgent = true;
    stream.urgent++;
    var i = stream.queue.indexOf(f);
    if (i >= 0) stream.queue.splice(i, 1);
    if (i >= 0) stream.queue.unshift(f);
    pump();
  }

  function notUrgent(f) {
    if (!f.urgent) return;
    f.urgent = false;
    stream.urgent--;
  }

  function pump() {
    showHint();
    while (stream.running < kParallel && stream.queue.length) {
      if (stream.urgent > 0 && !stream.queue[0].urgent) break;
      var f = stream.queue.shift();
      stream.running++;
      fetchLater(f).then(function () {
        stream.running--;
        pump();
      });
    }
  }

  function startStream() {
    stream.queue = streamList().slice();
    pump();
  }

  // ---- playing offline ------------------------------------------------------------
  // Once this visit has the whole site, the service worker (sw.js) keeps a
  // copy of this build for visits without a network; not before, so that it
  // takes nothing from the first download. Not in a portal's frame: the
  // portal's page is not the game's to keep.

  function keepOffline() {
    var sw = navigator.serviceWorker;
    if (page.offline || !build || !sw || window.top !== window) return;
    page.offline = "installing";
    sw.register("sw.js?v=" + encodeURIComponent(build)).then(function (reg) {
      var worker = reg && (reg.installing || reg.waiting || reg.active);
      if (!worker) {
        page.offline = "failed";
        return;
      }
      var watch = function () {
        if (worker.state === "activated") page.offline = "ready";
        else if (worker.state === "redundant") page.offline = "failed";
      };
      worker.addEventListener("statechange", watch);
      watch();
    }, function (e) {
      page.offline = "failed";
      console.log("latchkey: no offline copy: " + (e && e.message ? e.message : e));
    });
  }

  // ---- the game's module --------------------------------------------------------

  window.addEventListener("latchkey:first-frame", function (e) {
    page.ready = true;
    page.firstFrameMs = e.detail.ms;
    page.storage = window.Module && Module.lkStore ? Module.lkStore.kind : null;
    loading.hidden = true;
    deliver(siteDomain());
    portalQueue.splice(0).forEach(deliver);
    startStream();
  });
  window.addEventListener("latchkey:error", function (e) {
    showFailure(e.detail.kind === "webgl" ? "webgl" : "game", e.detail.message);
  });
  window.addEventListener("latchkey:quit", function () { page.ready = false; });
  window.addEventListener("latchkey:waiting", function (e) {
    page.waiting = e.detail.on;
    if (page.waiting) page.waits++;
    showHint();
  });

  var started = false;

  function startGame() {
    var data = got["latchkey.data"];
    window.Module = {
      canvas: canvas,
      wasmBinary: got["latchkey.wasm"],
      // The packager would fetch the data itself: it is already here.
      getPreloadedPackage: function () {
        var d = data;
        data = null;
        return d;
      },
      setStatus: function () {},
      // Whether a file of the scene is still being fetched, and when it is
      // in (true) or has failed for now (false; at once for a file that
      // failed before and is being fetched again, unless `patient`).
      lkStream: {
        waiting: function (file) { streamList(); return !!stream.waiting[file]; },
        hurry: hurry,
        arrival: function (file, patient) {
          return new Promise(function (resolve) {
            var f = stream.byFile[file];
            if (!stream.waiting[file]) resolve(true);
            else if (f && f.missing && !patient) resolve(false);
            else stream.waiting[file].push(resolve);
          });
        },
      },
      onAbort: function (what) { showFailure("stopped", "latchkey: the game stopped: " + what); },
    };
    var script = document.createElement("script");
    script.src = "latchkey.js";
    script.onload = function () { got = {}; };
    script.onerror = function () {
      script.remove();
      showFailure("download", "latchkey: latchkey.js could not be loaded", startGame);
    };
    document.body.appendChild(script);
  }

  function maybeStart() {
    if (started || !files.every(function (f) { return got[f]; })) return;
    started = true;
    owned.then(startGame);
  }
  downloaded.then(maybeStart, function () { /* shown; "Try again" goes on */ });
})();
