// A small static file server for the page, on 127.0.0.1 only. The tests start it on a free port of their own.
//   node web/serve.mjs [SITE_DIR] [--port N]     (default: build-web/site, port 8640; 0 picks a free one)
// What a careful static server does: nothing outside its folder (symbolic links resolved and checked), files
// streamed, GET and HEAD only, gzip or brotli as the browser accepts, ETag and Last-Modified with 304, byte
// ranges, nosniff and a Content-Security-Policy the page runs under, bounded connections and idle sockets. A
// file that changes or ends early while it is sent ends its response as failed, never as a whole one.
import { createReadStream } from 'node:fs';
import { realpath, stat } from 'node:fs/promises';
import { createServer } from 'node:http';
import { extname, join, resolve, sep } from 'node:path';
import { Transform, pipeline } from 'node:stream';
import { fileURLToPath } from 'node:url';
import { promisify } from 'node:util';
import { brotliCompress, constants as zlibConstants, createGzip, gzip } from 'node:zlib';

const TYPES = {
  '.html': 'text/html; charset=utf-8',
  '.css': 'text/css; charset=utf-8',
  '.js': 'text/javascript; charset=utf-8',
  '.mjs': 'text/javascript; charset=utf-8',
  '.json': 'application/json',
  '.webmanifest': 'application/manifest+json',
  '.wasm': 'application/wasm',
  '.txt': 'text/plain; charset=utf-8',
  '.png': 'image/png',
  '.svg': 'image/svg+xml',
  '.ico': 'image/x-icon',
};
// Pictures that are compressed already gain nothing; everything else of the page does (data.bin to a tenth).
const INCOMPRESSIBLE = new Set(['.png', '.ico', '.jpg', '.gif', '.webp', '.gz', '.br', '.zip']);

// The page's own policy: its scripts and the WebAssembly it compiles, nothing inline; input scripts may come
// from anywhere (they are read as text), pictures are made in the page.
export const CONTENT_SECURITY_POLICY = [
  "default-src 'self'", "script-src 'self' 'wasm-unsafe-eval'", "style-src 'self'", "img-src 'self' data: blob:",
  'connect-src *', "worker-src 'self'", "manifest-src 'self'", "object-src 'none'", "base-uri 'none'",
  "form-action 'none'",
].join('; ');

const LIMITS = {
  connections: 64,           // sockets open at once; another is answered 503 with Retry-After, and closed
  idleMs: 15000,             // a socket with nothing to do is closed
  headersMs: 5000,           // the whole request head must come within this (a slow one is answered 408)
  requestMs: 30000,          // and the whole request
  checkMs: 1000,             // how often the two above are looked at
  compressInMemory: 16 << 20,  // larger files are compressed as they are sent, never kept
  compressedKept: 64 << 20,    // the compressed copies kept, in bytes
};

class HttpError extends Error {
  constructor(status, text) {
    super(text);
    this.status = status;
  }
}

// The compressed copies of files, by path, encoding, size and time: made once (requests at the same time share
// the work), kept while they fit in LIMITS.compressedKept.
const compressedCopies = new Map();
let compressedBytes = 0;
const brotli = promisify(brotliCompress), gzipBuffer = promisify(gzip);
function compressedCopy(file, info, encoding) {
  const key = `${encoding}:${info.mtimeMs}:${info.size}:${file}`;
  let copy = compressedCopies.get(key);
  if (copy) return copy.body;
  copy = { size: 0, body: null };
  copy.body = (async () => {
    const chunks = [];
    for await (const chunk of wholeFile(file, info)) chunks.push(chunk);
    const raw = Buffer.concat(chunks);
    const body = encoding === 'br'
      ? await brotli(raw, { params: { [zlibConstants.BROTLI_PARAM_QUALITY]: 9,
                                      [zlibConstants.BROTLI_PARAM_SIZE_HINT]: raw.length } })
      : await gzipBuffer(raw, { level: 9 });
    copy.size = body.length;
    compressedBytes += body.length;
    for (const [oldKey, old] of compressedCopies) {
      if (compressedBytes <= LIMITS.compressedKept || old === copy) break;
      compressedCopies.delete(oldKey);
      compressedBytes -= old.size;
    }
    return body;
  })();
  compressedCopies.set(key, copy);
  copy.body.catch(() => compressedCopies.delete(key));
  return copy.body;
}

