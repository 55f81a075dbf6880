// The browser build played in real Chromium: the site is served from
// 127.0.0.1, loaded, tapped with the mouse and with a finger, reloaded, and
// checked through screenshots, the page's record (window.latchkeyPage) and
// the browser's IndexedDB.
//
//   node web_test.mjs SITE_DIR PROBE_DIR [SHOTS_DIR]
//
// SITE_DIR is the game built on the test room (tools/build_web.sh --scene
// tests/web/fixture); PROBE_DIR is tests/web/backend_probe.cpp built the
// same way, which exercises HTTP, page functions, links, page messages and
// audio from inside the game loop. tests/web/run.sh builds both and runs this.
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import fs from "node:fs";
import http from "node:http";
import path from "node:path";
import zlib from "node:zlib";
import { chromium } from "playwright-core";

const site = path.resolve(process.argv[2] || "build-web/site-test");
const probeSite = path.resolve(process.argv[3] || "build-web/probe");
const shotsDir = path.resolve(process.argv[4] || path.join(site, "..", "web-shots"));
const saveFile = "/data/Tavlo_template_v33.txt";

// CSS pixels of the window, and device pixels per CSS pixel: a window that is
// not 16:9 and a high-density screen, so layout and input scaling both count.
const viewport = { width: 1000, height: 700 };
const scale = 2;

const colours = {
  play: ([r, g, b]) => g > 150 && r < 60 && b < 60,
  resume: ([r, g, b]) => b > 200 && r < 40 && g > 50 && g < 130,
  room: ([r, g, b]) => r > 200 && g > 100 && g < 180 && b < 60,
};

// ---- a static server on 127.0.0.1 -------------------------------------------

