// A round with the class's guesses on the real class server (127.0.0.1): the teacher opens
// it from the board, three pupils' pages ask for a guess before any run (the server deals
// them nothing before it), each guesses and runs, the teacher reveals, and the chart holds
// the guesses as a second series beside the runs with their median and the exact mean; the
// guesses' exports, machine and spreadsheet; axe on the revealed board. Then a class of 30
// joined by script fills a round with guesses, and the revealed board is photographed at the
// three projector sizes, also at a quarter (build-web/test-output/screens/guesses-*.png).
import assert from 'node:assert/strict';
import {mkdirSync, readFileSync} from 'node:fs';
import path from 'node:path';
import {after, before, describe, test} from 'node:test';

import {chromium} from 'playwright-core';

import {accessibilityViolations} from './support/axe.mjs';
import {browserArguments, findChromium, openProgram, playScript} from './support/browser.mjs';
import {apiOk, hasClassroom, openBoard, startClassServer} from './support/classroom.mjs';
import {parseCsv} from './support/csv.mjs';
import {runNativeExperiment} from './support/native.mjs';
import {skipWhen} from './support/skip.mjs';
import {missing, nativeBinary, outputDir, site} from './support/suite.mjs';

const noClassroom = missing ? false :
    skipWhen(hasClassroom(nativeBinary) ? false : 'the program has no class server');

const screens = path.join(outputDir, 'screens');
const sizes = [
  {viewport: {width: 1920, height: 1080}, smallest: 24},
  {viewport: {width: 1366, height: 768}, smallest: 18},
  {viewport: {width: 1024, height: 768}, smallest: 18},
];
const settleMs = 60_000;
// The default round's values: 102 stickers, packs of 5, no more than 500 packs.
const fewest = 21;
const limit = 500;

let browser;
let server;
let board;
let code;

// The class server's API, as the teacher (or, with token false, as anyone), answered 200.
const api = (pathname, options) => apiOk(server, pathname, options);

async function setControls(open) {
  const expanded = await board.getAttribute('#controls-title', 'aria-expanded');
  if ((expanded === 'true') !== open) {
    await board.click('#controls-title');
  }
}

async function download(selector) {
  const [file] = await Promise.all([board.waitForEvent('download'), board.click(selector)]);
  return {name: file.suggestedFilename(), content: readFileSync(await file.path())};
}

const boardHooks = () => board.evaluate(() => window.figurinhasTest.board.board);

// The board has loaded what `ready` wants of its JSON.
function boardHas(ready, argument) {
  return board.waitForFunction(ready, argument, {timeout: settleMs});
}

// The histogram summed over bars `width` packs wide, as the chart's bars hold it.
function binned(histogram, width) {
  const bins = new Map();
  for (const [packs, count] of histogram) {
    const first = Math.floor(packs / width) * width;
    bins.set(first, (bins.get(first) ?? 0) + count);
  }
  return [...bins].sort(([a], [b]) => a - b).map(([first, count]) => [first, width, count]);
}

// What the chart drew, read from its shapes' data: both series' bars, its figures' lines,
// its legend, its smallest text, and anything drawn outside it.
function chartFacts() {
  return board.evaluate(() => {
    const svg = document.getElementById('pool-chart');
    const bars = (attribute) => [...svg.querySelectorAll(`rect[${attribute}]`)].map(
        (bar) => [Number(bar.dataset.packs), Number(bar.dataset.width), Number(bar.getAttribute(attribute))]);
    const figure = (role) => {
      const line = svg.querySelector(`line[data-role="${role}"]`);
      return line ? Number(line.dataset.value) : null;
    };
    const box = svg.viewBox.baseVal;
    const outside = [...svg.querySelectorAll('line, rect, text')].filter((shape) => {
      const b = shape.getBBox();
      return b.x < -0.5 || b.y < -0.5 || b.x + b.width > box.width + 0.5 || b.y + b.height > box.height + 0.5;
    }).map((shape) => shape.outerHTML.slice(0, 80));
    const texts = [...svg.querySelectorAll('text')];
    return {
      runs: bars('data-count'), guesses: bars('data-guesses'),
      median: figure('guess-median'), exactMean: figure('exact-mean'),
      legend: [...svg.querySelectorAll('text[data-role="legend"]')].map((t) => t.textContent),
      smallest: Math.min(...texts.map((t) => parseFloat(getComputedStyle(t).fontSize))),
      outside,
    };
  });
}

