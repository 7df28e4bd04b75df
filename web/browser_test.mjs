// The page in a real browser: headless Chromium loads it from a local server, taps to play, checks
// that the cover and the home draw, buys with taps on the canvas, reloads and finds the balance
// still there. Any page error fails the run. Usage: node web/browser_test.mjs PAGE_FOLDER
// Prints "N passed, N failed" last and exits 1 when any check failed.
import { execFileSync } from 'node:child_process';
import { mkdtempSync, rmSync, symlinkSync, writeFileSync } from 'node:fs';
import { request } from 'node:http';
import os from 'node:os';
import path from 'node:path';
import puppeteer from 'puppeteer-core';
import { PNG } from 'pngjs';
import { serve } from './serve.mjs';

const root = process.argv[2];
if (!root) {
  console.error('usage: node web/browser_test.mjs PAGE_FOLDER');
  process.exit(2);
}
const shots = process.env.WOBBLE_WEB_SHOTS || '';  // a folder to keep the screenshots in
const W = 1280, H = 720;

let passed = 0, failed = 0;
function check(name, ok, detail = '') {
  if (ok) passed++;
  else failed++;
  console.log(`${ok ? 'ok  ' : 'FAIL'} ${name}${detail ? ': ' + detail : ''}`);
  return ok;
}

function chromiumPath() {
  if (process.env.CHROMIUM) return process.env.CHROMIUM;
  return execFileSync('sh', ['-c', 'command -v chromium'], { encoding: 'utf8' }).trim();
}

/// Share of the picture's pixels within `tol` of the colour [r, g, b].
function share(png, [r, g, b], tol = 12) {
  let n = 0;
  for (let i = 0; i < png.data.length; i += 4) {
    const d = png.data;
    if (Math.abs(d[i] - r) <= tol && Math.abs(d[i + 1] - g) <= tol && Math.abs(d[i + 2] - b) <= tol) n++;
  }
  return n / (png.width * png.height);
}

/// How many distinct colours (to 4 bits a channel) the picture has: a blank or stuck frame has few.
function colours(png) {
  const seen = new Set();
  for (let i = 0; i < png.data.length; i += 4)
    seen.add(((png.data[i] >> 4) << 8) | ((png.data[i + 1] >> 4) << 4) | (png.data[i + 2] >> 4));
  return seen.size;
}

async function shot(page, name) {
  const buf = await page.screenshot({ type: 'png' });
  if (shots) writeFileSync(path.join(shots, name + '.png'), buf);
  return PNG.sync.read(Buffer.from(buf));
}

const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

async function waitFor(page, fn, timeoutMs, ...args) {
  try {
    await page.waitForFunction(fn, { timeout: timeoutMs, polling: 50 }, ...args);
    return true;
  } catch {
    return false;
  }
}

/// The centre of a UI element in CSS pixels, or null.
async function locate(page, uiPath) {
  return page.evaluate((p) => {
    const out = Module._malloc(8);
    const found = Module.ccall('wobble_locate', 'number', ['string', 'number'], [p, out]);
    const x = Module.HEAPF32[out >> 2], y = Module.HEAPF32[(out >> 2) + 1];
    Module._free(out);
    const canvas = Module.canvas;
    const scale = canvas.getBoundingClientRect().width / canvas.width;
    return found ? { x: x * scale, y: y * scale } : null;
  }, uiPath);
}

/// Taps the UI element once it is there (a panel may still be opening), at most `timeoutMs` on.
async function tap(page, uiPath, timeoutMs = 15000) {
  const until = Date.now() + timeoutMs;
  let at = await locate(page, uiPath);
  while (!at && Date.now() < until) {
    await sleep(100);
    at = await locate(page, uiPath);
  }
  if (!at) return false;
  await sleep(300);  // its opening motion settles
  at = await locate(page, uiPath);
  if (!at) return false;
  // A finger held for a few frames, as a child's tap is.
  await page.touchscreen.touchStart(at.x, at.y);
  await sleep(150);
  await page.touchscreen.touchEnd();
  return true;
}