const types = {
  ".html": "text/html; charset=utf-8",
  ".js": "text/javascript; charset=utf-8",
  ".wasm": "application/wasm",
  ".data": "application/octet-stream",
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

function serve(root) {
  const server = http.createServer((req, res) => {
    const url = new URL(req.url, "http://127.0.0.1");
    if (probeRoutes[url.pathname]) return probeRoutes[url.pathname](res);
    const name = url.pathname === "/" ? "/index.html" : decodeURIComponent(url.pathname);
    const file = path.join(root, path.normalize(name));
    if (!file.startsWith(root + path.sep) || !fs.existsSync(file) || !fs.statSync(file).isFile()) {
      res.writeHead(404).end("not found");
      return;
    }
    res.writeHead(200, {
      "Content-Type": types[path.extname(file)] || "application/octet-stream",
      "Cache-Control": "no-store",
    });
    fs.createReadStream(file).pipe(res);
  });
  return new Promise((resolve) => server.listen(0, "127.0.0.1", () => resolve(server)));
}

// The backend probe: its routine reports through the page function probe_done.
async function probeBackend(browser) {
  const server = await serve(probeSite);
  const context = await browser.newContext({ viewport });
  try {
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
      window.open = (url, target) => { window.openedLinks.push([url, target]); return null; };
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
    assert.deepEqual(links, [[r.link, "_blank"]],
      "a link with quotes, a backslash, </script> and line breaks opens as itself in a new tab");

    assert.equal(r.portal_delivered, "1");
    assert.deepEqual(r.message, { target: "ProbeRoot", method: "portal_call", text: "games.example" },
      "portal_call from the page reaches the game, addressed to the scene root");
    assert.deepEqual([r.audio_playing, r.audio_after_stop], [true, false],
      "a sound counts as playing from the call on, and stops");
    assert.deepEqual(errors, [], "no script errors in the probe page");
    probeSeen = Object.keys(r);
  } finally {
    await context.close();
    server.closeAllConnections();
    server.close();
  }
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

// The bounding box (device pixels) of the pixels that pass `test`, or null.
function findColour(img, test) {
  let x0 = Infinity, y0 = Infinity, x1 = -1, y1 = -1, n = 0;
  for (let y = 0; y < img.height; y += 2)
    for (let x = 0; x < img.width; x += 2)
      if (test(img.at(x, y))) {
        n++;
        x0 = Math.min(x0, x); y0 = Math.min(y0, y); x1 = Math.max(x1, x); y1 = Math.max(y1, y);
      }
  return n < 20 ? null : { x0, y0, x1, y1, cx: (x0 + x1) / 2, cy: (y0 + y1) / 2 };
}

// ---- the run -------------------------------------------------------------------

function chromiumPath() {
  if (process.env.CHROMIUM) return process.env.CHROMIUM;
  try {
    return execFileSync("sh", ["-c", "command -v chromium"], { encoding: "utf8" }).trim();
  } catch {
    throw new Error("chromium is not on PATH (set CHROMIUM to its path)");
  }
}

const timings = {};
let probeSeen = [];
let shotCount = 0;

async function main() {
  for (const dir of [site, probeSite])
    assert.ok(fs.existsSync(path.join(dir, "latchkey.wasm")), `no site in ${dir}: run tools/build_web.sh first`);
  fs.mkdirSync(shotsDir, { recursive: true });
  const server = await serve(site);
  const origin = `http://127.0.0.1:${server.address().port}`;
  const args = ["--disable-gpu", "--disable-background-networking", "--disable-component-update",
    "--disable-sync", "--no-first-run", "--autoplay-policy=user-gesture-required"];
  if (process.getuid?.() === 0) args.push("--no-sandbox");
  const browser = await chromium.launch({ executablePath: chromiumPath(), headless: true, args });
  try {
    const context = await browser.newContext({ viewport, deviceScaleFactor: scale, hasTouch: true });
    const page = await context.newPage();
    const console_lines = [];
    const page_errors = [];
    page.on("console", (m) => console_lines.push(`${m.type()}: ${m.text()}`));
    page.on("pageerror", (e) => page_errors.push(String(e)));

    const shot = async (name) => {
      const file = path.join(shotsDir, `${String(++shotCount).padStart(2, "0")}-${name}.png`);
      const img = decodePng(await page.screenshot({ path: file }));
      assert.equal(img.width, viewport.width * scale, "screenshots are in device pixels");
      return img;
    };
    const record = () => page.evaluate(() => JSON.parse(JSON.stringify(window.latchkeyPage)));
    const load = async (label, how) => {
      const t0 = Date.now();
      await how();
      await page.waitForFunction(() => window.latchkeyPage && window.latchkeyPage.ready, null, { timeout: 60000 });
      const r = await record();
      timings[label] = { first_frame_ms: Math.round(r.firstFrameMs), wall_ms: Date.now() - t0 };
      assert.deepEqual(r.errors, [], "the page reported no failure");
      return r;
    };
    // Taps at a device-pixel point of the screenshots.
    const click = (p) => page.mouse.click(p.cx / scale, p.cy / scale);
    const touch = (p) => page.touchscreen.tap(p.cx / scale, p.cy / scale);
    // Polls screenshots until `colour` shows (the game reacts on a later frame).
    const waitFor = async (name, colour, timeout = 5000) => {
      const end = Date.now() + timeout;
      for (;;) {
        const img = await shot(name);
        const box = findColour(img, colour);
        if (box || Date.now() > end) return { img, box };
        await page.waitForTimeout(100);
      }
    };
    const storedSave = () => page.evaluate((key) => new Promise((resolve, reject) => {
      const open = indexedDB.open("/data");
      open.onerror = () => reject(open.error);
      open.onsuccess = () => {
        const db = open.result;
        if (!db.objectStoreNames.contains("FILE_DATA")) return resolve(null);
        const get = db.transaction("FILE_DATA").objectStore("FILE_DATA").get(key);
        get.onsuccess = () => resolve(get.result ? get.result.contents.length : null);
        get.onerror = () => reject(get.error);
      };
    }), saveFile);

    // 1. First visit: the title, with play and no resume (nothing saved yet).
    let r = await load("first visit", () => page.goto(`${origin}/`));
    let title = await shot("title-first-visit");
    const play = findColour(title, colours.play);
    assert.ok(play, "the title's play button is drawn");
    assert.equal(findColour(title, colours.resume), null, "no resume button before anything was saved");
    // Where the layout puts it: the canvas matches the window's width
    // (1280 reference pixels across), centred; the button is 240 x 100 at (-250, -120).
    const px = (viewport.width * scale) / 1280;
    const expect = { cx: viewport.width * scale / 2 - 250 * px, cy: viewport.height * scale / 2 + 120 * px };
    assert.ok(Math.abs(play.cx - expect.cx) < 4 && Math.abs(play.cy - expect.cy) < 4,
      `play button centred at (${play.cx}, ${play.cy}), expected (${expect.cx}, ${expect.cy})`);
    assert.ok(Math.abs(play.x1 - play.x0 - 240 * px) < 6, `play button ${play.x1 - play.x0} px wide`);
    await page.waitForFunction(() => window.latchkeyPage.syncsDone >= 1, null, { timeout: 10000 });
    r = await record();
    assert.ok(r.syncCalls >= 1, "the first start saves and asks the page to keep it");
    assert.deepEqual(r.portalCalls, ["127.0.0.1"], "portal_call got the page's host name once the game was ready");

    // 2. A tap just beside the button does nothing; a tap on it plays.
    await click({ cx: play.x0 - 10 * scale, cy: play.cy });
    await page.waitForTimeout(300);
    title = await shot("tap-beside-play");
    assert.ok(findColour(title, colours.play), "a tap beside the button leaves the title up");
    assert.equal(findColour(title, colours.room), null, "a tap beside the button does not play");
    const before = await record();
    await click(play);
    let { box: room } = await waitFor("room-after-play", colours.room);
    assert.ok(room, "tapping where the play button is drawn shows the room");
    assert.equal(findColour(await shot("room"), colours.play), null, "the title is gone");

    // The room's background saved on showing; the page flushed it to IndexedDB.
    await page.waitForFunction((n) => window.latchkeyPage.syncsDone > n, before.syncsDone, { timeout: 10000 });
    r = await record();
    assert.ok(r.syncCalls > before.syncCalls, "SyncFiles was called after the save");
    assert.ok((await storedSave()) > 0, `${saveFile} is in the browser's lasting storage`);
    assert.deepEqual(r.syncErrors, []);

    // Calls during a flush fold into one more flush; hiding the page flushes.
    const s0 = await record();
    await page.evaluate(() => { for (let i = 0; i < 5; i++) window.SyncFiles(); });
    await page.waitForFunction((n) => window.latchkeyPage.syncsDone >= n + 2, s0.syncsDone, { timeout: 10000 });
    await page.waitForTimeout(200);
    const s1 = await record();
    assert.equal(s1.syncCalls - s0.syncCalls, 5);
    assert.equal(s1.syncsStarted - s0.syncsStarted, 2, "five calls at once make two flushes, one after the other");
    await page.evaluate(() => {
      Object.defineProperty(document, "visibilityState", { value: "hidden", configurable: true });
      document.dispatchEvent(new Event("visibilitychange"));
      delete document.visibilityState;
    });
    await page.waitForFunction((n) => window.latchkeyPage.syncsDone > n, s1.syncsDone, { timeout: 10000 });
    assert.equal((await record()).syncCalls, s1.syncCalls, "the page flushed on hiding by itself");
    assert.ok(!console_lines.some((l) => l.includes("syncfs operations in flight")), "never two flushes at once");

    // The tap unlocked the audio; the room's music plays from the decoded WAV.
    await page.waitForFunction(() => {
      const a = window.Module.lkAudio;
      return a && a.ctx.state === "running" && a.players.Bg_snd && a.players.Bg_snd.source;
    }, null, { timeout: 10000 });

    // 3. Reload: the save comes back from IndexedDB before the game starts,
    // so the title offers resume; a finger on it returns to the room.
    await load("reload", () => page.reload());
    title = await shot("title-after-reload");
    const resume = findColour(title, colours.resume);
    assert.ok(resume, "after a reload the title offers resume (the save survived)");
    await touch(resume);
    ({ box: room } = await waitFor("room-after-resume", colours.room));
    assert.ok(room, "a finger on resume shows the room");

    // 4. A page without SyncFiles: the game logs it and goes on.
    await load("reload without SyncFiles", () => page.reload());
    await page.evaluate(() => { delete window.SyncFiles; });
    const again = findColour(await shot("title-second-reload"), colours.resume);
    assert.ok(again, "resume is offered again");
    await click(again);
    ({ box: room } = await waitFor("room-without-sync", colours.room));
    assert.ok(room, "the game goes on without SyncFiles");
    assert.ok(console_lines.some((l) => l.includes("page function 'SyncFiles' is missing")),
      "a missing page function is logged");

    // 5. The advertisement stand-ins: an overlay that a close button removes.
    await page.evaluate(() => window.cpm_ad_fun());
    await page.locator("#ad").waitFor({ state: "visible" });
    await shot("advertisement");
    await page.click("#ad .close");
    await page.locator("#ad").waitFor({ state: "hidden" });
    assert.deepEqual((await record()).ads, ["cpm"]);

    assert.deepEqual(page_errors, [], "no script errors in the page");
    await context.close();

    await probeBackend(browser);
  } finally {
    await browser.close();
    server.close();
  }
}

const started = Date.now();
main().then(
  () => {
    const sizes = {};
    for (const f of ["latchkey.wasm", "latchkey.js", "latchkey.data"]) {
      const bytes = fs.readFileSync(path.join(site, f));
      sizes[f] = { bytes: bytes.length, gzip9: zlib.gzipSync(bytes, { level: 9 }).length };
    }
    console.log(JSON.stringify({ ok: true, seconds: (Date.now() - started) / 1000, timings, sizes, probe: probeSeen, shots: shotsDir }, null, 2));
  },
  (e) => {
    console.error(`web test failed: ${e.stack || e}`);
    console.error(`screenshots so far: ${shotsDir}`);
    process.exit(1);
  }
);
