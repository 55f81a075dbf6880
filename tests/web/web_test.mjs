// The browser build played in real Chromium. Each case below is one
// self-contained check in a fresh browser context: the demo room's site is
// served from 127.0.0.1, loaded, played with real mouse and touch events on
// the canvas, and checked through screenshots, the page's record
// (window.latchkeyPage), the browser's IndexedDB and the backend's read-only
// query hooks (platform/backend/web/web_query.h: where a node is drawn, flag
// values).
//
//   node web_test.mjs SITE_DIR PROBE_DIR [SHOTS_DIR]
//
// SITE_DIR is the game built on the demo room (tools/build_web.sh); PROBE_DIR
// is tests/web/backend_probe.cpp built on the test room (tests/web/fixture),
// which exercises HTTP, page functions, links, page messages and audio from
// inside the game loop. The gallery's case plays SITE_DIR/../gallery, the game
// on scenes/gallery built beside it. tests/web/run.sh builds them and runs this.
// LATCHKEY_WEB_CASES=name,name runs only the cases named.
//
// Adding a case: `testCase("name", async (t) => { ... })` below the others.
// `t.open(options)` gives a game page (see openGame) in a context of its own,
// closed after the case; `t.serve(dir, routes)` another server; `t.step(text)`
// records what was done; `t.report(key, value)` adds figures to the summary.
import assert from "node:assert/strict";
import { execFileSync, spawn } from "node:child_process";
import fs from "node:fs";
import http from "node:http";
import net from "node:net";
import path from "node:path";
import { fileURLToPath } from "node:url";
import zlib from "node:zlib";
import { chromium } from "playwright-core";

const site = path.resolve(process.argv[2] || "build-web/site");
const probeSite = path.resolve(process.argv[3] || "build-web/probe");
const shotsDir = path.resolve(process.argv[4] || path.join(site, "..", "web-shots"));
const demoArt = fileURLToPath(new URL("../../scenes/demo/art", import.meta.url));
const saveFile = "/data/Latchkey_locked_study.txt";

// CSS pixels of the window, and device pixels per CSS pixel: a window that is
// not 16:9 and a high-density screen, so layout and input scaling both count.
const defaultViewport = { width: 1000, height: 700 };
const defaultScale = 2;

// The demo's title buttons: green play, blue resume (btn_play.png, btn_resume.png).
const colours = {
  play: ([r, g, b]) => g - r > 35 && g - b > 40 && g > 75,
  resume: ([r, g, b]) => b - r > 60 && b > 95,
};

// ---- a static server on 127.0.0.1 -------------------------------------------

const types = {
  ".html": "text/html; charset=utf-8",
  ".js": "text/javascript; charset=utf-8",
  ".wasm": "application/wasm",
  ".data": "application/octet-stream",
  ".json": "application/json",
  ".svg": "image/svg+xml",
  ".css": "text/css; charset=utf-8",
  ".webmanifest": "application/manifest+json",
};

// Routes the probe fetches from the game.
const probeRoutes = {
  "/probe/text": (res) => res.writeHead(200, { "Content-Type": "text/plain" }).end("hello from the test server"),
  "/probe/missing": (res) => res.writeHead(404, { "Content-Type": "text/plain" }).end("nope"),
  "/probe/big": (res) => res.writeHead(200, { "Content-Type": "text/plain" }).end("x".repeat(2000)),
  "/probe/picture.png": (res) =>
    res.writeHead(200, { "Content-Type": "image/png" }).end(fs.readFileSync(new URL("fixture/title.png", import.meta.url))),
  "/probe/slow": () => {}, // never answers; the game cancels it
};

const compressible = new Set([".html", ".js", ".wasm", ".data", ".json", ".svg", ".css"]);
const gzipCache = new Map();
function gzipped(file) {
  const key = `${file}:${fs.statSync(file).mtimeMs}`;
  if (!gzipCache.has(key)) gzipCache.set(key, zlib.gzipSync(fs.readFileSync(file), { level: 6 }));
  return gzipCache.get(key);
}

// Serves `root`; `routes` maps a path to a handler (req, res) that answers
// instead of the file; `extra` are headers every file is sent with.
function serve(root, routes = {}, extra = {}) {
  const server = http.createServer((req, res) => {
    const url = new URL(req.url, "http://127.0.0.1");
    if (routes[url.pathname]) return routes[url.pathname](res, req);
    const name = url.pathname === "/" ? "/index.html" : decodeURIComponent(url.pathname);
    const file = path.join(root, path.normalize(name));
    if (!file.startsWith(root + path.sep) || !fs.existsSync(file) || !fs.statSync(file).isFile()) {
      res.writeHead(404).end("not found");
      return;
    }
    const headers = { "Content-Type": types[path.extname(file)] || "application/octet-stream", "Cache-Control": "no-store",
      ...extra };
    // Compressed as a web server would send it, so that transfers count what a player downloads.
    if (/\bgzip\b/.test(req.headers["accept-encoding"] || "") && compressible.has(path.extname(file))) {
      res.writeHead(200, { ...headers, "Content-Encoding": "gzip" }).end(gzipped(file));
      return;
    }
    res.writeHead(200, headers);
    fs.createReadStream(file).pipe(res);
  });
  return new Promise((resolve) => server.listen(0, "127.0.0.1", () => {
    server.origin = `http://127.0.0.1:${server.address().port}`;
    resolve(server);
  }));
}

// ---- screenshots: a small PNG reader (8-bit RGB/RGBA, not interlaced) ------

function decodePng(buf) {
  assert.equal(buf.toString("latin1", 1, 4), "PNG", "a screenshot is a PNG");
  let pos = 8;
  let width = 0, height = 0, channels = 0;
  const idat = [];
  while (pos < buf.length) {
    const len = buf.readUInt32BE(pos);
    const type = buf.toString("latin1", pos + 4, pos + 8);
    const data = buf.subarray(pos + 8, pos + 8 + len);
    if (type === "IHDR") {
      width = data.readUInt32BE(0);
      height = data.readUInt32BE(4);
      assert.equal(data[8], 8, "8-bit screenshot");
      assert.equal(data[12], 0, "screenshot not interlaced");
      channels = { 2: 3, 6: 4 }[data[9]];
      assert.ok(channels, `screenshot colour type ${data[9]}`);
    } else if (type === "IDAT") {
      idat.push(data);
    }
    pos += 12 + len;
  }
  const raw = zlib.inflateSync(Buffer.concat(idat));
  const stride = width * channels;
  const px = Buffer.alloc(height * stride);
  for (let y = 0; y < height; y++) {
    const filter = raw[y * (stride + 1)];
    const src = raw.subarray(y * (stride + 1) + 1, (y + 1) * (stride + 1));
    const row = px.subarray(y * stride, (y + 1) * stride);
    const up = y > 0 ? px.subarray((y - 1) * stride, y * stride) : Buffer.alloc(stride);
    for (let i = 0; i < stride; i++) {
      const a = i >= channels ? row[i - channels] : 0;
      const b = up[i];
      const c = i >= channels ? up[i - channels] : 0;
      let v = src[i];
      if (filter === 1) v += a;
      else if (filter === 2) v += b;
      else if (filter === 3) v += (a + b) >> 1;
      else if (filter === 4) {
        const p = a + b - c, pa = Math.abs(p - a), pb = Math.abs(p - b), pc = Math.abs(p - c);
        v += pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
      }
      row[i] = v & 255;
    }
  }
  return { width, height, at: (x, y) => [...px.subarray((y * width + x) * channels, (y * width + x) * channels + 3)] };
}

// The bounding box (device pixels) of the pixels that pass `test`, or null;
// only within `near` ({cx, cy, rx, ry}) when given.
function findColour(img, test, near) {
  const [xa, xb] = near ? [near.cx - near.rx, near.cx + near.rx] : [0, img.width - 1];
  const [ya, yb] = near ? [near.cy - near.ry, near.cy + near.ry] : [0, img.height - 1];
  let x0 = Infinity, y0 = Infinity, x1 = -1, y1 = -1, n = 0;
  for (let y = Math.max(0, Math.round(ya)); y <= Math.min(img.height - 1, yb); y += 2)
    for (let x = Math.max(0, Math.round(xa)); x <= Math.min(img.width - 1, xb); x += 2)
      if (test(img.at(x, y))) {
        n++;
        x0 = Math.min(x0, x); y0 = Math.min(y0, y); x1 = Math.max(x1, x); y1 = Math.max(y1, y);
      }
  return n < 20 ? null : { x0, y0, x1, y1, cx: (x0 + x1) / 2, cy: (y0 + y1) / 2 };
}

// ---- a game page and what a case does with it ---------------------------------

function chromiumPath() {
  if (process.env.CHROMIUM) return process.env.CHROMIUM;
  try {
    return execFileSync("sh", ["-c", "command -v chromium"], { encoding: "utf8" }).trim();
  } catch {
    throw new Error("chromium is not on PATH (set CHROMIUM to its path)");
  }
}

// Page-side helpers over the backend's query hooks (web_query.h), and
// the moment the title is first drawn: checked when the first frame is
// reported, then on every animation frame until it shows.
function pageHelpers() {
  const ask = (fn, ret, types, args) => {
    try { return window.Module.ccall(fn, ret, types, args); } catch { return null; }
  };
  window.lkTest = {
    node: (path) => JSON.parse(ask("lk_web_node_info", "string", ["string"], [path]) || '{"found":false}'),
    flag: (table, n) => ask("lk_web_flag", "number", ["string", "number"], [table, n]),
    titleMs: null,
  };
  const titleShown = () => {
    if (window.lkTest.titleMs !== null) return true;
    if (!window.lkTest.node("Title").active_in_hierarchy) return false;
    window.lkTest.titleMs = performance.now();
    return true;
  };
  window.addEventListener("latchkey:first-frame", titleShown);
  const poll = () => { if (!titleShown()) requestAnimationFrame(poll); };
  requestAnimationFrame(poll);
}

let shotCount = 0;