// The bytes `start` to `end` of a file as `info` found it; a stream that fails if the file ends before them or
// has changed by the time they are read. Its last piece is held back until then, so that a body of a stated
// length is never completed by a file that changed.
function wholeFile(file, info, start = 0, end = info.size - 1) {
  let count = 0, last = null;
  const want = end - start + 1;
  const check = new Transform({
    transform(chunk, encoding, done) {
      count += chunk.length;
      if (count > want) {
        done(new Error(`${file} grew while it was sent`));
        return;
      }
      const before = last;
      last = chunk;
      done(null, before || undefined);
    },
    flush(done) {
      if (count !== want) {
        done(new Error(`${file} ended early while it was sent`));
        return;
      }
      stat(file).then((now) => {
        if (now.size !== info.size || now.mtimeMs !== info.mtimeMs) done(new Error(`${file} changed while it was sent`));
        else done(null, last || undefined);
      }, done);
    },
  });
  // (An empty file is read from 0 to 0: nothing, unless it has grown.)
  const source = createReadStream(file, { start, end: Math.max(start, end) });
  source.on('error', (error) => check.destroy(error));
  return source.pipe(check);
}

// The encoding to send a file of `size` bytes in: brotli, else gzip, as Accept-Encoding allows (q=0 refuses);
// too big to keep a copy of, gzip made as it goes; else none.
function chooseEncoding(header, size) {
  const accepted = new Map();
  for (const part of (header || '').split(',')) {
    const [name, ...options] = part.trim().toLowerCase().split(';');
    const q = options.map((o) => o.trim()).find((o) => o.startsWith('q='));
    accepted.set(name.trim(), q ? Number(q.slice(2)) : 1);
  }
  const allows = (name) => (accepted.get(name) ?? (accepted.get('*') || 0)) > 0;
  if (size <= LIMITS.compressInMemory && allows('br')) return 'br';
  if (allows('gzip')) return 'gzip';
  return null;
}

// "bytes=a-b", "bytes=a-" or "bytes=-n" of a file of `size` bytes: [start, end] inclusive, null for a form this
// server does not serve in part (several ranges), or 'unsatisfiable'.
function parseRange(header, size) {
  const match = /^bytes=(\d*)-(\d*)$/.exec(header.trim());
  if (!match || (match[1] === '' && match[2] === '')) return null;
  let start, end;
  if (match[1] === '') {
    const length = Number(match[2]);
    if (length === 0) return 'unsatisfiable';
    start = Math.max(size - length, 0);
    end = size - 1;
  } else {
    start = Number(match[1]);
    end = match[2] === '' ? size - 1 : Math.min(Number(match[2]), size - 1);
    if (match[2] !== '' && Number(match[2]) < start) return null;
  }
  if (start >= size) return 'unsatisfiable';
  return [start, end];
}

