// The laboratory beside the canvas: the record of the runs played, their frequencies, and
// the experiment repeated in a worker, each held against the native program's figures.
import assert from 'node:assert/strict';
import {createHash} from 'node:crypto';
import {readFileSync} from 'node:fs';
import path from 'node:path';
import {describe, test} from 'node:test';
import {pathToFileURL} from 'node:url';

import {openProgram, outsideThePage, playScript, waitUntilIdle} from './support/browser.mjs';
import {assertSamePicture} from './support/compare.mjs';
import {labHooks, openLab as openLabPage, runLab} from './support/lab.mjs';
import {playNative, runNativeExperiment, seed, summaryRows} from './support/native.mjs';
import {decodePng} from './support/png.mjs';
import {missing, nativeBinary, outputDir, servedPage, site} from './support/suite.mjs';

const shared = servedPage();

// The page's own wording of the command's refusals, with the page's names for the options.
function pageRefusals(page) {
  return (message) => page.evaluate(
      (m) => figurinhas.shared.describeRefusal(m, figurinhas.lab.optionNames()), message);
}

// A figure as the page shows it in pt-BR ("1.234,56", "+0,73 ep", "99,9999999") as a number,
// with half of its last decimal place: the command's figure must round to it.
function ptFigure(text) {
  assert.doesNotMatch(text, /\d\.\d{1,2}(?!\d)|\d\.\d{4,}|e[+-]?\d/, `${text}: no decimal point, no exponent`);
  const number = /^[+-]?[\d.]+(,\d+)?/.exec(text)[0];
  const places = number.includes(',') ? number.split(',')[1].length : 0;
  return {value: Number(number.replaceAll('.', '').replace(',', '.')), rest: text.slice(number.length),
          tolerance: 0.5 * 10 ** -places + 1e-9};
}

// The page's summary rows (pt-BR) against the command's (as it prints them): the same labels,
// the same figures at the page's precision.
function assertSameSummary(pageRows, nativeRows) {
  assert.equal(pageRows.length, nativeRows.length);
  pageRows.forEach((row, r) => {
    const native = nativeRows[r];
    assert.equal(row.length, native.length, JSON.stringify([row, native]));
    row.forEach((cell, c) => {
      if (c === 0 || r === 0) {
        assert.equal(cell, native[c]);
        return;
      }
      assert.ok(sameFigures(cell, native[c]), `${cell} for ${native[c]}`);
    });
  });
}

const openLab = (query) => openLabPage(shared, query);

async function recordTable(page) {
  return page.$$eval('#record-rows tr', (rows) => rows.map((row) => [...row.cells].map((c) => c.textContent)));
}

// The record's table rows, newest first, as the page should show the native reports.
function expectedRecordRows(reportLines) {
  const money = (hundredths) => (hundredths / 100).toFixed(2).replace('.', ',');
  return reportLines.map((line, i) => {
    const r = JSON.parse(line);
    return [
      String(i + 1), r.albumSize, r.packSize, r.gluedCount, r.packLimit, money(r.packPrice),
      r.packsBought, money(r.totalCost), r.newCount, r.repeatedCount, r.missingCount,
      r.albumComplete === 1 ? 'sim' : 'não',
    ].map(String);
  }).reverse();
}

async function download(page, selector) {
  const [file] = await Promise.all([page.waitForEvent('download'), page.click(selector)]);
  return {name: file.suggestedFilename(), content: readFileSync(await file.path())};
}

const optionArguments = (values) => Object.entries(values).flat();

// The figure rows of the command's text, as cells: its columns stand two blanks or more
// apart, and a choice's mark ("<- mais barato") is a note of its own.
function nativeTableRows(text) {
  return text.split('\n')
      .map((line) => line.replace(/\s+<- .*$/, '').trim().split(/\s{2,}/))
      .filter((cells) => cells.length >= 2);
}

// One figure of the page (pt-BR) for the command's, with the same words after it.
function sameFigure(cell, native) {
  try {
    const shown = ptFigure(cell);
    const [digits, ...rest] = native.split(' ');
    return Math.abs(shown.value - Number(digits)) <= shown.tolerance &&
        shown.rest.trim() === rest.join(' ');
  } catch {
    return false;
  }
}

