// The browser version in headless Chromium (the machine's own, found on PATH
// or in TUMBAROO_CHROMIUM), served from 127.0.0.1 by this test, offline:
//   - the page loads and the logo, the splash and the menu appear on the
//     canvas, in that order (each compared with its picture from the page's
//     own data);
//   - NEW GAME and clicks start a game and send a clown in, with the mouse
//     held by the game; the game is played to its end over a table of low
//     scores kept in the page's storage beforehand, its score gets a name in
//     the name dialog, and after a reload the table holds that name and
//     score in their place among the others;
//   - each golden recording replayed in the page ends as the desktop game's
//     headless replay does (tests/replay/golden/*.out).
// Prints the load times, the frame rate in play and the page's CPU time as
// figures (nothing is timed as a pass or a failure).
import { test, after, before } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import http from 'node:http';
import os from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { chromium } from 'playwright-core';

const here = path.dirname(fileURLToPath(import.meta.url));
const pageDir = path.resolve(process.env.TUMBAROO_PAGE_DIR || path.join(here, '../../build-web/page'));
const goldenDir = path.join(here, '../replay/golden');
const goldens = ['short', 'breaks', 'long'];

function findChromium() {
  if (process.env.TUMBAROO_CHROMIUM) return process.env.TUMBAROO_CHROMIUM;
  for (const name of ['chromium', 'chromium-browser', 'google-chrome']) {
    try {
      return execFileSync('sh', ['-c', `command -v ${name}`], { encoding: 'utf8' }).trim();
    } catch { /* next */ }
  }
  throw new Error('no Chromium on PATH (scripts/install-deps.sh web installs it)');
}

const types = {
  '.html': 'text/html', '.js': 'text/javascript', '.css': 'text/css',
  '.wasm': 'application/wasm', '.data': 'application/octet-stream',
};
let server;
let base;
let browser;

before(async () => {
  server = http.createServer((req, res) => {
    const url = new URL(req.url, 'http://127.0.0.1');
    const [root, rel] = url.pathname.startsWith('/golden/')
      ? [goldenDir, url.pathname.slice('/golden/'.length)]
      : [pageDir, url.pathname === '/' ? 'index.html' : url.pathname.slice(1)];
    const file = path.join(root, path.normalize(rel));
    if (!file.startsWith(root)) { res.writeHead(403); res.end(); return; }
    fs.readFile(file, (err, bytes) => {
      if (err) { res.writeHead(404); res.end(); return; }
      res.writeHead(200, { 'Content-Type': types[path.extname(file)] || 'application/octet-stream' });
      res.end(bytes);
    });
  });
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  base = `http://127.0.0.1:${server.address().port}/`;
  browser = await chromium.launch({
    executablePath: findChromium(),
    args: ['--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking',
      '--disable-component-update', '--disable-sync', '--autoplay-policy=no-user-gesture-required'],
  });
});

after(async () => {
  if (browser) await browser.close();
  if (server) server.close();
});

async function openPage(context, query = '') {
  const page = await context.newPage();
  page.on('pageerror', (e) => console.log(`page error: ${e.message}`));
  await page.goto(base + query);
  return page;
}

