// A class: the real class server (`figurinhas classroom`, on 127.0.0.1), pupils' pages in
// their own browser profiles and the teacher's board, live. And the page that is not served
// by a class server, which must stay exactly as it was.
import assert from 'node:assert/strict';
import {mkdirSync, readFileSync} from 'node:fs';
import path from 'node:path';
import {after, before, describe, test} from 'node:test';
import {pathToFileURL} from 'node:url';

import {chromium} from 'playwright-core';

import {browserArguments, findChromium, outsideThePage, playScript} from './support/browser.mjs';
import {boardApi, classState, hasClassroom, joinClass, openBoard, openPupil, sentAll, startClassServer} from './support/classroom.mjs';
import {runNativeExperiment} from './support/native.mjs';
import {startServer} from './support/server.mjs';
import {skipWhen} from './support/skip.mjs';
import {missing, nativeBinary, outputDir, root, site} from './support/suite.mjs';

// A program without the class server skips these through the common skip: noted for
// ./dev test's last line, and a failure under CI=true.
const noClassroom = missing ? false :
    skipWhen(hasClassroom(nativeBinary) ? false : 'the program has no class server');

// The round a fresh class opens with is the program's default values.
const defaults = {albumSize: 102, packSize: 5, gluedCount: 0, packLimit: 500, packPrice: 100};
const oneRun = 'SPACE ENTER';
const anotherRun = 'ENTER';
// After a run, back to the form and one run with an album and a pack of 20: not the
// round's values.
const otherValuesRun = 'F1 SPACE 2 0 RIGHT SPACE 2 0 ENTER';

const pupilScreen = {width: 390, height: 844};
const boardScreens = [{width: 1920, height: 1080}, {width: 1366, height: 768}];
const settleMs = 60_000;

let browser;

before(async () => {
  if (!missing) {
    browser = await chromium.launch(
        {executablePath: findChromium(), headless: true, args: browserArguments()});
  }
});

after(async () => {
  await browser?.close();
});

function screenshotPath(name) {
  mkdirSync(outputDir, {recursive: true});
  return path.join(outputDir, `classroom-${name}.png`);
}

const openPage = (url, query, viewport) =>
  openPupil(browser, url, query, viewport && {viewport});

// The packs of the runs in the pupil's own record with the round's values.
function recordedPacks(page) {
  return page.evaluate((round) => JSON.parse(localStorage.getItem('figurinhas.caderno') ?? '[]')
                                      .filter((row) => Object.entries(round).every(([k, v]) => row[k] === v))
                                      .map((row) => row.packsBought),
                       defaults);
}

// The packs of the lab's block, as the experiment command plays that seed.
function blockPacks(seed, runs) {
  const {csv, status, stderr} =
      runNativeExperiment(nativeBinary, ['--seed', seed, '--runs', String(runs)], {csv: true});
  assert.equal(status, 0, stderr);
  const [header, ...rows] = csv.toString().trim().split('\n');
  const column = header.split(',').indexOf('packsBought');
  return rows.map((row) => Number(row.split(',')[column]));
}

function histogramOf(packs) {
  const counts = new Map();
  for (const p of packs) {
    counts.set(p, (counts.get(p) ?? 0) + 1);
  }
  return [...counts].sort(([a], [b]) => a - b);
}

const boardState = (page) => page.evaluate(() => ({...window.figurinhasTest.board}));

async function boardShows(board, runs) {
  await board.waitForFunction(
      (n) => window.figurinhasTest.board.live && window.figurinhasTest.board.board?.runs === n &&
          window.figurinhasTest.board.plotRuns === n,
      runs, {timeout: settleMs});
}

const grouped = (n) => n.toLocaleString('pt-BR');

