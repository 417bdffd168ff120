// The page opened straight from its folder (file://), as from a USB stick in a classroom
// with no network: it fetches nothing and draws what the headless program draws.
import assert from 'node:assert/strict';
import {existsSync} from 'node:fs';
import path from 'node:path';
import {after, before, describe, test} from 'node:test';
import {fileURLToPath, pathToFileURL} from 'node:url';

import {canvasPicture, findChromium, launchBrowser, openProgram, outsideThePage, playScript} from './support/browser.mjs';
import {assertSamePicture} from './support/compare.mjs';
import {playNative, seed} from './support/native.mjs';
import {skipWhen} from './support/skip.mjs';

const root = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../..');
const nativeBinary = process.env.FIG_NATIVE_BINARY ?? path.join(root, 'build-webnative/figurinhas');
const outputDir = path.join(root, 'build-web/test-output');
// The built site, or the folder FIG_WEB_SITE names (web/test.sh: the unpacked bundle).
const site = process.env.FIG_WEB_SITE ?? path.join(root, 'build-web/site');
const chromiumPath = findChromium();
const absent = !chromiumPath ? 'chromium is not on PATH' :
    !existsSync(nativeBinary) ? `no native program at ${nativeBinary}` :
    !existsSync(path.join(site, 'index.html')) ? 'the web edition is not built' :
                                                 false;
const missing = skipWhen(absent);

let browser;

before(async () => {
  if (!absent) {
    browser = await launchBrowser(chromiumPath);
  }
});

after(async () => {
  await browser?.close();
});

describe('the page opened from its folder', {skip: missing}, () => {
  test('runs the program as the headless program does and fetches nothing', async () => {
    const requested = [];
    const note = (request) => requested.push(request.url());
    browser.context.on('request', note);
    const keys = 'SPACE SPACE 2 0 RIGHT SPACE 2 0 ENTER ENTER';
    const page = await openProgram(
        browser.context, pathToFileURL(path.join(site, 'index.html')).href,
        {seed, report: '', speed: 'max'});
    await playScript(page, keys);
    const native = playNative(nativeBinary, keys);
    assertSamePicture(await canvasPicture(page), native.picture, 'opened from a folder', outputDir);
    assert.deepEqual(await page.evaluate(() => window.figurinhasTest.page.output), native.reportLines);
    assert.deepEqual(page.errors, []);
    browser.context.off('request', note);
    assert.deepEqual(outsideThePage(requested, 'file://'), []);
    assert.ok(requested.length > 0);
    await page.close();
  });
});
