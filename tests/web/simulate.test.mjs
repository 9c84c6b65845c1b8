// The same play from the same trace, on the desktop and in the web build:
// `throng simulate` built for Node (build/web-cmake/throng-node.js, which
// reads the repo's files through NODERAWFS) against the desktop binary, for
// every recorded trace through the scene it was recorded on. The outcome of
// each level (won or lost, its score and the next level), the console, the
// report of facility calls and the state dump's structure must be the same;
// the dump's numbers may differ only where the two C libraries' maths do
// (musl's sin, cos and friends against glibc's, a last digit or so), and
// how many lines differ is told as a diagnostic.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { mkdtempSync, readFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';

const root = resolve(dirname(fileURLToPath(import.meta.url)), '../..');
const desktop = process.env.THRONG_BINARY || join(root, 'build/release/throng');
const web = process.env.THRONG_NODE_COMMAND || join(root, 'build/web-cmake/throng-node.js');
const fixtures = join(root, 'tests/fixtures/traces');

// Each trace, through the scene it was recorded on, for as long as it plays.
const runs = [
  ['0', join(fixtures, 'session-six-wins.json'), 205],
  ['0', join(fixtures, 'session-loss-then-retry.json'), 80],
  ['0', join(root, 'assets/traces/first-win.json'), 40],
  ['1', join(fixtures, 'level1-good-run.json'), 40],
  ['1', join(fixtures, 'level1-losing-run.json'), 40],
  ['1', join(fixtures, 'level1-poor-run.json'), 40],
  ['1', join(fixtures, 'level1-stairs-run.json'), 40],
  ['1', join(fixtures, 'tap-drag.json'), 30],
  ['1', join(fixtures, 'tap.json'), 30],
];

function simulate(command, scene, trace, seconds) {
  const dir = mkdtempSync(join(tmpdir(), 'throng-web-sim-'));
  try {
    const args = ['simulate', scene, '--input', trace, '--seconds', String(seconds), '--data-dir', join(dir, 'data'),
      '--dump', join(dir, 'dump.json'), '--report', join(dir, 'report.json')];
    const [file, argv] = command.endsWith('.js') ? [process.execPath, [command, ...args]] : [command, args];
    const stdout = execFileSync(file, argv, { encoding: 'utf8', stdio: ['ignore', 'pipe', 'pipe'] });
    return {
      stdout,
      dump: readFileSync(join(dir, 'dump.json'), 'utf8'),
      report: readFileSync(join(dir, 'report.json'), 'utf8'),
    };
  } finally {
    rmSync(dir, { recursive: true, force: true });
  }
}

// Each level's end, as the analytics heard it: [won, score, next level].
function outcomes(report) {
  return JSON.parse(report).calls.filter((c) => c.call === 'gameFinished').map((c) => c.args);
}

// How far a number of the dump may drift between the two builds, by what
// it is. Runners that jostle amplify a last digit of a sine (musl's against
// glibc's) through the physics: most by tenths of a millimetre, the few that
// tumble off the tower onto the stairs by up to a few centimetres, within a
// runner's radius (0.25 m), one of them still bouncing where the other has
// come to rest (0.2 m/s); a different play moves them by metres. Anything
// else is held to a float's own precision.
const tolerances = [
  [/position\[\d\]$/i, 0.25, 'm'],
  [/euler\[\d\]$/i, 1, 'degrees'],
  [/(velocity|toVector)\[\d\]$/i, 0.5, 'm/s'],
  [/./, 1e-5, 'relative'],
];

// How two dumps differ: `other` lists what is not a number and differs (a
// name, a flag, a count, the shape) and each number that drifts past its
// tolerance; `numbers` counts the numbers that differ at all, `largest` the
// largest drift by kind.
function compare(a, b, path = '$', d = { other: [], numbers: 0, largest: {} }) {
  if (typeof a === 'number' && typeof b === 'number') {
    if (a === b) return d;
    ++d.numbers;
    const [, limit, unit] = tolerances.find(([pattern]) => pattern.test(path));
    let gap = Math.abs(a - b);
    if (unit === 'degrees') gap = Math.min(gap % 360, 360 - (gap % 360));  // 359.9999 is -0.0001
    if (unit === 'relative') gap /= Math.max(1, Math.abs(a), Math.abs(b));
    if (gap > limit) d.other.push(`${path}: ${a} against ${b}`);
    d.largest[unit] = Math.max(d.largest[unit] || 0, gap);
  } else if (Array.isArray(a) && Array.isArray(b)) {
    if (a.length !== b.length) d.other.push(`${path}: ${a.length} items against ${b.length}`);
    else a.forEach((v, i) => compare(v, b[i], `${path}[${i}]`, d));
  } else if (a && b && typeof a === 'object' && typeof b === 'object') {
    const keys = Object.keys(a);
    if (keys.join() !== Object.keys(b).join()) d.other.push(`${path}: fields ${keys} against ${Object.keys(b)}`);
    else keys.forEach((k) => compare(a[k], b[k], `${path}.${k}`, d));
  } else if (a !== b) {
    d.other.push(`${path}: ${JSON.stringify(a)} against ${JSON.stringify(b)}`);
  }
  return d;
}

for (const [scene, trace, seconds] of runs) {
  test(`simulate ${scene} --input ${trace.slice(root.length + 1)}`, (t) => {
    const d = simulate(desktop, scene, trace, seconds);
    const w = simulate(web, scene, trace, seconds);
    assert.deepEqual(outcomes(w.report), outcomes(d.report), 'each level ends the same');
    assert.equal(w.stdout, d.stdout);
    assert.equal(w.report, d.report, 'the same facility calls at the same frames');
    const c = compare(JSON.parse(w.dump), JSON.parse(d.dump));
    assert.deepEqual(c.other.slice(0, 20), [], 'the same objects, names, flags and counts, and numbers within reach');
    const dl = d.dump.split('\n'), wl = w.dump.split('\n');
    const lines = dl.filter((l, i) => l !== wl[i]).length;
    const drift = Object.entries(c.largest).map(([unit, v]) => `${v.toPrecision(2)} ${unit}`).join(', ');
    t.diagnostic(`${outcomes(d.report).length} level ends alike; dump ` +
      (w.dump === d.dump ? 'byte for byte the same' : `${lines} of ${dl.length} lines differ, ${c.numbers} numbers, ` +
        `at most ${drift}`));
  });
}