describe('a class with its board', {skip: missing || noClassroom}, () => {
  let server;
  let board;
  let code;
  const pupils = [];

  before(async () => {
    server = await startClassServer(nativeBinary, site);
    code = (await boardApi(server)).code;
    board = await openBoard(browser, server, {viewport: boardScreens[0]});
  });

  after(async () => {
    await Promise.all(pupils.map((page) => page.context().close()));
    await board?.context().close();
    await server?.close();
  });

  test('three pupils\' canvas runs and a lab block land on the board, live', async () => {
    // The token leaves the address at once: the projector never shows it.
    assert.equal(new URL(board.url()).hash, '');
    assert.equal(await board.textContent('#join-code'), code);

    const nicknames = ['<img src=x onerror=1>', 'Bia', 'Caio'];
    for (const [i, nickname] of nicknames.entries()) {
      const page = await openPage(server.url, {speed: 'max'}, i === 1 ? pupilScreen : undefined);
      await joinClass(page, nickname, code);
      pupils.push(page);
    }
    const [ana, bia, caio] = pupils;
    // The round's values are beside the picture and in the laboratory's fields.
    assert.deepEqual(await bia.$$eval('#classroom-values dd', (cells) => cells.map((c) => c.textContent)),
                     ['102', '5', '0', '500', '1.00']);
    assert.equal(await bia.inputValue('#repeat-album'), '102');

    await playScript(ana, oneRun);
    await playScript(ana, anotherRun);
    await playScript(bia, oneRun);
    await sentAll(ana, 2);
    await sentAll(bia, 1);

    // A run with other values stays in the pupil's record, and the page says why.
    await playScript(bia, otherValuesRun);
    await bia.waitForFunction(() => window.figurinhasTest.classroom.notSent === 1);
    assert.match(await bia.textContent('#classroom-note'),
                 /não foi enviada à turma: os valores não são os da rodada \(álbum 20 em vez de 102, pacote 20 em vez de 5\)/);
    assert.equal((await classState(bia)).sent, 1);

    // A block of the laboratory, Semente left empty: the page gives it a seed.
    const posted = caio.waitForRequest((request) => request.url().endsWith('/api/runs'));
    await caio.fill('#repeat-runs', '1000');
    await caio.click('#repeat-run');
    const block = JSON.parse((await posted).postData());
    assert.equal(block.kind, 'block');
    assert.match(block.seed, /^[0-9]+$/);
    assert.equal(await caio.inputValue('#repeat-seed'), '');
    await sentAll(caio, 1000);

    const packs = [...await recordedPacks(ana), ...await recordedPacks(bia),
                   ...blockPacks(block.seed, 1000)];
    assert.equal(packs.length, 1003);
    await boardShows(board, 1003);
    const shown = (await boardState(board)).board;
    assert.deepEqual(shown.pooled.histogram, histogramOf(packs));
    const mean = packs.reduce((a, b) => a + b) / packs.length;
    assert.ok(Math.abs(shown.pooled.meanPacks - mean) < 1e-9);

    assert.equal(await board.textContent('#pool-runs'), grouped(1003));
    assert.equal(await board.textContent('#pool-pupils'), '3');
    const rows = await board.$$eval('#pupils-rows tr', (lines) => lines.map(
        (line) => [...line.cells].slice(0, 2).map((cell) => cell.textContent)));
    assert.deepEqual(rows.sort(), [[nicknames[0], '2'], ['Bia', '1'], ['Caio', grouped(1000)]].sort());
    // Runs started (server's draws begun) and sent: Bia's run with other values used one.
    const startedSent = await board.$$eval('#pupils-rows tr', (lines) => lines.map(
        (line) => [line.cells[0].textContent, line.cells[3].textContent]));
    assert.deepEqual(startedSent.sort(), [[nicknames[0], '2 / 2'], ['Bia', '1 / 1'], ['Caio', '1 / 1']].sort());
    // The mean says what its interval is, and the exact mean has as many decimals.
    const interval = await board.textContent('#pool-interval');
    const [, low, , high] = /^\(entre (\d+,(\d+)) e (\d+,\d+) com 95 % de confiança\)$/.exec(interval) ?? [];
    assert.ok(low && high, interval);
    const digits = low.split(',')[1].length;
    assert.match(await board.textContent('#pool-mean'), new RegExp(`^\\d+,\\d{${digits}}$`));
    assert.match(await board.textContent('#pool-exact'), new RegExp(`^exata: \\d+,\\d{${digits}}$`));
    assert.match(await board.textContent('#pool-mean-help'), /95 de cada 100/);
    // A nickname is shown as its characters, never as markup.
    assert.equal(await board.$$eval('#pupils-rows img', (images) => images.length), 0);
    assert.ok(await board.$eval('#trail polyline', (line) => line.points.length > 1));

    for (const screen of boardScreens) {
      await board.setViewportSize(screen);
      await board.screenshot({path: screenshotPath(`board-${screen.width}x${screen.height}`)});
    }
    await board.setViewportSize(boardScreens[0]);
    await bia.evaluate(() => document.getElementById('classroom').scrollIntoView());
    await bia.screenshot({path: screenshotPath(`pupil-${pupilScreen.width}x${pupilScreen.height}`)});
    for (const page of [board, ...pupils]) {
      assert.deepEqual(page.errors, []);
    }
  });

  test('a pupil\'s page that loses the server keeps its runs and sends them when it is back',
       async () => {
         const before = (await boardApi(server)).runs;
         const page = await openPage(server.url, {speed: 'max'});
         pupils.push(page);
         const posts = [];
         page.on('request', (request) => request.url().endsWith('/api/runs') &&
                                           posts.push(JSON.parse(request.postData())));
         await joinClass(page, 'Duda', code);
         await playScript(page, oneRun);
         await sentAll(page, 1);

         await server.stop();
         await playScript(page, anotherRun);
         await playScript(page, anotherRun);
         await page.waitForFunction(() => !window.figurinhasTest.classroom.online &&
                                        window.figurinhasTest.classroom.pending === 2);
         assert.match(await page.textContent('#classroom-connection'),
                      /^Sem conexão com o servidor da turma\. 2 envios esperam aqui/);
         assert.equal(
             (await page.evaluate(() => JSON.parse(localStorage.getItem('figurinhas.turma.envios')))).length, 2);
         await board.waitForFunction(() => !window.figurinhasTest.board.live);

         const token = server.token;
         await server.restart();
         await sentAll(page, 3);
         await page.waitForFunction(() => window.figurinhasTest.classroom.online);
         assert.match(await page.textContent('#classroom-connection'), /^Conectado à turma/);
         const after = await boardApi(server);
         assert.equal(after.runs, before + 3);
         assert.equal(after.pupils.find((pupil) => pupil.nickname === 'Duda').runs, 3);
         // Each run went with the ticket the server had dealt for it before it went away.
         const tickets = new Set(posts.map((post) => post.ticket));
         assert.ok(posts.length >= 3 && posts.every((post) => /^t[0-9a-f]{32}$/.test(post.ticket)));
         assert.equal(tickets.size, 3);
         assert.deepEqual(after.pupils.find((pupil) => pupil.nickname === 'Duda').tickets.returned, 3);
         // The board finds the server again by itself while the teacher's token stands; a
         // server that gave a new one is opened at its new address.
         if (server.token !== token) {
           await board.goto(server.boardUrl);
         }
         await boardShows(board, before + 3);
       });

  test('two pupils who type the same Semente keep their blocks, which are not sent, and hear why',
       async () => {
         const before = (await boardApi(server)).runs;
         const typed = [];
         for (const nickname of ['Edu', 'Fabi']) {
           const page = await openPage(server.url, {speed: 'max'});
           pupils.push(page);
           await joinClass(page, nickname, code);
           typed.push(page);
         }
         for (const page of typed) {
           await page.fill('#repeat-seed', '1');
           await page.fill('#repeat-runs', '200');
           await page.click('#repeat-run');
         }
         for (const page of typed) {
           await page.waitForFunction(() => window.figurinhasTest.classroom.notSent === 1,
                                      null, {timeout: settleMs});
           assert.match(await page.textContent('#classroom-note'),
                        /^O experimento de 200 execuções não foi enviado à turma: a semente 1 foi escolhida no campo Semente, e a mesma semente dá as mesmas execuções.* Ele fica só no seu caderno\.$/);
           assert.equal((await classState(page)).pending, 0);
           assert.ok(!page.requested.some((url) => url.endsWith('/api/runs')));
           // The block's figures stay on the pupil's page.
           assert.match(await page.textContent('#repeat-caption'), /semente 1/);
         }
         assert.equal((await boardApi(server)).runs, before);
       });

  test('a phone that opens the QR code\'s address joins with a nickname only', async () => {
    const page = await openPage(server.url, {speed: 'max', turma: code.toLowerCase()},
                                {width: 390, height: 844});
    pupils.push(page);
    await page.waitForFunction(() => window.figurinhasTest.classroom);
    assert.equal(await page.inputValue('#classroom-code'), code);
    await page.fill('#classroom-nickname', 'Gabi');
    await page.click('#classroom-join-button');
    await page.waitForFunction(() => window.figurinhasTest.classroom.joined);
  });

  test('the teacher removes one pupil\'s runs after saying so twice', async () => {
    const {runs, pupils: listed} = await boardApi(server);
    const bia = listed.find((pupil) => pupil.nickname === 'Bia');
    await board.click('#controls-title');
    const row = board.locator('#pupils-rows tr', {hasText: 'Bia'});
    await row.getByRole('button').click();
    await board.waitForSelector('#remove-confirm[open]');
    assert.match(await board.textContent('#remove-confirm-text'), /Remover 1 execução de “Bia”/);
    await board.click('#remove-confirm button[value="cancel"]');
    assert.equal((await boardApi(server)).runs, runs);
    await row.getByRole('button').click();
    await board.click('#remove-confirm button[value="remove"]');
    await boardShows(board, runs - bia.runs);
    // Bia's page hears it, and keeps her runs.
    await pupils[1].waitForFunction(() => /^O professor tirou do quadro as suas execuções da rodada \d+\. Elas continuam no seu caderno/
        .test(document.getElementById('classroom-note').textContent));
    await board.click('#controls-title');
  });

  test('the teacher downloads the round, opens a new one, and opens the old one again',
       async () => {
         await board.click('#controls-title');
         const first = await boardApi(server);
         const download = async (selector) => {
           const [file] = await Promise.all([board.waitForEvent('download'), board.click(selector)]);
           return {name: file.suggestedFilename(), content: readFileSync(await file.path())};
         };
         const csv = await download('#export-csv');
         assert.equal(csv.name, `turma-rodada-${first.round.id}.csv`);
         const [header, ...rows] = csv.content.toString().trim().split(/\r?\n/);
         for (const column of ['packsBought', 'pupil', 'nickname', 'time']) {
           assert.ok(header.split(',').includes(column), header);
         }
         assert.equal(rows.length, first.runs);
         const png = await download('#export-png');
         assert.equal(png.name, `turma-rodada-${first.round.id}.png`);
         assert.equal(png.content.subarray(1, 4).toString(), 'PNG');

         await board.fill('#new-album', '50');
         await board.click('#round-new');
         await board.waitForFunction(
             () => /^Rodada \d+: álbum 50 /.test(document.getElementById('board-round').textContent));
         const second = (await boardApi(server)).round;
         assert.deepEqual([second.albumSize, second.open], [50, true]);
         assert.equal(await board.textContent('#pool-runs'), '0');
         // A pupil's page follows the class: the new round reaches it by itself.
         const [pupil] = pupils;
         await pupil.waitForFunction((id) => window.figurinhasTest.classroom.round.id === id, second.id);
         assert.equal(await pupil.textContent('#classroom-values dd'), '50');
         assert.equal(await pupil.inputValue('#repeat-album'), '50');

         // The old round shown again, then opened again. Its pool gained the canvas runs of
         // the tickets still held when it closed, which the server played itself.
         const closed = await boardApi(server, `?round=${first.round.id}`);
         assert.equal(closed.runs - first.runs,
                      closed.tickets.abandonedPooled - first.tickets.abandonedPooled);
         await board.selectOption('#round-select', String(first.round.id));
         await boardShows(board, closed.runs);
         assert.equal(await board.isDisabled('#round-open'), false);
         await board.click('#round-open');
         await board.waitForFunction((id) => window.figurinhasTest.board.board?.round.id === id &&
                                         window.figurinhasTest.board.board.round.open,
                                     first.round.id);
         assert.equal((await boardApi(server)).round.id, first.round.id);
         await board.click('#controls-title');
       });
});