// In the page: how much of the canvas shows each of the named pictures of
// the game's data (the share of pixels within a few steps of the picture's).
function matchScript() {
  /* global FS */
  window.tumbarooTest = window.tumbarooTest || {};
  const decode = (name) => {
    const b = FS.readFile('/data/' + name);
    const dv = new DataView(b.buffer, b.byteOffset, b.byteLength);
    const out = new Uint8ClampedArray(640 * 480 * 4);
    if (name.endsWith('.bmp')) {
      const off = dv.getUint32(10, true), w = dv.getInt32(18, true), h = dv.getInt32(22, true);
      const bpp = dv.getUint16(28, true) / 8, stride = (w * bpp + 3) & ~3;
      for (let y = 0; y < 480; y++) for (let x = 0; x < 640; x++) {
        const s = off + (h > 0 ? h - 1 - y : y) * stride + x * bpp, d = (y * 640 + x) * 4;
        out[d] = b[s + 2]; out[d + 1] = b[s + 1]; out[d + 2] = b[s];
      }
    } else {
      const idLen = b[0], bpp = b[16] / 8, top = (b[17] & 0x20) !== 0;
      for (let y = 0; y < 480; y++) for (let x = 0; x < 640; x++) {
        const s = 18 + idLen + ((top ? y : 479 - y) * 640 + x) * bpp, d = (y * 640 + x) * 4;
        out[d] = b[s + 2]; out[d + 1] = b[s + 1]; out[d + 2] = b[s];
      }
    }
    return out;
  };
  const refs = {};
  window.tumbarooTest.match = (names) => {
    // The frame as the game shows it, at 640 x 480 (the game scales it to the
    // canvas's size as it does to its window's on the desktop).
    const c = document.getElementById('canvas');
    const small = document.createElement('canvas');
    small.width = 640;
    small.height = 480;
    const g = small.getContext('2d');
    g.drawImage(c, 0, 0, 640, 480);
    const px = g.getImageData(0, 0, 640, 480).data;
    const result = {};
    for (const n of names) {
      if (!refs[n]) refs[n] = decode(n);
      const r = refs[n];
      let same = 0;
      for (let i = 0; i < px.length; i += 4) {
        if (Math.abs(px[i] - r[i]) <= 12 && Math.abs(px[i + 1] - r[i + 1]) <= 12 &&
            Math.abs(px[i + 2] - r[i + 2]) <= 12) same++;
      }
      result[n] = same / (640 * 480);
    }
    return result;
  };
  // The average colour of a part of the frame.
  window.tumbarooTest.colour = (x, y, w, h) => {
    const c = document.getElementById('canvas');
    const sx = c.width / 640, sy = c.height / 480;
    const px = c.getContext('2d').getImageData(Math.floor(x * sx), Math.floor(y * sy),
      Math.max(1, Math.floor(w * sx)), Math.max(1, Math.floor(h * sy))).data;
    const sum = [0, 0, 0];
    for (let i = 0; i < px.length; i += 4) for (let k = 0; k < 3; k++) sum[k] += px[i + k];
    return sum.map((v) => v / (px.length / 4));
  };
  // A fingerprint of a part of the canvas.
  window.tumbarooTest.hash = (x, y, w, h) => {
    const c = document.getElementById('canvas');
    const sx = c.width / 640, sy = c.height / 480;
    const px = c.getContext('2d').getImageData(Math.floor(x * sx), Math.floor(y * sy),
      Math.floor(w * sx), Math.floor(h * sy)).data;
    let hash = 2166136261;
    for (let i = 0; i < px.length; i++) hash = Math.imul(hash ^ px[i], 16777619) >>> 0;
    return hash;
  };
}

const kLogo = 'LogoScreen2.bmp';
const kSplash = 'SplahScreen.tga';
const kMenu = 'MainMenu.tga';

async function canvasPoint(page, x, y) {
  const box = await page.locator('#canvas').boundingBox();
  return [box.x + (x * box.width) / 640, box.y + (y * box.height) / 480];
}

// The high-score table in the page's storage, and its file as the game
// writes and reads it: "Version 6", then a name line and a score line for
// each entry k, the name's bytes raised by k + 1 and the score stored as
// score x (name length + 11 - k).
const kTable = '/home/web_user/.local/share/tumbaroo/hiscores.txt';
function tableFile(entries) {
  const bytes = [...Buffer.from('Version 6\n')];
  entries.forEach(([name, score], k) => {
    const n = Buffer.from(name);
    bytes.push(...n.map((b) => b + k + 1), 0x0a, ...Buffer.from(`${score * (n.length + 11 - k) | 0}\n`));
  });
  return bytes;
}
function tableEntries(bytes) {
  const lines = Buffer.from(bytes).toString('latin1').split('\n');
  assert.match(lines[0], /^Version 6$/, 'the file is a table');
  const entries = [];
  for (let k = 0; 2 * k + 2 < lines.length; k++) {
    const name = Buffer.from(lines[1 + 2 * k], 'latin1').map((b) => b - k - 1).toString('latin1');
    entries.push([name, (Number(lines[2 + 2 * k]) >>> 0) / (name.length + 11 - k)]);
  }
  return entries;
}
// Ten places a robot's score beats (any score above 0 is asked a name for:
// the places below them score nothing).
const kLowTable = Array.from({ length: 10 }, (_, k) => [`Low ${k + 1}`, 10 - k]);

