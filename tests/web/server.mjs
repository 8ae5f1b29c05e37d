// web/serve.mjs against the requests of a browser, a careless client and an attacker: nothing outside its
// folder (symbolic links out of it, encoded dots), malformed paths 400, methods other than GET and HEAD 405;
// brotli, gzip or nothing as Accept-Encoding says, each body the file's bytes; ETag and Last-Modified
// answered with 304; byte ranges, a part only of the very file the client has (If-Range); nosniff and the
// page's Content-Security-Policy; a large file streamed to many clients at once without holding it in memory;
// a file that ends early or changes while sent, compressed as it goes or not, ends its response as failed;
// idle connections closed, slow request heads closed fast, and a connection past the limit told 503 with
// Retry-After instead of reset.
//   node server.mjs
import { randomBytes } from 'node:crypto';
import { closeSync, mkdirSync, openSync, symlinkSync, truncateSync, utimesSync, writeFileSync, writeSync } from 'node:fs';
import { request as httpRequest } from 'node:http';
import { connect } from 'node:net';
import { join } from 'node:path';
import { brotliDecompressSync, gunzipSync } from 'node:zlib';
import { CONTENT_SECURITY_POLICY, serve } from '../../web/serve.mjs';
import { Checks, tempDir } from '../shared/harness.mjs';

const checks = new Checks('the static server', 120);

// One request on a fresh connection: { status, headers, body } (the body's raw bytes, as sent).
function get(base, path, { method = 'GET', headers = {} } = {}) {
  return new Promise((resolve, reject) => {
    const url = new URL(base);
    const req = httpRequest({ host: url.hostname, port: url.port, path, method, headers, agent: false }, (res) => {
      const chunks = [];
      res.on('data', (c) => chunks.push(c));
      res.on('end', () => resolve({ status: res.statusCode, headers: res.headers, body: Buffer.concat(chunks) }));
      res.on('error', reject);
    });
    req.on('error', reject);
    req.end();
  });
}

// A request whose file is changed by `meddle()` once its first bytes came: { status, complete } (complete:
// the whole response came, as its length or its chunked end says).
function meddled(base, path, encoding, meddle) {
  return new Promise((resolve) => {
    const url = new URL(base);
    const req = httpRequest({ host: url.hostname, port: url.port, path, agent: false,
                              headers: { 'accept-encoding': encoding } }, (res) => {
      res.once('data', () => {
        res.pause();
        meddle();
        setTimeout(() => res.resume(), 200);
      });
      res.on('data', () => {});
      res.on('error', () => {});
      res.on('close', () => resolve({ status: res.statusCode, complete: res.complete }));
    });
    req.on('error', () => resolve({ status: 0, complete: false }));
    req.end();
  });
}

// The first answer on a fresh connection, as raw text, and whether the connection was reset instead.
function rawAnswer(base) {
  return new Promise((resolve) => {
    const url = new URL(base);
    let text = '';
    const socket = connect(Number(url.port), url.hostname, () => socket.write('GET /index.html HTTP/1.1\r\nHost: x\r\n\r\n'));
    socket.on('data', (c) => { text += c.toString('latin1'); });
    socket.on('error', (error) => resolve({ text, reset: error.code }));
    socket.on('close', () => resolve({ text, reset: null }));
  });
}

// Resolves with the milliseconds until the server closes a connection that sends `what`.
function closedAfter(base, what = '') {
  return new Promise((resolve) => {
    const url = new URL(base);
    const started = Date.now();
    const socket = connect(Number(url.port), url.hostname, () => socket.write(what));
    socket.on('data', () => {});
    socket.on('error', () => {});
    socket.on('close', () => resolve(Date.now() - started));
  });
}