// A page in a browser context of its own. Options: viewport, scale (device
// pixels per CSS pixel), touch, context (more context options).
async function openGame(browser, t, options = {}) {
  const viewport = options.viewport || (options.beside && options.beside.viewport) || defaultViewport;
  const scale = options.scale || (options.beside && options.beside.scale) || defaultScale;
  // `beside`: another tab of the same browser context (the same site's storage).
  let context = options.beside && options.beside.context;
  if (!context) {
    // The site's service worker only where a case asks for it (context:
    // {serviceWorkers: "allow"}): elsewhere each visit meets the network and
    // the routes of its case as a first visit does.
    context = await browser.newContext({ viewport, deviceScaleFactor: scale, hasTouch: options.touch !== false,
      serviceWorkers: "block", ...(options.context || {}) });
    t.closers.push(() => context.close());
    await routeFeeds(context, options.feeds === true);
    if (options.prepare) await options.prepare(context);
  }
  const page = await context.newPage();
  // `on` is where the game runs: the page, or the frame a portal's page holds it in.
  const g = { t, context, page, on: page, viewport, scale, console: [], errors: [] };
  page.on("console", (m) => g.console.push(`${m.type()}: ${m.text()}`));
  page.on("pageerror", (e) => g.errors.push(String(e)));
  await page.addInitScript(pageHelpers);
  // The game in the first frame of the page whose address starts with `origin`.
  g.useFrame = async (origin) => {
    await g.until_(() => page.frames().some((f) => f !== page.mainFrame() && f.url().startsWith(origin)), "the game's frame");
    g.on = page.frames().find((f) => f !== page.mainFrame() && f.url().startsWith(origin));
  };
  g.until_ = async (test, what, timeout = 10000) => {
    const t0 = Date.now();
    while (!test()) {
      if (Date.now() - t0 > timeout) throw new Error(`waited ${timeout} ms for ${what}`);
      await page.waitForTimeout(50);
    }
  };
  g.shot = async (name) => {
    const file = path.join(shotsDir, `${String(++shotCount).padStart(2, "0")}-${t.name}-${name}.png`);
    const img = decodePng(await page.screenshot({ path: file }));
    assert.equal(img.width, Math.round(viewport.width * scale), "screenshots are in device pixels");
    return img;
  };
  g.record = () => g.on.evaluate(() => JSON.parse(JSON.stringify(window.latchkeyPage)));
  g.node = (p) => g.on.evaluate((q) => window.lkTest.node(q), p);
  g.flag = (tb, n) => g.on.evaluate(([a, b]) => window.lkTest.flag(a, b), [tb, n]);
  g.shown = async (p) => (await g.node(p)).active_in_hierarchy === true;
  // Navigates (or reloads) and waits for the title; records the timings.
  g.load = async (label, how) => {
    const t0 = Date.now();
    await how();
    await g.on.waitForFunction(() => window.latchkeyPage && window.latchkeyPage.ready, null, { timeout: 60000 });
    await g.on.waitForFunction(() => window.lkTest.titleMs !== null, null, { timeout: 10000 });
    const r = await g.record();
    t.report(`timing ${label}`, {
      first_frame_ms: Math.round(r.firstFrameMs),
      title_drawn_ms: Math.round(await g.on.evaluate(() => window.lkTest.titleMs)),
      wall_ms: Date.now() - t0,
    });
    assert.deepEqual(r.errors, [], "the page reported no failure");
    return r;
  };
  g.goto = (url, label = "load") => g.load(label, () => page.goto(url));
  // Waits (in the page, on every animation frame) until `test` holds.
  g.until = async (what, test, arg, timeout = 8000) => {
    try {
      await g.on.waitForFunction(test, arg, { timeout, polling: "raf" });
    } catch {
      throw new Error(`waited ${timeout} ms for ${what}`);
    }
  };
  g.untilShown = (p, on = true) =>
    g.until(`${p} ${on ? "shown" : "hidden"}`, ([q, o]) => window.lkTest.node(q).active_in_hierarchy === o, [p, on]);
  g.untilFlag = (tb, n) => g.until(`${tb} ${n} set`, ([a, b]) => window.lkTest.flag(a, b) === 1, [tb, n]);
  g.settle = (seconds) => page.waitForTimeout(seconds * 1000);

  // A real tap on the canvas where the node's collider is centred, with the
  // mouse or a finger. The point must reach that very node (nothing drawn
  // over it takes the press) and lie inside the window.
  g.tap = async (p, how = "mouse") => {
    // The game asks for advertisements by itself (10 s after Play when the
    // site gets the distributor's); a player closes one that covers the game.
    if (await g.on.locator("#ad").isVisible()) {
      await g.on.click("#ad .close");
      t.step(`closed the advertisement (${(await g.record()).ads.join(", ")}) before ${p}`);
    }
    const n = await g.node(p);
    assert.ok(n.found, `a node at ${p}`);
    assert.ok(n.active_in_hierarchy, `${p} is shown, to tap it`);
    assert.equal(n.hit, n.path, `a press at ${p}'s centre reaches ${n.path}, not ${n.hit || "nothing"}`);
    const box = await g.on.locator("#canvas").boundingBox();
    const x = box.x + n.css_x, y = box.y + n.css_y;
    assert.ok(x >= 0 && y >= 0 && x < viewport.width && y < viewport.height,
      `${p}'s centre (${x.toFixed(1)}, ${y.toFixed(1)}) lies inside the ${viewport.width}x${viewport.height} window`);
    if (how === "touch") await page.touchscreen.tap(x, y);
    else await page.mouse.click(x, y);
    t.step(`${how === "touch" ? "touch" : "click"} ${p} at (${x.toFixed(1)}, ${y.toFixed(1)})`);
    return n;
  };
  // The lasting copy of the save (IndexedDB) against the one the game
  // wrote (the in-memory file system): equal once a flush has caught up.
  g.saveState = () => g.on.evaluate((key) => new Promise((resolve, reject) => {
    const FS = window.Module.FS;
    const memory = FS.analyzePath(key).exists ? Array.from(FS.readFile(key)) : null;
    const open = indexedDB.open("/data");
    open.onerror = () => reject(open.error);
    open.onsuccess = () => {
      const db = open.result;
      if (!db.objectStoreNames.contains("FILE_DATA")) return resolve({ memory, stored: null });
      const get = db.transaction("FILE_DATA").objectStore("FILE_DATA").get(key);
      // IDBFS keeps the bytes in whatever typed array the file had.
      const bytes = (c) => Array.from(new Uint8Array(c.buffer, c.byteOffset, c.byteLength));
      get.onsuccess = () => resolve({ memory, stored: get.result ? bytes(get.result.contents) : null });
      get.onerror = () => reject(get.error);
    };
  }), saveFile);
  // After a save point: SyncFiles was called for it, a flush after the
  // call finished, and the lasting copy is the game's latest save.
  g.expectSynced = async (what, before) => {
    await g.on.waitForFunction((n) => window.latchkeyPage.syncsDone > n, before.syncsDone, { timeout: 10000 });
    const r = await g.record();
    assert.ok(r.syncCalls > before.syncCalls, `SyncFiles was called after ${what}`);
    assert.deepEqual(r.syncErrors, []);
    const s = await g.saveState();
    assert.ok(s.memory && s.memory.length > 0, `the game wrote ${saveFile}`);
    assert.deepEqual(s.stored, s.memory, `after ${what} the browser's lasting storage holds the latest save`);
    t.step(`SyncFiles after ${what}: ${r.syncCalls - before.syncCalls} calls, ${r.syncsDone - before.syncsDone} flushes`);
  };
  // No script errors on the page so far.
  g.noErrors = () => assert.deepEqual(g.errors, [], "no script errors in the page");
  return g;
}

// ---- the cases ------------------------------------------------------------------

const cases = [];
function testCase(name, run) {
  cases.push({ name, run });
}

// The title's layout at a window that is not 16:9; the room played with mouse
// and touch (a note collected, the window latch solved); the save kept in
// IndexedDB at each step; reloaded and resumed where the game was.
testCase("play_save_reload", async (t) => {
  const g = await t.open();
  const { page, viewport, scale } = g;

  // 1. First visit: the title, with play and no resume (nothing saved yet).
  let r = await g.goto(`${t.origin}/`, "first visit");
  assert.ok(await g.shown("Title"), "the title shows");
  assert.equal(await g.shown("Title/Play_Page/Resume"), false, "no resume before anything was saved");
  let title = await g.shot("title");
  t.step("title shown, no resume");

  // The play button is drawn where the layout puts it, and the engine's
  // idea of where it is (its collider) is the same point. The canvas
  // matches the window's width (1280 reference pixels across), centred;
  // the button is 240 x 80 at (0, -90).
  const px = (viewport.width * scale) / 1280;
  const playInfo = await g.node("Title/Play_Page/Play");
  const expect = { cx: viewport.width * scale / 2, cy: viewport.height * scale / 2 + 90 * px };
  const play = findColour(title, colours.play, { cx: expect.cx, cy: expect.cy, rx: 200 * px, ry: 70 * px });
  assert.ok(play, "the title's play button is drawn");
  assert.ok(Math.abs(play.cx - expect.cx) < 4 && Math.abs(play.cy - expect.cy) < 4,
    `play button drawn centred at (${play.cx}, ${play.cy}), expected (${expect.cx}, ${expect.cy})`);
  // As wide as the button's green in its picture, at the canvas's scale.
  const art = findColour(decodePng(fs.readFileSync(path.join(demoArt, "btn_play.png"))), colours.play);
  const width = (art.x1 - art.x0) * px;
  assert.ok(Math.abs(play.x1 - play.x0 - width) < 8, `play button ${play.x1 - play.x0} px wide, expected ${width}`);
  assert.ok(Math.abs(playInfo.screen_x - play.cx) < 4 && Math.abs(playInfo.screen_y - play.cy) < 4,
    `the play button's collider is centred at (${playInfo.screen_x}, ${playInfo.screen_y}), drawn at (${play.cx}, ${play.cy})`);
  await page.waitForFunction(() => window.latchkeyPage.syncsDone >= 1, null, { timeout: 10000 });
  r = await g.record();
  assert.ok(r.syncCalls >= 1, "the first start saves and asks the page to keep it");
  assert.deepEqual(r.portalCalls, ["127.0.0.1"], "portal_call got the page's host name once the game was ready");

  // 2. A tap just beside the button does nothing; a tap on it plays.
  await page.mouse.click((play.x0 - 10 * scale) / scale, play.cy / scale);
  await g.settle(0.3);
  assert.ok(await g.shown("Title"), "a tap beside the play button leaves the title up");
  assert.equal(await g.shown("Bg1"), false, "a tap beside the play button does not play");
  t.step("click beside Title/Play_Page/Play: still the title");
  await g.tap("Title/Play_Page/Play");
  await g.untilShown("Title", false);
  await g.untilShown("Bg1");
  assert.ok(await g.shown("inventory"), "the inventory bar shows");
  await g.settle(0.5);
  await g.shot("room-study");
  // The tap unlocked the audio; the room's music plays from the decoded file.
  await page.waitForFunction(() => {
    const a = window.Module.lkAudio;
    return a && a.ctx.state === "running" && a.players.Bg_snd && a.players.Bg_snd.source;
  }, null, { timeout: 10000 });
  t.step("the study shows; the music plays");

  // 3. The window wall: open the drawer, collect the note (walkthrough.txt's steps).
  await g.tap("Bg1/go_3", "touch");
  await g.untilShown("Bg3");
  await g.settle(0.4);
  await g.tap("Bg3/door1");
  await g.untilFlag("door_arr", 1);
  await g.untilShown("Bg3/obj1");
  assert.ok(await g.shown("Bg3/door1/object"), "the drawer shows open");
  await g.settle(1.1);
  await g.shot("room-window-wall");
  const beforeCollect = await g.record();
  await g.tap("Bg3/obj1", "touch");
  await g.untilFlag("obj_arr", 1);
  await g.until("the note gone from the drawer", () => !window.lkTest.node("Bg3/obj1").active_in_hierarchy, null);
  await g.settle(1.2);
  assert.ok(await g.shown("inventory/Boxes/iBox/1"), "the note is in the inventory bar");
  await g.expectSynced("collecting the note", beforeCollect);

  // 4. The window latch: slide blue down, then red across.
  await g.tap("Bg3/wind7", "touch");
  await g.untilShown("zoom_container/zoom7");
  await g.settle(0.3);
  await g.shot("closeup-window-latch");
  await g.tap("zoom_container/zoom7/at/swap/b2");
  await g.settle(0.5);
  const beforeSolve = await g.record();
  await g.tap("zoom_container/zoom7/at/swap/b1", "touch");
  await g.untilFlag("code_arr", 7);
  await g.untilShown("zoom_container/zoom7", false);
  await g.untilShown("Bg3");
  await g.untilShown("Bg3/obj8");
  assert.equal((await g.node("Bg3/wind7")).collider_enabled, false, "the solved window's hotspot is closed");
  await g.expectSynced("solving the window latch", beforeSolve);
  await g.settle(0.4);
  await g.shot("window-solved");

  // Calls during a flush fold into one more flush; hiding the page flushes.
  const s0 = await g.record();
  await page.evaluate(() => { for (let i = 0; i < 5; i++) window.SyncFiles(); });
  await page.waitForFunction((n) => window.latchkeyPage.syncsDone >= n + 2, s0.syncsDone, { timeout: 10000 });
  await g.settle(0.2);
  const s1 = await g.record();
  assert.equal(s1.syncCalls - s0.syncCalls, 5);
  assert.equal(s1.syncsStarted - s0.syncsStarted, 2, "five calls at once make two flushes, one after the other");
  await page.evaluate(() => {
    Object.defineProperty(document, "visibilityState", { value: "hidden", configurable: true });
    document.dispatchEvent(new Event("visibilitychange"));
    delete document.visibilityState;
  });
  await page.waitForFunction((n) => window.latchkeyPage.syncsDone > n, s1.syncsDone, { timeout: 10000 });
  assert.equal((await g.record()).syncCalls, s1.syncCalls, "the page flushed on hiding by itself");
  assert.ok(!g.console.some((l) => l.includes("syncfs operations in flight")), "never two flushes at once");
  t.step("five SyncFiles calls at once: two flushes; hiding the page: one flush");

  // 5. Reload: the save comes back from IndexedDB before the game starts,
  // so the title offers resume; a finger on it goes on where the game was.
  await g.load("reload", () => page.reload());
  title = await g.shot("title-after-reload");
  assert.ok(await g.shown("Title/Play_Page/Resume"), "after a reload the title offers resume (the save survived)");
  const resumeInfo = await g.node("Title/Play_Page/Resume");
  const resume = findColour(title, colours.resume,
    { cx: resumeInfo.screen_x, cy: resumeInfo.screen_y, rx: 200 * px, ry: 70 * px });
  assert.ok(resume && Math.abs(resume.cx - resumeInfo.screen_x) < 4 && Math.abs(resume.cy - resumeInfo.screen_y) < 4,
    `the resume button is drawn (${JSON.stringify(resume)}) where its collider is (${resumeInfo.screen_x}, ${resumeInfo.screen_y})`);
  await g.tap("Title/Play_Page/Resume", "touch");
  await g.untilShown("Title", false);
  await g.untilShown("Bg1");
  for (const [tb, n] of [["obj_arr", 1], ["door_arr", 1], ["code_arr", 7]])
    assert.equal(await g.flag(tb, n), 1, `${tb} ${n} is set after the reload`);
  assert.equal(await g.flag("code_arr", 8), 0, "an unsolved puzzle stays unsolved");
  assert.ok(await g.shown("inventory/Boxes/iBox/1"), "the note is still in the inventory bar");
  await g.settle(0.4);
  await g.tap("Bg1/go_3");
  await g.untilShown("Bg3");
  await g.settle(0.4);
  assert.equal((await g.node("Bg3/obj1")).found, false, "the collected note is gone from the drawer");
  assert.ok(await g.shown("Bg3/door1/object"), "the drawer is still open");
  const wind = await g.node("Bg3/wind7");
  assert.equal(wind.collider_enabled, false, "the solved window's hotspot stays closed");
  assert.ok(await g.shown("Bg3/obj8"), "the screwdriver the window gave is there to take");
  // A real tap on the solved window opens nothing.
  const box = await page.locator("#canvas").boundingBox();
  await page.mouse.click(box.x + wind.css_x, box.y + wind.css_y);
  await g.settle(0.5);
  assert.equal(await g.shown("zoom_container/zoom7"), false, "tapping the solved window opens no view");
  await g.shot("window-wall-after-reload");
  t.step("after the reload: resume, the note gone, the drawer open, the window solved and closed");

  // 6. A page without SyncFiles: the game logs it and goes on.
  await g.load("reload without SyncFiles", () => page.reload());
  await page.evaluate(() => { delete window.SyncFiles; });
  await g.tap("Title/Play_Page/Resume");
  await g.untilShown("Bg1");
  await g.settle(0.4);
  await g.tap("Bg1/go_3", "touch");
  await g.untilShown("Bg3");
  assert.ok(g.console.some((l) => l.includes("page function 'SyncFiles' is missing")),
    "a missing page function is logged");
  t.step("without SyncFiles: logged, the game goes on");
  g.noErrors();
});