// Puts the table of low scores into the page's storage, where the next page
// finds it as a player's earlier games left it.
async function keepLowTable(context) {
  const page = await openPage(context);
  await page.waitForFunction(() => typeof Module === 'object' && Module.calledRun === true, null,
    { timeout: 60000 });
  const err = await page.evaluate(([t, bytes]) => new Promise((resolve) => {
    FS.mkdirTree(t.slice(0, t.lastIndexOf('/')));
    FS.writeFile(t, new Uint8Array(bytes));
    FS.syncfs(false, (e) => resolve(e ? String(e) : null));
  }), [kTable, tableFile(kLowTable)]);
  assert.equal(err, null, 'the low table is in the page\'s storage');
  await page.close();
}

test('the page shows the logo, the splash and the menu; a game played to its end keeps its score in the table across a reload', async () => {
  const context = await browser.newContext({ viewport: { width: 900, height: 700 } });
  await keepLowTable(context);
  const started = Date.now();  // the navigation's start
  const page = await openPage(context);
  try {
    await playTheGame(context, page, started);
  } catch (e) {
    // What the page showed, for the one who looks into it.
    const shot = path.join(pageDir, '..', 'browser-test-failure.png');
    await page.screenshot({ path: shot }).catch(() => {});
    console.log(`the page when the test failed: ${shot}`);
    console.log(await page.evaluate(() => JSON.stringify({ kept: Module.filesKept, asked: Module.keepsAsked,
      upTo: Module.keptUpTo, table: FS.analyzePath('/home/web_user/.local/share/tumbaroo/hiscores.txt').exists }))
      .catch(() => ''));
    throw e;
  } finally {
    await context.close();
  }
});

