// The page as the engine tests serve it: a copy of the built site whose index.html loads engines/hook.js (and,
// when asked, the intro on a fast clock) before any script of its own (so every engine reports its console and downloads
// the same way), with any extra files a test puts beside it, from web/serve.mjs on a free port of 127.0.0.1
// (another() serves it again on another port, for a tab that must not go offline with the first). Offline, the
// server cuts every request for the page's own files as a lost network would (the hook alone is still served,
// so that the page reloaded offline is seen as before).
import { cpSync, readFileSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { serve } from '../../../web/serve.mjs';
import { FAST_INTRO, fastClock } from '../fast_clock.mjs';

const HOOK = 'ri3test-hook.js';

// `fastIntro`: for a test none of whose checks is about the intro (a shared run's replay, which never rests for
// input, then plays to its end on it, to the same FACE.DAT and grade); the benchmark's page keeps the real clock.
export async function serveSite(checks, site, dir, extra = {}, { fastIntro = false } = {}) {
  cpSync(site, dir, { recursive: true });
  const hook = readFileSync(fileURLToPath(new URL('hook.js', import.meta.url)), 'utf8');
  writeFileSync(join(dir, HOOK), fastIntro ? `${hook}\n(${fastClock})(${FAST_INTRO});\n` : hook);
  const index = readFileSync(join(dir, 'index.html'), 'utf8');
  if (!/<head>/.test(index)) checks.fatal('the page\'s index.html has no <head> to load the tests\' hook in');
  writeFileSync(join(dir, 'index.html'), index.replace('<head>', `<head>\n  <script src="${HOOK}"></script>`));
  for (const [name, text] of Object.entries(extra)) writeFileSync(join(dir, name), text, 'latin1');

  // Each call serves the folder on a port of its own (a site of its own to the browser), with its own switch.
  const open = async () => {
    const { server, url } = await serve(dir, 0);
    checks.cleanups.push(() => new Promise((done) => {
      server.closeAllConnections?.();
      server.close(done);
    }));
    const [answer] = server.listeners('request');
    server.removeAllListeners('request');
    let offline = false;
    server.on('request', (request, response) => {
      if (offline && !request.url.startsWith(`/${HOOK}`)) request.socket.destroy();
      else answer(request, response);
    });
    return {
      url, server, another: open,
      setOffline(value) {
        offline = value;
        server.closeIdleConnections?.();
      },
    };
  };
  return open();
}