/// Waits until the UI element is gone (a closed panel); false when it stays.
async function gone(page, uiPath, timeoutMs = 15000) {
  const until = Date.now() + timeoutMs;
  while (Date.now() < until) {
    if (!(await locate(page, uiPath))) return true;
    await sleep(100);
  }
  return false;
}

const coin = (page) => page.evaluate(() => Module.ccall('wobble_setting_int', 'number', ['string', 'number'], ['coin', -1]));

/// Loads (or reloads) the page, taps the cover and waits for the home. Returns the page's times.
async function startGame(page, url, label) {
  await page.goto(url, { waitUntil: 'load' });
  const ready = await waitFor(page, () => window.wobbleTimes && window.wobbleTimes.ready, 60000);
  check(`${label}: the page loads its files and shows the tap picture`, ready);
  if (!ready) return null;
  await sleep(600);  // the picture's fade-in
  const cover = await shot(page, `${label}-cover`);
  // The sky behind the cover and the pet's pink body.
  const sky = share(cover, [0xbd, 0xe8, 0xff]), pet = share(cover, [0xff, 0xb8, 0xd9]);
  check(`${label}: the cover draws the sky and the pet`, sky > 0.4 && pet > 0.03, `sky ${sky.toFixed(2)} pet ${pet.toFixed(2)}`);
  await page.mouse.click(W / 2, H / 2);
  const home = await waitFor(page, () => window.wobbleTimes.home || window.wobbleTimes.failed, 60000);
  const failure = await page.evaluate(() => window.wobbleTimes.failed || '');
  check(`${label}: the tap starts the game and the home comes`, home && !failure, failure);
  return page.evaluate(() => ({ ...window.wobbleTimes }));
}

/// The server answers only for files inside the page folder, whatever the path says.
async function serverChecks(port, outside) {
  // Raw paths: fetch would tidy the dots away before the server saw them.
  const get = (p, method = 'GET') => new Promise((resolve, reject) => {
    const req = request({ host: '127.0.0.1', port, path: p, method }, (res) => {
      res.resume();
      resolve(res.statusCode);
    });
    req.on('error', reject);
    req.end();
  });
  const cases = [
    ['/', 200], ['/index.html', 200], ['/index.html?v=1', 200], ['/no-such-file', 404],
    // The build folder's CMakeCache.txt sits just outside the page folder.
    ['/../CMakeCache.txt', 404], ['/%2e%2e/CMakeCache.txt', 404], ['/..%2fCMakeCache.txt', 404],
    ['/%2e%2e%2f%2e%2e%2f%2e%2e%2fetc/passwd', 404], ['/..\\CMakeCache.txt', 404], ['/index.html%00.png', 404],
    ['/%E0%A4%A', 404], [`/${outside}`, 404],
  ];
  const wrong = [];
  for (const [p, want] of cases) {
    const got = await get(p);
    if (got !== want) wrong.push(`${p} gave ${got}, not ${want}`);
  }
  const post = await get('/index.html', 'POST');
  if (post !== 405) wrong.push(`POST gave ${post}, not 405`);
  check('the server serves the page folder and nothing outside it', wrong.length === 0, wrong.join('; '));
  check('the server listens on 127.0.0.1 only', server.address().address === '127.0.0.1');
}