await checks.run(async () => {
  const root = tempDir(checks);
  const site = join(root, 'site');
  mkdirSync(join(site, 'sub'), { recursive: true });
  const page = Buffer.from(`<!doctype html><title>t</title>${'<p>the page</p>'.repeat(200)}\n`);
  writeFileSync(join(site, 'index.html'), page);
  const data = Buffer.alloc(100000);
  for (let i = 0; i < data.length; ++i) data[i] = (i * 7) % 251;
  writeFileSync(join(site, 'data.bin'), data);
  writeFileSync(join(root, 'secret.txt'), 'outside the site\n');
  symlinkSync('/etc', join(site, 'etc'));
  symlinkSync(join(root, 'secret.txt'), join(site, 'secret.txt'));
  symlinkSync(join(site, 'data.bin'), join(site, 'sub', 'inside.bin'));
  writeFileSync(join(site, 'big.bin'), '');
  truncateSync(join(site, 'big.bin'), 48 << 20);
  writeFileSync(join(site, 'large.json'), '');
  truncateSync(join(site, 'large.json'), 20 << 20);
  const old = new Date('2025-01-01T00:00:00Z');
  utimesSync(join(site, 'data.bin'), old, old);

  mkdirSync(join(site, 'out'));
  symlinkSync(join(root, 'secret.txt'), join(site, 'out', 'index.html'));

  const { server, url } = await serve(site, 0, { idleMs: 400, headersMs: 400, checkMs: 100, connections: 8 });
  checks.cleanups.push(() => new Promise((done) => server.close(done)));
  server.closeIdleConnections?.();

  // Where a path may lead.
  const paths = [
    ['/etc/passwd', 404, 'a link to /etc'],
    ['/secret.txt', 404, 'a link to a file outside'],
    ['/..%2f..%2fsecret.txt', 404, 'encoded dots'],
    ['/%2e%2e/secret.txt', 404, 'encoded dot segments'],
    ['/sub/inside.bin', 200, 'a link that stays inside'],
    ['/%zz', 400, 'a malformed escape'],
    ['/a%00b', 400, 'a NUL in the path'],
    ['/nowhere.txt', 404, 'a file that is not there'],
    ['/', 200, 'the folder: its index.html'],
    ['/out/', 404, 'a folder whose index.html is a link out of the site'],
    ['/out/index.html', 404, 'that index.html itself'],
  ];
  for (const [path, status, what] of paths) {
    const r = await get(url, path, { headers: { 'accept-encoding': 'identity' } });
    checks.equal(r.status, status, `${what} (${path}): ${status}`);
  }
  for (const method of ['POST', 'PUT', 'DELETE', 'OPTIONS', 'PATCH']) {
    const r = await get(url, '/index.html', { method });
    checks.ok(r.status === 405 && r.headers.allow === 'GET, HEAD', `${method}: 405 with Allow: GET, HEAD`, `${r.status}`);
  }

  // Encodings: each body is the file's bytes.
  const encodings = [
    ['br, gzip', 'br', brotliDecompressSync], ['gzip, deflate', 'gzip', gunzipSync], ['gzip;q=1, br;q=0', 'gzip', gunzipSync],
    ['identity', undefined, (b) => b], ['', undefined, (b) => b],
  ];
  for (const [accept, want, decode] of encodings) {
    const r = await get(url, '/data.bin', { headers: { 'accept-encoding': accept } });
    const same = r.status === 200 && decode(r.body).equals(data);
    checks.ok(same && r.headers['content-encoding'] === want && r.headers.vary === 'Accept-Encoding' &&
              (want === undefined || r.body.length < data.length / 2),
              `Accept-Encoding "${accept}": ${want || 'not compressed'}, the file's bytes`,
              `${r.status} ${r.headers['content-encoding']} ${r.body.length}`);
  }
  const large = await get(url, '/large.json', { headers: { 'accept-encoding': 'gzip, br' } });
  checks.ok(large.status === 200 && large.headers['content-encoding'] === 'gzip' && gunzipSync(large.body).length === 20 << 20,
            'a file too big to keep compressed is gzipped as it goes', `${large.headers['content-encoding']}`);

  // Revalidation.
  const first = await get(url, '/data.bin', { headers: { 'accept-encoding': 'br' } });
  const headers = first.headers;
  checks.ok(headers.etag && headers['last-modified'] === old.toUTCString(), 'ETag and Last-Modified',
            `${headers.etag} ${headers['last-modified']}`);
  checks.ok(headers['x-content-type-options'] === 'nosniff' && headers['content-security-policy'] === CONTENT_SECURITY_POLICY,
            'nosniff and the Content-Security-Policy');
  const again = await get(url, '/data.bin', { headers: { 'accept-encoding': 'br', 'if-none-match': headers.etag } });
  checks.ok(again.status === 304 && again.body.length === 0, 'If-None-Match with its tag: 304, no body', `${again.status}`);
  const since = await get(url, '/data.bin', { headers: { 'if-modified-since': old.toUTCString() } });
  checks.equal(since.status, 304, 'If-Modified-Since: 304');
  const otherTag = await get(url, '/data.bin', { headers: { 'accept-encoding': 'identity', 'if-none-match': headers.etag } });
  checks.equal(otherTag.status, 200, 'another encoding\'s tag is another body: 200');
  utimesSync(join(site, 'data.bin'), new Date(), new Date());
  const changed = await get(url, '/data.bin', { headers: { 'accept-encoding': 'br', 'if-none-match': headers.etag } });
  checks.ok(changed.status === 200 && changed.headers.etag !== headers.etag, 'a changed file: 200 with a new tag');

  // Ranges.
  const ranges = [
    ['bytes=10-19', 206, data.subarray(10, 20), 'bytes 10-19/100000'],
    ['bytes=99990-', 206, data.subarray(99990), 'bytes 99990-99999/100000'],
    ['bytes=-5', 206, data.subarray(99995), 'bytes 99995-99999/100000'],
    ['bytes=99999-200000', 206, data.subarray(99999), 'bytes 99999-99999/100000'],
    ['bytes=100000-', 416, null, 'bytes */100000'],
    ['bytes=0-1,5-6', 200, data, undefined],
  ];
  for (const [range, status, body, contentRange] of ranges) {
    const r = await get(url, '/data.bin', { headers: { range, 'accept-encoding': 'gzip' } });
    checks.ok(r.status === status && (body === null || r.body.equals(body)) && r.headers['content-range'] === contentRange,
              `Range ${range}: ${status}`, `${r.status} ${r.headers['content-range']} ${r.body.length}`);
  }
  // If-Range: the part only when the validator is the file's own.
  const earlier = await get(url, '/data.bin', { headers: { 'accept-encoding': 'identity' } });
  const replaced = Buffer.from(data).fill(7, 0, 20);
  writeFileSync(join(site, 'data.bin'), replaced);
  const older = new Date('2024-06-01T00:00:00Z');
  utimesSync(join(site, 'data.bin'), older, older);  // an older file put back in its place (cp -p, say)
  const now = await get(url, '/data.bin', { headers: { 'accept-encoding': 'identity' } });
  const ifRanges = [
    [earlier.headers.etag, 200, 'the old file\'s tag'],
    [earlier.headers['last-modified'], 200, 'the old file\'s date, later than the new one\'s'],
    [`W/${now.headers.etag}`, 200, 'a weak tag'],
    [new Date(older.getTime() + 5000).toUTCString(), 200, 'a date that is not the file\'s'],
    [now.headers.etag, 206, 'the file\'s own tag'],
    [now.headers['last-modified'], 206, 'the file\'s own date'],
  ];
  for (const [ifRange, status, what] of ifRanges) {
    const r = await get(url, '/data.bin', { headers: { range: 'bytes=0-9', 'if-range': ifRange, 'accept-encoding': 'identity' } });
    checks.ok(r.status === status && r.body.equals(status === 200 ? replaced : replaced.subarray(0, 10)),
              `If-Range with ${what}: ${status === 200 ? 'the whole file' : 'the part'} (${status})`, `${r.status}`);
  }

  const head = await get(url, '/data.bin', { method: 'HEAD', headers: { 'accept-encoding': 'identity' } });
  checks.ok(head.status === 200 && head.body.length === 0 && Number(head.headers['content-length']) === data.length,
            'HEAD: the headers, no body');

  // A 48 MiB file to eight clients at once (more than the connection limit allows at once): streamed.
  const before = process.memoryUsage().rss;
  let peak = before;
  const sampler = setInterval(() => { peak = Math.max(peak, process.memoryUsage().rss); }, 20);
  const results = await Promise.all(Array.from({ length: 8 }, () => new Promise((resolve, reject) => {
    const u = new URL(url);
    const req = httpRequest({ host: u.hostname, port: u.port, path: '/big.bin', agent: false,
                              headers: { 'accept-encoding': 'identity' } }, (res) => {
      let size = 0;
      res.on('data', (c) => { size += c.length; });
      res.on('end', () => resolve(size));
    });
    req.on('error', reject);
    req.end();
  })));
  clearInterval(sampler);
  checks.ok(results.every((n) => n === 48 << 20), 'every client has the whole file', results.join(' '));
  checks.ok(peak - before < 96 << 20, 'the server never held the copies in memory',
            `${((peak - before) / (1 << 20)).toFixed(0)} MiB more at most`);

  // A file that ends early or changes while it is sent, compressed as it goes (too big to keep) or not.
  const cutPath = join(site, 'cut.bin');
  for (const [encoding, how] of [['gzip', 'gzipped as it goes'], ['identity', 'not compressed']]) {
    for (const [change, meddle] of [
      ['cut short', () => truncateSync(cutPath, 1 << 20)],
      ['changed', () => { const fd = openSync(cutPath, 'r+'); writeSync(fd, Buffer.alloc(4096, 1), 0, 4096, 0); closeSync(fd); }],
    ]) {
      writeFileSync(cutPath, randomBytes(24 << 20));
      const r = await meddled(url, '/cut.bin', encoding, meddle);
      checks.ok(r.status === 200 && !r.complete, `a file ${change} while sent ${how}: the response fails, never whole`,
                `${r.status} complete ${r.complete}`);
    }
  }

  // Connections: a silent one, one that stops half-way through its request, one past the limit.
  const silent = await closedAfter(url);
  checks.ok(silent < 3000, 'a connection that sends nothing is closed', `${silent} ms`);
  const halfway = await closedAfter(url, 'GET /index.html HTTP/1.1\r\nHost: x\r\n');
  checks.ok(halfway < 3000, 'a request that stops half-way is closed', `${halfway} ms`);
  const sockets = [];
  for (let i = 0; i < 8; ++i) {
    const u = new URL(url);
    const s = connect(Number(u.port), u.hostname);
    s.on('error', () => {});
    sockets.push(s);
  }
  await new Promise((r) => setTimeout(r, 100));
  const surplus = await Promise.race([rawAnswer(url), new Promise((r) => setTimeout(() => r({ text: 'no answer' }), 300))]);
  checks.ok(/^HTTP\/1\.1 503 /.test(surplus.text) && /\r\nRetry-After: 1\r\n/.test(surplus.text) && !surplus.reset,
            'a connection past the limit is answered 503 with Retry-After at once, not reset',
            `${JSON.stringify(surplus.text.split('\r\n')[0])} ${surplus.reset}`);
  for (const s of sockets) s.destroy();
  await new Promise((r) => setTimeout(r, 100));

  // As many connections as the limit, each sending a line of its request head every 100 ms (never idle): each
  // is closed once its head is late, and the server takes requests again.
  const slowStarted = Date.now();
  const slow = Array.from({ length: 8 }, () => new Promise((resolve) => {
    const u = new URL(url);
    const s = connect(Number(u.port), u.hostname, () => s.write('GET /index.html HTTP/1.1\r\n'));
    const timer = setInterval(() => s.write('X-Slow: 1\r\n'), 100);
    s.on('data', () => {});
    s.on('error', () => {});
    s.on('close', () => {
      clearInterval(timer);
      resolve(Date.now() - slowStarted);
    });
  }));
  await new Promise((r) => setTimeout(r, 150));
  const meanwhile = await rawAnswer(url);
  checks.ok(/^HTTP\/1\.1 503 /.test(meanwhile.text), 'meanwhile a request is told the server is busy', meanwhile.text.split('\r\n')[0]);
  const closed = await Promise.race([Promise.all(slow), new Promise((r) => setTimeout(() => r(null), 3000))]);
  checks.ok(closed !== null && Math.max(...closed) < 1500, 'slow request heads are closed as soon as they are late',
            closed ? `${Math.max(...closed)} ms` : 'still open after 3 s');
  const after = await get(url, '/index.html', { headers: { 'accept-encoding': 'identity' } });
  checks.equal(after.status, 200, 'and the server takes requests again');
});
