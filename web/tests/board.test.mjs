// The teacher's board read from the back of a room: a class of 30 pupils joined by script on
// the real class server (127.0.0.1), the board at the three projector sizes. Its chart holds
// the round's tally and the exact distribution in type of 24 px at 1920x1080 and 18 px at
// 1024x768; nicknames can be hidden; the controls cover neither the code, the QR code nor
// the chart; axe finds nothing in any state; the spreadsheet's CSV is the laboratory's,
// column for column. Screenshots, also at a quarter of their size, go to
// build-web/test-output/screens/board-*.png for a person to look at.
import assert from 'node:assert/strict';
import {mkdirSync, readFileSync} from 'node:fs';
import path from 'node:path';
import {after, before, describe, test} from 'node:test';

import {chromium} from 'playwright-core';

import {accessibilityViolations} from './support/axe.mjs';
import {browserArguments, findChromium} from './support/browser.mjs';
import {apiOk, hasClassroom, openBoard, startClassServer} from './support/classroom.mjs';
import {parseCsv} from './support/csv.mjs';
import {runNativeExperiment} from './support/native.mjs';
import {missing, nativeBinary, outputDir, site} from './support/suite.mjs';

const noClassroom = !missing && process.env.CI !== 'true' && !hasClassroom(nativeBinary) ?
    'the program has no class server' :
    false;

const screens = path.join(outputDir, 'screens');
const sizes = [
  {viewport: {width: 1920, height: 1080}, smallest: 24},
  {viewport: {width: 1366, height: 768}, smallest: 18},
  {viewport: {width: 1024, height: 768}, smallest: 18},
];
const timeZone = 'America/Sao_Paulo';
const settleMs = 60_000;

// Thirty pupils, each a block of runs of its own seed; their nicknames are what hiding must
// keep off the board.
const pupils = Array.from({length: 30}, (_, i) => ({
  pupil: `aluno-de-teste-${String(i + 1).padStart(2, '0')}`,
  nickname: `Apelido${String.fromCharCode(65 + (i % 26))}${i + 1}`,
  seed: String(1000 + i),
  runs: 5 + (i % 7) * 3,
}));

let browser;
let server;
let board;
let code;

// The class server's API, as the teacher (or, with token false, as anyone), answered 200.
const api = (pathname, options) => apiOk(server, pathname, options);

// A pupil's block as the experiment command plays its seed with the round's values.
function blockOf({seed, runs}) {
  const {csv, status, stderr} = runNativeExperiment(nativeBinary, ['--seed', seed, '--runs', String(runs)], {csv: true});
  assert.equal(status, 0, stderr);
  const [header, ...rows] = csv.toString().trim().split('\n');
  const keys = header.split(',');
  const cells = rows.map((row) => Object.fromEntries(row.split(',').map((v, i) => [keys[i], Number(v)])));
  return {
    packsTotal: cells.reduce((sum, r) => sum + r.packsBought, 0),
    completeCount: cells.filter((r) => r.albumComplete === 1).length,
  };
}

// Each pupil joins (the server makes its id), takes a block's ticket and posts the block of
// the ticket's seed.
async function joinAndPost(round) {
  for (const pupil of pupils) {
    const joined = await api('api/join', {method: 'POST', token: false,
                                          body: {code, nickname: pupil.nickname}});
    pupil.pupil = joined.pupil;
    const dealt = await api('api/tickets', {method: 'POST', token: false,
                                            body: {code, pupil: pupil.pupil, round, kind: 'block'}});
    const [ticket] = dealt.tickets;
    pupil.seed = ticket.seed;
    await api('api/runs', {method: 'POST', token: false, body: {
      code, pupil: pupil.pupil, round, kind: 'block', ticket: ticket.ticket,
      postId: `post-${pupil.pupil}`, seed: pupil.seed, runs: pupil.runs, ...blockOf(pupil),
    }});
  }
}