// A cell's figures: one, a range ("22,29 a 23,46") or a bound ("> 99,999999").
function sameFigures(cell, native) {
  const range = (text) => /^(\S+) a (\S+)$/.exec(text);
  const [shown, printed] = [range(cell), range(native)];
  if (shown && printed) {
    return sameFigure(shown[1], printed[1]) && sameFigure(shown[2], printed[2]);
  }
  if (cell.startsWith('> ') && native.startsWith('> ')) {
    return sameFigure(cell.slice(2), native.slice(2));
  }
  return sameFigure(cell, native);
}

// A page's cell shows the command's: the same words (with no decimal point left), or the
// same figures at the page's precision.
function sameCell(cell, native, column) {
  if (cell === native && !/\d\.\d/.test(cell)) {
    return true;
  }
  return column !== 0 && sameFigures(cell, native);
}

// The page's table holds the command's figure rows, in the command's order.
async function assertTableOfText(page, text) {
  const shown = (await page.$$eval('#repeat-summary tbody tr', (rows) => rows.map(
      (row) => [...row.cells].map((c) => c.textContent.trim()).filter((t) => t !== ''))))
      .filter((cells) => cells.length >= 2);
  const native = nativeTableRows(text);
  assert.ok(shown.length > 0);
  let at = 0;
  for (const cells of shown) {
    const same = (row) => row.length === cells.length &&
        cells.every((cell, column) => sameCell(cell, row[column], column));
    while (at < native.length && !same(native[at])) {
      at += 1;
    }
    assert.ok(at < native.length, `${JSON.stringify(cells)} is not a row of the command's table`);
  }
}

async function summaryTableRows(page) {
  return page.$$eval('#repeat-summary tr', (rows) => rows.map(
      (row) => [...row.cells].map((c) => c.textContent.trim()).filter((text) => text !== '')));
}

