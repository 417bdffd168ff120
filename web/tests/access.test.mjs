// The page for keyboard users and screen readers, on the projector and in a Brazilian
// spreadsheet: Tab leaves the picture, the text mirror says what the picture shows, axe
// finds no violation in any state, the projector's type reads from afar, the lab speaks
// pt-BR numbers, and the spreadsheet CSV opens with ';' and ','.
import assert from 'node:assert/strict';
import {mkdirSync, readFileSync} from 'node:fs';
import path from 'node:path';
import {describe, test} from 'node:test';

import {accessibilityViolations} from './support/axe.mjs';
import {canvasPicture, openProgram, playScript, waitUntilIdle} from './support/browser.mjs';
import {assertSamePicture} from './support/compare.mjs';
import {parseCsv} from './support/csv.mjs';
import {runLab} from './support/lab.mjs';
import {playNative, runNativeExperiment, seed} from './support/native.mjs';
import {missing, nativeBinary, outputDir, servedPage} from './support/suite.mjs';

const shared = servedPage();
const screens = path.join(outputDir, 'screens');

async function open(query = {}, viewport = {width: 1366, height: 768}) {
  const page = await openProgram(shared.browser.context, shared.server.url,
                                 {seed, report: '', speed: 'max', ...query}, {stored: {}, viewport});
  await page.waitForFunction(() => window.figurinhasTest?.page?.ready && window.figurinhasTest.lab);
  return page;
}

const focused = (page) => page.evaluate(() => document.activeElement.id);
const mirror = (page) => page.textContent('#mirror');

async function download(page, selector) {
  const [file] = await Promise.all([page.waitForEvent('download'), page.click(selector)]);
  return {name: file.suggestedFilename(), content: readFileSync(await file.path())};
}

describe('the keyboard', {skip: missing}, () => {
  test('Tab and Shift+Tab leave the picture, which shows a ring while it has the keyboard',
       async () => {
         const page = await open();
         await waitUntilIdle(page);
         assert.equal(await focused(page), 'page');
         const ring = () => page.$eval('#page', (c) => {
           const style = getComputedStyle(c);
           return style.outlineStyle === 'none' ? 'none' : `${style.outlineStyle} ${style.outlineWidth}`;
         });
         assert.equal(await ring(), 'solid 4px');
         await page.keyboard.press('Tab');
         assert.equal(await focused(page), 'key-strip-toggle');
         assert.equal(await ring(), 'none');
         await page.keyboard.press('Shift+Tab');
         assert.equal(await focused(page), 'page');
         await page.keyboard.press('Shift+Tab');
         assert.equal(await focused(page), 'skip');
         // The program never saw Tab: the title still waits for its key.
         assert.deepEqual(await page.evaluate(() => [window.figurinhasTest.page.keyTakenAt, window.figurinhasTest.page.queued]), [0, 0]);
         assert.deepEqual(page.errors, []);
         await page.close();
       });

  test('the skip link takes the keyboard to the laboratory', async () => {
    const page = await open();
    await page.keyboard.press('Shift+Tab');
    assert.equal(await focused(page), 'skip');
    assert.equal(await page.isVisible('#skip'), true);
    await page.keyboard.press('Enter');
    assert.equal(await focused(page), 'lab-title');
    await page.close();
  });

  test('the keys on the screen, asked for, send the keyboard\'s keys', async () => {
    const page = await open();
    assert.equal(await page.isVisible('#key-strip'), false);
    await page.click('#key-strip-toggle');
    assert.equal(await page.getAttribute('#key-strip-toggle', 'aria-pressed'), 'true');
    await waitUntilIdle(page);
    await page.focus('#page');
    await page.keyboard.press('Space');
    for (const code of ['Space', 'Digit7', 'ArrowRight', 'Space', 'Digit9', 'ArrowLeft']) {
      await waitUntilIdle(page);
      await page.click(`#key-strip button[data-code="${code}"]`);
    }
    await waitUntilIdle(page);
    const native = playNative(nativeBinary, 'SPACE SPACE 7 RIGHT SPACE 9 LEFT');
    assertSamePicture(await canvasPicture(page), native.picture, 'keys clicked', outputDir);
    await page.close();
  });

  test('Enter on the ended picture starts the program again', async () => {
    const page = await open();
    await playScript(page, 'SPACE ESC ESC');
    assert.equal(await page.evaluate(() => window.figurinhasTest.page.ended), true);
    assert.equal(await page.isVisible('#ended'), true);
    await page.focus('#page');
    await page.keyboard.press('Enter');
    await page.waitForFunction(() => window.figurinhasTest?.page?.ready && window.figurinhasTest.page.idle);
    assert.equal(await page.evaluate(() => window.figurinhasTest.page.ended), false);
    assert.equal(await page.isVisible('#ended'), false);
    await page.close();
  });
});