const allRuns = pupils.reduce((sum, p) => sum + p.runs, 0);

async function boardShows(runs) {
  await board.waitForFunction((n) => {
    const hooks = window.figurinhasTest.board;
    return hooks.live && hooks.board?.runs === n && hooks.plotRuns === n;
  }, runs, {timeout: settleMs});
}

// Everything the charts draw, as the page has it: the text sizes, the bars' figures, and
// whether every drawn point lies inside its chart.
function chartFacts() {
  return board.evaluate(() => {
    const svgs = ['pool-chart', 'trail'].map((id) => document.getElementById(id));
    const sizes = svgs.flatMap((svg) => [...svg.querySelectorAll('text')].map(
        (text) => text.getBoundingClientRect().height > 0 ? parseFloat(getComputedStyle(text).fontSize) : Infinity));
    const rendered = svgs.flatMap((svg) => [...svg.querySelectorAll('text')].map((t) => t.getBBox().height));
    const bars = [...svgs[0].querySelectorAll('rect[data-count]')].map(
        (bar) => [Number(bar.dataset.packs), Number(bar.dataset.width), Number(bar.dataset.count)]);
    const outside = svgs.flatMap((svg) => {
      const box = svg.viewBox.baseVal;
      return [...svg.querySelectorAll('polyline, circle, text')].filter((shape) => {
        const b = shape.getBBox();
        return b.x < -0.5 || b.y < -0.5 || b.x + b.width > box.width + 0.5 || b.y + b.height > box.height + 0.5;
      }).map((shape) => shape.outerHTML.slice(0, 80));
    });
    const trail = svgs[1].querySelector('polyline.trail-pooled');
    return {smallest: Math.min(...sizes), rendered: Math.min(...rendered), bars, outside,
            trailPoints: trail ? trail.points.length : 0,
            band: svgs[1].querySelector('[data-role="band"]') !== null};
  });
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

// The screenshot, and the same at a quarter of its size, as the back of a room sees it.
async function screenshot(name) {
  mkdirSync(screens, {recursive: true});
  const file = path.join(screens, `board-${name}.png`);
  const picture = await board.screenshot({path: file});
  const {width, height} = board.viewportSize();
  const small = await browser.newPage({viewport: {width: Math.round(width / 4), height: Math.round(height / 4)}});
  await small.setContent(`<body style="margin:0"><img style="display:block;width:100%" src="data:image/png;base64,${
      picture.toString('base64')}"></body>`);
  await small.locator('img').evaluate((img) => img.decode());
  await small.screenshot({path: path.join(screens, `board-${name}-quarter.png`)});
  await small.close();
}

async function setControls(open) {
  const expanded = await board.getAttribute('#controls-title', 'aria-expanded');
  if ((expanded === 'true') !== open) {
    await board.click('#controls-title');
  }
}

const boxOf = (selector) => board.$eval(selector, (e) => {
  const b = e.getBoundingClientRect();
  return {left: b.left, top: b.top, right: b.right, bottom: b.bottom};
});
const overlap = (a, b) => a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;

async function download(selector) {
  const [file] = await Promise.all([board.waitForEvent('download'), board.click(selector)]);
  return {name: file.suggestedFilename(), content: readFileSync(await file.path())};
}

describe('the board from the back of the room', {skip: missing || noClassroom}, () => {
  before(async () => {
    server = await startClassServer(nativeBinary, site);
    browser = await chromium.launch({executablePath: findChromium(), headless: true, args: browserArguments()});
    code = (await api('api/board')).code;
    // The class server's policy refuses inline scripts: axe is injected as one.
    board = await openBoard(browser, server, {viewport: sizes[0].viewport, timezoneId: timeZone, bypassCSP: true});
  });

  after(async () => {
    await browser?.close();
    await server?.close();
  });

  test('an empty round: the exact distribution drawn, large type, nothing outside, no axe violation',
       async () => {
         await boardShows(0);
         for (const {viewport, smallest} of sizes) {
           await board.setViewportSize(viewport);
           await board.waitForFunction(() => document.getElementById('pool-chart').viewBox.baseVal.width ===
                                            document.getElementById('pool-chart').clientWidth);
           const facts = await chartFacts();
           assert.ok(facts.smallest >= smallest, `${facts.smallest} px at ${viewport.width}`);
           assert.deepEqual([facts.bars, facts.outside], [[], []]);
           await screenshot(`empty-${viewport.width}x${viewport.height}`);
         }
         assert.deepEqual(await accessibilityViolations(board), []);
       });

  test('thirty pupils: the bars are the tally, the mean line bends run by run inside its chart',
       async (t) => {
         const {round} = await api('api/board');
         await joinAndPost(round.id);
         await boardShows(allRuns);
         const shown = await api('api/board');
         for (const {viewport, smallest} of sizes) {
           await board.setViewportSize(viewport);
           await board.waitForFunction(() => document.getElementById('pool-chart').viewBox.baseVal.width ===
                                            document.getElementById('pool-chart').clientWidth);
           const facts = await chartFacts();
           assert.ok(facts.smallest >= smallest && facts.rendered >= smallest,
                     `${facts.smallest} px (${facts.rendered} drawn) at ${viewport.width}`);
           t.diagnostic(`smallest chart text at ${viewport.width}x${viewport.height}: ${facts.smallest} px`);
           const width = facts.bars[0][1];
           assert.deepEqual(facts.bars, binned(shown.pooled.histogram, width));
           assert.equal(facts.bars.reduce((sum, [, , count]) => sum + count, 0), allRuns);
           assert.deepEqual(facts.outside, []);
           // Every block is drawn as its runs: more points than posts.
           assert.ok(facts.trailPoints > shown.meanTrail.length, `${facts.trailPoints} points`);
           assert.equal(facts.band, true);
           await screenshot(`full-${viewport.width}x${viewport.height}`);
         }
         assert.deepEqual(await accessibilityViolations(board), []);
       });

  test('hidden nicknames, the table\'s order and the rows it cannot show', async () => {
    await board.setViewportSize(sizes[2].viewport);
    await setControls(true);
    await board.check('#hide-names');
    await board.selectOption('#pupils-order', 'runs');
    // The teacher's own view keeps the names.
    const teacherNames = await board.$$eval('#pupils-rows th', (cells) => cells.map((c) => c.textContent));
    assert.deepEqual([...teacherNames].sort(), pupils.map((p) => p.nickname).sort());
    await setControls(false);
    const rows = await board.$$eval('#pupils-rows tr', (lines) => lines.map(
        (line) => [line.cells[0].textContent, Number(line.cells[1].textContent)]));
    assert.equal(rows.length, pupils.length);
    assert.ok(rows.every(([name]) => /^Aluno \d+$/.test(name)), JSON.stringify(rows));
    assert.equal(new Set(rows.map(([name]) => name)).size, pupils.length);
    assert.deepEqual(rows.map(([, runs]) => runs), [...rows.map(([, runs]) => runs)].sort((a, b) => b - a));
    const text = await board.evaluate(() => document.body.innerText);
    for (const {nickname} of pupils) {
      assert.ok(!text.includes(nickname), nickname);
    }
    // At 1024x768 thirty rows do not fit: the board says how many more there are.
    const below = await board.evaluate(() => {
      const box = document.getElementById('pupils-box').getBoundingClientRect();
      return [...document.querySelectorAll('#pupils-rows tr')].filter((r) => r.getBoundingClientRect().bottom > box.bottom + 1).length;
    });
    assert.ok(below > 0);
    assert.equal(await board.textContent('#pupils-more'), `e mais ${below} alunos`);
    await board.$eval('#pupils-box', (box) => box.scrollTo(0, box.scrollHeight));
    await board.waitForFunction(() => document.getElementById('pupils-more').textContent === '');
    await screenshot('hidden-names-1024x768');
    assert.deepEqual(await accessibilityViolations(board), []);
    await setControls(true);
    await board.uncheck('#hide-names');
    await board.selectOption('#pupils-order', 'name');
    await setControls(false);
  });

  test('the controls cover neither the code, the QR code nor the chart; axe finds nothing',
       async () => {
         await setControls(true);
         for (const {viewport} of sizes) {
           await board.setViewportSize(viewport);
           const controls = await boxOf('#controls');
           for (const selector of ['#join-code', '#join-qr', '#pool-chart']) {
             const box = await boxOf(selector);
             assert.ok(!overlap(controls, box), `${selector} under the controls at ${viewport.width}`);
             assert.ok(box.left >= 0 && box.top >= 0 && box.right <= viewport.width &&
                       box.bottom <= viewport.height, `${selector} off the screen at ${viewport.width}`);
           }
           await screenshot(`controls-${viewport.width}x${viewport.height}`);
         }
         assert.deepEqual(await accessibilityViolations(board), []);
         await setControls(false);
       });

  test('nothing moves when a status line changes', async () => {
    const watched = ['#join-qr', '#join-code', '#pool-chart', '#trail', '#pupils-box', '#board-round'];
    for (const {viewport} of sizes) {
      await board.setViewportSize(viewport);
      const boxes = async () => Promise.all(watched.map(boxOf));
      const before = await boxes();
      await board.$eval('#board-live', (live) => {
        live.textContent = 'reconectando ao servidor…';
      });
      assert.deepEqual(await boxes(), before, `reconnecting at ${viewport.width}`);
      await board.$eval('#board-live', (live) => {
        live.textContent = 'ao vivo';
      });
      // The tickets line at its longest: the server pooled the draws held at a close.
      const tickets = await board.$eval('#pool-tickets', (line) => {
        const shown = line.textContent;
        line.textContent = boardWords.ticketsLine(
            {dealt: 1_234_567, returned: 3, abandoned: 1_234_564, abandonedPooled: 1_234_564});
        return shown;
      });
      assert.deepEqual(await boxes(), before, `the tickets line pooled at ${viewport.width}`);
      await board.$eval('#pool-tickets', (line, shown) => {
        line.textContent = shown;
      }, tickets);
    }
    const {round} = await api('api/board');
    const boxesNow = await Promise.all(watched.map(boxOf));
    await api(`api/rounds/${round.id}/close`, {method: 'POST'});
    await board.waitForFunction(() => /\(fechada\)/.test(document.getElementById('board-round').textContent));
    assert.deepEqual(await Promise.all(watched.map(boxOf)), boxesNow, 'a closed round');
    await api(`api/rounds/${round.id}/open`, {method: 'POST'});
    await board.waitForFunction(() => !/\(fechada\)/.test(document.getElementById('board-round').textContent));
  });

  test('Baixar para planilha: the laboratory\'s columns byte for byte, then the pupil, the local time and who ran it',
       async () => {
         await setControls(true);
         const {round} = await api('api/board');
         const sheet = await download('#export-sheet');
         assert.equal(sheet.name, `turma-rodada-${round.id}-planilha.csv`);
         const text = sheet.content.toString('utf8');
         assert.ok(text.startsWith('\ufeff'));
         const lines = text.slice(1).split('\r\n').slice(0, -1);
         // The laboratory's sheet of the same runs is the command's planilha (access.test.mjs).
         const lab = [];
         for (const pupil of pupils) {
           const planilha = runNativeExperiment(nativeBinary, ['--seed', pupil.seed, '--runs', String(pupil.runs),
                                                              '--csv-format', 'planilha'], {csv: true});
           const [title, ...rows] = planilha.csv.toString('utf8').slice(1).split('\r\n').slice(0, -1);
           lab.length === 0 && lab.push(title);
           lab.push(...rows);
         }
         assert.equal(lines.length, lab.length);
         lines.forEach((line, i) => {
           assert.ok(line.startsWith(`${lab[i]};`), `line ${i}: ${line} / ${lab[i]}`);
         });
         assert.ok(lines[0].endsWith(';Identificação do aluno;Apelido;Hora (local);Jogada por'), lines[0]);
         // Each run's time in the teacher's time zone, as the machine's CSV has it in UTC.
         const machine = parseCsv((await download('#export-csv')).content.toString('utf8'), {separator: ',', decimal: '.'});
         const sheetRows = parseCsv(text, {separator: ';', decimal: ','});
         const local = new Intl.DateTimeFormat('pt-BR', {timeZone, year: 'numeric', month: '2-digit', day: '2-digit',
                                                         hour: '2-digit', minute: '2-digit', second: '2-digit', hourCycle: 'h23'});
         const at = machine[0].indexOf('time');
         const nicknameAt = machine[0].indexOf('nickname');
         const ranByAt = machine[0].indexOf('ran_by');
         for (let i = 1; i < machine.length; ++i) {
           assert.equal(sheetRows[i].at(-1), {pupil: 'aluno', server: 'servidor'}[machine[i][ranByAt]]);
           assert.equal(sheetRows[i].at(-2), local.format(new Date(machine[i][at])).replace(',', ''));
           assert.equal(sheetRows[i].at(-3), machine[i][nicknameAt]);
         }
         // The chart itself, as pictures.
         const png = await download('#export-chart-png');
         assert.equal(png.name, `turma-rodada-${round.id}-grafico.png`);
         assert.equal(png.content.subarray(1, 4).toString(), 'PNG');
         const svg = await download('#export-chart-svg');
         assert.equal(svg.name, `turma-rodada-${round.id}-grafico.svg`);
         const counts = [...svg.content.toString().matchAll(/data-count="(\d+)"/g)].map(([, n]) => Number(n));
         assert.equal(counts.reduce((a, b) => a + b, 0), allRuns);
         assert.match(svg.content.toString(), /@font-face\{font-family:"?Figurinhas Sans/);
         await setControls(false);
         assert.deepEqual(board.errors, []);
       });

  // The laboratory draws the exact distribution the board gets from the class server: the
  // same for the same values, to the last digits. Each case opens a round of its own.
  test('the laboratory\'s exact distribution is the class server\'s', async () => {
    const cases = [
      {albumSize: 102, packSize: 5, gluedCount: 0, packLimit: 500, packPrice: 100},
      {albumSize: 50, packSize: 3, gluedCount: 10, packLimit: 40, packPrice: 150},
      {albumSize: 10, packSize: 10, gluedCount: 0, packLimit: 1, packPrice: 100},
      {albumSize: 30, packSize: 1, gluedCount: 29, packLimit: 500, packPrice: 100},
      {albumSize: 200, packSize: 7, gluedCount: 150, packLimit: 9999, packPrice: 100},
    ];
    const context = await browser.newContext();
    const page = await context.newPage();
    await page.goto(server.url);
    await page.waitForFunction(() => window.figurinhas?.shared?.exactPacks);
    for (const values of cases) {
      await api('api/rounds', {method: 'POST', body: values});
      const {pooled} = await api('api/board');
      const lab = await page.evaluate((v) => window.figurinhas.shared.exactPacks(v).pairs, values);
      assert.deepEqual(lab.map(([packs]) => packs), pooled.exact.map(([packs]) => packs), JSON.stringify(values));
      lab.forEach(([, p], i) => {
        const q = pooled.exact[i][1];
        assert.ok(Math.abs(p - q) <= 1e-12 * q, `${JSON.stringify(values)}: ${p} against ${q}`);
      });
    }
    await context.close();
  });
});