// The screenshot, and the same at a quarter of its size, as the back of a room sees it.
async function screenshot(name) {
  mkdirSync(screens, {recursive: true});
  const picture = await board.screenshot({path: path.join(screens, `guesses-${name}.png`)});
  const {width, height} = board.viewportSize();
  const small = await browser.newPage({viewport: {width: Math.round(width / 4), height: Math.round(height / 4)}});
  await small.setContent(`<body style="margin:0"><img style="display:block;width:100%" src="data:image/png;base64,${
      picture.toString('base64')}"></body>`);
  await small.locator('img').evaluate((img) => img.decode());
  await small.screenshot({path: path.join(screens, `guesses-${name}-quarter.png`)});
  await small.close();
}

// The revealed round's chart against the board's JSON, at each projector size.
async function chartHoldsTheGuesses(shown, runs, name) {
  for (const {viewport, smallest} of sizes) {
    await board.setViewportSize(viewport);
    await board.waitForFunction(() => document.getElementById('pool-chart').viewBox.baseVal.width ===
                                     document.getElementById('pool-chart').clientWidth);
    const facts = await chartFacts();
    const width = facts.guesses[0][1];
    assert.deepEqual(facts.guesses, binned(shown.guesses.histogram, width));
    assert.deepEqual(facts.runs, binned(shown.pooled.histogram, width));
    assert.equal(facts.runs.reduce((sum, [, , n]) => sum + n, 0), runs);
    assert.equal(facts.median, shown.guesses.median);
    assert.equal(facts.exactMean, shown.pooled.exactMean);
    const tenths = new Intl.NumberFormat('pt-BR', {maximumFractionDigits: 1});
    assert.ok(facts.legend.includes(`${shown.guesses.count} palpites, mediana ${tenths.format(shown.guesses.median)}`),
              facts.legend);
    assert.ok(facts.legend.includes(`distribuição exata, média ${tenths.format(shown.pooled.exactMean)}`), facts.legend);
    assert.ok(facts.smallest >= smallest, `${facts.smallest} px at ${viewport.width}`);
    assert.deepEqual(facts.outside, []);
    await screenshot(`${name}-${viewport.width}x${viewport.height}`);
  }
}

// A pupil's page in a profile of its own, joined; in a round with guesses the server deals
// it nothing yet, and the page asks for the guess.
async function joinedPage(nickname) {
  const context = await browser.newContext({viewport: {width: 390, height: 844}});
  const page = await openProgram(context, server.url, {speed: 'max'});
  page.tickets = [];
  page.on('response', async (response) => {
    if (response.url().endsWith('/api/tickets')) {
      page.tickets.push({status: response.status(), body: await response.json().catch(() => null)});
    }
  });
  await page.waitForFunction(() => window.figurinhasTest.classroom);
  await page.fill('#classroom-nickname', nickname);
  await page.fill('#classroom-code', code);
  await page.click('#classroom-join-button');
  await page.waitForFunction(() => window.figurinhasTest.classroom.joined && window.figurinhasTest.guess.shown);
  await page.waitForFunction(() => /^Dê seu palpite antes de começar/.test(
      document.getElementById('class-guess-ask')?.textContent ?? ''));
  return page;
}

async function guess(page, typed) {
  await page.fill('#class-guess-packs', typed);
  await page.click('#class-guess-send');
}

// A pupil's block as the experiment command plays its seed with the round's values.
function blockOf(seed, runs) {
  const {csv, status, stderr} = runNativeExperiment(nativeBinary, ['--seed', seed, '--runs', String(runs)], {csv: true});
  assert.equal(status, 0, stderr);
  const [header, ...rows] = csv.toString().trim().split('\n');
  const column = header.split(',').indexOf('packsBought');
  const complete = header.split(',').indexOf('albumComplete');
  const cells = rows.map((row) => row.split(','));
  return {packsTotal: cells.reduce((sum, r) => sum + Number(r[column]), 0),
          completeCount: cells.filter((r) => r[complete] === '1').length};
}

