// The teacher's board and the pupils' panel against what a class may send them, on a real
// class server (127.0.0.1): the teacher's token lives in the tab's sessionStorage only
// (never in localStorage, a cookie or the address bar), and nicknames made of markup,
// quotes and spreadsheet formulas are shown as the characters they are wherever a nickname
// is shown (the pupils' table, its buttons, the remove dialog, the live line, the pupil's
// own panel, both CSV files), with no element made from them.
import assert from 'node:assert/strict';
import {mkdirSync, readFileSync} from 'node:fs';
import path from 'node:path';
import {after, before, describe, test} from 'node:test';

import {chromium} from 'playwright-core';

import {browserArguments, findChromium, playScript} from './support/browser.mjs';
import {boardApi, hasClassroom, joinClass, openBoard, openPupil, sentAll,
        startClassServer} from './support/classroom.mjs';
import {parseCsv} from './support/csv.mjs';
import {skipWhen} from './support/skip.mjs';
import {missing, nativeBinary, outputDir, site} from './support/suite.mjs';

const noClassroom = missing ? false :
    skipWhen(hasClassroom(nativeBinary) ? false : 'the program has no class server');

// Each one the server takes as it is (24 characters at most, nothing invisible; text
// written right to left is refused, so none is here): markup that would run or draw, an
// attribute's quotes, a formula with the sheet's separator in it, and another behind '@'.
const nicknames = [
  '<img src=x onerror=f()>',
  '"><script>f()</script>',
  '=HYPERLINK("x";"a,b")',
  '@SUM(1)&amp;<b>b</b>',
];
// The elements a nickname above would make if it were read as markup.
const madeFromNames = 'img, script, b';
// A spreadsheet must not read a cell as a formula: one that starts with a formula's sign
// is written with an apostrophe first.
const asCsvCell = (nickname) => (/^[=+\-@\t\r]/.test(nickname) ? `'${nickname}` : nickname);

async function download(board, selector) {
  const [file] = await Promise.all([board.waitForEvent('download'), board.click(selector)]);
  return readFileSync(await file.path()).toString('utf8');
}

// The element's text, and how many elements it holds.
const textAndElements = (page, selector) =>
  page.$eval(selector, (e) => [e.textContent, e.querySelectorAll('*').length]);

const madeCount = (page) => page.$$eval(madeFromNames, (found) => found.length);

// The teacher's controls (and the table's remove buttons) shown or not, whatever they were.
async function setControls(board, open) {
  if ((await board.getAttribute('#controls-title', 'aria-expanded') === 'true') !== open) {
    await board.click('#controls-title');
  }
}

async function screenshot(page, name) {
  const folder = process.env.FIG_SHOTS ?? path.join(outputDir, 'screens');
  mkdirSync(folder, {recursive: true});
  await page.screenshot({path: path.join(folder, `board-safety-${name}.png`)});
}