// The advertisement stand-ins: an overlay that a close button removes.
testCase("advertisement_overlay", async (t) => {
  const g = await t.open();
  await g.goto(`${t.origin}/`);
  await g.page.evaluate(() => window.cpm_ad_fun());
  await g.page.locator("#ad").waitFor({ state: "visible" });
  await g.shot("advertisement");
  await g.page.click("#ad .close");
  await g.page.locator("#ad").waitFor({ state: "hidden" });
  assert.deepEqual((await g.record()).ads, ["cpm"]);
  t.step("advertisement overlay shown and closed");
  g.noErrors();
});

// Every text is drawn with the font the site ships: the title's version,
// the instructions, a close-up's caption.
testCase("text_drawn", async (t) => {
  const g = await t.open();
  await g.goto(`${t.origin}/`);
  await g.settle(0.3);
  await expectText(g, await g.shot("title"), "Title/version", /version/);
  await g.tap("Title/Play_Page/Instructions");
  await g.untilShown("Title/inst");
  await g.settle(0.5);
  await expectText(g, await g.shot("instructions"), "Title/inst/text", /\w/);
  await g.tap("Title/inst/Play");
  await g.untilShown("Bg1");
  await g.settle(0.5);
  await g.tap("Bg1/pain1");
  await g.untilShown("zoom_container/zoom1");
  await g.settle(0.5);
  const closeup = await g.shot("caption");
  await expectText(g, closeup, "zoom_container/zoom1/caption", /painting/);
  await expectText(g, closeup, "zoom_container/zoom1/sub", /ship/);
  g.noErrors();
});

// ---- window shapes --------------------------------------------------------------

// Whatever the window's shape, the whole reference rectangle stays on screen
// (bands beside or around it): at a wide laptop window and a phone on its
// side the menu button and both arrows are drawn inside the window and take
// a real tap; the open menu's panel is not cut at the right edge. A phone
// held upright gets the "turn your device" hint over the game.
// The open menu panel's frame is drawn whole, not cut by a band: down its
// right side (between the corner rivets) the frame's brown shows, and the
// right corners' rivets their gold. The demo's panel (art/menu_panel.png,
// 400 x 600) is drawn 400 x 720 around its node (the screen's height), its
// frame 4 to 22 pixels in from the picture's edge, its rivets centred 22 in
// (stretched down with the picture); the walkthrough button is 200 wide,
// which gives the canvas pixels per scene pixel.
function expectWholeMenuFrame(img, panel, walkthroughRect, label) {
  const unit = (walkthroughRect[2] - walkthroughRect[0]) / 200;
  const stretch = 720 / 600;
  const right = panel.screen_x + 200 * unit, top = panel.screen_y - 360 * unit;
  const frame = ([r, g, b]) => r > g && g > b && r - b > 30 && r < 200;
  const gold = ([r, g, b]) => r > 140 && r - b > 60;
  const x = Math.round(right - 12 * unit);
  const misses = [];
  for (let y = top + 60 * stretch * unit; y < top + 540 * stretch * unit; y += 20 * unit) {
    const px = img.at(x, Math.round(y));
    if (!frame(px)) misses.push(`(${x}, ${Math.round(y)}) [${px.slice(0, 3)}]`);
  }
  assert.deepEqual(misses, [], `${label}: the open menu's right frame edge is drawn, not cut (x ${x}, window ${img.width} wide)`);
  for (const ry of [22, 574]) {
    const cx = right - 22 * unit, cy = top + ry * stretch * unit;
    let all = 0, golden = 0;
    for (let y = Math.round(cy - 4 * unit); y <= cy + 4 * unit; y++)
      for (let x = Math.round(cx - 4 * unit); x <= cx + 4 * unit; x++, all++)
        if (gold(img.at(x, y))) golden++;
    assert.ok(golden >= 0.6 * all,
      `${label}: the menu panel's right rivet at ${ry} is drawn whole around (${cx.toFixed(0)}, ${cy.toFixed(0)}): ${golden} of ${all} pixels gold`);
  }
}

testCase("window_shapes", async (t) => {
  for (const shape of [{ width: 1366, height: 657, scale: 1, how: "mouse" },
    { width: 844, height: 390, scale: 3, how: "touch" }]) {
    const label = `${shape.width}x${shape.height}`;
    const g = await t.open({ viewport: { width: shape.width, height: shape.height }, scale: shape.scale });
    await g.goto(`${t.origin}/`, label);
    await g.tap("Title/Play_Page/Play", shape.how);
    await g.untilShown("Bg1");
    await g.settle(0.6);
    const img = await g.shot(`room-${label}`);
    // Each control's box lies wholly in the window, and its picture is drawn
    // there (not the black of a band or of nothing).
    for (const p of ["Menu/setting_btn", "inventory/left_arw", "inventory/right_arw"]) {
      const n = await g.node(p);
      const [x0, y0, x1, y1] = n.collider_rect;
      assert.ok(x0 >= 0 && y0 >= 0 && x1 <= img.width && y1 <= img.height,
        `${p} [${x0.toFixed(0)}, ${y0.toFixed(0)}, ${x1.toFixed(0)}, ${y1.toFixed(0)}] lies inside the ${img.width}x${img.height} window`);
      const drawn = findColour(img, ([r, gg, b]) => r + gg + b > 200,
        { cx: (x0 + x1) / 2, cy: (y0 + y1) / 2, rx: (x1 - x0) / 3, ry: (y1 - y0) / 3 });
      assert.ok(drawn, `${p} is drawn where it can be tapped`);
    }
    await g.tap("inventory/right_arw", shape.how);
    await g.untilShown("Bg1", false);
    t.step(`${label}: the right arrow moved to another wall`);
    await g.settle(0.5);
    await g.tap("Menu/setting_btn", shape.how);
    await g.untilShown("Menu/bg_sound");
    await g.settle(0.8);
    const menu = await g.shot(`menu-${label}`);
    for (const p of ["Menu/Walkthrough", "Menu/sfx_sound", "Menu/bg_sound"]) {
      const n = await g.node(p);
      const [x0, , x1] = n.collider_rect;
      assert.ok(x0 >= 0 && x1 <= menu.width, `the open menu's ${p} [${x0.toFixed(0)}..${x1.toFixed(0)}] is not cut at the window's edge (${menu.width})`);
    }
    expectWholeMenuFrame(menu, await g.node("Menu/panel"), (await g.node("Menu/Walkthrough")).collider_rect, label);
    await g.tap("Menu/bg_sound", shape.how);
    t.step(`${label}: menu button, arrows and the menu's buttons drawn and tapped inside the window`);
    g.noErrors();
  }

  // Upright: the hint is drawn over the game; a tap lets the player go on.
  const g = await t.open({ viewport: { width: 390, height: 844 }, scale: 3 });
  await g.goto(`${t.origin}/`, "upright");
  const hint = g.page.locator("#turn");
  assert.ok(await hint.isVisible(), "an upright phone gets the turn-your-device hint");
  assert.match(await hint.innerText(), /Turn your device/);
  const img = await g.shot("upright");
  const box = await g.page.locator("#turn .label").boundingBox();
  let ink = 0;
  for (let y = Math.round(box.y * 3); y < (box.y + box.height) * 3; y += 2)
    for (let x = Math.round(box.x * 3); x < (box.x + box.width) * 3; x += 2) {
      const [r, gg, b] = img.at(x, y);
      if (r > 190 && gg > 190 && b > 190) ink++;
    }
  assert.ok(ink > 50, `the hint's words are drawn (${ink} light pixels)`);
  await g.page.mouse.click(195, 422);
  assert.equal(await hint.isVisible(), false, "a tap on the hint puts it away");
  await g.tap("Title/Play_Page/Play", "touch");
  await g.untilShown("Bg1");
  assert.equal(await g.page.locator("#turn").isVisible(), false);
  await g.page.setViewportSize({ width: 844, height: 390 });
  assert.equal(await hint.isVisible(), false, "no hint on its side");
  g.noErrors();
});

// ---- saves in a portal's frame ---------------------------------------------------

// A portal on another site whose page frames the game: its own server, reached
// as localhost while the game is at 127.0.0.1 (two sites; both loopback, which
// the browser lets frame each other).
function portalPage(gameOrigin) {
  return `<!doctype html><meta charset="utf-8"><title>A games portal</title>
<style>html,body{margin:0;height:100%;background:#222}iframe{border:0;width:100%;height:100%;display:block}</style>
<iframe id="game" src="${gameOrigin}/" allow="autoplay"></iframe>
<script>
  // The portal tells the game its site as soon as the frame has loaded, before the game is ready.
  document.getElementById("game").addEventListener("load", function () {
    this.contentWindow.postMessage({ type: "latchkey:portal_call", domain: "early.example" }, "*");
  }, { once: true });
</script>`;
}

// `refuse` lists the stores the browser refuses ("indexedDB", "localStorage"),
// in frames only (`framed`) or everywhere (a private window).
function refuseStorage(context, refuse, framedOnly) {
  return context.addInitScript(([what, framed]) => {
    if (framed && window.top === window) return;
    const refused = (name) => new DOMException(`${name} is not allowed for this document`, "SecurityError");
    if (what.includes("indexedDB")) IDBFactory.prototype.open = function () { throw refused("IndexedDB"); };
    if (what.includes("localStorage"))
      Object.defineProperty(window, "localStorage", { configurable: true, get() { throw refused("localStorage"); } });
  }, [refuse, framedOnly]);
}

async function openFramed(t, refuse = []) {
  const portal = await t.serve(site, {
    "/portal.html": (res) => res.writeHead(200, { "Content-Type": "text/html; charset=utf-8" }).end(portalPage(t.origin)),
  });
  // One device pixel per CSS pixel: a frame from another site runs in a
  // process of its own, which, when it starts quickly, Chromium may hand
  // pointer positions scaled by the emulated pixel ratio that the frame
  // itself never took on.
  const g = await t.open({ scale: 1, prepare: (context) => refuseStorage(context, refuse, true) });
  g.portalUrl = `http://localhost:${portal.address().port}/portal.html`;
  return g;
}

async function loadFramed(g, label, how) {
  await g.load(label, async () => {
    await how();
    await g.useFrame(g.t.origin);
  });
}

// Where the browser refuses IndexedDB but allows localStorage (some private
// windows), the saves go there and survive a reload. Framed by a portal on
// another site, this Chromium refuses both (third-party storage is blocked;
// the refusal is also simulated, so the case holds on a browser that would
// partition it instead): the player is told once, in the game's own dialog,
// that progress will not be kept.
testCase("refused_storage", async (t) => {
  {
    const g = await t.open({ prepare: (context) => refuseStorage(context, ["indexedDB"], false) });
    let r = await g.goto(`${t.origin}/`, "IndexedDB refused");
    assert.equal(r.storage, "local", `the saves are kept in localStorage where IndexedDB is refused: ${g.console.filter((l) => /storage|IndexedDB/i.test(l))}`);
    assert.equal(await g.shown("Title/Play_Page/Resume"), false);
    await g.tap("Title/Play_Page/Play");
    await g.untilShown("Bg1");
    await g.settle(0.4);
    await g.tap("Bg1/go_3");
    await g.untilShown("Bg3");
    await g.settle(0.4);
    r = await g.record();
    await g.tap("Bg3/door1");
    await g.untilFlag("door_arr", 1);
    await g.page.waitForFunction((n) => window.latchkeyPage.syncsDone > n, r.syncsDone, { timeout: 10000 });
    t.step("IndexedDB refused: played to the open drawer; saved");
    await g.load("IndexedDB refused, reload", () => g.page.reload());
    const title = await g.shot("title-after-reload");
    const resumeInfo = await g.node("Title/Play_Page/Resume");
    assert.ok(resumeInfo.active_in_hierarchy, "after a reload the game offers resume");
    assert.ok(findColour(title, colours.resume, { cx: resumeInfo.screen_x, cy: resumeInfo.screen_y, rx: 200, ry: 70 }),
      "the resume button is drawn");
    await g.tap("Title/Play_Page/Resume");
    await g.untilShown("Bg1");
    assert.equal(await g.flag("door_arr", 1), 1, "the drawer opened before the reload is still open");
    g.noErrors();
  }
  {
    const g = await openFramed(t, ["indexedDB", "localStorage"]);
    await loadFramed(g, "framed, no storage", () => g.page.goto(g.portalUrl));
    assert.equal((await g.record()).storage, "memory");
    await g.untilShown("lk_dialog");
    await g.settle(0.4);
    await expectText(g, await g.shot("progress-not-kept"), "lk_dialog/message", /progress will be lost/);
    await g.tap("lk_dialog/button0");
    await g.until("the dialog closed", () => !window.lkTest.node("lk_dialog").active_in_hierarchy, null);
    await g.settle(0.3);
    await g.tap("Title/Play_Page/Play");
    await g.untilShown("Bg1");
    t.step("framed with no storage: told once, then played on");
    g.noErrors();
  }
});

// ---- the portal's domain ------------------------------------------------------

