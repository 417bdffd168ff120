// A class for each period on the teacher's board: "Nova turma" asks first, then the board
// shows the new class's name, code and QR code, the pupils of the class before are told it
// ended, and that class's CSV can still be had from the list of classes. The round form
// reads numbers as a Brazilian classroom writes them. Screenshots before and after go to
// /work/shots/classes/ (FIG_SHOTS_DIR) for a person to look at.
import assert from 'node:assert/strict';
import {mkdirSync, readFileSync} from 'node:fs';
import path from 'node:path';
import {after, before, describe, test} from 'node:test';

import {chromium} from 'playwright-core';

import {accessibilityViolations} from './support/axe.mjs';
import {browserArguments, findChromium} from './support/browser.mjs';
import {apiCall, apiOk, hasClassroom, openBoard, startClassServer} from './support/classroom.mjs';
import {runNativeExperiment} from './support/native.mjs';
import {missing, nativeBinary, outputDir, site} from './support/suite.mjs';

const noClassroom = !missing && process.env.CI !== 'true' && !hasClassroom(nativeBinary) ?
    'the program has no class server' :
    false;

const shots = process.env.FIG_SHOTS_DIR ?? path.join(outputDir, 'screens', 'classes');
const sizes = [{width: 1920, height: 1080}, {width: 1366, height: 768}];

let browser;
let server;
let board;

// The class server's API, as the teacher (or, with token false, as anyone): its status and
// JSON, or the JSON once it is 200.
const api = (pathname, options) => apiCall(server, pathname, options);
const ok = (pathname, options) => apiOk(server, pathname, options);

// A pupil joins the class of `code` and posts a block of `runs` runs of the seed dealt.
async function pupilPosts(code, nickname, runs) {
  const {round} = await ok('api/board');
  const {pupil} = await ok('api/join', {method: 'POST', token: false, body: {code, nickname}});
  const dealt = await ok('api/tickets', {method: 'POST', token: false,
                                         body: {code, pupil, round: round.id, kind: 'block'}});
  const [ticket] = dealt.tickets;
  const {csv, status, stderr} = runNativeExperiment(
      nativeBinary, ['--seed', ticket.seed, '--runs', String(runs)], {csv: true});
  assert.equal(status, 0, stderr);
  const [header, ...rows] = csv.toString().trim().split('\n');
  const keys = header.split(',');
  const cells = rows.map((row) => Object.fromEntries(row.split(',').map((v, i) => [keys[i], Number(v)])));
  await ok('api/runs', {method: 'POST', token: false, body: {
    code, pupil, round: round.id, kind: 'block', ticket: ticket.ticket, postId: `post-${pupil}`,
    seed: ticket.seed, runs, packsTotal: cells.reduce((sum, r) => sum + r.packsBought, 0),
    completeCount: cells.filter((r) => r.albumComplete === 1).length,
  }});
  return {pupil, round: round.id, ticket: ticket.ticket};
}

async function setControls(open) {
  const expanded = await board.getAttribute('#controls-title', 'aria-expanded');
  if ((expanded === 'true') !== open) {
    await board.click('#controls-title');
  }
}

async function shootAt(name) {
  mkdirSync(shots, {recursive: true});
  for (const viewport of sizes) {
    await board.setViewportSize(viewport);
    await board.screenshot({path: path.join(shots, `board-${name}-${viewport.width}x${viewport.height}.png`)});
  }
  await board.setViewportSize(sizes[0]);
}

