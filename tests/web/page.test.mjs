// The web build in a real browser: Debian's Chromium, headless, on the
// loopback address. Touch drives the page as a finger would; the demo's
// recorded session (assets/traces/first-win.json, replayed by the page's
// ?input=) plays level 1 to its win; the canvas is looked at, as the window
// tests look at the window: the crowd's colour where the leader projects,
// the win panel and its button; the progress outlives a reload.
// THRONG_WEB_CAPTURE_DIR keeps each moment as a PNG there, to look at.
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { join } from 'node:path';
import { cssOf, near, open, pauseAt, pixels, probe, resume, sameHue, start, until } from './browser.mjs';

let chrome;
before(async () => { chrome = await start(); });
after(async () => { await chrome?.close(); });

// A failure shows the page's last console lines, where the game says why.
async function withPage(context, page, body) {
  try {
    await body();
  } catch (e) {
    e.message += `\nthe page's console, last lines:\n  ${(page?.log || []).slice(-30).join('\n  ')}`;
    throw e;
  } finally {
    await context.close();
  }
}

async function capture(page, name) {
  const dir = process.env.THRONG_WEB_CAPTURE_DIR;
  if (dir) await (await page.$('#canvas')).screenshot({ path: join(dir, `web-${name}.png`) });
}

function expectCrowdAroundLeader(img, state, when) {
  const leader = state.leader;
  assert.ok(leader && leader.screen, `${when}: the leader is not on the screen`);
  const share = img.share(Math.round(leader.screen.x), Math.round(leader.screen.y), 40,
    (p) => sameHue(p, leader.tint, 0.97));
  assert.ok(share > 0.08, `${when}: the crowd's colour is missing around the leader at ` +
    `(${leader.screen.x.toFixed(0)}, ${leader.screen.y.toFixed(0)}): ${share.toFixed(3)}`);
}

async function tap(page, state, x, y) {
  const at = cssOf(state, x, y);
  await page.touchscreen.tap(at.x, at.y);
}

test('a touch starts the run and a drag steers the leader', async () => {
  const context = await chrome.browser.createIncognitoBrowserContext();
  const page = await open(context, chrome.base);
  await withPage(context, page, async () => {
    const shown = await until(page, (p) => p.scenes.includes('scenes/level1.json') && p.startPanel?.active,
      'level 1 on its start panel');
    // The frame that loaded the level may not have drawn it yet: two more
    // frames and the canvas shows what the probe says.
    const first = await until(page, (p) => p.frame >= shown.frame + 2, 'two frames of level 1 drawn');
    assert.equal(first.width, 540, 'the canvas is drawn at the device pixel ratio');
    assert.equal(first.height, 960);
    const img = await pixels(page);
    expectCrowdAroundLeader(img, first, 'before the first touch');

    // The first touch: the start panel goes and the leader runs.
    const mid = cssOf(first, first.width / 2, first.height / 3);
    await page.touchscreen.touchStart(mid.x, mid.y);
    const running = await until(page, (p) => !p.startPanel.active && p.leader.position[2] > first.leader.position[2] + 1,
      'the run to start');
    // A drag to the right moves the leader sideways, with the finger.
    for (let i = 1; i <= 10; ++i) await page.touchscreen.touchMove(mid.x + 6 * i, mid.y);
    await until(page, (p) => p.leader.sideways > running.leader.sideways + 0.3, 'the leader to move right');
    await page.touchscreen.touchEnd();
    // Lifted, the finger lets go: a second touch presses again.
    const lifted = await probe(page);
    await page.touchscreen.touchStart(mid.x, mid.y);
    await page.touchscreen.touchMove(mid.x - 60, mid.y);
    await until(page, (p) => p.leader.sideways < lifted.leader.sideways - 0.3, 'the leader to move left');
    await page.touchscreen.touchEnd();
    await capture(page, 'touch');
    assert.ok(!page.log.some((l) => l.startsWith('page error')), page.log.join('\n'));
  });
});

