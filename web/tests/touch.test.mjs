// The page on a phone: touch only, 390x844. The keys on the screen must make the program
// draw and report what the native headless program does for the same key script.
import assert from 'node:assert/strict';
import {mkdirSync} from 'node:fs';
import path from 'node:path';
import {describe, test} from 'node:test';

import {accessibilityViolations} from './support/axe.mjs';
import {canvasPicture, openProgram, waitForPollPoints, waitUntilIdle} from './support/browser.mjs';
import {assertSamePicture} from './support/compare.mjs';
import {playNative, seed} from './support/native.mjs';
import {missing, nativeBinary, outputDir, servedPage} from './support/suite.mjs';

const phone = {width: 390, height: 844};
const shared = servedPage({hasTouch: true, isMobile: true, viewport: phone});

async function open(query = {}) {
  const page = await openProgram(shared.browser.context, shared.server.url,
                                 {seed, report: '', speed: 'max', ...query});
  await page.evaluate(() => localStorage.clear());
  return page;
}

// The strip's button for a key-script token.
const codes = {SPACE: 'Space', ENTER: 'Enter', ESC: 'Escape', LEFT: 'ArrowLeft', RIGHT: 'ArrowRight', F1: 'F1'};
const stripKey = (token) => `#key-strip button[data-code="${codes[token] ?? `Digit${token}`}"]`;

// Taps the script's keys, each once the program waits for a key, and waits for the last.
async function tapScript(page, script) {
  for (const token of script.split(/\s+/).filter(Boolean)) {
    await waitUntilIdle(page);
    await page.tap(stripKey(token));
  }
  await waitUntilIdle(page);
}

async function assertLikeNative(page, keys, name) {
  const native = playNative(nativeBinary, keys);
  assertSamePicture(await canvasPicture(page), native.picture, name, outputDir);
  assert.deepEqual(await page.evaluate(() => window.figurinhasTest.page.output), native.reportLines,
                   `${name}: run reports`);
  assert.deepEqual(page.errors, [], `${name}: page errors`);
}

describe('a phone, by touch only', {skip: missing}, () => {
  test('a whole run by taps: the title left by a tap on the picture, then the strip',
       async () => {
         const page = await open({speed: 'fast'});
         assert.equal(await page.isVisible('#key-strip'), true);
         await waitUntilIdle(page);
         await page.tap('#page');
         await tapScript(page, 'SPACE 5 0 RIGHT SPACE 3 RIGHT RIGHT SPACE 2 0 0 ENTER');
         await assertLikeNative(page, 'SPACE SPACE 5 0 RIGHT SPACE 3 RIGHT RIGHT SPACE 2 0 0 ENTER',
                                'a run by taps');
         // The run's report reached the record, as a typed run's does.
         await page.waitForFunction(() => document.querySelectorAll('#record-rows tr').length === 1);
         await page.close();
       });

  test('Recomeçar during a run is F1', async () => {
    const page = await open({speed: 'classic'});
    await waitUntilIdle(page);
    await page.tap('#page');
    await waitUntilIdle(page);
    await page.tap(stripKey('ENTER'));
    await waitForPollPoints(page, 3000);
    assert.equal(await page.evaluate(() => window.figurinhasTest.page.idle), false);
    await page.tap(stripKey('F1'));
    await waitUntilIdle(page);
    await assertLikeNative(page, 'SPACE ENTER F1@3000', 'F1 by a tap');
    await page.close();
  });

  test('every key is big enough for a finger; below the picture upright, in reach sideways',
       async () => {
         const page = await open();
         const boxes = async () => page.evaluate(() => {
           const box = (element) => element.getBoundingClientRect().toJSON();
           return {
             canvas: box(document.getElementById('page')),
             strip: box(document.getElementById('key-strip')),
             keys: [...document.querySelectorAll('#key-strip button')].map((b) => ({text: b.textContent, ...box(b)})),
             tools: [...document.querySelectorAll('#picture-tools button')].map(box),
           };
         });
         const upright = await boxes();
         assert.equal(upright.keys.length, 16);
         assert.deepEqual(upright.keys.map((k) => k.text),
                          [...'1234567890', '←', '→', 'Espaço', 'Enter', 'Esc', 'Recomeçar']);
         for (const key of [...upright.keys, ...upright.tools]) {
           assert.ok(key.width >= 44 && key.height >= 44, JSON.stringify(key));
         }
         assert.ok(Math.abs(upright.canvas.width - phone.width) < 1, JSON.stringify(upright.canvas));
         assert.ok(upright.strip.y >= upright.canvas.bottom - 0.5, JSON.stringify(upright));
         assert.ok(upright.strip.bottom <= phone.height, JSON.stringify(upright.strip));

         await page.setViewportSize({width: phone.height, height: phone.width});
         const sideways = await boxes();
         assert.ok(Math.abs(sideways.canvas.width - phone.height) < 1, JSON.stringify(sideways.canvas));
         // The strip stays on the screen while the picture is taller than it.
         assert.ok(sideways.strip.bottom <= phone.width + 0.5, JSON.stringify(sideways.strip));
         for (const key of sideways.keys) {
           assert.ok(key.width >= 44 && key.height >= 44, JSON.stringify(key));
         }
         await page.close();
       });

  test('after the end a tap on the picture starts the program again', async () => {
    const page = await open();
    await waitUntilIdle(page);
    await page.tap('#page');
    await tapScript(page, 'ESC ESC');
    await page.waitForFunction(() => window.figurinhasTest.page.ended);
    assert.equal(await page.isVisible('#ended'), true);
    assert.equal(await page.textContent('#mirror'),
                 'O programa terminou. Aperte Enter ou toque na imagem para começar de novo.');
    await page.tap('#picture', {position: {x: 40, y: 40}});
    await page.waitForFunction(() => window.figurinhasTest?.page?.ready && window.figurinhasTest.page.idle);
    await assertLikeNative(page, '', 'started again by a tap');
    await page.close();
  });

  test('the accessibility check finds nothing at phone size, at rest and after a run',
       async () => {
         const page = await open();
         await waitUntilIdle(page);
         assert.deepEqual(await accessibilityViolations(page), []);
         await page.tap('#page');
         await tapScript(page, 'ENTER');
         await page.waitForFunction(() => window.figurinhasTest.lab.recordPlots >= 2);
         assert.deepEqual(await accessibilityViolations(page), []);
         // The record's compact table fits the phone; its typed values come on demand.
         const fits = () => page.$eval('#record-box', (box) => box.scrollWidth <= box.clientWidth);
         assert.equal(await fits(), true);
         assert.equal(await page.isVisible('#record-table th.typed'), false);
         await page.tap('#record-columns');
         assert.equal(await page.isVisible('#record-table th.typed'), true);
         assert.equal(await page.getAttribute('#record-columns', 'aria-pressed'), 'true');
         assert.deepEqual(await accessibilityViolations(page), []);
         mkdirSync(path.join(outputDir, 'screens'), {recursive: true});
         await page.screenshot({path: path.join(outputDir, 'screens', 'phone-390x844.png'), fullPage: true});
         await page.close();
       });
});
