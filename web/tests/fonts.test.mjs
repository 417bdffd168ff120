// The pages carry their fonts: with DejaVu Sans as the only font the machine has (Debian's
// default, wider than the fonts the pages were laid out with), the record, the laboratory and
// the board still fit at 1366x768 and on a phone, because they draw with the Liberation fonts
// they ship. The browser sees only the folder of fonts-dejavu-core, through a fontconfig file
// of this test's own.
import assert from 'node:assert/strict';
import {mkdirSync, mkdtempSync, rmSync, writeFileSync} from 'node:fs';
import {tmpdir} from 'node:os';
import path from 'node:path';
import {after, before, describe, test} from 'node:test';

import {chromium} from 'playwright-core';

import {browserArguments, findChromium, openProgram, playScript} from './support/browser.mjs';
import {hasClassroom, startClassServer} from './support/classroom.mjs';
import {seed} from './support/native.mjs';
import {startServer} from './support/server.mjs';
import {missing, nativeBinary, outputDir, root, site} from './support/suite.mjs';

const noClassroom = !missing && process.env.CI !== 'true' && !hasClassroom(nativeBinary) ?
    'the program has no class server' :
    false;
const dejavu = '/usr/share/fonts/truetype/dejavu';
const screens = [{width: 1366, height: 768}, {width: 390, height: 844}];

let folder;
let browser;
let server;
let plain;

// The boxes that must not scroll sideways, by how much each would.
function overflows(page, selectors) {
  return page.evaluate((wanted) => Object.fromEntries(wanted.map((selector) => {
    const element = selector === 'page' ? document.documentElement : document.querySelector(selector);
    return [selector, element ? element.scrollWidth - element.clientWidth : 'missing'];
  }).filter(([, by]) => by !== 0)), selectors);
}

// The faces the page loaded: its own, and no other.
const loadedFaces = (page) => page.evaluate(async () => {
  await document.fonts.ready;
  return [...document.fonts].filter((face) => face.status === 'loaded')
      .map((face) => `${face.family.replaceAll('"', '')} ${face.weight}`).sort();
});

describe('the fonts the pages carry', {skip: missing || noClassroom}, () => {
  before(async () => {
    folder = mkdtempSync(path.join(tmpdir(), 'figurinhas-fonts-'));
    const config = path.join(folder, 'fonts.conf');
    writeFileSync(config, `<?xml version="1.0"?>
<!DOCTYPE fontconfig SYSTEM "fonts.dtd">
<fontconfig>
  <dir>${dejavu}</dir>
  <cachedir>${path.join(folder, 'cache')}</cachedir>
</fontconfig>
`);
    browser = await chromium.launch({executablePath: findChromium(), headless: true, args: browserArguments(),
                                     env: {...process.env, FONTCONFIG_FILE: config}});
    server = await startClassServer(nativeBinary, site);
    plain = await startServer(path.join(root, 'web/build/serve.sh'), site);
  });

  after(async () => {
    await browser?.close();
    await server?.close();
    plain?.stop();
    rmSync(folder, {recursive: true, force: true});
  });

  for (const viewport of screens) {
    test(`the record and the laboratory fit at ${viewport.width}x${viewport.height}`, async () => {
      const context = await browser.newContext();
      const page = await openProgram(context, plain.url, {seed, speed: 'max'}, {stored: {}, viewport});
      await page.waitForFunction(() => window.figurinhasTest.lab);
      await playScript(page, 'SPACE ENTER ENTER');
      await page.waitForFunction(() => document.querySelectorAll('#record-rows tr').length === 2 &&
                                     window.figurinhasTest.lab.recordPlots >= 2);
      assert.deepEqual(await overflows(page, ['page', '#lab', '#record-box', '#frequencies']), {});
      const faces = await loadedFaces(page);
      assert.ok(faces.includes('Figurinhas Sans 400'), faces.join(', '));
      assert.equal(await page.evaluate(() => getComputedStyle(document.body).fontFamily.split(',')[0].trim()),
                   '"Figurinhas Sans"');
      assert.deepEqual(page.errors, []);
      mkdirSync(path.join(outputDir, 'screens'), {recursive: true});
      await page.locator('#frequencies').screenshot(
          {path: path.join(outputDir, 'screens', `lab-frequencies-${viewport.width}x${viewport.height}.png`)});
      await context.close();
    });

    test(`the board fits at ${viewport.width}x${viewport.height}`, async () => {
      const context = await browser.newContext({viewport});
      const page = await context.newPage();
      await page.goto(server.boardUrl);
      await page.waitForFunction(() => window.figurinhasTest.board.loads > 0 && window.figurinhasTest.board.plotRuns === 0);
      // Measured in the page's own faces: a class code drawn for a moment in a fallback face
      // before them is as wide as its letters happen to be.
      const faces = await loadedFaces(page);
      assert.deepEqual(await overflows(page, ['#board-head', '#join', '#pool', '#pupils']), {});
      assert.deepEqual(faces.filter((face) => face.startsWith('Figurinhas')).length >= 2, true, faces.join(', '));
      await context.close();
    });
  }
});
