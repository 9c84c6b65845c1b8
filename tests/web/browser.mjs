// Drives the web build (build/web) in Debian's Chromium, headless, over the
// DevTools protocol (puppeteer-core): a page served on the loopback address,
// phone-sized, with touch. Shared by the tests and the frame-time bench.
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import puppeteer from 'puppeteer-core';
import { serve } from './serve.mjs';

const here = dirname(fileURLToPath(import.meta.url));
export const site = resolve(process.env.THRONG_WEB_SITE || join(here, '../../build/web'));
const chromium = process.env.THRONG_CHROMIUM || '/usr/bin/chromium';

// A portrait phone: 360x640 CSS pixels at 1.5 pixels each, so the canvas
// is 540x960, the desktop window's size, which the demo's session wins on.
export const phone = { width: 360, height: 640, deviceScaleFactor: 1.5, isMobile: true, hasTouch: true };

// WebGL2 without a GPU: SwiftShader, which Chromium only uses when asked.
const flags = [
  '--use-angle=swiftshader', '--enable-unsafe-swiftshader', '--ignore-gpu-blocklist',
  '--no-first-run', '--no-default-browser-check', '--disable-background-timer-throttling',
  '--disable-renderer-backgrounding', '--disable-backgrounding-occluded-windows',
  // Root (CI) cannot use the sandbox.
  ...(process.getuid && process.getuid() === 0 ? ['--no-sandbox'] : []),
];

export async function start() {
  const server = await serve(site, 0, '127.0.0.1');
  const profile = mkdtempSync(join(tmpdir(), 'throng-chromium-'));
  const browser = await puppeteer.launch({
    executablePath: chromium, headless: 'new', args: flags, userDataDir: profile,
  });
  const base = `http://127.0.0.1:${server.address().port}/`;
  return {
    browser, base,
    async close() {
      await browser.close();
      server.close();
      rmSync(profile, { recursive: true, force: true });
    },
  };
}

// A page of the game at `query` (e.g. '?keep-frames'), once its first frame
// is due; the page's console and errors are kept in `log`.
export async function open(browser, base, query = '?keep-frames', existing = null) {
  const page = existing || await browser.newPage();
  if (!existing) {
    page.log = [];
    page.on('console', (m) => page.log.push(m.text()));
    page.on('pageerror', (e) => page.log.push('page error: ' + e.message));
    await page.setViewport(phone);
  }
  await page.goto(base + 'index.html' + query);
  await page.waitForFunction(() => window.throngStarted === true, { timeout: 120000 });
  return page;
}

export async function probe(page) {
  return JSON.parse(await page.evaluate(() => UTF8ToString(Module._throng_web_probe())));
}

// Waits, polling the page, until `test(probe)` holds; the last probe.
export async function until(page, test, what, timeoutMs = 180000) {
  const end = Date.now() + timeoutMs;
  for (;;) {
    const p = await probe(page);
    if (test(p)) return p;
    if (Date.now() > end) throw new Error(`timed out waiting for ${what}; last state ${JSON.stringify(p)}`);
    await new Promise((r) => setTimeout(r, 100));
  }
}

// Holds the game at the first frame reaching game time `t`; its probe.
export async function pauseAt(page, t) {
  await page.evaluate((t) => Module._throng_web_pause_at(t), t);
  await page.waitForFunction(() => Module._throng_web_paused() === 1, { timeout: 240000, polling: 50 });
  return probe(page);
}

export async function resume(page) {
  await page.evaluate(() => Module._throng_web_resume());
}

// The canvas's pixels as drawn (the page keeps its frames: ?keep-frames).
export async function pixels(page) {
  const { width, height, data } = await page.evaluate(() => {
    const c = document.getElementById('canvas');
    const copy = document.createElement('canvas');
    copy.width = c.width;
    copy.height = c.height;
    const ctx = copy.getContext('2d');
    ctx.drawImage(c, 0, 0);
    const img = ctx.getImageData(0, 0, c.width, c.height);
    let s = '';
    for (let i = 0; i < img.data.length; i += 8192) s += String.fromCharCode.apply(null, img.data.subarray(i, i + 8192));
    return { width: c.width, height: c.height, data: btoa(s) };
  });
  return new Image(width, height, Buffer.from(data, 'base64'));
}

// Rows from the top, as the canvas has them; the game's positions count
// from the bottom-left, so each look-up turns them.
export class Image {
  constructor(width, height, rgba) { Object.assign(this, { width, height, rgba }); }
  at(x, y) {
    const row = this.height - 1 - Math.round(y), col = Math.round(x);
    const i = (row * this.width + col) * 4;
    return [this.rgba[i], this.rgba[i + 1], this.rgba[i + 2]];
  }
  inside(x, y) { return x >= 0 && y >= 0 && x < this.width && y < this.height; }
  // The share of the pixels within `radius` of (x, y) that `test` holds for.
  share(x, y, radius, test) {
    let hit = 0, all = 0;
    for (let dy = -radius; dy <= radius; ++dy)
      for (let dx = -radius; dx <= radius; ++dx) {
        if (dx * dx + dy * dy > radius * radius || !this.inside(x + dx, y + dy)) continue;
        ++all;
        if (test(this.at(x + dx, y + dy))) ++hit;
      }
    return all ? hit / all : 0;
  }
}

// A pixel of the same hue as a colour (0..1 channels), allowing for shading.
export function sameHue(p, c, minCosine = 0.97) {
  const lp = Math.hypot(p[0], p[1], p[2]), lc = Math.hypot(c[0], c[1], c[2]);
  if (lp < 20 || lc < 1e-4) return false;
  return (p[0] * c[0] + p[1] * c[1] + p[2] * c[2]) / (lp * lc) >= minCosine;
}

export function near(p, c, tolerance) {
  return p.every((v, i) => Math.abs(v - Math.round(Math.min(Math.max(c[i], 0), 1) * 255)) <= tolerance);
}

// A touch at a point of the game's screen (pixels from the bottom-left).
export function cssOf(probeState, x, y) {
  const ratio = phone.deviceScaleFactor;
  return { x: x / ratio, y: (probeState.height - y) / ratio };
}