describe('a page without a class server', {skip: missing}, () => {
  test('from a plain server it asks once, hears no, and changes nothing', async () => {
    const plain = await startServer(path.join(root, 'web/build/serve.sh'), site);
    try {
      const context = await browser.newContext();
      const page = await context.newPage();
      const requested = [];
      page.on('request', (request) => requested.push(request.url()));
      const asked = page.waitForResponse((response) => response.url().endsWith('/api/class'));
      await page.goto(`${plain.url}?seed=1&speed=max`);
      assert.equal((await asked).status(), 404);
      await page.waitForFunction(() => window.figurinhasTest?.page?.ready && window.figurinhasTest.lab);
      await playScript(page, oneRun);
      await page.waitForFunction(() => document.querySelectorAll('#record-rows tr').length === 1);
      assert.equal(await page.$('#classroom'), null);
      assert.equal(await page.evaluate(() => window.figurinhasTest.classroom), undefined);
      assert.deepEqual(requested.filter((url) => /api\/|classroom-client\.css/.test(url)),
                       [`${plain.url}api/class`]);
      assert.equal(await page.evaluate(() => Object.keys(localStorage).filter((key) => key.startsWith('figurinhas.turma')).length), 0);
      await context.close();
    } finally {
      plain.stop();
    }
  });

  test('from its folder it asks nothing', async () => {
    const context = await browser.newContext();
    const page = await context.newPage();
    const requested = [];
    page.on('request', (request) => requested.push(request.url()));
    await page.goto(`${pathToFileURL(path.join(site, 'index.html')).href}?seed=1&speed=max`);
    await page.waitForFunction(() => window.figurinhasTest?.page?.ready && window.figurinhasTest.lab);
    await playScript(page, oneRun);
    await page.waitForFunction(() => document.querySelectorAll('#record-rows tr').length === 1);
    assert.equal(await page.$('#classroom'), null);
    assert.deepEqual(outsideThePage(requested, 'file://'), []);
    await context.close();
  });
});