// What the mirror says once the script has been played; the picture stays the native one.
const form = (values, field, message) => {
  const names = ['figurinhas no álbum', 'figurinhas no pacote', 'figurinhas coladas no álbum',
                 'limite de pacotes', 'preço do pacote'];
  const chosen = field === null ? '' : ` Campo escolhido: ${names[field]}.`;
  return `Formulário. ${names.map((name, k) => `${name}: ${values[k]}`).join('; ')}.${chosen} ${message}`;
};
const instructions = 'Escolha o campo com as setas e aperte Espaço para digitar; para simular, aperte Enter. Esc sai.';
const defaults = ['102', '5', '0', '500', 'R$ 1,00'];
const mirrored = [
  {keys: '', text: 'Tela de abertura do Álbum de Figurinhas. Aperte uma tecla ou toque na imagem para começar; Esc encerra o programa.'},
  {keys: 'SPACE', text: form(defaults, 0, instructions)},
  {keys: 'SPACE SPACE', text: form(['em branco', '5', '0', '500', 'R$ 1,00'], 0, instructions)},
  {keys: 'SPACE SPACE 6 8 3 9', text: form(['6.839', '5', '0', '500', 'R$ 1,00'], 0, instructions)},
  {keys: 'SPACE SPACE 5 0 0 0 RIGHT SPACE 0 7 RIGHT SPACE 1', text: form(['5.000', '7', '1', '500', 'R$ 1,00'], 2, instructions)},
  {keys: 'SPACE RIGHT RIGHT RIGHT SPACE 2 5 RIGHT SPACE 1 9 9', text: form(['102', '5', '0', '25', 'R$ 1,99'], 4, instructions)},
  {keys: 'SPACE RIGHT RIGHT RIGHT RIGHT SPACE 5', text: form(['102', '5', '0', '500', 'R$ 0,05'], 4, instructions)},
  {keys: 'SPACE SPACE 2 0 0 0 ENTER', text: form(['2.000', '5', '0', '500', 'R$ 1,00'], 0, 'Recusado: existem valores fora dos limites permitidos para esta rotina.')},
  {keys: 'SPACE SPACE 4 RIGHT', text: form(['4', '5', '0', '500', 'R$ 1,00'], 1, instructions)},
  {keys: 'SPACE SPACE 4 ENTER', text: form(['4', '5', '0', '500', 'R$ 1,00'], 0, 'Recusado: o total de figurinhas no pacote deve ser menor ou igual ao total de figurinhas no álbum.')},
  {keys: 'SPACE RIGHT RIGHT SPACE 2 0 0 ENTER', text: form(['102', '5', '200', '500', 'R$ 1,00'], 2, 'Recusado: o total de figurinhas coladas no álbum não pode superar o total de figurinhas do álbum.')},
  {keys: 'SPACE ENTER', text: `${form(defaults, 0, instructions)} Resultado da simulação: 109 pacotes comprados, custo R$ 109,00; 102 figurinhas inéditas, 443 repetidas, 0 faltando; álbum completo.`},
  {keys: 'SPACE SPACE 2 0 RIGHT SPACE 2 0 ENTER', text: `${form(['20', '20', '0', '500', 'R$ 1,00'], 1, instructions)} Resultado da simulação: 1 pacote comprado, custo R$ 1,00; 20 figurinhas inéditas, 0 repetidas, 0 faltando; álbum completo.`},
  {keys: 'SPACE RIGHT RIGHT RIGHT SPACE 3 ENTER', text: `${form(['102', '5', '0', '3', 'R$ 1,00'], 3, instructions)} Resultado da simulação: 3 pacotes comprados, custo R$ 3,00; 14 figurinhas inéditas, 1 repetida, 88 faltando; álbum incompleto.`},
  {keys: 'SPACE ENTER F1', text: form(defaults, 0, instructions)},
  {keys: 'SPACE ESC', text: 'Tela final. Enter volta ao formulário; Esc encerra o programa.'},
  {keys: 'SPACE ENTER ESC ENTER', text: form(defaults, 0, instructions)},
];