describe('a round with the class\'s guesses', {skip: missing || noClassroom}, () => {
  const pupils = [];

  before(async () => {
    server = await startClassServer(nativeBinary, site);
    browser = await chromium.launch({executablePath: findChromium(), headless: true, args: browserArguments()});
    code = (await api('api/board')).code;
    mkdirSync(screens, {recursive: true});
    // The class server's policy refuses inline scripts: axe is injected as one.
    board = await openBoard(browser, server, {viewport: sizes[0].viewport, bypassCSP: true});
  });

  after(async () => {
    await Promise.all(pupils.map((page) => page.context().close()));
    await browser?.close();
    await server?.close();
  });

  test('three pupils guess before their runs count, the teacher reveals, the chart holds both',
       async () => {
         await setControls(true);
         await board.check('#new-guesses');
         await board.click('#round-new');
         await boardHas(() => window.figurinhasTest.board.board?.round.guesses === true);
         const {round} = await boardHooks();
         assert.equal(await board.isVisible('#round-reveal'), true);
         assert.equal(await board.textContent('#pool-guesses'), '0');

         for (const nickname of ['<img src=x onerror=1>', 'Bia', 'Caio']) {
           pupils.push(await joinedPage(nickname));
         }
         const [ana, bia, caio] = pupils;
         // No ticket before the guess: the server says why, and the page holds none.
         assert.ok(ana.tickets.some(({status, body}) => status === 409 && body?.reason === 'guessFirst'),
                   JSON.stringify(ana.tickets));
         assert.deepEqual((await ana.evaluate(() => window.figurinhasTest.classroom.tickets)), {canvas: 0, block: 0});
         assert.match(await ana.textContent('#class-guess-ask'), new RegExp(`de ${fewest} a ${limit}\\.$`));
         await ana.evaluate(() => document.getElementById('classroom-round').scrollIntoView());
         await ana.screenshot({path: path.join(screens, 'guesses-pupil-asked-390x844.png')});

         // Below the fewest, and not whole: said on the page, nothing sent.
         await guess(ana, '20');
         await ana.waitForFunction(() => window.figurinhasTest.guess.refused !== '');
         assert.equal(await ana.textContent('#class-guess-refusal'), `O palpite é um número inteiro de pacotes, de ${fewest} a ${limit}.`);
         await guess(ana, '100,5');
         assert.equal(await ana.inputValue('#class-guess-packs'), '100,5');
         assert.equal((await boardHooks()).guesses.count, 0);

         const guesses = [[ana, 90], [bia, 104], [caio, 150]];
         for (const [page, packs] of guesses) {
           await guess(page, String(packs));
           await page.waitForFunction((n) => window.figurinhasTest.guess.given === n, packs);
           // The guess in, the page asks again for the runs' tickets.
           await page.waitForFunction(() => window.figurinhasTest.classroom.tickets.canvas > 0 &&
                                          window.figurinhasTest.classroom.tickets.block > 0);
         }
         assert.equal(await bia.textContent('#class-guess-given'),
                      'Seu palpite: 104 pacotes. Agora as execuções: veja se a turma chega perto dele.');
         await bia.evaluate(() => document.getElementById('classroom-round').scrollIntoView());
         await bia.screenshot({path: path.join(screens, 'guesses-pupil-given-390x844.png')});
         // The board counts them and keeps them hidden.
         await boardHas(() => window.figurinhasTest.board.board?.guesses?.count === 3);
         assert.equal(await board.textContent('#pool-guesses'), '3');
         assert.deepEqual((await boardHooks()).guesses, {count: 3, revealed: false});
         assert.equal(await board.$$eval('#pool-chart rect[data-guesses]', (bars) => bars.length), 0);

         for (const page of pupils) {
           await playScript(page, 'SPACE ENTER');
         }
         for (const page of pupils) {
           await page.waitForFunction(() => window.figurinhasTest.classroom.sent >= 1 &&
                                          window.figurinhasTest.classroom.pending === 0, null, {timeout: settleMs});
         }
         await boardHas(() => window.figurinhasTest.board.plotRuns === 3);

         await board.click('#round-reveal');
         await boardHas(() => window.figurinhasTest.board.board?.guesses?.revealed === true);
         const shown = await boardHooks();
         assert.deepEqual(shown.guesses.histogram, [[90, 1], [104, 1], [150, 1]]);
         assert.equal(shown.guesses.median, 104);
         assert.equal(await board.isDisabled('#round-reveal'), true);
         await setControls(false);
         await chartHoldsTheGuesses(shown, 3, 'three');
         assert.deepEqual(await accessibilityViolations(board), []);

         // A page that looks again hears of the reveal.
         await bia.evaluate(() => document.dispatchEvent(new Event('visibilitychange')));
         await bia.waitForFunction(() => /estão no quadro/.test(document.getElementById('class-guess-given')?.textContent));

         // The guesses' own exports: the machine's CSV and the spreadsheet's.
         await setControls(true);
         const machine = await download('#export-guesses');
         assert.equal(machine.name, `turma-rodada-${round.id}-palpites.csv`);
         const rows = parseCsv(machine.content.toString('utf8'), {separator: ',', decimal: '.'});
         assert.deepEqual(rows[0], ['pupil', 'nickname', 'guess', 'time']);
         assert.deepEqual(rows.slice(1).map(([, nickname, packs]) => [nickname, Number(packs)]),
                          [['<img src=x onerror=1>', 90], ['Bia', 104], ['Caio', 150]]);
         const sheet = await download('#export-guesses-sheet');
         assert.equal(sheet.name, `turma-rodada-${round.id}-palpites-planilha.csv`);
         const text = sheet.content.toString('utf8');
         assert.ok(text.startsWith('\ufeff'));
         const lines = text.slice(1).split('\r\n');
         assert.equal(lines[0], 'Identificação do aluno;Apelido;Palpite (pacotes);Hora (local)');
         assert.match(lines[2], /;Bia;104;\d\d\/\d\d\/\d{4} \d\d:\d\d:\d\d$/);
         await setControls(false);

         // A nickname is its characters, never markup.
         assert.equal(await board.$$eval('img', (images) => images.length), 0);
         for (const page of [board, ...pupils]) {
           assert.deepEqual(page.errors, []);
         }
       });

  test('a class of 30 joined by script fills a round with guesses, revealed on the board',
       async () => {
         const {id: round} = await api('api/rounds', {method: 'POST', body: {
           albumSize: 102, packSize: 5, gluedCount: 0, packLimit: 500, packPrice: 100, guesses: true}});
         await boardHas((id) => window.figurinhasTest.board.board?.round.id === id, round);
         let runs = 0;
         for (let i = 0; i < 30; ++i) {
           const {pupil} = await api('api/join', {method: 'POST', token: false,
                                                  body: {code, nickname: `Aluno de teste ${i + 1}`}});
           // Guesses spread as a class's are: most near the middle, a few far off.
           const packs = 40 + ((i * 37) % 23) * 7 + (i % 5 === 0 ? 150 : 0);
           await api('api/guesses', {method: 'POST', token: false, body: {code, pupil, round, packs}});
           const {tickets: [ticket]} = await api('api/tickets', {method: 'POST', token: false,
                                                                 body: {code, pupil, round, kind: 'block'}});
           const count = 5 + (i % 7) * 3;
           runs += count;
           await api('api/runs', {method: 'POST', token: false, body: {
             code, pupil, round, kind: 'block', ticket: ticket.ticket, postId: `post-${pupil}`,
             seed: ticket.seed, runs: count, ...blockOf(ticket.seed, count),
           }});
         }
         await boardHas((n) => window.figurinhasTest.board.board?.guesses?.count === 30 &&
                            window.figurinhasTest.board.plotRuns === n, runs);
         await api(`api/rounds/${round}/reveal`, {method: 'POST'});
         await boardHas(() => window.figurinhasTest.board.board?.guesses?.revealed === true);
         const shown = await boardHooks();
         assert.equal(shown.guesses.histogram.reduce((sum, [, n]) => sum + n, 0), 30);
         await chartHoldsTheGuesses(shown, runs, 'thirty');
         assert.deepEqual(await accessibilityViolations(board), []);
       });
});