// Framed by a portal, the page reports the portal's domain, not its own
// server's; the portal's postMessage call made before the game was ready is
// kept and delivered once it is; later calls reach the game; calls of the
// wrong shape or from elsewhere are refused.
testCase("portal_frame", async (t) => {
  const g = await openFramed(t);
  await loadFramed(g, "framed", () => g.page.goto(g.portalUrl));
  await g.settle(0.3);
  let r = await g.record();
  assert.deepEqual(r.portalCalls, ["localhost", "early.example"],
    "the portal's own domain first, then the call it made before the game was ready");
  const post = (message) => g.page.evaluate((m) => document.getElementById("game").contentWindow.postMessage(m, "*"), message);
  await post({ type: "latchkey:portal_call", domain: "games.example" });
  await post({ type: "latchkey:portal_call", domain: "bad domain'); alert(1); ('" });
  await post({ type: "latchkey:portal_call", domain: 42 });
  await post({ type: "something else", domain: "other.example" });
  // From the game's own window: not the page that frames it.
  await g.on.evaluate(() => window.postMessage({ type: "latchkey:portal_call", domain: "self.example" }, "*"));
  await g.settle(0.5);
  r = await g.record();
  assert.deepEqual(r.portalCalls, ["localhost", "early.example", "games.example"]);
  assert.deepEqual(r.portalRefused.map((x) => x.why), ["the domain is not a host name", "the domain is not a host name",
    "not from the page that frames the game"]);
  await g.until("the scene's files in", () => window.latchkeyPage.stream.doneMs !== null, null, 20000);
  assert.equal((await g.record()).offline, null, "framed, the page keeps no offline copy");
  t.step(`portal calls ${JSON.stringify(r.portalCalls)}`);
  g.noErrors();
});

// ---- two tabs --------------------------------------------------------------------

// One tab owns the save. A second tab of the game says it is open elsewhere
// and starts nothing; continuing there has the first tab store its latest
// state and let go, and the second starts on that save. The first tab's
// saves are then no longer stored.
testCase("two_tabs", async (t) => {
  const a = await t.open();
  await a.goto(`${t.origin}/`, "first tab");
  await a.tap("Title/Play_Page/Play");
  await a.untilShown("Bg1");
  await a.settle(0.4);
  const b = await t.open({ beside: a });
  await b.page.goto(`${t.origin}/`);
  const note = b.page.locator("#elsewhere");
  await note.waitFor({ state: "visible", timeout: 30000 });
  assert.match(await note.innerText(), /open in another tab/);
  // The note covers the page's loading bar: where the bar's track lies, only
  // the note's own colour (#111) is drawn.
  const track = await b.page.locator("#loading .track").boundingBox();
  const second = await b.shot("second-tab");
  if (track && await b.page.locator("#loading").isVisible()) {
    // Its two ends: the note's button lies over the middle.
    for (const x of [track.x + 6, track.x + track.width - 6]) {
      const under = second.at(Math.round(x * b.scale), Math.round((track.y + track.height / 2) * b.scale));
      assert.ok(under.every((v) => Math.abs(v - 17) <= 2), `the loading bar does not show through the note: ${under} at ${x}`);
    }
  }
  assert.equal(await b.page.evaluate(() => window.latchkeyPage.ready), false, "the second tab does not start the game");
  t.step("the second tab says the game is open elsewhere");

  // The first tab plays on: the drawer opens and is saved.
  await a.tap("Bg1/go_3");
  await a.untilShown("Bg3");
  await a.settle(0.4);
  await a.tap("Bg3/door1");
  await a.untilFlag("door_arr", 1);
  await a.settle(0.3);

  // Continue in the second tab: it starts on the first tab's latest save.
  await b.page.click("#elsewhere .here");
  await b.load("second tab", async () => {});
  await a.page.locator("#elsewhere").waitFor({ state: "visible", timeout: 10000 });
  assert.match(await a.page.locator("#elsewhere").innerText(), /open in another tab/);
  const title = await b.shot("second-tab-title");
  const resumeInfo = await b.node("Title/Play_Page/Resume");
  assert.ok(resumeInfo.active_in_hierarchy, "the second tab offers to resume the first tab's game");
  assert.ok(findColour(title, colours.resume, { cx: resumeInfo.screen_x, cy: resumeInfo.screen_y, rx: 200, ry: 70 }),
    "the resume button is drawn");
  await b.tap("Title/Play_Page/Resume");
  await b.untilShown("Bg1");
  assert.equal(await b.flag("door_arr", 1), 1, "the first tab's last step is there");

  // The first tab's game still runs, but what it saves no longer replaces the save.
  const stored = await b.saveState();
  const before = await a.record();
  await a.page.evaluate(() => window.SyncFiles());
  await a.settle(0.3);
  const after = await a.record();
  assert.equal(after.syncsSkipped, before.syncsSkipped + 1, "the first tab no longer stores its saves");
  assert.equal(after.syncsStarted, before.syncsStarted);
  assert.deepEqual((await b.saveState()).stored, stored.stored);
  assert.deepEqual(a.errors.concat(b.errors), []);
});

// ---- failed loads --------------------------------------------------------------

// Every way the game can fail to start shows the player one sentence and a
// way to try again, never the toolchain's words; the bar counts the engine
// and the data together and says how far it is.
testCase("failed_loads", async (t) => {
  const engineWords = /abort|RuntimeError|CompileError|wasm|emscripten|WebGL context|latchkey:/i;
  const failure = async (g, what) => {
    const label = g.page.locator("#loading .label");
    await g.page.waitForFunction(() => window.latchkeyPage && window.latchkeyPage.failure, null, { timeout: 20000 })
      .catch(() => { throw new Error(`${what}: no failure shown`); });
    const text = await label.innerText();
    assert.ok(await label.isVisible(), `${what}: the sentence is shown`);
    assert.doesNotMatch(text, engineWords, `${what}: "${text}" is for the player`);
    assert.ok(await g.page.locator("#loading .retry").isVisible(), `${what}: a retry is offered`);
    await g.shot(what.replace(/\W+/g, "-"));
    t.step(`${what}: "${text}"`);
    return text;
  };

  // A missing data file, then found on the retry.
  {
    const g = await t.open();
    let missing = true;
    await g.page.route("**/latchkey.data", (route) => missing ? route.fulfill({ status: 404, body: "gone" }) : route.continue());
    await g.page.goto(`${t.origin}/`);
    assert.match(await failure(g, "missing data"), /could not be downloaded/);
    missing = false;
    await g.page.click("#loading .retry");
    await g.page.waitForFunction(() => window.latchkeyPage.ready, null, { timeout: 30000 });
    await g.untilShown("Title");
    assert.equal((await g.record()).failure, null, "the retry starts the game");
    assert.equal(await g.page.locator("#loading").isVisible(), false, "and the failure is gone");
  }
  // A missing engine.
  {
    const g = await t.open();
    await g.page.route("**/latchkey.wasm", (route) => route.fulfill({ status: 404, body: "gone" }));
    await g.page.goto(`${t.origin}/`);
    assert.match(await failure(g, "missing engine"), /could not be downloaded/);
  }
  // A broken engine (the server sends something else).
  {
    const g = await t.open();
    await g.page.route("**/latchkey.wasm", (route) => route.fulfill({ status: 200, contentType: "application/wasm", body: "<html>not it</html>" }));
    await g.page.goto(`${t.origin}/`);
    await failure(g, "broken engine");
  }
  // No WebGL.
  {
    const g = await t.open();
    await g.page.addInitScript(() => {
      const get = HTMLCanvasElement.prototype.getContext;
      HTMLCanvasElement.prototype.getContext = function (type, ...rest) {
        return /webgl/i.test(type) ? null : get.call(this, type, ...rest);
      };
    });
    await g.page.goto(`${t.origin}/`);
    assert.match(await failure(g, "no WebGL"), /cannot draw the game/);
  }
  // A good load: the bar's label shows progress over the engine and the data.
  {
    const g = await t.open();
    await g.page.addInitScript(() => {
      window.lkLabels = [];
      document.addEventListener("DOMContentLoaded", () => {
        const label = document.querySelector("#loading .label");
        new MutationObserver(() => window.lkLabels.push(label.textContent)).observe(label, { childList: true, characterData: true, subtree: true });
      });
    });
    const r = await g.goto(`${t.origin}/`);
    const labels = await g.page.evaluate(() => window.lkLabels);
    assert.ok(labels.some((l) => /\d+ %/.test(l)), `the bar's label shows progress: ${JSON.stringify(labels.slice(0, 4))}`);
    const size = (f) => fs.statSync(path.join(site, f)).size;
    assert.ok(r.download.total >= size("latchkey.wasm") + size("latchkey.data"),
      `the bar counts the engine and the data (${r.download.total} bytes)`);
    // The page's icon.
    const icon = await g.page.evaluate(() => document.querySelector("link[rel~=icon]").href);
    const res = await g.page.request.get(icon);
    assert.equal(res.status(), 200, `the favicon ${icon} is served`);
    g.noErrors();
  }
});

// ---- sound ---------------------------------------------------------------------

// The audio context runs only while something plays and nothing holds it:
// not on the silent title, not while an advertisement covers the game, not
// while the page is hidden; it runs again after each.
testCase("sound_held", async (t) => {
  const g = await t.open();
  await g.goto(`${t.origin}/`);
  const state = () => g.page.evaluate(() => window.Module.lkAudio && window.Module.lkAudio.ctx.state);
  const untilState = (s, what) => g.page.waitForFunction((w) => window.Module.lkAudio.ctx.state === w, s, { timeout: 8000 })
    .catch(() => { throw new Error(`the audio context is not ${s} ${what}`); });
  await g.settle(0.5);
  assert.notEqual(await state(), "running", "nothing plays on the title: the context is suspended");
  await g.tap("Title/Play_Page/Play");
  await g.untilShown("Bg1");
  await untilState("running", "once the music plays");
  await g.page.evaluate(() => window.cpm_ad_fun());
  await untilState("suspended", "while an advertisement is shown");
  await g.page.click("#ad .close");
  await untilState("running", "after the advertisement");
  const hide = (hidden) => g.page.evaluate((h) => {
    Object.defineProperty(document, "visibilityState", { value: h ? "hidden" : "visible", configurable: true });
    document.dispatchEvent(new Event("visibilitychange"));
  }, hidden);
  await hide(true);
  await untilState("suspended", "while the page is hidden");
  await hide(false);
  await untilState("running", "when the page shows again");
  t.step("suspended on the title, under an advertisement and while hidden; running otherwise");
  g.noErrors();
});

// ---- page manners -----------------------------------------------------------------

// No browser menu over the game on a right click; one cursor (the system's
// is hidden where the game draws its own).
testCase("page_manners", async (t) => {
  const g = await t.open();
  await g.goto(`${t.origin}/`);
  await g.page.evaluate(() => {
    window.lkMenus = [];
    window.addEventListener("contextmenu", (e) => window.lkMenus.push(e.defaultPrevented));
  });
  await g.page.mouse.move(500, 350);
  await g.page.mouse.click(500, 350, { button: "right" });
  assert.deepEqual(await g.page.evaluate(() => window.lkMenus), [true], "a right click on the game opens no menu");
  await g.settle(0.3);
  const cursor = await g.page.evaluate(() => getComputedStyle(document.getElementById("canvas")).cursor);
  const own = await g.page.evaluate(() => window.lkTest.node("Title").found);
  assert.ok(own);
  assert.equal(cursor, "none", "the game draws its cursor, so the system's is hidden over it");
  g.noErrors();
});

// The comforts of a page: a fullscreen control and the key F switch to
// fullscreen and back; a narrow desktop window with a mouse gets bands, not
// the turn-your-device hint, and its clicks reach the game.
testCase("page_comforts", async (t) => {
  {
    const g = await t.open({ touch: false });
    await g.goto(`${t.origin}/`);
    const full = () => g.page.evaluate(() => document.fullscreenElement !== null);
    const untilFull = (on, what) => g.page.waitForFunction((o) => (document.fullscreenElement !== null) === o, on, { timeout: 5000 })
      .catch(() => { throw new Error(`fullscreen not ${on ? "on" : "off"} after ${what}`); });
    const control = g.page.locator("#fullscreen");
    assert.ok(await control.isVisible(), "the page offers a fullscreen control");
    const size = await g.page.evaluate(() => [innerWidth, innerHeight]);
    await control.click();
    await untilFull(true, "a click on the control");
    await g.page.keyboard.press("f");
    await untilFull(false, "the key F");
    await g.page.keyboard.press("F");
    await untilFull(true, "the key F again");
    await control.click();
    await untilFull(false, "a second click on the control");
    assert.equal(await full(), false);
    await g.page.waitForFunction((s) => innerWidth === s[0] && innerHeight === s[1], size, { timeout: 5000 })
      .catch(() => { throw new Error("leaving fullscreen did not restore the window's size"); });
    assert.ok(await g.shown("Title"), "the game goes on");
    t.step("fullscreen on and off by the control and by F");
    g.noErrors();
  }
  {
    const g = await t.open({ touch: false, viewport: { width: 390, height: 844 }, scale: 1 });
    await g.goto(`${t.origin}/`, "narrow desktop window");
    assert.equal(await g.page.locator("#turn").isVisible(), false, "no turn-your-device hint without a touch screen");
    await g.tap("Title/Play_Page/Play");
    await g.untilShown("Bg1");
    t.step("a narrow window with a mouse: no hint, the click played");
    g.noErrors();
  }
});