let server;
async function main() {
  server = await serve(root, 0);
  const url = `http://127.0.0.1:${server.address().port}/index.html`;
  // A link in the folder that leads outside it must not be followed.
  const outsideDir = mkdtempSync(path.join(os.tmpdir(), 'wobble-outside-'));
  writeFileSync(path.join(outsideDir, 'secret.txt'), 'not for the page');
  const link = path.join(root, 'outside-link.txt');
  rmSync(link, { force: true });
  symlinkSync(path.join(outsideDir, 'secret.txt'), link);
  try {
    await serverChecks(server.address().port, 'outside-link.txt');
  } finally {
    rmSync(link, { force: true });
    rmSync(outsideDir, { recursive: true, force: true });
  }
  const profile = mkdtempSync(path.join(os.tmpdir(), 'wobble-chromium-'));
  const args = [
    '--enable-unsafe-swiftshader', '--disable-background-networking', '--disable-component-update',
    '--disable-sync', '--no-first-run', '--disable-quic', '--autoplay-policy=user-gesture-required',
    `--window-size=${W},${H}`,
  ];
  if (process.getuid?.() === 0) args.push('--no-sandbox');  // Chromium refuses to run as root otherwise
  const browser = await puppeteer.launch({
    executablePath: chromiumPath(), headless: true, userDataDir: profile, args,
    defaultViewport: { width: W, height: H, hasTouch: true },
  });
  const errors = [];
  try {
    const page = await browser.newPage();
    page.on('pageerror', (e) => errors.push('page error: ' + e.message));
    page.on('console', (m) => {
      const text = m.text();
      if (m.type() === 'error' || text.startsWith('[error]')) errors.push('console: ' + text);
    });
    page.on('requestfailed', (r) => errors.push('request failed: ' + r.url()));

    const times = await startGame(page, url, 'first load');
    if (times) {
      await sleep(1500);  // the home's entrance settles
      const home = await shot(page, 'home');
      // The home: the kitchen's warm wall, the pet's pink, and the coin counter's yellow.
      const wall = share(home, [0xff, 0xf4, 0xd6], 20), pet = share(home, [0xff, 0xb8, 0xd9], 20);
      const coinYellow = share(home, [0xff, 0xd8, 0x3a], 20);
      check('the home draws its room, the pet and the coins', wall > 0.02 && pet > 0.005 && coinYellow > 0.0005,
        `wall ${wall.toFixed(3)} pet ${pet.toFixed(3)} coin ${coinYellow.toFixed(4)}`);
      const canvasSize = await page.evaluate(() => [Module.canvas.width, Module.canvas.height]);
      check('the canvas fills the window', canvasSize[0] === W && canvasSize[1] === H, canvasSize.join('x'));

      // Frame figures: the game's own work per frame, and the browser's frame interval.
      await page.evaluate(() => Module.ccall('wobble_frame_stats', null, ['number'], [Module._malloc(16)]));
      const rafMs = await page.evaluate(() => new Promise((resolve) => {
        const stamps = [];
        const step = (t) => { stamps.push(t); if (stamps.length < 121) requestAnimationFrame(step); else resolve((stamps[120] - stamps[0]) / 120); };
        requestAnimationFrame(step);
      }));
      const work = await page.evaluate(() => {
        const out = Module._malloc(16);
        Module.ccall('wobble_frame_stats', null, ['number'], [out]);
        const r = [Module.HEAPF64[out >> 3], Module.HEAPF64[(out >> 3) + 1]];
        Module._free(out);
        return r;
      });
      console.log(`figures: page load to tap picture ${times.ready.toFixed(0)} ms, tap to the home's first frame ` +
        `${(times.home - times.tap).toFixed(0)} ms; home frame interval ${rafMs.toFixed(2)} ms, ` +
        `game work ${(work[1] / Math.max(1, work[0])).toFixed(2)} ms a frame over ${work[0]} frames`);

      // Resizing to portrait: the canvas and the game follow.
      await page.setViewport({ width: 540, height: 960, hasTouch: true });
      const followed = await waitFor(page, () => Module.canvas.width === 540 && Module.canvas.height === 960, 5000);
      check('the canvas follows a turn to portrait', followed);
      await sleep(500);
      const portrait = await shot(page, 'home-portrait');
      check('the home draws in portrait', share(portrait, [0xff, 0xb8, 0xd9], 20) > 0.003);
      await page.setViewport({ width: W, height: H, hasTouch: true });
      await waitFor(page, () => Module.canvas.width === 1280, 5000);
      await sleep(500);

      // A round trip by taps: the food shop, a cookie, and back to the room.
      const before = await coin(page);
      check('a new game starts with coins', before >= 5, `coin ${before}`);
      check('tapping the food shop', await tap(page, '/CanvasMenu/MainUI/ShopFood'));
      check('tapping the cookie\'s buy button', await tap(page, '/CanvasMenu/PanelShopFood/Body/Items/Cookie/Buy'));
      await waitFor(page, (b) => Module.ccall('wobble_setting_int', 'number', ['string', 'number'], ['coin', -1]) !== b, 5000, before);
      const after = await coin(page);
      check('the cookie costs coins', after < before, `${before} -> ${after}`);
      check('tapping the panel\'s close button', await tap(page, '/CanvasMenu/PanelShopFood/Body/Close'));
      check('the panel closes', await gone(page, '/CanvasMenu/PanelShopFood'));
      await sleep(300);
      const room = await shot(page, 'home-after-shop');
      check('the room is back after the shop', share(room, [0xff, 0xf4, 0xd6], 20) > 0.02);

      // Into a minigame through the menu and the curtain, and home again with its home button.
      const scene = () => page.evaluate(() => Module.ccall('wobble_scene', 'string', [], []));
      check('tapping the minigames button', await tap(page, '/CanvasMenu/MainUI/Minigames'));
      check('tapping the first game\'s card', await tap(page, '/CanvasMenu/PanelSelectGame/Body/Games/IconsGrid/Icon-MgPetWhack-Landscape'));
      const inGame = await waitFor(page, () => Module.ccall('wobble_scene', 'string', [], []) === 'MgPetWhackLandscape', 20000);
      check('the curtain brings the minigame', inGame, await scene());
      await sleep(2500);
      const game = await shot(page, 'minigame');
      check('the minigame draws, not the home', share(game, [0xff, 0xf4, 0xd6], 20) < 0.1 && colours(game) > 50,
        `wall ${share(game, [0xff, 0xf4, 0xd6], 20).toFixed(3)}, ${colours(game)} colours`);
      check('tapping the minigame\'s home button', await tap(page, '/CanvasMinigame/HomeButton'));
      const back = await waitFor(page, () => Module.ccall('wobble_scene', 'string', [], []) === 'Home', 20000);
      check('the curtain brings the home back', back, await scene());
      await sleep(2000);

      // Another tab in front hides the page (the game pauses); back in front, it plays on.
      const other = await browser.newPage();
      await other.bringToFront();
      const hidden = await waitFor(page, () => document.visibilityState === 'hidden', 5000);
      await sleep(500);
      await page.bringToFront();
      await other.close();
      await waitFor(page, () => document.visibilityState === 'visible', 5000);
      await page.evaluate(() => { const o = Module._malloc(16); Module.ccall('wobble_frame_stats', null, ['number'], [o]); Module._free(o); });
      await sleep(1000);
      const framesAfter = await page.evaluate(() => {
        const o = Module._malloc(16);
        Module.ccall('wobble_frame_stats', null, ['number'], [o]);
        const n = Module.HEAPF64[o >> 3];
        Module._free(o);
        return n;
      });
      check('hidden behind another tab, then playing again in front', hidden && framesAfter > 5, `${framesAfter} frames after`);

      // The balance reaches the browser's storage by itself soon after; then a reload keeps it.
      const saved = await waitFor(page, () => !Module.wobbleUnsaved(), 3000);
      check('the settings reach the browser\'s storage within 3 s', saved);
      const again = await startGame(page, url, 'reload');
      if (again) {
        const kept = await coin(page);
        check('the balance is kept across the reload', kept === after, `${after} before, ${kept} after`);
      }
    }
  } finally {
    await browser.close();
    server.close();
    rmSync(profile, { recursive: true, force: true });
  }
  check('no page errors', errors.length === 0, errors.slice(0, 5).join(' | '));
}

try {
  await main();
} catch (e) {
  check('the browser test ran to its end', false, String(e && e.stack || e));
}
console.log(`${passed} passed, ${failed} failed`);
process.exit(failed ? 1 : 0);
