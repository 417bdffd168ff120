// The web edition in Debian's chromium: key scripts pressed as real keys must leave the
// canvas pixel-identical to the native headless program's screenshot of the same script.
import assert from 'node:assert/strict';
import {describe, test} from 'node:test';

import {canvasPicture, openProgram, outsideThePage, playScript, pressKeys, waitForPollPoints, waitUntilIdle,} from './support/browser.mjs';
import {assertSamePicture} from './support/compare.mjs';
import {playNative, seed} from './support/native.mjs';
import {missing, nativeBinary, outputDir, servedPage} from './support/suite.mjs';

const shared = servedPage();

async function open(query = {}) {
  return openProgram(shared.browser.context, shared.server.url, {seed, report: '', ...query});
}

async function assertLikeNative(page, keys, name) {
  const native = playNative(nativeBinary, keys);
  assertSamePicture(await canvasPicture(page), native.picture, name, outputDir);
  const output = await page.evaluate(() => window.figurinhasTest.page.output);
  assert.deepEqual(output, native.reportLines, `${name}: run reports`);
  assert.deepEqual(page.errors, [], `${name}: page errors`);
}

// Scripts whose final page does not depend on when a key came, only on its order.
const scripts = [
  {name: 'title screen', keys: ''},
  {name: 'form after the title', keys: 'SPACE'},
  {name: 'title left by a letter key', keys: 'UP F1 Q'},
  {name: 'a value typed', keys: 'SPACE SPACE 2 5'},
  {name: 'selection moved by the arrows', keys: 'ENTER RIGHT RIGHT RIGHT LEFT'},
  // Tab last: it takes the keyboard away from the picture (the program never gets it).
  {name: 'keys the form drops', keys: 'SPACE A F2 BACKSPACE TAB'},
  {name: 'a failing check', keys: 'SPACE SPACE 0 ENTER'},
  {name: 'run with packs as large as the album', keys: 'SPACE SPACE 2 0 RIGHT SPACE 2 0 ENTER'},
  {name: 'run with the defaults', keys: 'SPACE ENTER'},
  {name: 'two runs continue the random sequence', keys: 'SPACE ENTER ENTER'},
  {name: 'closing screen', keys: 'SPACE ESC'},
  {name: 'form again after the closing screen', keys: 'SPACE SPACE 7 ESC ENTER'},
];

describe('the canvas shows what the headless program draws', {skip: missing}, () => {
  for (const {name, keys} of scripts) {
    test(name, async () => {
      const page = await open({speed: 'max'});
      await playScript(page, keys);
      await assertLikeNative(page, keys, name);
      await page.close();
    });
  }

  for (const speed of ['classic', 'fast']) {
    test(`a run paced ${speed} draws the same`, async () => {
      const keys = 'SPACE SPACE 2 0 RIGHT SPACE 2 0 ENTER';
      const page = await open(speed === 'classic' ? {} : {speed});
      await playScript(page, keys);
      await assertLikeNative(page, keys, `${speed} run`);
      await page.close();
    });
  }
});

// Keys the headless script has no name for, pressed one by one when the program is idle,
// against the script of the keys they stand for.
// (The browser's keypad has Num Lock off: its digit keys give End, Home and so on.)
const pressed = [
  {
    name: 'keypad 6 and 4 move the selection as the arrows, whatever Num Lock says',
    keys: ['Space', 'Numpad6', 'Shift+Numpad6', 'Numpad4'],
    script: 'SPACE RIGHT RIGHT LEFT',
  },
  {
    name: 'keypad 8 and 2 are Up and Down: the selection stays where the arrows leave it',
    keys: ['Space', 'Numpad6', 'Numpad6', 'Numpad8', 'Numpad2', 'Numpad2'],
    script: 'SPACE RIGHT RIGHT UP DOWN DOWN',
  },
  {
    name: 'with Num Lock off the keypad\'s digits are dropped, keypad Enter is ENTER',
    keys: ['Space', 'Space', 'Numpad3', 'Numpad7', 'Numpad0', 'NumpadDecimal', 'NumpadEnter'],
    script: 'SPACE SPACE ENTER',
  },

  {
    name: 'the shifted digit row types digits',
    keys: ['Space', 'Space', 'Shift+Digit4', 'Shift+Digit2'],
    script: 'SPACE SPACE 4 2',
  },
  {name: 'Alt+Enter never reaches the program', keys: ['Alt+Enter'], script: ''},
];