describe('the record of runs', {skip: missing}, () => {
  const keys = 'SPACE ENTER ENTER';

  test('runs on the canvas land in the record with the native reports, and stay there',
       async () => {
         const page = await openLab();
         assert.equal(await page.isVisible('#record-empty'), true);
         await playScript(page, keys);
         const native = playNative(nativeBinary, keys);
         await page.waitForFunction((n) => document.querySelectorAll('#record-rows tr').length === n,
                                    native.reportLines.length);
         const expected = expectedRecordRows(native.reportLines);
         assert.deepEqual(await recordTable(page), expected);
         const stored = await page.evaluate(() => JSON.parse(localStorage.getItem('figurinhas.caderno')));
         assert.deepEqual(stored, native.reportLines.map((line, i) => ({number: i + 1, ...JSON.parse(line)})));

         // The CSV has the columns of `experiment --csv`, one row per run in run order.
         const {content} = await download(page, '#record-csv');
         const header = runNativeExperiment(nativeBinary, ['--runs', '1'], {csv: true})
                            .csv.toString().split('\n')[0];
         const rows = native.reportLines.map((line) => Object.values(JSON.parse(line)).join(','));
         assert.equal(content.toString(), [header, ...rows].join('\n') + '\n');

         await page.reload();
         await page.waitForFunction(() => window.figurinhasTest?.lab);
         assert.deepEqual(await recordTable(page), expected);
         await page.close();
       });

  test('the frequencies follow the latest run and its parameters', async () => {
    const page = await openLab();
    await playScript(page, keys);
    await page.waitForFunction(
        () => document.getElementById('frequencies-about').textContent.startsWith('2 execuções'));
    const packs = playNative(nativeBinary, keys).reportLines.map((l) => JSON.parse(l).packsBought);
    const mean = packs.reduce((a, b) => a + b) / packs.length;
    const deviation = Math.sqrt(packs.reduce((a, b) => a + (b - mean) ** 2, 0) / (packs.length - 1));
    const figures = () => page.$$eval('#frequencies-figure tbody td', (cells) => cells.map((c) => c.textContent));
    // The exact values are the command's for the defaults.
    const pt = (value) => value.toFixed(2).replace('.', ',');
    assert.deepEqual(await figures(), [pt(mean), '104,52', pt(deviation), '25,16']);
    assert.match(await page.textContent('#frequencies-about'), /^2 execuções do caderno com álbum de 102 figurinhas/);
    // The chart's bars are the record's runs, over the exact distribution of the defaults
    // (whose mean and deviation are the command's figures above).
    const chart = await page.evaluate(() => {
      const svg = document.getElementById('frequencies-plot');
      const exact = figurinhas.shared.exactPacks({albumSize: 102, packSize: 5, gluedCount: 0, packLimit: 500});
      return {
        bars: [...svg.querySelectorAll('rect[data-count]')].map((bar) => [Number(bar.dataset.packs), Number(bar.dataset.width), Number(bar.dataset.count)]),
        line: svg.querySelector('[data-role="exact"]').points.length,
        exact: [exact.mean.toFixed(2), exact.deviation.toFixed(2), exact.pairs.length],
      };
    });
    const width = chart.bars[0][1];
    const counts = new Map();
    packs.forEach((p) => counts.set(Math.floor(p / width) * width, (counts.get(Math.floor(p / width) * width) ?? 0) + 1));
    assert.deepEqual(chart.bars, [...counts].sort(([a], [b]) => a - b).map(([first, count]) => [first, width, count]));
    assert.deepEqual(chart.exact.slice(0, 2), ['104.52', '25.16']);
    assert.ok(chart.line > 10, `${chart.line} points of the exact line`);

    // A run with other parameters has its own plot.
    const plots = (await labHooks(page)).recordPlots;
    await playScript(page, 'SPACE 2 0 RIGHT SPACE 2 0 ENTER');
    await page.waitForFunction((n) => window.figurinhasTest.lab.recordPlots > n, plots);
    assert.match(await page.textContent('#frequencies-about'),
                 /^1 execução do caderno com álbum de 20 figurinhas, pacotes de 20/);
    assert.deepEqual(await figures(), ['1,00', '1,00', '0,00', '0,00']);
    // The form takes the latest run's parameters, unless the pupil typed some meanwhile.
    assert.equal(await page.inputValue('#repeat-album'), '20');
    assert.equal(await page.inputValue('#repeat-pack'), '20');
    await page.fill('#repeat-album', '50');
    await page.click('#page');
    await playScript(page, 'ENTER');
    await page.waitForFunction((n) => window.figurinhasTest.lab.recordPlots > n + 1, plots);
    assert.equal(await page.inputValue('#repeat-album'), '50');
    await page.click('#repeat-latest');
    assert.equal(await page.inputValue('#repeat-album'), '20');
    await page.close();
  });

  test('clearing asks first', async () => {
    const page = await openLab();
    await playScript(page, 'SPACE ENTER');
    await page.waitForFunction(() => document.querySelectorAll('#record-rows tr').length === 1);
    await page.click('#record-clear');
    assert.equal(await page.isVisible('#record-confirm'), true);
    assert.match(await page.textContent('#record-confirm-text'), /Apagar a execução/);
    await page.click('#record-confirm button[value="cancel"]');
    assert.equal(await page.isVisible('#record-confirm'), false);
    assert.equal((await recordTable(page)).length, 1);
    assert.notEqual(await page.evaluate(() => localStorage.getItem('figurinhas.caderno')), null);

    await page.click('#record-clear');
    await page.keyboard.press('Escape');  // as Cancelar
    assert.equal((await recordTable(page)).length, 1);

    await page.click('#record-clear');
    await page.click('#record-confirm button[value="clear"]');
    assert.deepEqual(await recordTable(page), []);
    assert.equal(await page.evaluate(() => localStorage.getItem('figurinhas.caderno')), null);
    assert.equal(await page.isVisible('#record-empty'), true);
    await page.waitForFunction(() => document.activeElement.id === 'record-empty');
    assert.equal(await page.isVisible('#frequencies-figure'), false);
    await page.close();
  });
});

