// The web build's static server (./throng web --serve): on the loopback
// address unless asked, the folder's files with the types browsers need,
// and nothing outside the folder, however the path is written.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { mkdtempSync, mkdirSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { request } from 'node:http';
import { serve } from './serve.mjs';

function get(port, path) {
  return new Promise((ok, fail) => {
    const req = request({ host: '127.0.0.1', port, path, method: 'GET' }, (res) => {
      let body = '';
      res.on('data', (c) => { body += c; });
      res.on('end', () => ok({ status: res.statusCode, type: res.headers['content-type'], body }));
    });
    req.on('error', fail);
    req.end();
  });
}

test('serves the folder on 127.0.0.1 and nothing outside it', async () => {
  const root = mkdtempSync(join(tmpdir(), 'throng-serve-'));
  mkdirSync(join(root, 'site'));
  writeFileSync(join(root, 'site', 'index.html'), '<p>page');
  writeFileSync(join(root, 'site', 'throng.wasm'), 'wasm');
  writeFileSync(join(root, 'secret.txt'), 'secret');
  const server = await serve(join(root, 'site'));
  try {
    assert.equal(server.address().address, '127.0.0.1');
    const port = server.address().port;
    const cases = [
      ['/', 200, 'text/html; charset=utf-8', '<p>page'],
      ['/throng.wasm', 200, 'application/wasm', 'wasm'],
      ['/missing.js', 404],
      ['/../secret.txt', 404],
      ['/%2e%2e/secret.txt', 404],
      ['/..%2fsecret.txt', 404],
    ];
    for (const [path, status, type, body] of cases) {
      const r = await get(port, path);
      assert.equal(r.status, status, path);
      if (type) assert.equal(r.type, type, path);
      if (body) assert.equal(r.body, body, path);
      assert.ok(!r.body.includes('secret'), `${path} reached outside the folder`);
    }
  } finally {
    server.close();
    rmSync(root, { recursive: true, force: true });
  }
});
