// A lesson's ordinary moments, with the real class server on 127.0.0.1, the teacher's board
// and several pupils' pages: a phone that joins from the QR code's address by taps, the
// round's values put into the picture in one tap, a round closed and another opened, a
// page opened between rounds, a late joiner, a shared computer's next pupil, a page that
// closes. Every page hears of the round by itself; screenshots of the board and the phone
// at each step go to the test output folder (and to FIG_SHOTS, when set).
import assert from 'node:assert/strict';
import {mkdirSync} from 'node:fs';
import path from 'node:path';
import {after, before, describe, test} from 'node:test';

import {chromium} from 'playwright-core';

import {browserArguments, findChromium, playScript} from './support/browser.mjs';
import {hasClassroom, openBoard, openPupil, startClassServer, teacherCall} from './support/classroom.mjs';
import {skipWhen} from './support/skip.mjs';
import {missing, nativeBinary, outputDir, site} from './support/suite.mjs';

const noClassroom = missing ? false :
    skipWhen(hasClassroom(nativeBinary) ? false : 'the program has no class server');

const phone = {viewport: {width: 390, height: 844}, hasTouch: true, isMobile: true};
const settleMs = 60_000;
const oneRun = 'SPACE ENTER';
const anotherRun = 'ENTER';
const closedWords = 'A rodada foi fechada pelo professor; suas execuções ficam no seu caderno.';
const waitingWords = /^Aguardando a próxima rodada/;

let browser;
let step = 0;

before(async () => {
  if (!missing) {
    browser = await chromium.launch(
        {executablePath: findChromium(), headless: true, args: browserArguments()});
  }
});

after(async () => {
  await browser?.close();
});

// The board and the phone as they are now, numbered in the order of the lesson.
async function shoot(name, pages) {
  const folders = [path.join(outputDir, 'lesson'), process.env.FIG_SHOTS].filter(Boolean);
  ++step;
  for (const [who, page] of Object.entries(pages)) {
    for (const folder of folders) {
      mkdirSync(folder, {recursive: true});
      await page.screenshot({path: path.join(folder, `${String(step).padStart(2, '0')}-${name}-${who}.png`)});
    }
  }
}

const hooks = (page) => page.evaluate(() => ({...window.figurinhasTest.classroom}));

async function join(page, nickname, code) {
  await page.fill('#classroom-nickname', nickname);
  if (code !== undefined) {
    await page.fill('#classroom-code', code);
  }
  await page.click('#classroom-join-button');
  await page.waitForFunction(() => window.figurinhasTest.classroom.joined);
}

// The board's row of a pupil ([name, runs, mean, started/sent, seen]) once its `column`
// is `is` (or starts with `starts`); any row of theirs without a column given.
async function boardRow(board, nickname, {column = 0, is, starts} = {}) {
  const handle = await board.waitForFunction(({name, at, equal, prefix}) => {
    const row = [...document.querySelectorAll('#pupils-rows tr')]
        .map((line) => [...line.cells].slice(0, 5).map((cell) => cell.textContent))
        .find((cells) => cells[0] === name);
    const holds = row && (equal === undefined || row[at] === equal) &&
        (prefix === undefined || row[at].startsWith(prefix));
    return holds ? row : null;
  }, {name: nickname, at: column, equal: is, prefix: starts}, {timeout: settleMs});
  return handle.jsonValue();
}

// Waits until the page has sent `runs` runs in all and has nothing waiting; when it does
// not, the failure says what the panel said.
async function sent(page, runs) {
  try {
    await page.waitForFunction(
        (n) => window.figurinhasTest.classroom.sent >= n && window.figurinhasTest.classroom.pending === 0,
        runs, {timeout: settleMs});
  } catch (error) {
    const said = await page.textContent('#classroom-note');
    throw new Error(`${error.message}: ${JSON.stringify(await hooks(page))} ${said}`);
  }
}

const roundText = (page) => page.textContent('#classroom-closed');
const recordRows = (page) => page.evaluate(() => JSON.parse(localStorage.getItem('figurinhas.caderno') ?? '[]').length);