describe('keys map by position', {skip: missing}, () => {
  for (const {name, keys, script} of pressed) {
    test(name, async () => {
      const page = await open({speed: 'max'});
      for (const key of keys) {
        await waitUntilIdle(page);
        await page.keyboard.press(key);
      }
      await waitUntilIdle(page);
      await assertLikeNative(page, script, name);
      await page.close();
    });
  }
});

// A keypad key pressed as a keyboard with Num Lock on gives it: the digit, without Shift.
async function pressWithNumLock(page, code) {
  const key = code === 'NumpadDecimal' ? '.' : code.slice('Numpad'.length);
  const windowsVirtualKeyCode = key === '.' ? 110 : 96 + Number(key);
  const cdp = await page.context().newCDPSession(page);
  const event = {code, key, windowsVirtualKeyCode, location: 3};
  await cdp.send('Input.dispatchKeyEvent', {type: 'keyDown', text: key, ...event});
  await cdp.send('Input.dispatchKeyEvent', {type: 'keyUp', ...event});
  await cdp.detach();
}

describe('every character key', {skip: missing}, () => {
  test('punctuation and the keypad\'s operators leave the title', async () => {
    const keys = [
      'Period', 'Comma', 'Minus', 'Equal', 'Slash', 'Semicolon', 'Quote', 'BracketLeft',
      'Backquote', 'NumpadAdd', 'NumpadSubtract', 'NumpadMultiply', 'NumpadDivide',
    ];
    for (const key of keys) {
      const page = await open({speed: 'max'});
      await waitUntilIdle(page);
      await page.keyboard.press(key);
      await waitUntilIdle(page);
      await assertLikeNative(page, 'SPACE', `${key} on the title`);
      await page.close();
    }
  });

  test('with Num Lock on the keypad types its digits and point, its 6 and 4 stay arrows',
       async () => {
         const page = await open({speed: 'max'});
         const keys = [
           'NumpadDecimal', 'Space', 'Numpad1', 'Numpad3', 'Numpad6', 'Space', 'Numpad7',
           'NumpadDecimal', 'Numpad4', 'Space', 'Numpad5', 'Numpad9', 'Numpad0',
         ];
         for (const key of keys) {
           await waitUntilIdle(page);
           if (key === 'Space' || key === 'Numpad6' || key === 'Numpad4') {
             await page.keyboard.press(key);
           } else {
             await pressWithNumLock(page, key);
           }
         }
         await waitUntilIdle(page);
         await assertLikeNative(
             page, '. SPACE 1 3 RIGHT SPACE 7 . LEFT SPACE 5 9 0', 'keypad with Num Lock on');
         await page.close();
       });
});

describe('keys on the page', {skip: missing}, () => {
  test('F1 during a run restarts the form', async () => {
    const keys = 'SPACE ENTER F1@3000';
    const page = await open({speed: 'classic'});
    await pressKeys(page, 'SPACE ENTER');
    await waitForPollPoints(page, 3000);
    // Not idle, and no report yet: the run is still going when F1 is pressed.
    const before = await page.evaluate(() => ({...window.figurinhasTest.page}));
    assert.equal(before.idle, false);
    assert.deepEqual(before.output, []);
    await page.keyboard.press('F1');
    await waitUntilIdle(page);
    await assertLikeNative(page, keys, 'F1 during a run');
    await page.close();
  });

  test('keys typed faster than the form draws are all taken, in order', async () => {
    // 30 ms apart at the classic pace: the digits and the arrow all come while SPACE is
    // still clearing the field, and the arrow still moves on, in its turn.
    const page = await open({speed: 'classic'});
    await pressKeys(page, 'SPACE');
    await waitUntilIdle(page);
    for (const key of ['Space', 'Digit1', 'Digit0', 'ArrowRight', 'Digit2']) {
      await page.keyboard.press(key);
      await new Promise((resolve) => setTimeout(resolve, 30));
    }
    await waitUntilIdle(page);
    await assertLikeNative(page, 'SPACE SPACE 1 0 RIGHT 2', 'keys typed briskly');
    await page.close();
  });

  // Tab does move the focus, out of the picture (access.test.mjs).
  test('arrows, Space and F1 neither scroll the page nor move the focus', async () => {
    const page = await open({speed: 'max'});
    await page.evaluate(() => {
      const tall = document.createElement('div');
      tall.style.height = '5000px';
      document.body.append(tall);
      window.kept = [];
      window.addEventListener('keydown', (event) => window.kept.push(event.defaultPrevented));
    });
    await waitUntilIdle(page);
    for (const key of ['ArrowDown', 'ArrowDown', 'Space', 'ArrowUp', 'F1']) {
      await page.keyboard.press(key);
    }
    const seen = await page.evaluate(() => ({
                                       scrollY: window.scrollY,
                                       kept: window.kept,
                                       focused: document.activeElement.id,
                                     }));
    assert.deepEqual(
        seen, {scrollY: 0, kept: [true, true, true, true, true], focused: 'page'});
    await page.close();
  });

  test('ESC ESC ends the program and the page offers to start again', async () => {
    const keys = 'SPACE ESC ESC';
    const page = await open({speed: 'max'});
    await playScript(page, keys);
    assert.deepEqual(
        await page.evaluate(() => [window.figurinhasTest.page.ended, window.figurinhasTest.page.status]), [true, 0]);
    await assertLikeNative(page, keys, 'program ended');
    assert.equal(await page.isVisible('#ended'), true);
    await page.click('#restart');
    await page.waitForFunction(() => window.figurinhasTest?.page?.ready && window.figurinhasTest.page.idle);
    await assertLikeNative(page, '', 'started again');
    await page.close();
  });
});