describe('the text mirror of the picture', {skip: missing}, () => {
  test('says the screen, the five values, the chosen field, a refusal and a run\'s results',
       async () => {
         for (const {keys, text} of mirrored) {
           const page = await open();
           await playScript(page, keys);
           await page.waitForFunction((expected) => document.getElementById('mirror').textContent === expected, text, {timeout: 5000})
               .catch(() => {});
           assert.equal(await mirror(page), text, keys);
           const native = playNative(nativeBinary, keys);
           assertSamePicture(await canvasPicture(page), native.picture, `mirror ${keys}`, outputDir);
           await page.close();
         }
       });

  test('is a polite live region beside the picture, which it describes', async () => {
    const page = await open();
    const attributes = await page.$eval('#mirror', (m) => [m.getAttribute('role'), m.getAttribute('aria-live')]);
    assert.deepEqual(attributes, ['status', 'polite']);
    assert.equal(await page.getAttribute('#page', 'aria-describedby'), 'picture-keys');
    await page.close();
  });
});

describe('the accessibility check', {skip: missing}, () => {
  test('finds no violation at rest, after a run, with refusals, with the dialog open, ' +
           'in projector mode and at phone size',
       async () => {
         const page = await open();
         await waitUntilIdle(page);
         const check = async (state) => assert.deepEqual(await accessibilityViolations(page), [], state);
         await check('at rest');
         await playScript(page, 'SPACE ENTER');
         await page.waitForFunction(() => window.figurinhasTest.lab.recordPlots >= 2);
         await check('after a run on the picture');
         await playScript(page, 'SPACE 0 ENTER');
         await check('with the picture\'s refusal');
         await runLab(page, {'--runs': '100', '--seed': '5'});
         await check('after an experiment');
         await runLab(page, {'--album': 'muitas'});
         assert.equal(await page.isVisible('#repeat-album-refusal'), true);
         await check('with the laboratory\'s refusal');
         await page.click('#record-clear');
         assert.equal(await page.isVisible('#record-confirm'), true);
         await check('with the dialog open');
         await page.keyboard.press('Escape');
         await page.click('#projector-toggle');
         await check('in projector mode');
         await page.click('#projector-toggle');
         await page.setViewportSize({width: 390, height: 844});
         await check('at phone size');
         await page.close();
       });
});

