// The hosting page's side of the browser build: the functions the game calls
// by name (SyncFiles and the advertisement functions), the loading bar, and
// the page-to-game call that reports the site (portal_call).
//
// window.latchkeyPage records what happened, for the page's own use and for
// tests: sync calls and flushes, advertisements asked for, timings, errors.
"use strict";

(function () {
  var page = (window.latchkeyPage = {
    ready: false,
    firstFrameMs: null,
    syncCalls: 0,      // SyncFiles calls by the game
    syncsStarted: 0,   // flushes begun (overlapping calls are folded into one)
    syncsDone: 0,
    syncErrors: [],
    ads: [],           // names of the advertisement functions called, in order
    persisted: null,   // the browser's answer to the persistent-storage request
    portalCalls: [],
    errors: [],
  });

  var loading = document.getElementById("loading");
  var label = loading.querySelector(".label");
  var fill = loading.querySelector(".fill");

  function showFailure(message) {
    page.errors.push(message);
    loading.hidden = false;
    loading.style.display = "";
    loading.classList.add("failed");
    label.textContent = message;
  }

  // ---- lasting storage ------------------------------------------------------

  var syncing = false;
  var syncAgain = false;

  // Writes the game's data folder to IndexedDB. One flush at a time: a call
  // during a flush asks for one more flush after it, which covers every
  // write made meanwhile.
  function flush() {
    var FS = window.Module && Module.FS;
    if (!FS || !Module.lkDataFolder) return;
    if (syncing) {
      syncAgain = true;
      return;
    }
    syncing = true;
    page.syncsStarted++;
    FS.syncfs(false, function (err) {
      syncing = false;
      if (err) {
        page.syncErrors.push(String(err && err.message ? err.message : err));
        console.warn("SyncFiles: the save could not be stored:", err);
      } else {
        page.syncsDone++;
      }
      if (syncAgain) {
        syncAgain = false;
        flush();
      }
    });
  }

  window.SyncFiles = function () {
    page.syncCalls++;
    flush();
  };

  // A tab being hidden may never come back; what is written must last.
  document.addEventListener("visibilitychange", function () {
    if (document.visibilityState === "hidden") flush();
  });
  window.addEventListener("pagehide", flush);

  if (navigator.storage && navigator.storage.persist) {
    navigator.storage.persist().then(
      function (granted) { page.persisted = granted; },
      function () { page.persisted = false; }
    );
  }

  // ---- advertisements ---------------------------------------------------------
  // Stand-ins for the providers' scripts: an overlay with a close button.
  // None of them blocks the game or reports back to it.

  var ad = document.getElementById("ad");
  var adText = ad.querySelector(".text");
  ad.querySelector(".close").addEventListener("click", function () {
    ad.hidden = true;
    document.getElementById("canvas").focus();
  });

  function showAd(provider) {
    return function () {
      page.ads.push(provider);
      adText.textContent = "Advertisement (" + provider + ")";
      ad.hidden = false;
      return "shown";
    };
  }
  window.gd_ad_fun = showAd("gd");
  window.a4g_ad_fun = showAd("a4g");
  window.adinplay_ad_fun = showAd("adinplay");
  window.cpm_ad_fun = showAd("cpm");

  // ---- the game's module ------------------------------------------------------

  // Tells the game which site it runs on; a portal script may call it again.
  window.latchkeyPortalCall = function (domain) {
    if (!page.ready) return false;
    page.portalCalls.push(domain);
    return Module.ccall("lk_web_portal_call", "number", ["string"], [domain]) === 1;
  };

  window.addEventListener("latchkey:first-frame", function (e) {
    page.ready = true;
    page.firstFrameMs = e.detail.ms;
    loading.style.display = "none";
    window.latchkeyPortalCall(location.hostname);
  });
  window.addEventListener("latchkey:error", function (e) { showFailure(e.detail.message); });
  window.addEventListener("latchkey:quit", function () { page.ready = false; });

  window.Module = {
    canvas: document.getElementById("canvas"),
    // The file packager reports "Downloading data... (loaded/total)".
    setStatus: function (text) {
      var m = /\((\d+(?:\.\d+)?)\/(\d+(?:\.\d+)?)\)/.exec(text || "");
      if (m && Number(m[2]) > 0) fill.style.width = (100 * Number(m[1])) / Number(m[2]) + "%";
      else if (!text) fill.style.width = "100%";
    },
    onAbort: function (what) { showFailure("The game stopped: " + what); },
  };
})();