describe('a lesson, from the first pupil to the last', {skip: missing || noClassroom}, () => {
  let server;
  let board;
  let code;
  let gabi;
  let ana;
  const pages = [];

  before(async () => {
    server = await startClassServer(nativeBinary, site);
    code = (await teacherCall(server, 'GET', 'api/board')).code;
    board = await openBoard(browser, server, {viewport: {width: 1366, height: 768}});
  });

  after(async () => {
    await Promise.all(pages.map((page) => page.context().close().catch(() => {})));
    await board?.context().close();
    await server?.close();
  });

  test('a phone opens the QR code\'s address and joins by taps, the button on its first screen',
       async () => {
         gabi = await openPupil(browser, server.url, {turma: code.toLowerCase(), speed: 'max'}, phone);
         pages.push(gabi);
         // Above the picture, whole, without scrolling.
         const button = await gabi.locator('#classroom-join-button').boundingBox();
         const picture = await gabi.locator('#page').boundingBox();
         assert.ok(button.y >= 0 && button.y + button.height <= phone.viewport.height, JSON.stringify(button));
         assert.ok(button.y + button.height <= picture.y, `${JSON.stringify(button)} ${JSON.stringify(picture)}`);
         assert.equal(await gabi.evaluate(() => scrollY), 0);
         assert.equal(await gabi.inputValue('#classroom-code'), code);
         await shoot('phone-opens-the-qr-address', {board, phone: gabi});

         await gabi.tap('#classroom-nickname');
         await gabi.keyboard.type('Gabi');
         await gabi.tap('#classroom-join-button');
         await gabi.waitForFunction(() => window.figurinhasTest.classroom.joined);
         assert.equal(await gabi.textContent('#classroom-who-text'), `Você é Gabi na turma ${code}.`);
         // The board lists her before she has sent a run.
         assert.deepEqual((await boardRow(board, 'Gabi', {column: 4, is: 'agora'})).slice(0, 2), ['Gabi', '0']);
         for (const selector of ['#classroom-connection', '#classroom-values']) {
           const box = await gabi.locator(selector).boundingBox();
           assert.ok(box.y + box.height <= phone.viewport.height, `${selector} ${JSON.stringify(box)}`);
         }
         await shoot('phone-joined', {board, phone: gabi});
       });

  test('a new round reaches the phone, whose one tap types its values into the picture',
       async () => {
         const values = {albumSize: 50, packSize: 4, gluedCount: 3, packLimit: 400, packPrice: 125};
         const round = await teacherCall(server, 'POST', 'api/rounds', values);
         await gabi.waitForFunction((id) => window.figurinhasTest.classroom.round?.id === id, round.id);
         assert.deepEqual(await gabi.$$eval('#classroom-values dd', (cells) => cells.map((c) => c.textContent)),
                          ['50', '4', '3', '400', '1.25']);
         await gabi.waitForFunction(() => window.figurinhasTest.classroom.tickets.canvas > 0);
         await gabi.tap('#classroom-use-values');
         await gabi.waitForFunction(() => window.figurinhasTest.classroom.valuesTyped === 1);
         assert.match(await gabi.textContent('#classroom-note'), /estão no formulário da imagem/);
         await gabi.tap('#key-strip button[data-code="Enter"]');
         await sent(gabi, 1);
         const [post] = gabi.posts;
         assert.deepEqual(Object.fromEntries(Object.keys(values).map((key) => [key, post.report[key]])), values);
         assert.equal(post.round, round.id);
         assert.deepEqual((await boardRow(board, 'Gabi', {column: 1, is: '1'})).slice(0, 2), ['Gabi', '1']);
         await shoot('phone-used-the-round-values', {board, phone: gabi});

         // Typing by hand still works: the form takes keys as before.
         await gabi.tap('#key-strip button[data-code="Enter"]');
         await sent(gabi, 2);
       });

  test('a closed round reaches every page, which keeps the runs made meanwhile', async () => {
    ana = await openPupil(browser, server.url, {speed: 'max'});
    pages.push(ana);
    await join(ana, 'Ana', code);
    await board.click('#controls-title');
    await board.click('#round-close');
    await board.click('#controls-title');
    for (const page of [gabi, ana]) {
      await page.waitForFunction(() => window.figurinhasTest.classroom.round === null);
      assert.equal(await page.textContent('#classroom-round-title'), 'Nenhuma rodada aberta');
    }
    for (const page of [gabi, ana]) {
      assert.ok((await roundText(page)).startsWith(closedWords), await roundText(page));
    }
    assert.equal(await gabi.isVisible('#classroom-use-values'), false);
    await shoot('round-closed', {board, phone: gabi});

    const before = await recordRows(ana);
    await playScript(ana, oneRun);
    await ana.waitForFunction(() => window.figurinhasTest.classroom.notSent === 1);
    assert.match(await ana.textContent('#classroom-note'),
                 /^A execução de .* não foi enviada à turma: nenhuma rodada está aberta agora\. Ela fica só no seu caderno\.$/);
    assert.equal(await recordRows(ana), before + 1);
    assert.equal((await hooks(ana)).pending, 0);
  });

  test('a page opened between rounds waits, and joins the round when it opens', async () => {
    const late = await openPupil(browser, server.url, {speed: 'max'});
    pages.push(late);
    assert.match(await roundText(late), waitingWords);
    await shoot('page-opened-between-rounds', {board, phone: gabi, late});
    await join(late, 'Caio', code);
    // The teacher opens the next round on the board.
    await board.click('#controls-title');
    await board.fill('#new-album', '60');
    await board.click('#round-new');
    await board.waitForFunction(() => window.figurinhasTest.board.board?.round.open &&
                                    window.figurinhasTest.board.board.round.albumSize === 60);
    await board.click('#controls-title');
    const {round} = await teacherCall(server, 'GET', 'api/board');
    for (const page of [late, gabi, ana]) {
      await page.waitForFunction((id) => window.figurinhasTest.classroom.round?.id === id, round.id);
      assert.equal(await page.isVisible('#classroom-closed'), false);
      assert.equal(await page.textContent('#classroom-round-title'), `Rodada ${round.id}: digite estes valores na imagem`);
    }
    assert.equal(await late.inputValue('#repeat-album'), '60');
    // A late joiner: listed, with no runs, and then with the one they send.
    await late.fill('#repeat-runs', '100');
    await late.click('#repeat-run');
    await sent(late, 100);
    assert.deepEqual((await boardRow(board, 'Caio', {column: 1, is: '100'})).slice(0, 2), ['Caio', '100']);
    assert.deepEqual((await boardRow(board, 'Ana')).slice(0, 2), ['Ana', '0']);
    await shoot('new-round-and-a-late-joiner', {board, phone: gabi});
  });

  test('at a shared computer the next pupil is another pupil; a new nickname is the same one',
       async () => {
         await ana.click('#classroom-use-values');
         await ana.waitForFunction(() => window.figurinhasTest.classroom.valuesTyped === 1);
         await playScript(ana, anotherRun);
         await sent(ana, 1);
         const anasId = (await hooks(ana)).pupil;
         await ana.click('#classroom-other');
         await ana.waitForFunction(() => !window.figurinhasTest.classroom.joined);
         assert.equal(await ana.inputValue('#classroom-nickname'), '');
         assert.match(await ana.textContent('#classroom-note'), /^Ana saiu desta página/);
         await join(ana, 'Beto');
         const betosId = (await hooks(ana)).pupil;
         assert.notEqual(betosId, anasId);
         await ana.waitForFunction(() => window.figurinhasTest.classroom.tickets.canvas > 0);
         await playScript(ana, anotherRun);
         await playScript(ana, anotherRun);
         await sent(ana, 2);
         assert.deepEqual((await boardRow(board, 'Beto', {column: 1, is: '2'})).slice(0, 2), ['Beto', '2']);
         assert.deepEqual((await boardRow(board, 'Ana', {column: 4, starts: 'saiu'})).slice(0, 2), ['Ana', '1']);
         await shoot('shared-computer-next-pupil', {board, phone: gabi});

         // "Trocar apelido" keeps the pupil: the runs stay theirs, under the new name.
         await ana.click('#classroom-change');
         assert.match(await ana.textContent('#classroom-join-words'), /Sou outro aluno/);
         await ana.fill('#classroom-nickname', 'Beto B');
         await ana.click('#classroom-join-button');
         await ana.waitForFunction(() => window.figurinhasTest.classroom.joined);
         assert.equal((await hooks(ana)).pupil, betosId);
         assert.deepEqual((await boardRow(board, 'Beto B', {column: 1, is: '2'})).slice(0, 2), ['Beto B', '2']);
         assert.deepEqual((await boardRow(board, 'Ana')).slice(0, 2), ['Ana', '1']);
         const {pupils} = await teacherCall(server, 'GET', 'api/board');
         assert.equal(pupils.filter((pupil) => pupil.nickname === 'Beto').length, 0);
       });

  test('a wrong code hears a friendly sentence, an old class at once; a closed page is "saiu"', async () => {
    const page = await openPupil(browser, server.url, {speed: 'max'});
    pages.push(page);
    const wrong = code.replace(/^./, (c) => (c === 'A' ? 'B' : 'A'));
    await page.fill('#classroom-nickname', 'Duda');
    await page.fill('#classroom-code', wrong);
    await page.click('#classroom-join-button');
    await page.waitForFunction(() => !document.getElementById('classroom-join-refusal').hidden);
    assert.equal(await page.textContent('#classroom-join-refusal'),
                 'Esse não é o código desta turma. Confira no quadro as letras e os algarismos e digite de novo.');

    // A page that joined an earlier class at this address hears it as it opens, before any
    // run of its is refused.
    await page.evaluate(() => localStorage.setItem('figurinhas.turma', JSON.stringify({
      pupil: `p${'0'.repeat(32)}`, nickname: 'Eva', code: 'ZZZZZZ', joined: true, fromServer: true,
    })));
    await page.reload();
    await page.waitForFunction(() => window.figurinhasTest.classroom &&
                                   !document.getElementById('classroom-join-refusal').hidden);
    assert.equal((await hooks(page)).joined, false);
    assert.match(await page.textContent('#classroom-join-refusal'),
                 /^O código ZZZZZZ não é mais o desta turma: o professor pode ter começado outra\. Digite o código que está no quadro agora\.$/);
    assert.equal(await page.inputValue('#classroom-nickname'), 'Eva');
    assert.equal(page.posts.length, 0);

    await boardRow(board, 'Gabi', {column: 4, is: 'agora'});
    await gabi.context().close();
    assert.match((await boardRow(board, 'Gabi', {column: 4, starts: 'saiu'}))[4], /^saiu\nhá\u00a0\d+\u00a0s$/);
    await shoot('phone-closed', {board});
    for (const shown of [board, ana]) {
      assert.deepEqual(shown.errors ?? [], []);
    }
  });
});