describe('the projector', {skip: missing}, () => {
  test('?projetor: the picture large, the laboratory\'s type at least 24 px, the plot large',
       async () => {
         const page = await open({projetor: ''}, {width: 1920, height: 1080});
         assert.equal(await page.getAttribute('#projector-toggle', 'aria-pressed'), 'true');
         await playScript(page, 'SPACE ENTER ENTER');
         await page.waitForFunction(() => document.getElementById('frequencies-about').textContent.startsWith('2 execuções'));
         await runLab(page, {'--runs': '1000', '--seed': '7'});
         const seen = await page.evaluate(() => {
           const texts = [...document.querySelectorAll('#lab *')].filter((element) => {
             const own = [...element.childNodes].some((n) => n.nodeType === 3 && n.textContent.trim());
             const box = element.getBoundingClientRect();
             return own && box.width > 1 && box.height > 1 && !element.closest('.visually-hidden');
           });
           const box = (id) => document.getElementById(id).getBoundingClientRect();
           return {
             smallest: Math.min(...texts.map((t) => parseFloat(getComputedStyle(t).fontSize))),
             small: texts.filter((t) => parseFloat(getComputedStyle(t).fontSize) < 24).map((t) => t.outerHTML.slice(0, 80)),
             canvas: box('page').height,
             plot: box('repeat-plot').width,
             recordPlot: box('frequencies-plot').width,
             recordFits: document.getElementById('record-box').scrollWidth <= document.getElementById('record-box').clientWidth,
             typedShown: getComputedStyle(document.querySelector('#record-table th.typed')).display !== 'none',
           };
         });
         assert.ok(seen.smallest >= 24, JSON.stringify(seen.small));
         assert.ok(seen.canvas >= 950, `picture ${seen.canvas} px high`);
         assert.ok(seen.plot >= 1200 && seen.recordPlot >= 1200, JSON.stringify(seen));
         assert.deepEqual([seen.recordFits, seen.typedShown], [true, true]);
         mkdirSync(screens, {recursive: true});
         await page.screenshot({path: path.join(screens, 'projector-1920x1080.png')});
         await page.screenshot({path: path.join(screens, 'projector-1920x1080-whole.png'), fullPage: true});
         await page.click('#projector-toggle');
         assert.equal(await page.evaluate(() => document.documentElement.classList.contains('projector')), false);
         await page.close();
       });

  test('at 1366x768 the record fits its panel without scrolling sideways', async () => {
    const page = await open();
    await playScript(page, 'SPACE ENTER ENTER');
    await page.waitForFunction(() => document.getElementById('frequencies-about').textContent.startsWith('2 execuções'));
    await runLab(page, {'--runs': '1000', '--seed': '7'});
    const fits = await page.$eval('#record-box', (box) => box.scrollWidth <= box.clientWidth);
    assert.equal(fits, true);
    mkdirSync(screens, {recursive: true});
    await page.screenshot({path: path.join(screens, 'desktop-1366x768.png')});
    await page.close();
  });
});

describe('pt-BR in the laboratory', {skip: missing}, () => {
  test('"1.000" and "1000" for counts, "1,50" and "1.50" for prices run the same experiment',
       async () => {
         const page = await open();
         const caption = () => page.textContent('#repeat-caption');
         await runLab(page, {'--runs': '1.000', '--price': '1,50', '--seed': '3'});
         const grouped = await caption();
         const cells = await page.$$eval('#repeat-summary td', (all) => all.map((c) => c.textContent));
         await runLab(page, {'--runs': '1000', '--price': '1.50', '--seed': '3'});
         assert.equal(await caption(), grouped);
         assert.equal(grouped, 'Experimento com 1.000 execuções: álbum de 102 figurinhas, pacotes de 5, 0 já coladas, limite de 500 pacotes, preço R$ 1,50; semente 3.');
         // Figures in pt-BR: no exponent, no decimal point; a probability short of 100 % says so.
         assert.ok(cells.every((c) => !/e[+-]?\d|\d\.\d/.test(c)), cells.join(' | '));
         const native = runNativeExperiment(nativeBinary, ['--runs', '1000', '--price', '1.50', '--seed', '3']);
         const complete = /Álbuns completos \(%\)\s+(\S+)\s+(\S+)/.exec(native.stdout);
         const shownComplete = await page.$$eval('#repeat-summary tr', (rows) => rows.find((r) => r.cells[0].textContent.includes('%'))
             ?.querySelectorAll('td').values().map((c) => c.textContent).toArray());
         assert.notEqual(shownComplete[1], '100,0');
         assert.ok(Math.abs(Number(shownComplete[1].replace(',', '.')) - Number(complete[2])) < 1e-6, shownComplete[1]);
         await page.close();
       });

  test('the page speaks of figurinhas in Brazilian Portuguese, without command words',
       async () => {
         const page = await open();
         await playScript(page, 'SPACE ENTER');
         await page.waitForFunction(() => window.figurinhasTest.lab.recordPlots >= 2);
         const pageText = () => page.evaluate(() => document.body.innerText + ' ' +
             [...document.querySelectorAll('[aria-label]')].map((e) => e.getAttribute('aria-label')).join(' '));
         // A lone collector's table, then a group's summary with the seed from the clock.
         for (const values of [{'--runs': '100', '--seed': '2'}, {'--runs': '100', '--seed': '', '--friends': '3'}]) {
           await runLab(page, values);
           const text = await pageText();
           for (const word of [/cromo/i, /--[a-z]/, /\bbest\b/, /\bshare\b/, /\btrade\b/, /Inéditos|Repetidos|Colados/, /\d\.\d{1,2}\b|\d\.\d{4,}|\de-\d/]) {
             assert.doesNotMatch(text, word);
           }
         }
         await page.close();
       });
});

