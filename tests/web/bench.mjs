// The web build's figures (./throng web --bench): what a phone downloads,
// then frames of level 1 in headless Chromium (SwiftShader: WebGL2 drawn on
// the CPU) with the player's crowd grown to 100 and 1,000 runners and the
// gates, opponents and traps switched off, as the desktop's window bench
// plays it (the page's ?bench=N). Medians of the frames after a warm-up:
// `frame` one 1/60 s frame with its drawing submitted, `finished` the same
// with WebGL's work done (glFinish), `interval` the time between the
// browser's animation frames.
import { readdirSync, readFileSync, statSync } from 'node:fs';
import { join } from 'node:path';
import { gzipSync } from 'node:zlib';
import { open, probe, site, start, until } from './browser.mjs';

let raw = 0, packed = 0;
console.log('The download (build/web):');
for (const name of readdirSync(site).sort()) {
  const file = join(site, name);
  if (!statSync(file).isFile()) continue;
  const bytes = readFileSync(file);
  const gz = gzipSync(bytes, { level: 9 }).length;
  raw += bytes.length;
  packed += gz;
  console.log(`  ${name.padEnd(22)} ${(bytes.length / 1024).toFixed(0).padStart(7)} KiB  (gzip ${(gz / 1024).toFixed(0)} KiB)`);
}
console.log(`  ${'all'.padEnd(22)} ${(raw / 1024).toFixed(0).padStart(7)} KiB  (gzip ${(packed / 1024).toFixed(0)} KiB)`);

const chrome = await start();
try {
  console.log('\nFrames of level 1 in headless Chromium (540x960 canvas), medians:');
  console.log(`${'crowd'.padStart(8)} ${'runners'.padStart(8)} ${'frame ms'.padStart(9)} ${'finished ms'.padStart(12)} ` +
    `${'interval ms'.padStart(12)} ${'draw calls'.padStart(11)} ${'instances'.padStart(10)}`);
  for (const crowd of [100, 1000]) {
    const page = await open(chrome.browser, chrome.base, `?bench=${crowd}`);
    const f = await until(page, (p) => p && p.frames >= 120, `120 timed frames of ${crowd}`, 600000);
    console.log(`${String(crowd).padStart(8)} ${String(f.runners).padStart(8)} ${f.frameMs.toFixed(2).padStart(9)} ` +
      `${f.finishedMs.toFixed(2).padStart(12)} ${f.intervalMs.toFixed(2).padStart(12)} ${String(f.drawCalls).padStart(11)} ` +
      `${String(f.instances).padStart(10)}`);
    await page.close();
  }
} finally {
  await chrome.close();
}