async function playTheGame(context, page, started) {
  await page.waitForFunction(() => typeof FS !== 'undefined' && FS.analyzePath('/data/MainMenu.tga').exists,
    null, { timeout: 60000, polling: 20 });
  await page.evaluate(matchScript);
  const seen = {};
  const order = [];
  while (!seen[kMenu] && Date.now() - started < 60000) {
    const m = await page.evaluate((n) => window.tumbarooTest.match(n), [kLogo, kSplash, kMenu]);
    if (m) {
      if (process.env.TUMBAROO_WEB_TEST_VERBOSE) console.log(Date.now() - started, m);
      for (const [name, share] of Object.entries(m)) {
        // The logo and the splash fill the frame; the menu has its signs,
        // balloons and hand over its picture.
        if (!seen[name] && share >= (name === kMenu ? 0.5 : 0.8)) {
          seen[name] = Date.now() - started;
          order.push(name);
        }
      }
    }
    await page.waitForTimeout(25);
  }
  console.log(`figure: navigation to logo ${seen[kLogo]} ms, splash ${seen[kSplash]} ms, menu ${seen[kMenu]} ms`);
  assert.deepEqual(order, [kLogo, kSplash, kMenu]);

  // NEW GAME: its sign is moved to with the hand and clicked. (A player's
  // very first game opens the instructions box; with a table kept, none.)
  await page.mouse.move(...(await canvasPoint(page, 320, 240)));
  await page.mouse.move(...(await canvasPoint(page, 410, 390)), { steps: 10 });
  await page.mouse.click(...(await canvasPoint(page, 410, 390)));
  let menuGone = false;
  for (let i = 0; i < 50 && !menuGone; i++) {
    await page.waitForTimeout(100);
    menuGone = (await page.evaluate((n) => window.tumbarooTest.match(n), [kMenu]))[kMenu] < 0.3;
  }
  assert.ok(menuGone, 'the menu is gone once NEW GAME is clicked');
  await page.waitForTimeout(500);
  // The playfield below the balloons, before and after the click that sends
  // a clown in.
  const field = () => page.evaluate(() => window.tumbarooTest.hash(0, 250, 640, 230));
  const before = await field();
  await page.mouse.click(...(await canvasPoint(page, 320, 300)));
  let changed = false;
  for (let i = 0; i < 100 && !changed; i++) {
    await page.waitForTimeout(50);
    changed = (await field()) !== before;
  }
  assert.ok(changed, 'a clown comes in after the click');
  await page.waitForFunction(() => document.pointerLockElement !== null, null, { timeout: 5000 })
    .catch(() => {});
  const locked = await page.evaluate(() => document.pointerLockElement && document.pointerLockElement.id);
  assert.equal(locked, 'canvas', 'the game holds the mouse while it is played');

  // Leaving the page (here: the page made hidden) stops the game; coming
  // back finds it paused, until ` goes on. The clown is still in the air.
  const setHidden = (hidden) => page.evaluate((h) => {
    Object.defineProperty(document, 'hidden', { value: h, configurable: true });
    Object.defineProperty(document, 'visibilityState', { value: h ? 'hidden' : 'visible', configurable: true });
    document.dispatchEvent(new Event('visibilitychange'));
  }, hidden);
  const stands = async () => {
    const a = await field();
    await page.waitForTimeout(600);
    return a === await field();
  };
  await setHidden(true);
  await page.waitForTimeout(300);
  assert.ok(await stands(), 'the game stands while the page is hidden');
  await setHidden(false);
  await page.waitForTimeout(300);
  assert.ok(await stands(), 'the game waits, paused, when the page is back');
  await page.keyboard.press('Backquote');
  await page.waitForTimeout(200);
  assert.ok(!(await stands()), 'the game goes on after `');

  // Figures: the frames the browser shows a second and the page's CPU time.
  const cdp = await context.newCDPSession(page);
  await cdp.send('Performance.enable');
  const cpu0 = (await cdp.send('Performance.getMetrics')).metrics.find((m) => m.name === 'TaskDuration').value;
  const frames = await page.evaluate(() => new Promise((resolve) => {
    let n = 0;
    const t0 = performance.now();
    const tick = () => {
      n++;
      if (performance.now() - t0 < 3000) requestAnimationFrame(tick);
      else resolve(n / ((performance.now() - t0) / 1000));
    };
    requestAnimationFrame(tick);
  }));
  const cpu1 = (await cdp.send('Performance.getMetrics')).metrics.find((m) => m.name === 'TaskDuration').value;
  console.log(`figure: ${frames.toFixed(1)} frames a second in play, page main-thread CPU ${((cpu1 - cpu0) / 3 * 100).toFixed(0)}% of a core`);

  // F11 asks the browser for fullscreen (the browser grants it within the
  // key's press: the key is held a moment, as a player's is); F11 again ends it.
  await page.keyboard.down('F11');
  await page.waitForTimeout(150);
  await page.keyboard.up('F11');
  await page.waitForFunction(() => document.fullscreenElement !== null, null, { timeout: 5000 });
  assert.equal(await page.evaluate(() => document.fullscreenElement.id), 'canvas');
  await page.keyboard.down('F11');
  await page.waitForTimeout(150);
  await page.keyboard.up('F11');
  await page.waitForFunction(() => document.fullscreenElement === null, null, { timeout: 5000 });
  await page.waitForTimeout(500);  // the settings it saved are copied by now

  // The game goes on, a clown sent in after each fall, until it ends. Its
  // score beats the low table's lowest places and opens the name dialog (its
  // pale face over the middle of the frame), which gets a name; after the
  // list the table is saved and the page copies it to IndexedDB, from where
  // the reloaded page reads it before the game starts. A game that scored
  // nothing is played again.
  const readTable = () => page.evaluate((t) => {
    try {
      return Array.from(FS.readFile(t));
    } catch (e) {
      return null;
    }
  }, kTable);
  const pale = async (x, y) => {
    const [r, g, b] = await page.evaluate(([px, py]) => window.tumbarooTest.colour(px, py, 20, 10), [x, y]);
    return r > 220 && g > 210 && b > 180;
  };
  // A box over the middle of the frame; the table's list (shown at once
  // after a game that scored too little) is wider than the name dialog and
  // reaches the frame's left part too.
  const dialogShown = () => pale(230, 296);
  const listShown = async () => (await pale(230, 296)) && (await pale(60, 240));
  let named = false;
  for (let game = 0; game < 3 && !named; game++) {
    if (game > 0) {
      await page.keyboard.press('F2');  // another game
      await page.waitForTimeout(1000);
    }
    const kept = await page.evaluate(() => Module.filesKept);
    const startedGame = Date.now();
    while (Date.now() - startedGame < 150000) {
      if (await listShown()) {  // over, too little scored for the table
        await page.keyboard.press('Enter');
        await page.waitForTimeout(500);
        break;
      }
      if (await dialogShown()) {
        await page.keyboard.type('Web');
        await page.keyboard.press('Enter');
        named = true;
        break;
      }
      if (await page.evaluate((k) => Module.filesKept > k, kept)) break;  // over, nothing scored
      await page.mouse.click(...(await canvasPoint(page, 320, 300)));
      await page.waitForTimeout(400);
    }
  }
  assert.ok(named, 'a game scored and its name was asked for');
  // The table's list follows the name; the table is saved once it is closed.
  const hasMine = (bytes) => bytes !== null && tableEntries(bytes).some(([name]) => name === 'Web');
  for (let i = 0; i < 20; i++) {
    await page.waitForTimeout(500);
    if (hasMine(await readTable())) break;
    if (await dialogShown()) await page.keyboard.press('Enter');
  }
  // The save asks for its copy as it ends; the copy holds it once it is done.
  const bytes = await readTable();
  assert.ok(hasMine(bytes), `the finished game saved its table (${bytes && JSON.stringify(tableEntries(bytes))})`);
  await page.waitForFunction(() => Module.keptUpTo >= Module.keepsAsked, null, { timeout: 30000 });
  const saved = tableEntries(bytes);
  const mine = saved.filter(([name]) => name === 'Web');
  assert.equal(mine.length, 1, 'the finished game\'s entry is in the saved table');
  const score = mine[0][1];
  assert.ok(Number.isInteger(score) && score > kLowTable[kLowTable.length - 1][1],
    `the finished game scored above the lowest kept place (${score})`);
  console.log(`figure: the finished game scored ${score}`);
  // The low table with the new entry in its place: after the places it does
  // not beat, before those it does; the file keeps eleven places.
  const place = kLowTable.findIndex(([, s]) => score > s);
  const expected = [...kLowTable.slice(0, place), ['Web', score], ...kLowTable.slice(place)];
  assert.deepEqual(saved.slice(0, expected.length), expected, 'the saved table');

  await page.reload();
  await page.waitForFunction(() => typeof Module === 'object' && Module.calledRun === true, null, { timeout: 60000 });
  const reloaded = await readTable();
  assert.notEqual(reloaded, null, 'the reloaded page has a table');
  assert.deepEqual(tableEntries(reloaded).slice(0, expected.length), expected,
    'the reloaded page\'s table has the finished game\'s name and score in its place');
}

