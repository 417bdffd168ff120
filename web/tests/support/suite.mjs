// What every browser test file shares: the built page served from web/build/serve.sh, Debian's
// chromium on a fresh profile, the native program to hold the page against, and what to do
// when one of them is missing.
import {existsSync} from 'node:fs';
import path from 'node:path';
import {after, before} from 'node:test';
import {fileURLToPath} from 'node:url';

import {findChromium, launchBrowser} from './browser.mjs';
import {startServer} from './server.mjs';
import {skipWhen} from './skip.mjs';

export const root = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../../..');
export const nativeBinary =
    process.env.FIG_NATIVE_BINARY ?? path.join(root, 'build-webnative/figurinhas');
export const outputDir = path.join(root, 'build-web/test-output');
// The built site, or the folder FIG_WEB_SITE names (web/test.sh: the unpacked bundle).
export const site = process.env.FIG_WEB_SITE ?? path.join(root, 'build-web/site');
const chromiumPath = findChromium();

const absent = !chromiumPath ? 'chromium is not on PATH' :
    !existsSync(nativeBinary) ? `no native program at ${nativeBinary}` :
    !existsSync(path.join(site, 'figurinhas.js')) ?
                                       'the web edition is not built' :
                                       false;

export const missing = skipWhen(absent);

// Starts the server and the browser (with `device`'s context options, launchBrowser) before
// the file's tests and ends them after; the returned object's `server` and `browser` are
// set once they run.
export function servedPage(device = {}) {
  const shared = {server: null, browser: null};
  before(async () => {
    if (absent) {
      return;
    }
    shared.server = await startServer(path.join(root, 'web/build/serve.sh'), site);
    shared.browser = await launchBrowser(chromiumPath, device);
  });
  after(async () => {
    await shared.browser?.close();
    shared.server?.stop();
  });
  return shared;
}