describe('the board and the panel against hostile nicknames', {skip: missing || noClassroom}, () => {
  let browser;
  let server;
  let board;
  let code;
  let round;
  let boardElements;
  const pupils = [];

  before(async () => {
    server = await startClassServer(nativeBinary, site);
    ({code, round} = await boardApi(server));
    browser = await chromium.launch({executablePath: findChromium(), headless: true, args: browserArguments()});
    board = await openBoard(browser, server, {viewport: {width: 1366, height: 768}});
    boardElements = await madeCount(board);
    for (const nickname of nicknames) {
      const page = await openPupil(browser, server.url, {speed: 'max'}, {viewport: {width: 390, height: 844}});
      page.madeBefore = await madeCount(page);
      await joinClass(page, nickname, code);
      await playScript(page, 'SPACE ENTER');
      await sentAll(page, 1);
      pupils.push(page);
    }
    await board.waitForFunction((n) => window.figurinhasTest.board.board?.runs === n, nicknames.length);
  });

  after(async () => {
    await browser?.close();
    await server?.close();
  });

  test('the token is kept in the tab\'s sessionStorage, never in localStorage, a cookie or the address',
       async () => {
         const {token} = server;
         assert.ok(token.length >= 32);
         const kept = () => board.evaluate(() => {
           const all = (storage) => Object.keys(storage).flatMap((key) => [key, storage.getItem(key)]);
           return {local: all(localStorage), session: all(sessionStorage), cookie: document.cookie,
                   href: location.href, history: history.length};
         });
         const checkKept = (where, k) => {
           assert.ok(k.session.includes(token), `${where}: the whole token in sessionStorage`);
           assert.ok(!k.local.some((text) => text.includes(token)), `${where}: localStorage ${k.local}`);
           assert.ok(!k.cookie.includes(token), `${where}: a cookie`);
           assert.ok(!k.href.includes(token), `${where}: the address ${k.href}`);
           assert.equal(new URL(k.href).hash, '', where);
         };
         checkKept('after load', await kept());
         // The tab reloaded (F5) opens the board again from sessionStorage alone.
         const loads = await board.evaluate(() => window.figurinhasTest.board.loads);
         await board.reload();
         await board.waitForFunction(() => window.figurinhasTest.board.live && window.figurinhasTest.board.loads > 0);
         assert.equal(await board.evaluate(() => window.figurinhasTest.board.refused), null);
         checkKept('after a reload', await kept());
         assert.ok(loads > 0);
         // Another tab of the same browser has no token: its board does not open.
         const other = await board.context().newPage();
         await other.goto(`${server.url}board.html`);
         await other.waitForFunction(() => window.figurinhasTest?.board?.refused);
         assert.equal(await other.isHidden('#board'), true);
         await other.close();
       });

  test('the pupils\' table and its buttons show each nickname as its characters', async () => {
    await setControls(board, true);
    await board.waitForFunction((n) => document.querySelectorAll('#pupils-rows tr').length === n, nicknames.length);
    const rows = await board.$$eval('#pupils-rows tr', (lines) => lines.map((line) => ({
      name: line.cells[0].textContent,
      inName: line.cells[0].querySelectorAll('*').length,
      button: line.querySelector('button').getAttribute('aria-label'),
    })));
    assert.deepEqual(rows.map((row) => row.name).sort(), [...nicknames].sort());
    for (const row of rows) {
      assert.equal(row.inName, 0, row.name);
      assert.equal(row.button, `Remover as execuções de ${row.name}`);
    }
    assert.equal(await madeCount(board), boardElements);
    await screenshot(board, 'table');
    await setControls(board, false);
  });

  test('the pupil\'s own panel names the pupil as the characters typed', async () => {
    for (const [i, page] of pupils.entries()) {
      assert.deepEqual(await textAndElements(page, '#classroom-who-text'),
                       [`Você é ${nicknames[i]} na turma ${code}.`, 0]);
      assert.equal(await madeCount(page), page.madeBefore, nicknames[i]);
      assert.deepEqual(page.errors, []);
    }
    await pupils[0].evaluate(() => document.getElementById('classroom').scrollIntoView());
    await screenshot(pupils[0], 'pupil');
  });

  test('both CSV files hold each nickname, a formula\'s behind an apostrophe', async () => {
    await setControls(board, true);
    const machine = parseCsv(await download(board, '#export-csv'), {separator: ',', decimal: '.'});
    const nicknameAt = machine[0].indexOf('nickname');
    assert.deepEqual(machine.slice(1).map((row) => row[nicknameAt]).sort(),
                     nicknames.map(asCsvCell).sort());
    const sheetText = await download(board, '#export-sheet');
    const sheet = parseCsv(sheetText, {separator: ';', decimal: ','});
    const titleAt = sheet[0].indexOf('Apelido');
    assert.ok(titleAt > 0, sheet[0].join(';'));
    assert.ok(sheet.every((row) => row.length === sheet[0].length), 'every row has every column');
    assert.deepEqual(sheet.slice(1).map((row) => row[titleAt]).sort(), nicknames.map(asCsvCell).sort());
    await setControls(board, false);
  });

  test('the remove dialog and the live line after it say the nickname as text', async () => {
    await setControls(board, true);
    for (const nickname of nicknames) {
      await board.locator('#pupils-rows tr').filter({has: board.getByRole('rowheader', {name: nickname, exact: true})})
          .getByRole('button').click();
      await board.waitForSelector('#remove-confirm[open]');
      assert.deepEqual(await textAndElements(board, '#remove-confirm-text'),
                       [`Remover 1 execução de “${nickname}” da rodada ${round.id}? Isso não pode ser desfeito.`, 0]);
      assert.equal(await madeCount(board), boardElements);
      if (nickname === nicknames[0]) {
        await screenshot(board, 'dialog');
      }
      await board.click('#remove-confirm button[value="cancel"]');
    }
    const [removed] = nicknames;
    await board.locator('#pupils-rows tr').filter({has: board.getByRole('rowheader', {name: removed, exact: true})})
        .getByRole('button').click();
    await board.click('#remove-confirm button[value="remove"]');
    await board.waitForFunction((n) => window.figurinhasTest.board.board?.runs === n, nicknames.length - 1);
    assert.equal(await board.getAttribute('#controls-news', 'role'), 'status');
    assert.deepEqual(await textAndElements(board, '#controls-news'),
                     [`As execuções de “${removed}” saíram da rodada ${round.id}.`, 0]);
    assert.equal(await madeCount(board), boardElements);
    // The charts name no pupil.
    const chartText = await board.$$eval('#pool-chart, #trail', (svgs) => svgs.map((svg) => svg.textContent).join(' '));
    for (const nickname of nicknames) {
      assert.ok(!chartText.includes(nickname), nickname);
    }
    await setControls(board, false);
    assert.deepEqual(board.errors, []);
  });
});