// The last frame is compared pixel by pixel with the desktop's, not by its
// hash. Where a picture's pixel is partly transparent, SDL's software blend
// rounds differently in the two builds: on x86 it blends with its MMX code,
// (s*a >> 8) + (d*(255-a) >> 8) in each channel, in the page with its plain C
// code, d + ((s-d)*a >> 8) and an alpha of a + (dA*(255-a) >> 8). Those
// pixels, the only ones whose alpha ends below 255, are a few steps apart;
// every opaque pixel is the same. The frames, the score and the table are
// compared whole.
function withoutFrameHash(report) {
  return report.split('\n').filter((line) => !line.startsWith('frame hash ')).join('\n');
}
const frameHash = (report) => /^frame hash ([0-9a-f]{8})$/m.exec(report)[1];

// A last-frame image (PAM, RGBA rows) as its pixels, and the hash the replay
// prints of them (FNV-1a over each pixel's bytes, blue first).
function readPam(bytes) {
  const end = bytes.indexOf('ENDHDR\n') + 'ENDHDR\n'.length;
  const head = bytes.subarray(0, end).toString('latin1');
  const width = Number(/WIDTH (\d+)/.exec(head)[1]), height = Number(/HEIGHT (\d+)/.exec(head)[1]);
  const rgba = bytes.subarray(end, end + width * height * 4);
  assert.equal(rgba.length, width * height * 4, 'the image holds every pixel');
  let hash = 2166136261;
  for (let i = 0; i < rgba.length; i += 4) {
    for (const c of [2, 1, 0, 3]) hash = Math.imul(hash ^ rgba[i + c], 16777619) >>> 0;
  }
  return { width, height, rgba, hash: hash.toString(16).padStart(8, '0') };
}