// Escape closes what is open on top, as its close button would: a close-up,
// then the menu; with nothing open it does nothing (no dialog, the room
// stays).
testCase("escape_closes_on_top", async (t) => {
  const g = await t.open();
  await g.goto(`${t.origin}/`);
  await g.tap("Title/Play_Page/Play");
  await g.untilShown("Bg1");
  await g.settle(0.6);
  await g.page.keyboard.press("Escape");
  await g.settle(0.6);
  assert.ok(await g.shown("Bg1"), "with nothing open, Escape leaves the room as it is");
  assert.equal(await g.shown("lk_dialog"), false, "and opens no dialog");
  assert.equal(await g.page.locator("#ad").isVisible(), false, "nor an advertisement");
  await g.tap("Bg1/pain1");
  await g.untilShown("zoom_container/zoom1");
  await g.settle(0.6);
  await g.page.keyboard.press("Escape");
  await g.untilShown("zoom_container/zoom1", false);
  await g.untilShown("Bg1");
  t.step("Escape closed the close-up");
  await g.settle(0.6);
  await g.tap("Menu/setting_btn");
  await g.untilShown("Menu/bg_sound");
  await g.settle(0.8);
  await g.page.keyboard.press("Escape");
  await g.untilShown("Menu/bg_sound", false);
  await g.settle(0.6);
  assert.ok(await g.shown("Bg1"), "the room shows once the menu is closed");
  t.step("Escape closed the menu");
  g.noErrors();
});

// ---- strict page policies -------------------------------------------------------

// Served with a Content-Security-Policy that allows no script made of strings
// (and then no inline style either): the page keeps its layout (the canvas
// fills the window, the title is drawn), nothing is refused, and the menu's
// walkthrough link opens in a new tab.
testCase("strict_page_policy", async (t) => {
  const policies = ["script-src 'self' 'wasm-unsafe-eval'",
    `default-src 'self'; connect-src 'self' http://127.0.0.1:${feedsPort}; script-src 'self' 'wasm-unsafe-eval'; style-src 'self'`];
  const walkthrough = "https://example.org/latchkey/walkthrough";
  for (const [i, policy] of policies.entries()) {
    const server = await t.serve(site, {}, { "Content-Security-Policy": policy });
    const g = await t.open();
    // The new tab is answered here: nothing leaves the machine.
    await g.context.route("https://example.org/**", (route) =>
      route.fulfill({ status: 200, contentType: "text/html", body: "<title>walkthrough</title>" }));
    await g.page.addInitScript(() => {
      window.lkRefused = [];
      document.addEventListener("securitypolicyviolation", (e) => window.lkRefused.push(`${e.violatedDirective} ${e.blockedURI}`));
    });
    await g.goto(`${server.origin}/`, `policy ${i + 1}`);
    const box = await g.page.locator("#canvas").boundingBox();
    assert.deepEqual([box.width, box.height], [g.viewport.width, g.viewport.height],
      `under "${policy}" the canvas fills the window`);
    const play = await g.node("Title/Play_Page/Play");
    assert.ok(findColour(await g.shot(`title-policy-${i + 1}`), colours.play, { cx: play.screen_x, cy: play.screen_y, rx: 200, ry: 70 }),
      "the title's play button is drawn");
    await g.tap("Title/Play_Page/Play");
    await g.untilShown("Bg1");
    await g.settle(0.5);
    await g.tap("Menu/setting_btn");
    await g.untilShown("Menu/Walkthrough");
    await g.settle(0.8);
    const opened = g.context.waitForEvent("page", { timeout: 8000 }).catch(() => null);
    await g.tap("Menu/Walkthrough");
    const tab = await opened;
    assert.ok(tab, `under "${policy}" the walkthrough link opens a tab`);
    await tab.waitForLoadState("domcontentloaded").catch(() => {});
    assert.equal(tab.url(), walkthrough, "the tab shows the walkthrough");
    assert.deepEqual(await g.page.evaluate(() => window.lkRefused), [], `nothing was refused under "${policy}"`);
    t.step(`"${policy}": laid out, played, the walkthrough opened`);
    g.noErrors();
  }
});

// ---- the first title frame and the files that follow it -------------------------