describe('the spreadsheet CSV', {skip: missing}, () => {
  const sheet = (content) => {
    assert.deepEqual([...content.subarray(0, 3)], [0xef, 0xbb, 0xbf], 'UTF-8 byte order mark');
    return parseCsv(content.toString('utf8'), {separator: ';', decimal: ','});
  };
  const titles = ['Figurinhas no álbum', 'Figurinhas no pacote', 'Figurinhas já coladas',
                  'Limite de pacotes', 'Preço do pacote (R$)', 'Pacotes comprados', 'Custo (R$)',
                  'Figurinhas inéditas', 'Figurinhas repetidas', 'Figurinhas faltantes', 'Álbum completo'];
  const asSheet = (r) => [r.albumSize, r.packSize, r.gluedCount, r.packLimit, r.packPrice / 100,
                          r.packsBought, r.totalCost / 100, r.newCount, r.repeatedCount,
                          r.missingCount, r.albumComplete === 1 ? 'sim' : 'não'];

  test('the record for a spreadsheet: Portuguese titles, ";", decimal commas, reais', async () => {
    const page = await open();
    const keys = 'SPACE RIGHT RIGHT RIGHT RIGHT SPACE 1 5 0 ENTER RIGHT RIGHT RIGHT SPACE 2 0 ENTER';
    await playScript(page, keys);
    await page.waitForFunction(() => document.querySelectorAll('#record-rows tr').length === 2);
    const {name, content} = await download(page, '#record-sheet');
    assert.equal(name, 'figurinhas-caderno-planilha.csv');
    const rows = sheet(content);
    const native = playNative(nativeBinary, keys);
    assert.deepEqual(rows, [titles, ...native.reportLines.map((line) => asSheet(JSON.parse(line)))]);
    assert.match(content.toString('utf8'), /;1,50;/);
    await page.close();
  });

  // The second is megabytes long: it is made a slice at a time.
  test('an experiment for a spreadsheet holds the command\'s CSV', async () => {
    const page = await open();
    const experiments = [
      {form: {'--runs': '200', '--seed': '11', '--price': '0,75'}, command: ['--runs', '200', '--seed', '11', '--price', '0.75']},
      {form: {'--album': '10', '--runs': '100.000', '--seed': '12', '--price': '1,00'}, command: ['--album', '10', '--runs', '100000', '--seed', '12']},
    ];
    for (const {form, command} of experiments) {
      await runLab(page, form);
      const {name, content} = await download(page, '#repeat-sheet');
      assert.equal(name, `figurinhas-experimento-semente-${form['--seed']}-planilha.csv`);
      const native = runNativeExperiment(nativeBinary, command, {csv: true});
      const [header, ...lines] = native.csv.toString('utf8').trim().split('\n');
      const keys = header.split(',');
      const reports = lines.map((line) => Object.fromEntries(line.split(',').map((v, i) => [keys[i], Number(v)])));
      assert.deepEqual(sheet(content), [titles, ...reports.map(asSheet)]);
      // Byte for byte what `figurinhas experiment --csv-format planilha` writes.
      const planilha = runNativeExperiment(nativeBinary, [...command, '--csv-format', 'planilha'], {csv: true});
      assert.ok(content.equals(planilha.csv), 'the command\'s planilha');
    }
    await page.close();
  });

  // Every kind of summary the command has: a lone collector's runs (with an order), a
  // group's under either rule, and the table of every choice of the order, each from a
  // fresh page. The page's sheet and the command's are held cell by cell under the same
  // titles, so that a column gone wrong is named.
  const kinds = [
    {name: 'a lone collector with an order', file: 'figurinhas-experimento-semente-21-planilha.csv',
     fields: {'#repeat-runs': '300', '#repeat-seed': '21', '#repeat-order-last': '10', '#repeat-order-price': '0,35'},
     command: ['--runs', '300', '--seed', '21', '--order-last', '10', '--order-price', '0.35']},
    {name: 'a group who share', file: 'figurinhas-experimento-semente-22-planilha.csv',
     fields: {'#repeat-runs': '200', '#repeat-seed': '22', '#repeat-friends': '3', '#repeat-price': '1,25'},
     choose: {'#repeat-swap': 'share'},
     command: ['--runs', '200', '--seed', '22', '--friends', '3', '--swap', 'share', '--price', '1.25']},
    {name: 'a group who trade', file: 'figurinhas-experimento-semente-23-planilha.csv',
     fields: {'#repeat-runs': '200', '#repeat-seed': '23', '#repeat-friends': '4', '#repeat-album': '40'},
     choose: {'#repeat-swap': 'trade'},
     command: ['--runs', '200', '--seed', '23', '--friends', '4', '--swap', 'trade', '--album', '40']},
    {name: 'the table of every choice of the order', file: 'figurinhas-encomenda-planilha.csv',
     fields: {'#repeat-order-price': '0,35', '#repeat-album': '60', '#repeat-glued': '7', '#repeat-limit': '30'},
     check: '#repeat-order-best',
     command: ['--order-last', 'best', '--order-price', '0.35', '--album', '60', '--glued', '7', '--limit', '30']},
  ];
  // A sheet as its lines' cells (none is quoted here), after its byte order mark; every
  // line ends in CRLF.
  const sheetLines = (content, whose) => {
    assert.deepEqual([...content.subarray(0, 3)], [0xef, 0xbb, 0xbf], `${whose}: UTF-8 byte order mark`);
    const text = content.toString('utf8').slice(1);
    assert.ok(text.endsWith('\r\n') && !/[^\r]\n/.test(text) && !text.includes('"'), `${whose}: CRLF lines, no quotes`);
    return text.slice(0, -2).split('\r\n').map((line) => line.split(';'));
  };
  const column = (lines, at) => lines.slice(1).map((cells) => cells[at]);

  for (const kind of kinds) {
    test(`${kind.name} for a spreadsheet: the command's planilha, column by column`, async () => {
      const page = await open();
      for (const [selector, value] of Object.entries(kind.fields)) {
        await page.fill(selector, value);
      }
      for (const [selector, value] of Object.entries(kind.choose ?? {})) {
        await page.selectOption(selector, value);
      }
      if (kind.check) {
        await page.check(kind.check);
      }
      await runLab(page, {});
      assert.equal(await page.isVisible('#repeat-sheet'), true);
      const {name, content} = await download(page, '#repeat-sheet');
      assert.equal(name, kind.file);
      const planilha = runNativeExperiment(nativeBinary, [...kind.command, '--csv-format', 'planilha'], {csv: true});
      assert.equal(planilha.status, 0, planilha.stderr);
      const ours = sheetLines(content, 'the page');
      const theirs = sheetLines(planilha.csv, 'the command');
      assert.deepEqual(ours[0], theirs[0], 'the titles');
      assert.equal(ours.length, theirs.length, 'the rows');
      theirs[0].forEach((title, at) => {
        assert.deepEqual(column(ours, at), column(theirs, at), `the column ${title}`);
      });
      // Numbers with a fraction have a decimal comma, never a point (the order's limit of
      // 30 packs leaves each choice's chance of completing below 100 %).
      const cells = ours.slice(1).flat();
      assert.ok(cells.some((cell) => /^\d+,\d+$/.test(cell)), 'some decimal comma');
      assert.deepEqual(cells.filter((cell) => /\d\.\d/.test(cell)), [], 'no decimal point');
      assert.ok(content.equals(planilha.csv), 'byte for byte');
      assert.deepEqual(page.errors, []);
      await page.close();
    });
  }
});