// The file a request's path names, inside `realBase` once every link is resolved.
async function locate(realBase, rawUrl) {
  if (!rawUrl.startsWith('/')) throw new HttpError(400, 'bad request');
  let path;
  try {
    path = decodeURIComponent(new URL(rawUrl, 'http://localhost').pathname);
  } catch {
    throw new HttpError(400, 'bad request: malformed path');
  }
  if (path.includes('\0') || path.includes('\\')) throw new HttpError(400, 'bad request: malformed path');
  const inside = (p) => p === realBase || p.startsWith(realBase + sep);
  let file = resolve(realBase, `.${path}`);
  if (!inside(file)) throw new HttpError(404, 'not found');
  try {
    file = await realpath(file);
    if (!inside(file)) throw new HttpError(404, 'not found');
    let info = await stat(file);
    if (info.isDirectory()) {
      file = await realpath(join(file, 'index.html'));
      if (!inside(file)) throw new HttpError(404, 'not found');
      info = await stat(file);
    }
    if (!info.isFile()) throw new HttpError(404, 'not found');
    return { file, info };
  } catch (error) {
    if (error instanceof HttpError) throw error;
    if (['ENOENT', 'ENOTDIR', 'ELOOP', 'ENAMETOOLONG'].includes(error.code)) throw new HttpError(404, 'not found');
    if (error.code === 'EACCES') throw new HttpError(403, 'forbidden');
    throw error;
  }
}

function plain(response, status, text, extra = {}) {
  const body = `${text}\n`;
  response.writeHead(status, {
    'Content-Type': 'text/plain; charset=utf-8', 'Content-Length': Buffer.byteLength(body),
    'X-Content-Type-Options': 'nosniff', ...extra,
  });
  response.end(body);
}