// What a player on a 4 Mbit/s link with 100 ms latency downloads before the
// title's first frame, and how long that takes (the site is served
// compressed, as a web server would): at most 1 MB, the title drawn (its
// play button's colour where the button is), the rest of the scene fetched
// afterwards.
testCase("first_title_frame", async (t) => {
  const g = await t.open();
  const cdp = await g.context.newCDPSession(g.page);
  await cdp.send("Network.enable");
  await cdp.send("Network.setCacheDisabled", { cacheDisabled: true });
  await cdp.send("Network.emulateNetworkConditions",
    { offline: false, latency: 100, downloadThroughput: 4e6 / 8, uploadThroughput: 1e6 / 8 });
  const t0 = Date.now();
  await g.page.goto(`${t.origin}/`);
  await g.page.waitForFunction(() => window.lkTest && window.lkTest.titleMs !== null, null, { timeout: 120000, polling: 100 });
  const wall = Date.now() - t0;
  // Bytes on the wire (headers and compressed bodies) of everything that
  // had arrived when the title was first drawn.
  const figure = await g.page.evaluate(() => {
    const at = window.lkTest.titleMs;
    const entries = [...performance.getEntriesByType("navigation"), ...performance.getEntriesByType("resource")];
    const before = entries.filter((e) => e.responseEnd <= at);
    return { transfer_bytes: before.reduce((n, e) => n + e.transferSize, 0), files: before.length, title_ms: Math.round(at),
      names: before.map((e) => e.name.replace(/^.*\//, "")) };
  });
  await g.settle(0.3);
  const play = await g.node("Title/Play_Page/Play");
  assert.ok(play.active_in_hierarchy, "the title offers Play");
  assert.ok(findColour(await g.shot("title"), colours.play, { cx: play.screen_x, cy: play.screen_y, rx: 200, ry: 70 }),
    "the title's play button is drawn in the first frames");
  assert.equal(play.pictures_arriving, 0, "the title's pictures came with the engine");
  // The rest follows while the title shows.
  await g.page.waitForFunction(() => window.latchkeyPage.stream.doneMs !== null, null, { timeout: 120000, polling: 200 });
  const r = await g.record();
  t.report("first title frame", { ...figure, wall_ms: wall, link: "4 Mbit/s, 100 ms latency",
    streamed_files: r.stream.files, all_pictures_ms: Math.round(r.stream.picturesMs), all_files_ms: Math.round(r.stream.doneMs) });
  t.step(`title after ${figure.title_ms} ms and ${figure.transfer_bytes} bytes (${figure.names.join(", ")}); ` +
    `every picture in at ${Math.round(r.stream.picturesMs)} ms, every file at ${Math.round(r.stream.doneMs)} ms`);
  assert.ok(figure.transfer_bytes <= 1000000, `the first title frame needs ${figure.transfer_bytes} bytes, at most 1 MB`);
  assert.ok(r.stream.files > 0 && r.stream.arrived === r.stream.files, "the scene's other files were fetched after the title");
  assert.ok(!figure.names.some((n) => /\.(png|jpe?g|ogg|wav)$/i.test(n)), "no streamed file came before the title");
  g.noErrors();
});

// Holds the scene's streamed files (site/scene/...) until `open()` (those
// `hold` takes, every one by default); `fail` answers a path with a 404
// instead while it returns true for it (or with the status it returns).
async function gateStream(context, { fail = () => false, hold = () => true } = {}) {
  let open, held = 0;
  const opened = new Promise((resolve) => { open = resolve; });
  await context.route(/\/scene\//, async (route) => {
    const p = new URL(route.request().url()).pathname.replace(/^\/scene\//, "");
    const failing = fail(decodeURIComponent(p));
    if (failing) return route.fulfill({ status: failing === true ? 404 : failing, body: "gone" });
    if (hold(decodeURIComponent(p))) {
      held++;
      await opened;
    }
    return route.continue();
  });
  return { open: () => open(), held: () => held };
}

// The share of pixels in the middle of a screenshot that are not black.
function litShare(img) {
  let lit = 0, all = 0;
  for (let y = Math.round(img.height * 0.2); y < img.height * 0.8; y += 4)
    for (let x = Math.round(img.width * 0.2); x < img.width * 0.8; x += 4) {
      const [r, gg, b] = img.at(x, y);
      all++;
      if (r + gg + b > 45) lit++;
    }
  return lit / all;
}

// Whether the game keeps its last frame up while the next screen waits for
// its pictures.
const waiting = (g) => g.on.evaluate(() => window.latchkeyPage.waiting);

// A tap on Play right after the title shows, while the rest of the scene is
// still on its way: the tap is taken at once, but no room shows with
// pictures missing: the title stays drawn, with a hint that the game is
// getting ready, and once the pictures are in the room is drawn whole.
testCase("tap_while_streaming", async (t) => {
  const g = await t.open({ touch: true });
  const gate = await gateStream(g.context);
  await g.goto(`${t.origin}/`);
  await g.until("the fetch of the scene's other files", () => window.latchkeyPage.stream.files > 0, null);
  const play = await g.tap("Title/Play_Page/Play", "touch");
  await g.settle(1.0);
  let r = await g.record();
  assert.ok(gate.held() > 0 && r.stream.picturesIn < r.stream.pictures, "the pictures were still on their way");
  assert.equal(await g.shown("Title"), false, "the tap was taken: the game left the title");
  assert.ok(await waiting(g), "the room waits for its pictures");
  const held = await g.shot("held-tap");
  assert.ok(findColour(held, colours.play, { cx: play.screen_x, cy: play.screen_y, rx: 200, ry: 70 }),
    "the title's last frame stays up, not a room drawn in part");
  const hint = g.page.locator("#streaming");
  assert.ok(await hint.isVisible(), "the page says the game is getting ready");
  assert.match(await hint.innerText(), /ready… \d+ %/);
  gate.open();
  await g.until("the room drawn", () => window.lkTest.node("Bg1").active_in_hierarchy && !window.latchkeyPage.waiting, null);
  await g.settle(0.4);
  const room = await g.shot("room-after-held-tap");
  assert.ok(litShare(room) > 0.9, `the room is drawn (${(100 * litShare(room)).toFixed(0)} % of the middle lit)`);
  assert.equal(await hint.isVisible(), false, "the hint is gone once the pictures are in");
  assert.equal((await g.node("Bg1")).pictures_arriving, 0);
  r = await g.record();
  t.step(`${r.waits} wait(s); ${r.stream.picturesIn}/${r.stream.pictures} pictures`);
  g.noErrors();
});

// The demo's feeds from tools/serve_feeds.py on a free port of 127.0.0.1,
// reached at the address the site's settings give: through the browser's
// network, so that an emulated link slows them as it slows the site.
async function serveFeedsProgram(t, context) {
  const port = await new Promise((resolve) => {
    const probe = net.createServer().listen(0, "127.0.0.1", () => {
      const p = probe.address().port;
      probe.close(() => resolve(p));
    });
  });
  const child = spawn("python3", [fileURLToPath(new URL("../../tools/serve_feeds.py", import.meta.url)),
    "--port", String(port), "--dir", feedsRoot], { stdio: ["ignore", "pipe", "inherit"] });
  t.closers.push(() => child.kill());
  await new Promise((resolve, reject) => {
    child.stdout.on("data", (d) => { if (/serve_feeds: /.test(String(d))) resolve(); });
    child.on("exit", (code) => reject(new Error(`serve_feeds.py ended (${code})`)));
  });
  await context.route(`http://127.0.0.1:${feedsPort}/**`, (route) =>
    route.continue({ url: route.request().url().replace(`:${feedsPort}/`, `:${port}/`) }));
}

// On the browser test's slow link (4 Mbit/s, 100 ms), with and without the
// demo's feeds served (tools/serve_feeds.py): Play tapped the moment it
// shows opens the first room, drawn whole, within a second of the tap, and
// opens nothing else (no tab; on the frame the room is drawn nothing covers
// it). The game's script is fetched beside the engine and the data, not
// after them.
testCase("slow_link_play", async (t) => {
  for (const feeds of [false, true]) {
    const label = feeds ? "feeds served" : "no feeds";
    const g = await t.open();
    if (feeds) await serveFeedsProgram(t, g.context);
    const cdp = await g.context.newCDPSession(g.page);
    await cdp.send("Network.enable");
    await cdp.send("Network.setCacheDisabled", { cacheDisabled: true });
    await cdp.send("Network.emulateNetworkConditions",
      { offline: false, latency: 100, downloadThroughput: 4e6 / 8, uploadThroughput: 1e6 / 8 });
    await g.page.addInitScript(() => {
      window.addEventListener("pointerdown", () => { window.lkTapMs = performance.now(); }, true);
    });
    await g.page.goto(`${t.origin}/`);
    await g.page.waitForFunction(() => window.lkTest && window.lkTest.titleMs !== null, null, { timeout: 120000, polling: "raf" });
    await g.tap("Title/Play_Page/Play", "touch");
    await g.until("the first room drawn", () => {
      if (!window.lkTest.node("Bg1").active_in_hierarchy || window.latchkeyPage.waiting) return false;
      const go = window.lkTest.node("Bg1/go_3");
      window.lkRoom = { ms: performance.now(), hit: go.hit, path: go.path };
      return true;
    }, null, 20000);
    const room = await g.page.evaluate(() => ({ ...window.lkRoom, ms: window.lkRoom.ms - window.lkTapMs }));
    const r = await g.record();
    const js = await g.page.evaluate(() => {
      const all = performance.getEntriesByType("resource");
      const of = (n) => all.filter((e) => e.name.endsWith("/" + n));
      return { js: of("latchkey.js").map((e) => Math.round(e.startTime)), wasmEnd: of("latchkey.wasm").map((e) => Math.round(e.responseEnd)) };
    });
    t.report(`Play to the first room, ${label}`, { ms: Math.round(room.ms), waits: r.waits,
      pictures_in_at_room: r.stream.picturesIn, pictures: r.stream.pictures, script_asked_ms: js.js, engine_in_ms: js.wasmEnd });
    t.step(`${label}: the room drawn ${Math.round(room.ms)} ms after the tap`);
    assert.ok(room.ms <= 1000, `${label}: the first room is drawn ${Math.round(room.ms)} ms after the tap, at most 1000`);
    assert.equal(room.hit, room.path, `${label}: nothing covers the room when it is drawn (a press on its arrow reaches ${room.hit || "nothing"})`);
    assert.equal((await g.node("Bg1")).pictures_arriving, 0, `${label}: the room's pictures are in`);
    if (!feeds) assert.ok(litShare(await g.shot("room")) > 0.9, `${label}: the room is drawn whole`);
    assert.equal(js.js.length, 1, `${label}: the game's script is fetched once`);
    assert.ok(js.js[0] < js.wasmEnd[0], `${label}: the game's script is asked for before the engine is in`);
    // Whatever the feeds open by themselves later, the tap opened no tab.
    await g.settle(feeds ? 3 : 0.3);
    assert.equal(g.context.pages().length, 1, `${label}: no other tab opened`);
    g.noErrors();
  }
});

// Framed by a portal on another site with no lasting storage, the engine's
// dialog over the title answers its OK tap while the scene's pictures are
// still on their way; the next tap waits for them.
testCase("dialog_while_streaming", async (t) => {
  const g = await openFramed(t, ["indexedDB", "localStorage"]);
  const gate = await gateStream(g.context);
  await loadFramed(g, "framed, no storage, streaming", () => g.page.goto(g.portalUrl));
  await g.untilShown("lk_dialog");
  await g.settle(0.4);
  await expectText(g, await g.shot("dialog-while-streaming"), "lk_dialog/message", /progress will be lost/);
  await g.tap("lk_dialog/button0");
  await g.until("the dialog closed", () => !window.lkTest.node("lk_dialog").active_in_hierarchy, null);
  const r = await g.record();
  assert.ok(gate.held() > 0 && r.stream.picturesIn < r.stream.pictures, "the dialog was answered while pictures streamed");
  await g.settle(0.3);
  await g.tap("Title/Play_Page/Play");
  await g.settle(0.6);
  assert.ok(await waiting(g), "the room waits for its pictures");
  gate.open();
  await g.until("the room drawn", () => window.lkTest.node("Bg1").active_in_hierarchy && !window.latchkeyPage.waiting, null);
  assert.equal((await g.node("Bg1")).pictures_arriving, 0);
  g.noErrors();
});

// The room's music asked for while its file is still on its way: one line
// in the console, no error, and it plays once the file is in.
testCase("sound_while_streaming", async (t) => {
  const g = await t.open();
  const gate = await gateStream(g.context, { hold: (p) => /\.(ogg|wav)$/i.test(p) });
  await g.goto(`${t.origin}/`);
  await g.until("every picture in", () => window.latchkeyPage.stream.picturesMs !== null, null, 20000);
  await g.tap("Title/Play_Page/Play");
  await g.untilShown("Bg1");
  const sounding = () => g.page.evaluate(() => Object.values(window.Module.lkAudio.players).some((p) => p.source));
  await g.settle(1.0);
  assert.ok(gate.held() > 0, "the sounds were still on their way");
  assert.equal(await sounding(), false, "nothing sounds before its file is in");
  const waiting = g.console.filter((l) => /is still downloading; it plays once it is in/.test(l));
  assert.ok(waiting.length >= 1, "the wait is told in the console");
  const loud = g.console.filter((l) => /^(error|warning): .*(audio|sound|\.ogg)/i.test(l) || /cannot decode/.test(l));
  assert.deepEqual(loud, [], "no sound error or warning");
  gate.open();
  await g.page.waitForFunction(() => Object.values(window.Module.lkAudio.players).some((p) => p.source), null, { timeout: 10000 })
    .catch(() => { throw new Error("the music did not start once its file was in"); });
  t.step(`${waiting.length} sound(s) waited: ${waiting.join(" | ")}`);
  g.noErrors();
});

// A picture of the first room that cannot be downloaded: tried again, then
// the player is told in one sentence with a retry, and the engine reports
// the file as a broken one; the retry brings it and the game goes on.
testCase("missing_streamed_picture", async (t) => {
  const g = await t.open();
  let missing = null, refused = 0;
  await gateStream(g.context, {
    hold: () => false,
    fail: (p) => {
      if (p !== missing) return false;
      refused++;
      return true;
    },
  });
  await g.goto(`${t.origin}/`);
  // Reloaded with the first room's background refused (read from the running game).
  missing = (await g.node("Bg1/room")).picture;
  assert.ok(missing, "the first room has a background picture");
  const streamed = await g.page.evaluate(() => JSON.parse(window.Module.FS.readFile("/stream.json", { encoding: "utf8" })).files.map((f) => f.path));
  assert.ok(streamed.includes(missing), `${missing} is fetched after the title`);
  await g.page.reload();
  await g.page.waitForFunction(() => window.latchkeyPage && window.latchkeyPage.failure, null, { timeout: 30000 });
  const label = g.page.locator("#loading .label");
  assert.match(await label.innerText(), /could not be downloaded/);
  assert.ok(await g.page.locator("#loading .retry").isVisible(), "a retry is offered");
  assert.equal(refused, 3, "the file was asked for three times");
  await g.shot("missing-picture");
  assert.ok(g.console.some((l) => l.startsWith("error:") && l.includes(`picture file '${missing}'`) && l.includes("HTTP 404")),
    `the engine reports ${missing} as a failed picture file: ${g.console.filter((l) => /error/.test(l)).join(" | ")}`);
  t.step(`${missing} refused: "${await label.innerText()}"`);
  missing = null;
  await g.page.click("#loading .retry");
  await g.page.waitForFunction(() => window.latchkeyPage.stream.doneMs !== null && !window.latchkeyPage.failure, null, { timeout: 30000 });
  assert.equal(await g.page.locator("#loading").isVisible(), false, "the failure is gone after the retry");
  await g.tap("Title/Play_Page/Play");
  await g.untilShown("Bg1");
  await g.settle(0.4);
  const room = await g.shot("room-after-retry");
  assert.ok(litShare(room) > 0.9, "the room's background is drawn after the retry");
  assert.equal((await g.node("Bg1")).pictures_arriving, 0);
});

// Sounds that cannot be downloaded never stop the game: the music answered
// with 500 and the click sounds missing for good are each told once in the
// console, the title and the room play on silent for them with no failure
// shown, and the music, fetched again in the background, starts once the
// server gives it.
testCase("missing_sounds", async (t) => {
  const g = await t.open();
  let musicFails = true;
  const asked = {};
  await gateStream(g.context, {
    hold: () => false,
    fail: (p) => {
      const name = p.replace(/^.*\//, "");
      if (!/^(Bg_snd|Clk_snd|clk_snd)\.ogg$/.test(name)) return false;
      asked[name] = (asked[name] || 0) + 1;
      if (name === "Bg_snd.ogg") return musicFails ? 500 : false;
      return 404;
    },
  });
  await g.goto(`${t.origin}/`);
  await g.until("every picture in", () => window.latchkeyPage.stream.picturesMs !== null, null, 20000);
  await g.until_(() => asked["Clk_snd.ogg"] >= 3 && asked["Bg_snd.ogg"] >= 3, "three tries of each failing sound", 20000);
  await g.settle(0.5);
  assert.equal((await g.record()).failure, null, "no failure is shown for a sound");
  assert.equal(await g.page.locator("#loading").isVisible(), false, "the title is not covered");
  assert.ok(await g.shown("Title"), "the title shows");
  await g.tap("Title/Play_Page/Play");
  await g.untilShown("Bg1");
  await g.settle(0.4);
  await g.tap("Bg1/go_3");
  await g.untilShown("Bg3");
  await g.settle(0.4);
  await g.tap("Bg3/door1");
  await g.untilFlag("door_arr", 1);
  await g.settle(0.4);
  const room = await g.shot("room-without-sounds");
  assert.ok(litShare(room) > 0.9, "the room is drawn");
  assert.equal((await g.record()).failure, null, "still no failure after playing");
  for (const name of ["Bg_snd.ogg", "Clk_snd.ogg", "clk_snd.ogg"]) {
    const told = g.console.filter((l) => l.includes(`${name} could not be downloaded`));
    assert.equal(told.length, 1, `${name} is told once in the console: ${told.join(" | ")}`);
  }
  // The music comes back on a later try and starts by itself.
  musicFails = false;
  await g.page.waitForFunction(() => { const a = window.Module.lkAudio.players.Bg_snd; return a && a.source; }, null, { timeout: 30000 })
    .catch(() => { throw new Error("the music did not start once the server gave it"); });
  t.step(`asked ${JSON.stringify(asked)}; the music started once it came in`);
  g.noErrors();
});

// The backend probe on its own small scene: HTTP, page functions, links,
// page messages and audio driven from a routine inside the game loop, which
// reports through the page function probe_done.
testCase("backend_probe", async (t) => {
  const server = await t.serve(probeSite, probeRoutes);
  const context = await t.browser.newContext({ viewport: defaultViewport });
  t.closers.push(() => context.close());
  {
    const page = await context.newPage();
    const lines = [];
    const errors = [];
    page.on("console", (m) => lines.push(m.text()));
    page.on("pageerror", (e) => errors.push(String(e)));
    await page.addInitScript(() => {
      window.probe_echo = (...args) => args.join("|");
      window.probe_throw = () => { throw new Error("thrown on purpose"); };
      window.probe_done = (text) => { window.probeResult = JSON.parse(text); };
      window.openedLinks = [];
      window.open = (url, target, features) => { window.openedLinks.push([url, target, features]); return null; };
    });
    await page.goto(`http://127.0.0.1:${server.address().port}/`);
    await page.waitForFunction(() => window.probeResult, null, { timeout: 60000 });
    const r = await page.evaluate(() => window.probeResult);
    const links = await page.evaluate(() => window.openedLinks);

    assert.equal(r.origin, `http://127.0.0.1:${server.address().port}`, "evaluate answers with the script's value");
    assert.deepEqual([r.text.status, r.text.error, r.text.body], [200, "none", "hello from the test server"]);
    assert.deepEqual([r.missing.status, r.missing.error, r.missing.body], [404, "http_status", "nope"],
      "a 404 is a status error that keeps its body");
    assert.deepEqual([r.refused.status, r.refused.error], [0, "network"], "a refused connection is a network error");
    assert.equal(r.scheme.error, "network");
    assert.match(r.scheme.message, /only http and https/);
    assert.deepEqual(r.picture, { error: "none", width: 128, height: 72 }, "a fetched picture is decoded");
    assert.equal(r.too_big.error, "network");
    assert.match(r.too_big.message, /larger than 100 bytes/);
    assert.ok(r.pending_before_cancel >= 1);
    assert.equal(r.cancelled.error, "network");
    assert.match(r.cancelled.message, /^cancelled/);

    assert.deepEqual(r.echo, { found: true, ok: true, error: "",
      value: ["quote \" apostrophe ' backslash \\", "line\nbreak", "\u00fc\u2028", "bad \ufffd byte"].join("|") },
      "text arguments reach the page function unchanged (bytes that are not UTF-8 as U+FFFD)");
    assert.deepEqual([r.missing_function.found, r.missing_function.ok], [false, false]);
    assert.ok(lines.some((l) => l.includes("page function 'no_such_function_here' is missing")),
      "a missing page function is logged");
    assert.deepEqual([r.throwing_function.found, r.throwing_function.ok, r.throwing_function.error],
      [true, false, "thrown on purpose"]);
    assert.deepEqual([r.script_error.ok, r.script_error.error], [false, "from a script"]);
    assert.deepEqual(links, [[r.link, "_blank", "noopener"]],
      "a link with quotes, a backslash, </script> and line breaks opens as itself in a new tab, with no hold on the game's page");

    assert.equal(r.portal_delivered, "1");
    assert.deepEqual(r.message, { target: "ProbeRoot", method: "portal_call", text: "games.example" },
      "portal_call from the page reaches the game, addressed to the scene root");
    assert.deepEqual([r.audio_playing, r.audio_after_stop], [true, false],
      "a sound counts as playing from the call on, and stops");
    assert.deepEqual(errors, [], "no script errors in the probe page");
    t.report("probe", Object.keys(r));
  }
});

// Text the player must read is drawn: the label's glyph box (from the query
// hook) lies in the window and the screenshot holds the label's colour there.
async function expectText(g, img, p, expected) {
  const n = await g.node(p);
  assert.ok(n.found && n.text, `${p} is a text label`);
  if (expected !== undefined) assert.match(n.text.text, expected, `${p}'s text`);
  assert.ok(n.active_in_hierarchy, `${p} is shown`);
  assert.ok(n.text.drawn, `${p} ("${n.text.text}") draws glyphs (a font was found)`);
  const [x0, y0, x1, y1] = n.text.screen_rect.map(Math.round);
  assert.ok(x0 >= 0 && y0 >= 0 && x1 <= img.width && y1 <= img.height,
    `${p}'s text [${x0}, ${y0}, ${x1}, ${y1}] lies inside the ${img.width}x${img.height} window`);
  const [cr, cg, cb] = n.text.color;
  let ink = 0, all = 0;
  for (let y = Math.max(0, y0); y < Math.min(img.height, y1); y++)
    for (let x = Math.max(0, x0); x < Math.min(img.width, x1); x++) {
      const [r, gg, b] = img.at(x, y);
      all++;
      if (Math.abs(r - cr) + Math.abs(gg - cg) + Math.abs(b - cb) < 90) ink++;
    }
  assert.ok(ink >= 20 && ink >= 0.03 * all,
    `${p}: ${ink} of ${all} pixels in its text box have the text's colour rgb(${cr}, ${cg}, ${cb})`);
  g.t.step(`${p}: "${n.text.text.replace(/\n/g, " ")}" drawn, ${ink}/${all} ink pixels`);
}

// ---- the puzzle gallery ---------------------------------------------------------

// The gallery's site (scenes/gallery), built beside the demo's.
const gallerySite = path.join(site, "..", "gallery");

// A ring pixel of find the difference's marks (ring.png's red), and where a
// pixel lies on the clock face round the clip's centre (degrees clockwise
// from the top).
const ringRed = ([r, g, b]) => r > 170 && g < 100 && b < 100;
function ringQuadrants(img) {
  const counts = [0, 0, 0, 0];  // top right, bottom right, bottom left, top left
  const cx = img.width / 2, cy = img.height / 2;
  for (let y = 0; y < img.height; y += 2)
    for (let x = 0; x < img.width; x += 2) {
      if (!ringRed(img.at(x, y))) continue;
      const deg = (Math.atan2(x - cx, cy - y) * 180 / Math.PI + 360) % 360;
      counts[Math.min(3, Math.floor(deg / 90))]++;
    }
  return counts;
}

// Find the difference in the gallery, played with real mouse clicks: a
// tap on a spot draws the red circle in on both pictures (the renderer's
// radial fill: nothing before, the whole ring after, and in the frames
// between a sweep clockwise from the top); every difference found solves it.
testCase("gallery_find_the_difference", async (t) => {
  assert.ok(fs.existsSync(path.join(gallerySite, "latchkey.wasm")), `no gallery site in ${gallerySite}`);
  const server = await t.serve(gallerySite);
  const g = await t.open();
  const { page, scale } = g;
  // Runs the page's hook right after each frame the game draws, while the
  // drawing is still there to read.
  await page.addInitScript(() => {
    const raf = window.requestAnimationFrame.bind(window);
    window.requestAnimationFrame = (cb) => raf((ts) => {
      cb(ts);
      if (window.lkTest && window.lkTest.afterFrame) window.lkTest.afterFrame();
    });
  });
  await g.goto(`${server.origin}/`);
  await g.tap("Title/Play_Page/Play");
  await g.untilShown("Bg1");
  await g.settle(0.5);
  await g.shot("gallery-room");
  await g.tap("Bg1/pict6");
  await g.untilShown("zoom_container/zoom6");
  await g.settle(0.5);

  const board = "zoom_container/zoom6/board";
  // The circle of a spot, as a clip of the page around its centre.
  const box = await page.locator("#canvas").boundingBox();
  const clipOf = async (spot) => {
    const n = await g.node(`${board}/${spot}`);
    const half = 55;
    return { x: box.x + n.css_x - half, y: box.y + n.css_y - half, width: 2 * half, height: 2 * half };
  };
  const ringAt = async (clip) => ringQuadrants(decodePng(await page.screenshot({ clip })));
  const a1 = await clipOf("a1"), b1 = await clipOf("b1");
  assert.deepEqual(await ringAt(a1), [0, 0, 0, 0], "no circle round the sun before it is found");
  assert.deepEqual(await ringAt(b1), [0, 0, 0, 0], "nor on the other picture");

  // While it draws, frame by frame in the page: right after each frame the
  // game draws, the pixels round the sun's spot are read back from the
  // canvas and sorted into quarters of the clock face.
  const spot = await g.node(`${board}/a1`);
  await page.evaluate(([cssX, cssY, half]) => {
    window.lkTest.sweeps = [];
    const canvas = document.getElementById("canvas");
    const gl = canvas.getContext("webgl");
    const k = gl.drawingBufferWidth / canvas.clientWidth;
    const sx = cssX * k, sy = cssY * k;
    const buf = new Uint8Array(4 * (2 * half) * (2 * half));
    window.lkTest.afterFrame = () => {
      const x0 = Math.round(sx - half), y0 = Math.round(gl.drawingBufferHeight - sy - half);
      gl.readPixels(x0, y0, 2 * half, 2 * half, gl.RGBA, gl.UNSIGNED_BYTE, buf);
      const q = [0, 0, 0, 0];
      for (let y = 0; y < 2 * half; y += 2)
        for (let x = 0; x < 2 * half; x += 2) {
          const i = 4 * (y * 2 * half + x);
          if (!(buf[i] > 170 && buf[i + 1] < 100 && buf[i + 2] < 100)) continue;
          // Rows run bottom to top here.
          const deg = (Math.atan2(x - half, y - half) * 180 / Math.PI + 360) % 360;
          q[Math.min(3, Math.floor(deg / 90))]++;
        }
      window.lkTest.sweeps.push(q);
    };
  }, [spot.css_x, spot.css_y, Math.round(55 * scale)]);
  await g.tap(`${board}/a1`);
  await g.settle(0.8);
  const sweeps = await page.evaluate(() => { window.lkTest.afterFrame = null; return window.lkTest.sweeps; });
  const drawing = sweeps.filter((q) => q.some((c) => c > 0) && !q.every((c) => c > 20));
  t.report("frames while the circle drew", drawing.length);
  assert.ok(drawing.length >= 1, `frames caught while the circle drew: ${drawing.length} of ${sweeps.length}`);
  t.step(`the circle while drawing, red samples per quarter from the top clockwise: ${JSON.stringify(drawing)}`);
  // Each quarter starts only once the ones before it (clockwise from the
  // top) have begun, and the sweep only grows.
  for (const q of drawing) {
    const first = q.findIndex((c) => c === 0);
    if (first >= 0) assert.ok(q.slice(first).every((c) => c === 0), `a sweep clockwise from the top: ${q}`);
  }
  assert.ok(drawing[0][3] === 0 && drawing[0][0] > 0, `the circle starts at the top: ${drawing[0]}`);
  const full = await ringAt(a1);
  assert.ok(full.every((c) => c > 20), `the whole circle is drawn round the sun: ${full}`);
  const other = await ringAt(b1);
  assert.ok(other.every((c) => c > 20), `and round the same place on the other picture: ${other}`);
  assert.ok(Math.abs(full[0] - full[3]) < full[0] * 0.35, `the ring is even all round: ${full}`);
  await g.shot("gallery-difference-found");
  t.step(`circle drawn round a1 and b1 (${full} red samples a quarter)`);

  // The other five differences, alternately on the left and the right
  // picture; each tap waits out the 0.6 s in which the puzzle takes no
  // taps, with room for slow frames.
  for (const spot of ["b2", "a3", "b4", "a5", "b6"]) {
    await g.tap(`${board}/${spot}`);
    await g.settle(1.5);
  }
  await g.untilFlag("code_arr", 6);
  await g.untilShown("zoom_container/zoom6", false);
  await g.untilShown("Bg1");
  assert.equal((await g.node("Bg1/pict6")).collider_enabled, false, "the solved frame takes no more taps");
  g.noErrors();
});

// ---- the picture swap's masks ------------------------------------------------------

// The gallery's picture swap: one picture shown by twelve pieces, each cut
// out of it by its own rounded sprite mask (the renderer's stencil), so the
// board shows between their corners; a selected piece is raised above the
// rest and, as its pulse grows it, covers the gap to its neighbour.
testCase("gallery_picture_swap_masks", async (t) => {
  assert.ok(fs.existsSync(path.join(gallerySite, "latchkey.wasm")), `no gallery site in ${gallerySite}`);
  const picture = decodePng(fs.readFileSync(path.join(gallerySite, "..", "..", "scenes", "gallery", "art",
    "swap_picture.png")));
  const server = await t.serve(gallerySite);
  const g = await t.open();
  const { page, scale } = g;
  await g.goto(`${server.origin}/`);
  await g.tap("Title/Play_Page/Play");
  await g.untilShown("Bg1");
  await g.settle(0.5);
  await g.tap("Bg1/pict11");
  await g.untilShown("zoom_container/zoom11");
  await g.settle(0.6);

  const board = "zoom_container/zoom11/board";
  const box = await page.locator("#canvas").boundingBox();
  const pieces = [];
  for (let k = 1; k <= 12; k++) pieces.push(await g.node(`${board}/b${k}`));
  // Piece 6 starts on slot 1 and piece 7 on slot 2, side by side.
  const [p6, p7] = [pieces[5], pieces[6]];
  const pitch = p7.css_x - p6.css_x;
  assert.ok(pitch > 20 && Math.abs(p7.css_y - p6.css_y) < 1, `slots 1 and 2 side by side (${pitch} css px apart)`);
  const dev = (n, dx = 0, dy = 0) => [Math.round((box.x + n.css_x + dx) * scale), Math.round((box.y + n.css_y + dy) * scale)];
  const differ = (a, b) => Math.max(...a.map((v, i) => Math.abs(v - b[i]))) > 40;
  const img = await g.shot("picture-swap-start");
  const at = (n, dx, dy) => img.at(...dev(n, dx, dy));
  const boardColour = at(p6, -pitch, 0);  // left of the grid, on the board

  // Every piece shows its own part of the one picture: its centre has the
  // colour of the picture's cell of the same number.
  for (let k = 1; k <= 12; k++) {
    const want = picture.at(120 * ((k - 1) % 4) + 60, 120 * Math.floor((k - 1) / 4) + 60);
    const got = at(pieces[k - 1], 0, 0);
    assert.ok(!differ(got, want), `piece ${k} shows cell ${k} of the picture: ${got} against ${want}`);
  }
  // Where four pieces meet, the masks' rounded corners leave the board showing.
  const corner = at(p6, pitch / 2, pitch / 2);
  assert.ok(!differ(corner, boardColour), `the board shows where four pieces meet: ${corner} against ${boardColour}`);
  // Piece 7 (slot 2) has the sun at its right edge, next to slot 3.
  const gap = at(p7, pitch / 2, 0);
  t.step(`pitch ${pitch} css px; board ${boardColour}, corner ${corner}, gap at rest ${gap}`);

  // Selected, the piece is raised: while its pulse grows it, it draws over
  // the gap to its neighbour, above the pieces at rest.
  await g.tap(`${board}/b7`);
  const [gx, gy] = dev(p7, pitch / 2, 0);
  const clip = { x: gx / scale - 2, y: gy / scale - 2, width: 4, height: 4 };
  let covered = null;
  for (let i = 0; i < 30 && !covered; i++) {
    const c = decodePng(await page.screenshot({ clip })).at(Math.round(2 * scale), Math.round(2 * scale));
    if (differ(c, boardColour) && differ(c, gap)) covered = c;
    else await page.waitForTimeout(40);
  }
  assert.ok(covered, "the raised piece covers the gap to its neighbour while it pulses");
  await g.shot("picture-swap-raised");
  t.step(`raised piece 7 drawn over the gap: ${covered}`);
  g.noErrors();
});

// ---- the studio's feeds -----------------------------------------------------------
// scenes/demo/feeds answered at 127.0.0.1:8765, the address the site's settings
// (scenes/demo/feeds.settings.json) give; the browser build opens the
// more-games popup by itself once its fifth icon has arrived.
const feedsRoot = fileURLToPath(new URL("../../scenes/demo/feeds", import.meta.url));
const feedsPort = 8765;

// The feed address is answered inside the browser context rather than by a
// server on that fixed port, so that several checkouts can run this test at
// once. Contexts that do not ask for the feeds see the address refuse.
async function routeFeeds(context, serve) {
  await context.route(`http://127.0.0.1:${feedsPort}/**`, (route) => {
    if (!serve) return route.abort("connectionrefused");
    const rel = decodeURIComponent(new URL(route.request().url()).pathname);
    const file = path.join(feedsRoot, path.normalize(rel));
    const cors = { "Access-Control-Allow-Origin": "*" };
    if (!file.startsWith(feedsRoot + path.sep) || !fs.existsSync(file) || !fs.statSync(file).isFile())
      return route.fulfill({ status: 404, headers: cors, body: "no such feed" });
    return route.fulfill({ status: 200, body: fs.readFileSync(file),
      headers: { ...cors, "Content-Type": file.endsWith(".png") ? "image/png" : "application/json" } });
  });
}

testCase("more_games_popup", async (t) => {
  const g = await t.open({ feeds: true });
  await g.goto(`${t.origin}/`);
  // The popup covers the title once the list is filled.
  await g.until("the popup over the title", () => !window.lkTest.node("Title").active_in_hierarchy, null, 20000);
  const list = "Game_Popup/Scroll View/Viewport/Content";
  // The list glides onto its first item (a share of the way each frame).
  const centreX = (g.viewport.width * g.scale) / 2;
  await g.until("the first item centred", ([p, cx]) => {
    const n = window.lkTest.node(p);
    return n.found && Math.abs(n.screen_x - cx) < 3;
  }, [`${list}/game1/game_icon`, centreX], 20000);
  await g.settle(0.5);
  const img = await g.shot("more-games");
  const games = JSON.parse(fs.readFileSync(path.join(feedsRoot, "gd/TVL_Popup.json"), "utf8")).slice(1, 6);
  let inWindow = 0;
  for (let i = 1; i <= 5; i++) {
    const icon = await g.node(`${list}/game${i}/game_icon`);
    assert.ok(icon.active_in_hierarchy, `item ${i} is shown`);
    const marker = games[i - 1].Play_Type === "Android" ? "playstore" : "play_web";
    assert.ok(await g.shown(`${list}/game${i}/${marker}`), `item ${i} is marked as a ${marker} game`);
    if (icon.screen_x < 0 || icon.screen_x >= img.width) continue;
    inWindow++;
    // The downloaded icon, not the scene's white placeholder, at the item's centre.
    const [r, gg, b] = img.at(Math.round(icon.screen_x), Math.round(icon.screen_y));
    assert.ok(!(r > 235 && gg > 235 && b > 235), `item ${i} shows its downloaded icon, not the placeholder (${r}, ${gg}, ${b})`);
  }
  assert.ok(inWindow >= 3, `${inWindow} items in the window`);
  // The centred item is the first on the first opening; its name is the caption.
  const centred = await g.node(`${list}/game1/game_icon`);
  const [r, gg, b] = img.at(Math.round(centred.screen_x), Math.round(centred.screen_y));
  const want = [224, 150, 60];  // the first game's light colour (tools/make_demo_feeds.py)
  assert.ok(Math.abs(r - want[0]) + Math.abs(gg - want[1]) + Math.abs(b - want[2]) < 40,
    `the centred item shows the first game's icon: (${r}, ${gg}, ${b})`);
  await expectText(g, img, "Game_Popup/Game_Type", new RegExp(games[0].Name));
  t.step("the more-games popup opened by itself with five games");
  // Closing it brings the title back.
  await g.tap("Game_Popup/close");
  await g.untilShown("Title");
  g.noErrors();
});

// A still screen presents nothing: 2 s after the title's first frame the page
// draws no frame while nothing changes, on the title and with the more-games
// popup open over it (its list eases by time and comes to rest). A frame
// counts when the page made a WebGL draw or clear call in it.
function countDrawnFrames() {
  let drawn = false, frames = 0;
  for (const C of [window.WebGLRenderingContext, window.WebGL2RenderingContext]) {
    if (!C) continue;
    for (const name of ["clear", "drawArrays", "drawElements"]) {
      const f = C.prototype[name];
      C.prototype[name] = function (...a) { drawn = true; return f.apply(this, a); };
    }
  }
  const tick = () => { if (drawn) frames++; drawn = false; requestAnimationFrame(tick); };
  requestAnimationFrame(tick);
  window.lkFramesDrawn = () => frames;
}

testCase("frames_at_rest", async (t) => {
  const still = async (g, what) => {
    await g.settle(2);
    const before = await g.on.evaluate(() => window.lkFramesDrawn());
    await g.settle(3);
    const drawn = (await g.on.evaluate(() => window.lkFramesDrawn())) - before;
    t.report(`frames drawn in 3 s at rest, ${what}`, drawn);
    assert.equal(drawn, 0, `${what} at rest draws no frame (${drawn} in 3 s)`);
  };
  const title = await t.open();
  await title.page.addInitScript(countDrawnFrames);
  await title.goto(`${t.origin}/`);
  await still(title, "the title");
  t.step("the title at rest draws nothing");

  const popup = await t.open({ feeds: true });
  await popup.page.addInitScript(countDrawnFrames);
  await popup.goto(`${t.origin}/`);
  await popup.until("the popup over the title", () => !window.lkTest.node("Title").active_in_hierarchy, null, 20000);
  await still(popup, "the more-games popup");
  t.step("the popup at rest over the title draws nothing");
  title.noErrors();
  popup.noErrors();
});

// The site the page reports through portal_call picks the advertisement
// provider at Play, from the ad-controller JSON the game read at start-up
// (answered inside the browser context at the distributor's address): three
// sites from the page itself, then three posted by a portal on another site
// whose page frames the game.
testCase("portal_ads", async (t) => {
  const controller = [{ gd_websites: "gd.example.net", cpm_websites: "cpm.example.net, www.cpm.example.net",
    a4g_websites: "a4g.example.net", adinplay_websites: "adinplay.example.net", others_ad: "adinplay_websites" }];
  // Three sites: one in cpm's list, one in a4g's, one in no list (the
  // controller's others_ad names adinplay).
  const sites = [["cpm.example.net", "cpm"], ["a4g.example.net", "a4g"], ["games.elsewhere.example", "adinplay"]];
  const ways = [
    { name: "page", open: () => t.open(), load: (g) => g.goto(`${t.origin}/`),
      reload: (g, label) => g.load(label, () => g.page.reload()),
      call: (g, d) => g.on.evaluate((domain) => window.latchkeyPortalCall(domain), d) },
    { name: "framed", open: () => openFramed(t), load: (g) => loadFramed(g, "framed", () => g.page.goto(g.portalUrl)),
      reload: (g, label) => loadFramed(g, label, () => g.page.reload()),
      call: (g, d) => g.page.evaluate((domain) => document.getElementById("game").contentWindow.postMessage(
        { type: "latchkey:portal_call", domain }, "*"), d) },
  ];
  for (const way of ways) {
    const g = await way.open();
    let reads = 0;
    // Registered after the feed route, so it answers first.
    await g.context.route(`http://127.0.0.1:${feedsPort}/gd/Ad_Controller.json`, (route) => {
      reads++;
      return route.fulfill({ status: 200, body: JSON.stringify(controller),
        headers: { "Access-Control-Allow-Origin": "*", "Content-Type": "application/json" } });
    });
    for (const [i, [domain, provider]] of sites.entries()) {
      if (i === 0) await way.load(g);
      else await way.reload(g, `${way.name} reload ${i}`);
      await g.until_(() => reads > i, "the game reading the ad controller at start-up");
      // A frame from another site gets no lasting storage here: the game says so once.
      if ((await g.record()).storage === "memory") {
        await g.untilShown("lk_dialog");
        await g.tap("lk_dialog/button0");
        await g.until("the dialog closed", () => !window.lkTest.node("lk_dialog").active_in_hierarchy, null);
      }
      await g.settle(0.3);
      await way.call(g, domain);
      await g.until(`portal_call(${domain}) delivered`, (d) => window.latchkeyPage.portalCalls.includes(d), domain);
      await g.tap("Title/Play_Page/Play");
      await g.on.locator("#ad").waitFor({ state: "visible", timeout: 5000 });
      assert.deepEqual((await g.record()).ads, [provider], `${way.name}: after Play on ${domain} the game called ${provider}'s function`);
      assert.equal(await g.on.locator("#ad .text").innerText(), `Advertisement (${provider})`);
      await g.shot(`${way.name}-ad-${provider}`);
      t.step(`${way.name}: ${domain} → ${provider}`);
    }
    g.noErrors();
  }
});

// ---- offline --------------------------------------------------------------------

// After a first visit the site plays without a network: the service worker
// keeps this build's files in a cache named after it, and a new build
// (another version in manifest.json) replaces that cache with its own; a
// visit with the network cut and the server gone starts, resumes the save
// and draws the room whole.
testCase("offline_second_visit", async (t) => {
  let version = null;  // when set, the version manifest.json gives
  const server = await t.serve(site, {
    "/manifest.json": (res) => {
      const m = JSON.parse(fs.readFileSync(path.join(site, "manifest.json"), "utf8"));
      if (version) m.version = version;
      res.writeHead(200, { "Content-Type": "application/json", "Cache-Control": "no-store" }).end(JSON.stringify(m));
    },
  });
  const built = JSON.parse(fs.readFileSync(path.join(site, "manifest.json"), "utf8")).version;
  const g = await t.open({ context: { serviceWorkers: "allow" } });
  const caches = () => g.page.evaluate(() => caches.keys());
  await g.goto(`${server.origin}/`, "first visit");
  await g.until("the offline copy ready", () => window.latchkeyPage.offline === "ready", null, 30000);
  assert.deepEqual(await caches(), [`latchkey-${built}`], "one cache, named after the build");
  await g.tap("Title/Play_Page/Play");
  await g.untilShown("Bg1");
  await g.settle(0.4);
  await g.tap("Bg1/go_3");
  await g.untilShown("Bg3");
  await g.settle(0.4);
  const before = await g.record();
  await g.tap("Bg3/door1");
  await g.untilFlag("door_arr", 1);
  // The drawer's save stored: a flush asked for after it has finished.
  await g.page.waitForFunction((n) => window.latchkeyPage.syncsDone > n, before.syncsDone, { timeout: 10000 });
  await g.settle(0.5);
  const stored = (await g.record()).syncsDone;
  await g.page.evaluate(() => window.SyncFiles());
  await g.page.waitForFunction((n) => window.latchkeyPage.syncsDone > n, stored, { timeout: 10000 });
  t.step("first visit: played to the open drawer; the offline copy is kept");

  version = "nextbuild0000001";
  await g.load("a new build", () => g.page.reload());
  await g.until("the new build's copy ready", () => window.latchkeyPage.offline === "ready", null, 30000);
  let keys = await caches();
  for (let i = 0; i < 40 && keys.length !== 1; i++) {
    await g.settle(0.1);
    keys = await caches();
  }
  assert.deepEqual(keys, ["latchkey-nextbuild0000001"], "the new build's cache replaced the old one");

  // The network cut, and the server gone with it.
  server.closeAllConnections();
  await new Promise((resolve) => server.close(resolve));
  await g.context.setOffline(true);
  await g.load("offline visit", () => g.page.reload());
  assert.ok(await g.shown("Title/Play_Page/Resume"), "offline, the title offers to resume the save");
  await g.tap("Title/Play_Page/Resume");
  await g.untilShown("Bg1");
  await g.until("the room drawn", () => !window.latchkeyPage.waiting, null);
  await g.settle(0.5);
  const room = await g.shot("offline-room");
  assert.ok(litShare(room) > 0.9, `offline, the room is drawn whole (${(100 * litShare(room)).toFixed(0)} % lit)`);
  assert.equal(await g.flag("door_arr", 1), 1, "the drawer opened online is open offline");
  await g.tap("Bg1/go_3");
  await g.untilShown("Bg3");
  await g.until("the wall drawn", () => !window.latchkeyPage.waiting, null);
  assert.equal((await g.node("Bg3")).pictures_arriving, 0, "offline, another wall's pictures come from the copy");
  t.step("offline: resumed, the room and another wall drawn from the copy");
  g.noErrors();
});

// ---- the engine's download -------------------------------------------------------

// The engine and the game's code (the .wasm and the .js glue, gzip -9) stay
// within the 507,000 bytes they were given; the scene's data is not counted.
const codeBudget = 507000;
testCase("code_size", async (t) => {
  const sizes = Object.fromEntries(["latchkey.wasm", "latchkey.js"].map(
    (f) => [f, zlib.gzipSync(fs.readFileSync(path.join(site, f)), { level: 9 }).length]));
  const total = sizes["latchkey.wasm"] + sizes["latchkey.js"];
  t.report("engine and game code, gzip -9", { ...sizes, total, budget: codeBudget });
  assert.ok(total <= codeBudget, `wasm + js are ${total} bytes gzip -9, over the ${codeBudget} they may take`);
});

// ---- the run -------------------------------------------------------------------

async function main() {
  for (const dir of [site, probeSite])
    assert.ok(fs.existsSync(path.join(dir, "latchkey.wasm")), `no site in ${dir}: run tools/build_web.sh first`);
  fs.rmSync(shotsDir, { recursive: true, force: true });
  fs.mkdirSync(shotsDir, { recursive: true });
  const wanted = (process.env.LATCHKEY_WEB_CASES || "").split(",").filter(Boolean);
  for (const w of wanted) assert.ok(cases.some((c) => c.name === w), `no case named ${w}`);
  const chosen = cases.filter((c) => !wanted.length || wanted.includes(c.name));

  const args = ["--disable-gpu", "--disable-background-networking", "--disable-component-update",
    "--disable-sync", "--no-first-run", "--autoplay-policy=user-gesture-required"];
  if (process.getuid?.() === 0) args.push("--no-sandbox");
  const browser = await chromium.launch({ executablePath: chromiumPath(), headless: true, args });
  const siteServer = await serve(site);
  const summary = { cases: {}, figures: {}, sizes: {}, shots: shotsDir };
  let passed = 0, failed = 0;
  try {
    for (const c of chosen) {
      const t = {
        name: c.name, browser, origin: siteServer.origin, steps: [], closers: [],
        step: (text) => t.steps.push(text),
        report: (key, value) => { summary.figures[`${c.name}: ${key}`] = value; },
        open: (options) => openGame(browser, t, options),
        serve: async (root, routes, headers) => {
          const s = await serve(root, routes, headers);
          t.closers.push(() => { s.closeAllConnections(); s.close(); });
          return s;
        },
      };
      const t0 = Date.now();
      try {
        await c.run(t);
        passed++;
        summary.cases[c.name] = { ok: true, seconds: (Date.now() - t0) / 1000 };
        console.log(`case ${c.name}: passed (${((Date.now() - t0) / 1000).toFixed(1)} s)`);
      } catch (e) {
        failed++;
        summary.cases[c.name] = { ok: false, error: String(e && e.message ? e.message : e) };
        console.error(`case ${c.name}: FAILED: ${e.stack || e}`);
        console.error(`  steps done: ${t.steps.length ? "\n    " + t.steps.join("\n    ") : "none"}`);
      } finally {
        for (const close of t.closers.reverse()) await Promise.resolve().then(close).catch(() => {});
      }
    }
  } finally {
    await browser.close();
    siteServer.closeAllConnections();
    siteServer.close();
  }
  for (const f of ["latchkey.wasm", "latchkey.js", "latchkey.data"]) {
    const file = path.join(site, f);
    if (!fs.existsSync(file)) continue;
    const bytes = fs.readFileSync(file);
    summary.sizes[f] = { bytes: bytes.length, gzip9: zlib.gzipSync(bytes, { level: 9 }).length };
  }
  console.log(JSON.stringify(summary, null, 2));
  console.log(`web test: ${passed} passed, ${failed} failed`);
  return failed;
}

main().then(
  (failed) => process.exit(failed ? 1 : 0),
  (e) => {
    console.error(`web test failed: ${e.stack || e}`);
    process.exit(1);
  }
);