describe('a class for each period', {skip: missing || noClassroom}, () => {
  before(async () => {
    server = await startClassServer(nativeBinary, site);
    browser = await chromium.launch({executablePath: findChromium(), headless: true, args: browserArguments()});
    board = await openBoard(browser, server, {viewport: sizes[0], bypassCSP: true, acceptDownloads: true});
  });

  after(async () => {
    await browser?.close();
    await server?.close();
  });

  test('Nova turma: asked first, a new code and QR code, the old class refused, its CSV kept',
       async () => {
         const before = await ok('api/board');
         assert.equal(await board.textContent('#board-class'), 'Turma 1');
         const old = await pupilPosts(before.code, 'Ana', 7);
         await board.waitForFunction(() => window.figurinhasTest.board.board?.runs === 7);
         const oldQr = await board.$eval('#join-qr path', (qr) => qr.getAttribute('d'));
         await shootAt('before');
         await setControls(true);
         await board.$eval('#class-list', (list) => list.scrollIntoView());
         await shootAt('before-controls');

         // Cancelled, nothing changes.
         await board.click('#class-new');
         assert.match(await board.textContent('#class-confirm-text'), /A turma “Turma 1” termina/);
         await board.click('#class-confirm button[value="cancel"]');
         assert.equal((await ok('api/board')).code, before.code);

         await board.click('#class-new');
         await board.fill('#class-name', 'Tarde');
         await shootAt('asked');
         await board.click('#class-start');
         await board.waitForFunction(() => document.getElementById('board-class').textContent === 'Tarde');
         const now = await ok('api/board');
         assert.notEqual(now.code, before.code);
         assert.equal(await board.textContent('#join-code'), now.code);
         assert.equal(await board.textContent('#pool-runs'), '0');
         assert.equal(now.round.open, true);
         // The QR code drawn is the new address's, as the server gives it.
         const qr = await board.$eval('#join-qr path', (path) => path.getAttribute('d'));
         assert.notEqual(qr, oldQr);
         assert.deepEqual(await board.evaluate(() => window.figurinhasTest.board.board.qr), now.qr);
         assert.match(await board.textContent('#controls-news'), /A turma “Tarde” começou/);

         // The old class's pupil is told the class ended, whatever they send.
         for (const [pathname, body] of [
           ['api/join', {code: before.code, nickname: 'Bia'}],
           ['api/tickets', {code: before.code, pupil: old.pupil, round: now.round.id, kind: 'canvas'}],
         ]) {
           const refused = await api(pathname, {method: 'POST', token: false, body});
           assert.deepEqual([refused.status, refused.body.reason], [410, 'classEnded'], pathname);
         }
         // A nickname of the old class is free again.
         await pupilPosts(now.code, 'Ana', 2);

         // The earlier class's CSV, from the list of classes.
         const names = await board.$$eval('#class-list .class-name', (items) => items.map((i) => i.textContent));
         assert.deepEqual(names, ['Tarde (atual)', 'Turma 1']);
         const [file] = await Promise.all([
           board.waitForEvent('download'),
           board.click(`#class-list button[data-round="${old.round}"]`),
         ]);
         assert.equal(file.suggestedFilename(), `turma-rodada-${old.round}.csv`);
         const [header, ...rows] = readFileSync(await file.path(), 'utf8').trim().split(/\r?\n/);
         assert.ok(header.split(',').includes('nickname'), header);
         assert.equal(rows.length, 7);
         assert.ok(rows.every((row) => row.includes(`,${old.pupil},Ana,`)), rows[0]);
         await board.$eval('#class-list', (list) => list.scrollIntoView());
         await shootAt('after-controls');
         assert.deepEqual(await accessibilityViolations(board), []);
         await setControls(false);
         await board.waitForFunction(() => window.figurinhasTest.board.board?.runs === 2);
         await shootAt('after');
         assert.deepEqual(board.errors, []);
       });

  // Each case types one field over the default values; a refusal names the field as the
  // form does and opens no round.
  test('the round form reads numbers in pt-BR and says why it refuses one', async () => {
    await setControls(true);
    const defaults = {'#new-album': '102', '#new-pack': '5', '#new-glued': '0', '#new-limit': '500',
                      '#new-price': '1,00'};
    const cases = [
      {field: '#new-album', typed: '1.000', values: {albumSize: 1000}, shown: '1.000'},
      {field: '#new-limit', typed: '9.999', values: {packLimit: 9999}, shown: '9.999'},
      {field: '#new-price', typed: '1,5', values: {packPrice: 150}, shown: '1,50'},
      {field: '#new-price', typed: '2.25', values: {packPrice: 225}, shown: '2,25'},
      {field: '#new-price', typed: '3', values: {packPrice: 300}, shown: '3,00'},
      {field: '#new-price', typed: '1,005',
       refusal: '“Preço do pacote (R$)” tem no máximo dois decimais (os centavos): 1,005 não é um preço.'},
      {field: '#new-album', typed: 'abc',
       refusal: '“Figurinhas no álbum” deve ser um número inteiro, como 1.000 ou 1000.'},
      {field: '#new-album', typed: '1,5',
       refusal: '“Figurinhas no álbum” deve ser um número inteiro, como 1.000 ou 1000.'},
      {field: '#new-album', typed: '', refusal: 'Preencha “Figurinhas no álbum”.'},
      {field: '#new-pack', typed: '101', refusal: '“Figurinhas no pacote” vai de 0 a 100.'},
      {field: '#new-price', typed: '10,00', refusal: '“Preço do pacote (R$)” vai de 0,00 a 9,99.'},
      {field: '#new-glued', typed: '103',
       refusal: '“Figurinhas já coladas” não pode passar de “Figurinhas no álbum”.'},
    ];
    for (const {field, typed, values, refusal, shown} of cases) {
      for (const [selector, text] of Object.entries(defaults)) {
        await board.fill(selector, selector === field ? typed : text);
      }
      const roundsBefore = (await ok('api/board')).rounds.length;
      await board.click('#round-new');
      if (refusal) {
        await board.waitForFunction(() => !document.getElementById('controls-refusal').hidden);
        assert.equal(await board.textContent('#controls-refusal'), refusal, `${field} ${typed}`);
        assert.equal(await board.evaluate(() => document.activeElement.id), field.slice(1));
        assert.equal((await ok('api/board')).rounds.length, roundsBefore, `${field} ${typed}`);
      } else {
        await board.waitForFunction((n) => window.figurinhasTest.board.board?.rounds.length === n,
                                    roundsBefore + 1);
        const {round} = await ok('api/board');
        const expected = {albumSize: 102, packSize: 5, gluedCount: 0, packLimit: 500, packPrice: 100, ...values};
        for (const [key, value] of Object.entries(expected)) {
          assert.equal(round[key], value, `${field} ${typed}: ${key}`);
        }
        // The new round's values come back into the form as the board writes them.
        assert.equal(await board.inputValue(field), shown);
      }
    }
    await setControls(false);
    assert.deepEqual(board.errors, []);
  });
});