describe('the page', {skip: missing}, () => {
  test('opens with the keyboard on the canvas; a click brings it back', async () => {
    const page = await open();
    const focus = () =>
        page.evaluate(() => [document.activeElement.id, document.getElementById('hint').hidden]);
    assert.deepEqual(await focus(), ['page', true]);
    await page.evaluate(() => document.getElementById('page').blur());
    assert.deepEqual(await focus(), ['', false]);
    await page.click('#page');
    assert.deepEqual(await focus(), ['page', true]);
    await page.close();
  });

  // Beside the laboratory on a wide screen, above it on a narrow or upright one; always a
  // sharp 4:3 picture as large as its place (above the picture's buttons) allows.
  const windows = [
    {viewport: {width: 1366, height: 768}, lab: 'beside'},
    {viewport: {width: 1024, height: 768}, lab: 'beside'},
    {viewport: {width: 1600, height: 500}, lab: 'beside'},
    {viewport: {width: 640, height: 900}, lab: 'below'},
    {viewport: {width: 390, height: 844}, lab: 'below'},
  ];
  for (const {viewport, lab} of windows) {
    test(`a ${viewport.width}x${viewport.height} window shows a sharp 4:3 picture with the ` +
             `laboratory ${lab} it`,
         async () => {
           const page = await open();
           await page.setViewportSize(viewport);
           const shown = await page.evaluate(() => {
             const box = (id) => document.getElementById(id).getBoundingClientRect().toJSON();
             const canvas = document.getElementById('page');
             return {
               canvas: box('page'),
               stage: box('stage'),
               place: box('picture'),
               lab: box('lab'),
               rendering: getComputedStyle(canvas).imageRendering,
             };
           });
           const {canvas, stage} = shown;
           assert.equal(shown.rendering, 'pixelated');
           assert.ok(Math.abs(canvas.width * 3 - canvas.height * 4) < 2, JSON.stringify(canvas));
           const fillsWidth = Math.abs(canvas.width - stage.width) < 1;
           const fillsHeight = Math.abs(canvas.height - shown.place.height) < 1 &&
               shown.place.height >= viewport.height - 80;
           assert.ok(fillsWidth || fillsHeight, JSON.stringify(shown));
           assert.ok(canvas.x >= stage.x - 0.5 && canvas.right <= stage.right + 0.5);
           if (lab === 'beside') {
             assert.ok(shown.lab.x >= canvas.right - 0.5 && shown.lab.width >= 350,
                       JSON.stringify(shown));
             assert.equal(shown.lab.height, viewport.height);
           } else {
             assert.ok(fillsWidth && canvas.width === viewport.width, JSON.stringify(shown));
             assert.ok(shown.lab.y >= canvas.bottom - 0.5, JSON.stringify(shown));
           }
           await page.close();
         });
  }

  test('loads nothing but its own files', async () => {
    const page = await shared.browser.context.newPage();
    const requested = [];
    page.on('request', (request) => requested.push(request.url()));
    await page.goto(shared.server.url);
    await page.waitForFunction(() => window.figurinhasTest?.page?.idle);
    const foreign = outsideThePage(requested, shared.server.url);
    assert.deepEqual(foreign, []);
    await page.close();
  });

  test('a wrong speed is refused with a message in the page\'s Portuguese', async () => {
    const page = await open({speed: 'warp'});
    await page.waitForFunction(() => window.figurinhasTest.page.ended);
    assert.equal(await page.evaluate(() => window.figurinhasTest.page.status), 2);
    assert.match(await page.textContent('#ended-text'), /--speed deve ser classic, fast ou max, não 'warp'/);
    await page.close();
  });
});