test('level 1 won by the recorded session, NEXT, and level 2 after a reload', async () => {
  const context = await chrome.browser.createIncognitoBrowserContext();
  // The session up to its last release; the NEXT button is the test's to press.
  const page = await open(context, chrome.base, '?keep-frames&input=traces/first-win.json&until=34.5');
  await withPage(context, page, async () => {
    // On the track, among the gates.
    let state = await pauseAt(page, 7);
    await capture(page, 'gates');
    expectCrowdAroundLeader(await pixels(page), state, 'on the track');
    assert.ok(state.leader.crowd > 10, `the crowd has grown through the gates: ${state.leader.crowd}`);
    await resume(page);

    // The tower on the stairs.
    state = await pauseAt(page, 26);
    await capture(page, 'stairs');
    assert.ok(state.leader.reachedEndingLine, 'the run reached the ending line');
    assert.ok(state.leader.position[1] > 1, `the tower climbs: the leader at height ${state.leader.position[1]}`);
    expectCrowdAroundLeader(await pixels(page), state, 'on the stairs');
    await resume(page);

    // The win panel with its NEXT button.
    await until(page, (p) => p.winPanel?.active, 'the win panel');
    state = await pauseAt(page, (await probe(page)).time + 0.5);
    await capture(page, 'win');
    const img = await pixels(page);
    const panel = state.winPanel, c = panel.color;
    const corner = img.at(panel.rect.x + 0.03 * panel.rect.w, panel.rect.y + 0.03 * panel.rect.h);
    const within = (v, channel) => {
      const lo = 255 * channel * c[3], hi = lo + 255 * (1 - c[3]);
      return v >= lo - 6 && v <= hi + 6;
    };
    assert.ok(within(corner[0], c[0]) && within(corner[1], c[1]) && within(corner[2], c[2]),
      `the win panel's corner reads ${corner}`);
    const next = state.nextButton, r = next.rect;
    const half = Math.floor(Math.min(r.w, r.h) / 2) - 2;
    const cx = Math.round(r.x + r.w / 2), cy = Math.round(r.y + r.h / 2);
    assert.ok(img.share(cx, cy, half, (p) => sameHue(p, next.color, 0.97)) > 0.4, 'the next button\'s face');
    assert.ok(img.share(cx, cy, half, (p) => near(p, next.textColor, 40)) > 0.03, 'the next button\'s caption');
    const diamonds = state.settings.DIAMONDS;
    await resume(page);

    // NEXT, tapped: the reward is added and level 2 loads.
    await tap(page, state, cx, cy);
    const second = await until(page, (p) => p.scenes.includes('scenes/level2.json') && p.startPanel?.active,
      'level 2 after NEXT');
    assert.equal(second.settings.CURRENTLEVEL, 2);
    assert.ok(second.settings.DIAMONDS >= diamonds, 'the reward is kept');

    // Reloaded mid-level (after the first touch of level 2), with no trace:
    // level 2 again, with the diamonds.
    await tap(page, second, second.width / 2, second.height / 3);
    await until(page, (p) => !p.startPanel.active, 'level 2 to start');
    await open(context, chrome.base, '?keep-frames', page);
    const reloaded = await until(page, (p) => p.scenes.some((n) => /level\d/.test(n)), 'a level after the reload');
    assert.ok(reloaded.scenes.includes('scenes/level2.json'), `level 2 after the reload: ${reloaded.scenes}`);
    assert.equal(reloaded.settings.CURRENTLEVEL, 2);
    assert.equal(reloaded.settings.DIAMONDS, second.settings.DIAMONDS);
    assert.ok(!page.log.some((l) => l.startsWith('page error')), page.log.join('\n'));
  });
});

test('a damaged stored progress is put aside and the game starts afresh', async () => {
  const context = await chrome.browser.createIncognitoBrowserContext();
  const page = await context.newPage();
  await withPage(context, page, async () => {
    // The page's origin, to write its storage before the game reads it.
    await open(context, chrome.base, '?keep-frames', await (async () => {
      page.log = [];
      page.on('console', (m) => page.log.push(m.text()));
      await page.setViewport({ width: 360, height: 640, deviceScaleFactor: 1.5, isMobile: true, hasTouch: true });
      return page;
    })());
    await page.evaluate(() => {
      localStorage.clear();
      localStorage.setItem('throng:data/settings.json', '{"CURRENTLEVEL": 4, "SCENEX":');
    });
    await open(context, chrome.base, '?keep-frames', page);
    const state = await until(page, (p) => p.scenes.includes('scenes/level1.json'), 'level 1');
    assert.equal(state.settings.CURRENTLEVEL, 1, 'played from a first run');
    const stored = await page.evaluate(() => ({
      settings: localStorage.getItem('throng:data/settings.json'),
      aside: localStorage.getItem('throng:data/settings.json.damaged-1'),
    }));
    assert.equal(stored.aside, '{"CURRENTLEVEL": 4, "SCENEX":', 'the damaged value is kept aside, as on a disk');
    assert.equal(JSON.parse(stored.settings).CURRENTLEVEL, 1, 'the first run is saved whole');
    assert.ok(page.log.some((l) => /damaged/.test(l)), 'a warning says so:\n' + page.log.join('\n'));
  });
});

test('a trace named outside the assets folder is refused, and nothing plays', async () => {
  const context = await chrome.browser.createIncognitoBrowserContext();
  const page = await context.newPage();
  const log = [];
  page.on('console', (m) => log.push(m.text()));
  page.log = log;
  await withPage(context, page, async () => {
    for (const asked of ['../index.html', '/etc/passwd']) {
      log.length = 0;
      await page.goto(chrome.base + 'index.html?input=' + encodeURIComponent(asked));
      await page.waitForFunction((asked) => window.throngRefused !== undefined, { timeout: 120000 }, asked);
      assert.ok(log.some((l) => l.includes(`?input=${asked}`)), `the refusal names the path:\n${log.join('\n')}`);
      assert.notEqual(await page.evaluate(() => window.throngStarted), true);
    }
  });
});