describe('the experiment repeated in the worker', {skip: missing}, () => {
  const values = {
    '--album': '40', '--pack': '3', '--glued': '5', '--limit': '60', '--price': '1.25',
    '--runs': '2500', '--seed': '9',
  };

  test('a seeded run shows the native command\'s summary, CSV and plot', async () => {
    const page = await openLab();
    const hooks = await runLab(page, values);
    assert.equal(hooks.finished, 1);
    const native = runNativeExperiment(nativeBinary, optionArguments(values), {csv: true, plot: true});
    assert.equal(native.status, 0, native.stderr);
    assertSameSummary(await summaryTableRows(page), summaryRows(native.stdout));
    const [, label, unlimited] = /^(Pacotes para completar.*): (\S+)$/m.exec(native.stdout);
    const [shownLabel, shownUnlimited] = (await page.textContent('#repeat-unlimited')).split(': ');
    assert.equal(shownLabel, label);
    assert.ok(Math.abs(ptFigure(shownUnlimited).value - Number(unlimited)) <= 0.005, shownUnlimited);
    assert.match(await page.textContent('#repeat-caption'),
                 /^Experimento com 2\.500 execuções: álbum de 40 figurinhas, pacotes de 3, 5 já coladas, limite de 60 pacotes, preço R\$ 1,25; semente 9\.$/);

    const csv = await download(page, '#repeat-csv');
    assert.equal(csv.name, 'figurinhas-experimento-semente-9.csv');
    assert.ok(csv.content.equals(native.csv), 'the CSV is the native one');
    await page.waitForFunction(() => document.getElementById('repeat-png').href);
    const png = await download(page, '#repeat-png');
    assert.equal(png.name, 'figurinhas-experimento-semente-9.png');
    assertSamePicture(decodePng(png.content), native.plot, 'lab plot', outputDir);
    await page.close();
  });

  test('runs that order their last stickers, and the table of every choice, are the command\'s',
       async () => {
         const page = await openLab();
         const ordered = {...values, '--order-last': '4', '--order-price': '0.75'};
         await runLab(page, ordered);
         const native = runNativeExperiment(nativeBinary, optionArguments(ordered), {csv: true, plot: true});
         assert.equal(native.status, 0, native.stderr);
         assertSameSummary(await summaryTableRows(page), summaryRows(native.stdout));
         assert.match(await page.textContent('#repeat-caption'),
                      /preço R\$ 1,25; encomenda das últimas 4 figurinhas, a R\$ 0,75 cada; semente 9\.$/);
         assert.ok((await download(page, '#repeat-csv')).content.equals(native.csv));
         await page.waitForFunction(() => document.getElementById('repeat-png').href);
         assertSamePicture(decodePng((await download(page, '#repeat-png')).content), native.plot,
                           'ordered plot', outputDir);

         // best: the exact table, no runs, no plot.
         const best = {'--album': '30', '--pack': '5', '--glued': '0', '--limit': '500',
                       '--price': '1.00', '--order-last': 'best', '--order-price': ''};
         const hooks = await runLab(page, best);
         assert.equal(hooks.finished, 2);
         const nativeBest = runNativeExperiment(nativeBinary, ['--album', '30', '--order-last', 'best'], {csv: true});
         const table = nativeBest.stdout.split('\nTabela completa gravada')[0];
         await assertTableOfText(page, table);
         assert.deepEqual([await page.isVisible('#repeat-text'), await page.isVisible('#repeat-summary'),
                           await page.isVisible('#repeat-png')], [false, true, false]);
         assert.ok((await download(page, '#repeat-csv')).content.equals(nativeBest.csv));
         await page.close();
       });

  test('a group\'s runs are the command\'s: its summary, CSV and plot', async () => {
    const page = await openLab();
    for (const swap of ['share', 'trade']) {
      const group = {...values, '--friends': '3'};
      await page.selectOption('#repeat-swap', swap);
      await runLab(page, group);
      const native = runNativeExperiment(nativeBinary, [...optionArguments(group), '--swap', swap],
                                         {csv: true, plot: true});
      assert.equal(native.status, 0, native.stderr);
      await assertTableOfText(page, native.stdout.split('\nGráfico gravado')[0]);
      assert.equal(await page.isVisible('#repeat-summary'), true);
      assert.ok((await download(page, '#repeat-csv')).content.equals(native.csv), swap);
      await page.waitForFunction(() => document.getElementById('repeat-png').href);
      assertSamePicture(decodePng((await download(page, '#repeat-png')).content), native.plot,
                        `group plot ${swap}`, outputDir);
    }
    await page.close();
  });

  // How fast they go is for web/build/bench.sh (./dev bench) to measure: here, that they finish.
  test('100,000 runs finish while the canvas goes on with its run', async () => {
    const page = await openLab({speed: 'classic'});
    // A long run of the largest album on the canvas, paced classic, meanwhile.
    await playScript(page, 'SPACE SPACE 1 0 0 0');
    await page.keyboard.press('Enter');
    await page.waitForFunction(() => !window.figurinhasTest.page.idle && window.figurinhasTest.page.pollPoints > 0);
    const pollPoints = () => page.evaluate(() => window.figurinhasTest.page.pollPoints);
    const before = await pollPoints();
    const hooks = await runLab(page, {'--runs': '100000', '--seed': '7'});
    assert.equal(hooks.finished, 1);
    assert.match(await page.textContent('#repeat-caption'), /^Experimento com 100\.000 execuções/);
    assert.ok(await pollPoints() > before, 'the canvas stood still while the worker ran');
    assert.equal(await page.evaluate(() => window.figurinhasTest.page.idle), false);

    // The exact theory of the largest album, with the most packs, is the command's.
    const largestAlbum = {'--album': '1000', '--pack': '1', '--limit': '9999', '--runs': '10'};
    const largest = await runLab(page, largestAlbum);
    assert.equal(largest.finished, 2);
    const native = runNativeExperiment(
        nativeBinary, optionArguments({...largestAlbum, '--seed': '7'}));
    const [, label, unlimited] = /^(Pacotes para completar.*): (\S+)$/m.exec(native.stdout);
    const [shownLabel, shownUnlimited] = (await page.textContent('#repeat-unlimited')).split(': ');
    assert.equal(shownLabel, label);
    assert.ok(Math.abs(ptFigure(shownUnlimited).value - Number(unlimited)) <= 0.005, shownUnlimited);
    await page.close();
  });

  test('memory stays flat for a million runs, the CSV streamed', async (t) => {
    const page = await openLab();
    const small = {'--album': '10', '--pack': '5', '--seed': '3'};
    const client = await page.context().newCDPSession(page);
    const heap = async () => {
      await client.send('HeapProfiler.collectGarbage');
      return (await client.send('Runtime.getHeapUsage')).usedSize;
    };
    const few = await runLab(page, {...small, '--runs': '10000'});
    const heapBefore = await heap();
    const many = await runLab(page, {...small, '--runs': '1000000'});
    const heapAfter = await heap();
    t.diagnostic(`a million runs: ${many.lastRun.timings.runsMs.toFixed(0)} ms; worker memory ` +
                 `${few.lastRun.memoryBytes} then ${many.lastRun.memoryBytes} bytes; page heap ` +
                 `${heapBefore} then ${heapAfter} bytes`);
    assert.equal(many.finished, 2);
    assert.equal(many.lastRun.memoryBytes, few.lastRun.memoryBytes);
    assert.ok(heapAfter - heapBefore < 2_000_000, `the page's heap grew by ${heapAfter - heapBefore}`);

    const native = runNativeExperiment(nativeBinary, optionArguments({...small, '--runs': '1000000'}), {csv: true});
    const digest = await page.evaluate(async () => {
      const blob = await (await fetch(document.getElementById('repeat-csv').href)).arrayBuffer();
      return [...new Uint8Array(await crypto.subtle.digest('SHA-256', blob))]
          .map((b) => b.toString(16).padStart(2, '0')).join('');
    });
    assert.equal(digest, createHash('sha256').update(native.csv).digest('hex'));
    await page.close();
  });

  test('cancel ends the worker and leaves the page usable', async () => {
    const page = await openLab();
    await runLab(page, values);
    const caption = await page.textContent('#repeat-caption');
    await runLab(page, {'--album': '102', '--pack': '5', '--glued': '0', '--limit': '500', '--price': '1.00', '--runs': '1000000'}, {wait: false});
    await page.waitForFunction(() => document.getElementById('repeat-progress').value > 0);
    const live = page.workers();
    const ended = Promise.race(live.map((worker) => new Promise((resolve) => worker.on('close', resolve))));
    assert.equal(await page.evaluate(() => document.activeElement.id), 'repeat-cancel');
    await page.keyboard.press('Enter');
    await ended;
    assert.equal(page.workers().length, live.length - 1);
    const hooks = await labHooks(page);
    assert.deepEqual([hooks.cancelled, hooks.finished], [1, 1]);
    assert.equal(await page.isVisible('#repeat-progress-box'), false);
    assert.equal(await page.isDisabled('#repeat-cancel'), true);
    assert.equal(await page.evaluate(() => document.activeElement.id), 'repeat-run');
    assert.equal(await page.textContent('#repeat-caption'), caption);

    // A new worker takes the next run; the canvas still takes its keys.
    const again = await runLab(page, {...values, '--runs': '20'});
    assert.equal(again.finished, 2);
    assert.match(await page.textContent('#repeat-caption'), /^Experimento com 20 execuções/);
    await page.click('#page');
    await page.keyboard.press('Space');
    await waitUntilIdle(page);
    assert.equal(await page.evaluate(() => window.figurinhasTest.page.keyTakenAt > 0), true);
    await page.close();
  });

  // Each bad value beside its field, in the catalogue's Portuguese with the form's names;
  // the values around it are the defaults.
  const refusals = [
    {values: {'--album': 'abc'}, field: '--album', text: '“Figurinhas no álbum” precisa de um número inteiro, não “abc”.'},
    {values: {'--album': ''}, field: '--album', text: '“Figurinhas no álbum” precisa de um número inteiro, não “”.'},
    {values: {'--album': '2000'}, field: '--album', text: '“Figurinhas no álbum” deve ir de 0 a 1.000, não 2.000.'},
    {values: {'--pack': '200'}, field: '--pack', text: '“Figurinhas no pacote” deve ir de 0 a 100, não 200.'},
    {values: {'--album': '10', '--pack': '20'}, field: '--pack', text: '“Figurinhas no pacote” 20 é mais que as 10 figurinhas do álbum.'},
    {values: {'--album': '10', '--glued': '50'}, field: '--glued', text: '“Figurinhas já coladas” 50 é mais que as 10 figurinhas do álbum.'},
    {values: {'--limit': '10000'}, field: '--limit', text: '“Limite de pacotes” deve ir de 0 a 9.999, não 10.000.'},
    {values: {'--price': '1,5x'}, field: '--price', text: '“Preço do pacote” precisa de um valor como 1,00, não “1,5x”.'},
    {values: {'--price': '10,00'}, field: '--price', text: '“Preço do pacote” deve ir de 0,00 a 9,99, não 10,00.'},
    {values: {'--seed': '-4'}, field: '--seed', text: '“Semente” precisa de um número inteiro, não “-4”.'},
    {values: {'--order-last': 'x'}, field: '--order-last', text: '“Encomendar as últimas” precisa de um número inteiro ou “a melhor”, não “x”.'},
    {values: {'--order-last': '200'}, field: '--order-last', text: '“Encomendar as últimas” 200 é mais que as 102 figurinhas do álbum.'},
    {values: {'--order-price': '0,75'}, field: '--order-price', text: '“Preço por figurinha encomendada” precisa de “Encomendar as últimas”.'},
    {values: {'--order-last': '5', '--order-price': '12.00'}, field: '--order-price', text: '“Preço por figurinha encomendada” deve ir de 0,00 a 9,99, não 12,00.'},
    {values: {'--friends': '60'}, field: '--friends', text: '“Amigos no grupo” deve ir de 1 a 50, não 60.'},
    {values: {'--friends': '3', '--order-last': '5'}, field: '--order-last', text: '“Encomendar as últimas” é para quem coleciona sozinho, não com “Amigos no grupo” 3.'},
    // The laboratory's own bounds on the runs, in the command's words.
    {values: {'--runs': '5'}, field: '--runs', text: '“Execuções” deve ir de 10 a 1.000.000, não 5.', lab: true},
    {values: {'--runs': '2.000.000'}, field: '--runs', text: '“Execuções” deve ir de 10 a 1.000.000, não 2.000.000.', lab: true},
  ];
  const defaults = {
    '--album': '102', '--pack': '5', '--glued': '0', '--limit': '500', '--price': '1.00',
    '--runs': '1000', '--seed': '', '--order-last': '', '--order-price': '', '--friends': '',
  };
  // The options the form leaves out when their field is empty.
  const optional = new Set(['--seed', '--order-last', '--order-price', '--friends']);
  const prices = new Set(['--price', '--order-price']);
  const commandSpelling = (option, value) =>
      (prices.has(option) ? value.replace(/^(\d+),(\d+)$/, '$1.$2') :
                            /^\d{1,3}(\.\d{3})+$/.test(value) ? value.replaceAll('.', '') : value);

  test('each refusal is the command\'s, beside its field, and runs nothing', async () => {
    const page = await openLab();
    const describeRefusal = pageRefusals(page);
    await runLab(page, values);
    await page.click('#page');
    await playScript(page, 'SPACE ENTER');
    await page.waitForFunction(() => document.querySelectorAll('#record-rows tr').length === 1);
    const kept = async () => ({
      caption: await page.textContent('#repeat-caption'),
      record: await page.evaluate(() => localStorage.getItem('figurinhas.caderno')),
    });
    const before = await kept();
    for (const refusal of refusals) {
      const typed = {...defaults, ...refusal.values};
      if (!refusal.lab) {
        // The text shown is the native command's own refusal of the same values.
        // The command takes the page's spelling of the figures (1.000 as 1000, 0,75 as 0.75).
        const given = Object.entries(typed).filter(([option, value]) => !optional.has(option) || value)
                          .map(([option, value]) => [option, commandSpelling(option, value)]);
        const native = runNativeExperiment(nativeBinary, given.flat());
        assert.equal(native.status, 2, refusal.text);
        const message = /^figurinhas experiment: (.*) \(veja --help\)$/.exec(native.stderr.trim())[1];
        assert.deepEqual(await describeRefusal(message), {option: refusal.field, text: refusal.text});
      }
      const hooks = await runLab(page, typed);
      assert.equal(hooks.refused, refusals.indexOf(refusal) + 1, refusal.text);
      assert.equal(hooks.started, 1, `${refusal.text}: nothing ran`);
      const shown = await page.evaluate((option) => {
        const field = document.querySelector(`[data-option="${option}"]`);
        const refusal = document.getElementById(`${field.id}-refusal`);
        return {
          text: refusal.hidden ? null : refusal.textContent,
          invalid: field.getAttribute('aria-invalid'),
          focused: document.activeElement === field,
          described: field.getAttribute('aria-describedby').split(' ').includes(refusal.id),
          others: [...document.querySelectorAll('.refusal:not([hidden])')].length,
        };
      }, refusal.field);
      assert.deepEqual(shown, {text: refusal.text, invalid: 'true', focused: true, described: true, others: 1});
      assert.deepEqual(await kept(), before, `${refusal.text}: nothing lost`);
    }
    // Put right, the same form runs.
    const hooks = await runLab(page, defaults);
    assert.equal(hooks.finished, 2);
    assert.equal(await page.$$eval('.refusal:not([hidden])', (shown) => shown.length), 0);
    await page.close();
  });

  test('keys typed into the form stay out of the program', async () => {
    const page = await openLab();
    await waitUntilIdle(page);
    const before = await page.evaluate(() => window.figurinhasTest.page.keyTakenAt);
    await page.click('#repeat-seed');
    await page.keyboard.type('123');
    await page.keyboard.press('Enter');
    await page.waitForFunction(() => window.figurinhasTest.lab.finished === 1, null, {timeout: 60_000});
    const state = await page.evaluate(() => ({...window.figurinhasTest.page}));
    assert.deepEqual([state.queued, state.keyTakenAt, state.idle], [0, before, true]);
    assert.match(await page.textContent('#repeat-caption'), /semente 123\.$/);
    await page.close();
  });

  test('the laboratory\'s interface fills the values, runs a block with a seed and tells its end',
       async () => {
    const page = await openLab();
    await page.fill('#repeat-runs', '500');
    // Each block's summary, as the laboratory tells it to the page's other concerns.
    await page.evaluate(() => {
      window.blocks = [];
      figurinhas.lab.onBlockEnded((summary) => window.blocks.push(summary));
      figurinhas.lab.fillValues({albumSize: 40, packSize: 3, gluedCount: 5, packLimit: 60, packPrice: 125});
    });
    const told = async (n) => {
      await page.waitForFunction((count) => window.blocks.length === count, n, {timeout: 60_000});
      return page.evaluate(() => window.blocks.at(-1));
    };
    const native = (seedText) => summaryRows(runNativeExperiment(nativeBinary, [
      '--album', '40', '--pack', '3', '--glued', '5', '--limit', '60', '--price', '1.25', '--runs', '500',
      '--seed', seedText]).stdout);

    // A given seed, Semente left as it is.
    await page.evaluate(() => figurinhas.lab.runBlock('77'));
    const given = await told(1);
    assert.equal(String(given.seed), '77');
    assert.deepEqual([given.parameters.albumSize, given.parameters.packPrice].map(Number), [40, 1.25]);
    assertSameSummary(await summaryTableRows(page), native('77'));
    assert.equal(await page.inputValue('#repeat-seed'), '');

    // A block run with Semente empty takes the drawn seed; a typed one wins over it.
    await page.evaluate(() => figurinhas.lab.drawSeedsWith(() => '78'));
    await page.click('#repeat-run');
    assert.equal(String((await told(2)).seed), '78');
    assertSameSummary(await summaryTableRows(page), native('78'));
    assert.equal(await page.inputValue('#repeat-seed'), '');
    await page.fill('#repeat-seed', '79');
    await page.click('#repeat-run');
    assert.equal(String((await told(3)).seed), '79');

    // The values filled stay when a run ends on the canvas, as typed ones do.
    await page.focus('#page');
    await playScript(page, 'SPACE ENTER');
    await page.waitForFunction(() => document.querySelectorAll('#record-rows tr').length === 1);
    assert.equal(await page.inputValue('#repeat-album'), '40');
    await page.close();
  });

  test('the laboratory loads nothing but the page\'s own files', async () => {
    const context = shared.browser.context;
    const requested = [];
    const listen = (request) => requested.push(request.url());
    context.on('request', listen);
    const page = await openLab();
    await playScript(page, 'SPACE ENTER');
    await page.waitForFunction(() => window.figurinhasTest.lab.recordPlots >= 2);
    await runLab(page, {...values, '--runs': '10'});
    context.off('request', listen);
    assert.ok(requested.some((url) => url.endsWith('/figurinhas-lab-worker.js')), requested.join(' '));
    assert.deepEqual(outsideThePage(requested, shared.server.url), []);
    await page.close();
  });

  test('the laboratory works opened from the page\'s folder', async () => {
    const page = await openProgram(shared.browser.context, pathToFileURL(path.join(site, 'index.html')).href,
                                   {seed, speed: 'max'}, {stored: {}});
    await page.waitForFunction(() => window.figurinhasTest?.page?.ready && window.figurinhasTest.lab);
    await playScript(page, 'SPACE ENTER');
    await page.waitForFunction(() => window.figurinhasTest.lab.recordPlots >= 2);
    assert.equal((await recordTable(page)).length, 1);
    await runLab(page, values);
    const native = runNativeExperiment(nativeBinary, optionArguments(values));
    assertSameSummary(await summaryTableRows(page), summaryRows(native.stdout));
    assert.deepEqual(page.errors, []);
    await page.close();
  });
});