// The desktop game's headless replay of a recording, with its last frame (a
// sanitizer build's leak check, of the system libraries, left out as in the
// golden tests).
function desktopReplay(name) {
  const desktop = process.env.TUMBAROO_DESKTOP;
  assert.ok(desktop && fs.existsSync(desktop), `the desktop game to compare with (TUMBAROO_DESKTOP: ${desktop})`);
  const image = path.join(fs.mkdtempSync(path.join(os.tmpdir(), 'tumbaroo-frame-')), 'last.pam');
  const report = execFileSync(desktop, ['--replay', path.join(goldenDir, `${name}.rec`), '--headless'],
    { encoding: 'utf8', env: { ...process.env, TUMBAROO_LAST_FRAME: image, ASAN_OPTIONS: 'detect_leaks=0' } });
  const frame = readPam(fs.readFileSync(image));
  fs.rmSync(path.dirname(image), { recursive: true });
  return { report, frame };
}

for (const name of goldens) {
  test(`the golden recording ${name} replays in the page as on the desktop`, async () => {
    const context = await browser.newContext();
    const page = await openPage(context, `?replay=golden/${name}.rec&headless&last-frame`);
    await page.waitForFunction(() => Module.ended === true, null, { timeout: 300000, polling: 200 });
    const out = await page.evaluate(() => Module.output.join('\n') + '\n');
    const exitCode = await page.evaluate(() => Module.exitCode);
    const golden = fs.readFileSync(path.join(goldenDir, `${name}.out`), 'utf8');
    assert.equal(exitCode, 0, 'the replay went the recorded way');
    assert.equal(withoutFrameHash(out), withoutFrameHash(golden));
    assert.match(out, /^frame hash [0-9a-f]{8}$/m);
    const web = readPam(Buffer.from(await page.evaluate(() => Array.from(FS.readFile('/tmp/last-frame.pam')))));
    assert.equal(web.hash, frameHash(out), 'the page\'s image is the frame it hashed');
    const desktop = desktopReplay(name);
    assert.equal(desktop.report, golden, 'the desktop replay gives the golden report');
    assert.equal(desktop.frame.hash, frameHash(golden), 'the desktop\'s image is the frame it hashed');
    assert.equal(web.width, desktop.frame.width);
    assert.equal(web.height, desktop.frame.height);
    let opaque = 0, blended = 0, differing = 0;
    const a = desktop.frame.rgba, b = web.rgba;
    for (let i = 0; i < a.length; i += 4) {
      const at = `pixel ${(i / 4) % web.width}, ${Math.floor(i / 4 / web.width)}`;
      assert.equal(a[i + 3] === 255, b[i + 3] === 255, `${at} is opaque in both or in neither`);
      if (a[i + 3] === 255) {
        opaque++;
        for (let c = 0; c < 4; c++) if (a[i + c] !== b[i + c]) assert.fail(`${at} (opaque) is the same`);
        continue;
      }
      blended++;
      let most = 0;
      for (let c = 0; c < 4; c++) most = Math.max(most, Math.abs(a[i + c] - b[i + c]));
      if (most > 0) differing++;
      // A blend rounds by a step or two; a pixel takes a few layers.
      assert.ok(most <= 4, `${at} (blended) differs by ${most}`);
    }
    assert.ok(blended < opaque / 10, `the blended pixels are few (${blended} of ${a.length / 4})`);
    console.log(`figure: ${name}: last frame ${web.hash} in the page, ${desktop.frame.hash} on the desktop; ` +
      `${opaque} opaque pixels the same, ${differing} of ${blended} blended ones a few steps apart`);
    await context.close();
  });
}