async function answer(realBase, request, response) {
  if (request.method !== 'GET' && request.method !== 'HEAD') {
    plain(response, 405, 'method not allowed', { Allow: 'GET, HEAD' });
    return;
  }
  const { file, info } = await locate(realBase, request.url);
  const head = request.method === 'HEAD';
  const modified = new Date(Math.floor(info.mtimeMs / 1000) * 1000);
  const extension = extname(file).toLowerCase();
  const ranged = request.headers.range !== undefined;
  const encoding = ranged || INCOMPRESSIBLE.has(extension) || info.size < 256
    ? null : chooseEncoding(request.headers['accept-encoding'], info.size);
  // Each encoding of a file is a body of its own, with a tag of its own.
  const identity = `"${info.size.toString(36)}-${Math.floor(info.mtimeMs).toString(36)}"`;
  const tag = encoding ? `${identity.slice(0, -1)}-${encoding}"` : identity;
  const headers = {
    'Content-Type': TYPES[extension] || 'application/octet-stream',
    'Cache-Control': 'no-cache',
    ETag: tag,
    'Last-Modified': modified.toUTCString(),
    'Accept-Ranges': 'bytes',
    Vary: 'Accept-Encoding',
    'X-Content-Type-Options': 'nosniff',
    'Content-Security-Policy': CONTENT_SECURITY_POLICY,
    'Referrer-Policy': 'no-referrer',
  };

  // Unchanged since the browser's copy: no body.
  const noneMatch = request.headers['if-none-match'];
  const since = Date.parse(request.headers['if-modified-since'] || '');
  if (noneMatch !== undefined ? noneMatch.split(',').some((t) => t.trim().replace(/^W\//, '') === tag || t.trim() === '*')
                              : !Number.isNaN(since) && modified.getTime() <= since) {
    response.writeHead(304, headers);
    response.end();
    return;
  }

  // A part only of the very file the client has the rest of: If-Range with its strong tag, or its date exactly
  // (a weak tag, another file's tag or any other date is the whole file).
  const rangeHeader = request.headers.range;
  const ifRange = request.headers['if-range'];
  const sameFile = ifRange === undefined ||
    (ifRange.trim().startsWith('"') ? ifRange.trim() === tag : Date.parse(ifRange) === modified.getTime());
  if (ranged && sameFile) {
    const range = parseRange(rangeHeader, info.size);
    if (range === 'unsatisfiable') {
      plain(response, 416, 'range not satisfiable', { 'Content-Range': `bytes */${info.size}` });
      return;
    }
    if (range) {
      const [start, end] = range;
      response.writeHead(206, { ...headers, 'Content-Range': `bytes ${start}-${end}/${info.size}`,
                                'Content-Length': end - start + 1 });
      if (head) response.end();
      else send(response, wholeFile(file, info, start, end));
      return;
    }
  }

  if (encoding && info.size <= LIMITS.compressInMemory) {
    const body = await compressedCopy(file, info, encoding);
    response.writeHead(200, { ...headers, 'Content-Encoding': encoding, 'Content-Length': body.length });
    response.end(head ? undefined : body);
    return;
  }
  if (encoding) {
    // Too big to keep compressed: gzip as it goes, its length not known beforehand.
    response.writeHead(200, { ...headers, 'Content-Encoding': encoding });
    if (head) response.end();
    else send(response, wholeFile(file, info), createGzip({ level: 6 }));
    return;
  }
  response.writeHead(200, { ...headers, 'Content-Length': info.size });
  if (head) response.end();
  else send(response, wholeFile(file, info));
}

// Streams a body; a file that fails half-way (or changes, or ends early) ends the connection rather than
// pretend it is complete: a compressed stream is never finished, a stated length never reached.
function send(response, ...streams) {
  pipeline(...streams, response, (error) => {
    if (error) response.destroy();
  });
}

// What a connection past the limit is told, before it is closed: to come back in a second.
const BUSY_BODY = 'busy: too many connections at once, try again in a second\n';
const BUSY = ['HTTP/1.1 503 Service Unavailable', 'Retry-After: 1', 'Content-Type: text/plain; charset=utf-8',
              `Content-Length: ${BUSY_BODY.length}`, 'Connection: close', '', BUSY_BODY].join('\r\n');

// Serves `root` on 127.0.0.1:port; resolves to { server, url } once it listens. `limits` overrides LIMITS's
// connection figures (the tests' short time-outs).
export async function serve(root, port = 0, limits = {}) {
  const realBase = await realpath(resolve(root));
  const { connections, idleMs, headersMs, requestMs, checkMs } = { ...LIMITS, ...limits };
  const server = createServer({ requestTimeout: requestMs, headersTimeout: headersMs,
                                connectionsCheckingInterval: checkMs },
                              (request, response) => {
    if (request.socket.refused) return;  // told it is busy already
    answer(realBase, request, response).catch((error) => {
      if (response.headersSent) {
        response.destroy();
        return;
      }
      if (error instanceof HttpError) plain(response, error.status, error.message);
      else plain(response, 500, 'server error');
    });
  });
  // A connection past the limit is told so politely and closed, rather than reset unanswered.
  let open = 0;
  server.on('connection', (socket) => {
    ++open;
    socket.on('close', () => --open);
    if (open <= connections) return;
    socket.refused = true;
    socket.end(BUSY);
    socket.setTimeout(1000, () => socket.destroy());
  });
  server.keepAliveTimeout = idleMs;
  server.setTimeout(idleMs, (socket) => socket.destroy());
  return new Promise((resolvePromise, reject) => {
    server.once('error', reject);
    server.listen(port, '127.0.0.1', () => {
      resolvePromise({ server, url: `http://127.0.0.1:${server.address().port}/` });
    });
  });
}

if (process.argv[1] && resolve(process.argv[1]) === fileURLToPath(import.meta.url)) {
  const args = process.argv.slice(2);
  let root = 'build-web/site', port = 8640;
  for (let i = 0; i < args.length; ++i) {
    if (args[i] === '--port') port = Number(args[++i]);
    else root = args[i];
  }
  try {
    if (!(await stat(join(root, 'index.html'))).isFile()) throw new Error();
  } catch {
    console.error(`serve: no page in ${root}; run \`make web\` first`);
    process.exit(1);
  }
  try {
    const { url } = await serve(root, port);
    console.log(`Serving ${root} at ${url}  (Ctrl+C stops)`);
  } catch (error) {
    console.error(`serve: cannot listen on 127.0.0.1:${port}: ${error.message}`);
    process.exit(1);
  }
}
