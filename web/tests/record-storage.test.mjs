// The record of runs never loses what it held: a stored record that cannot be read is kept
// aside and offered for download, a bad row is told, a full storage is told on the page with
// the table matching what is stored, and a large record opens quickly.
import assert from 'node:assert/strict';
import {readFileSync} from 'node:fs';
import {describe, test} from 'node:test';

import {openProgram, playScript} from './support/browser.mjs';
import {seed} from './support/native.mjs';
import {missing, servedPage} from './support/suite.mjs';

const shared = servedPage();
const recordKey = 'figurinhas.caderno';
const asidePrefix = 'figurinhas.caderno-ilegivel.';

function row(number, packsBought = 300) {
  return {
    number, albumSize: 102, packSize: 5, gluedCount: 0, packLimit: 500, packPrice: 100,
    packsBought, totalCost: packsBought * 100, newCount: 102, repeatedCount: packsBought * 5 - 102,
    missingCount: 0, albumComplete: 1,
  };
}

// A page opened on `stored` (key to text) instead of an empty storage.
async function openWith(stored) {
  const page = await openProgram(shared.browser.context, shared.server.url, {seed, speed: 'max'},
                                 {stored});
  await page.waitForFunction(() => window.figurinhasTest?.page?.ready && window.figurinhasTest.lab);
  return page;
}

const storage = (page) => page.evaluate(() => ({...localStorage}));
const tableNumbers = (page) => page.$$eval('#record-rows tr', (rows) => rows.map((r) => r.cells[0].textContent));
const asideOf = (items) => Object.keys(items).filter((key) => key.startsWith(asidePrefix)).sort()
                               .map((key) => items[key]);

async function download(page, button) {
  const [file] = await Promise.all([page.waitForEvent('download'), page.click(button)]);
  return {name: file.suggestedFilename(), content: readFileSync(await file.path(), 'utf8')};
}

// One run played on the canvas (the first of a page, or one after it with `keys`), and the
// record's table once it has changed.
async function playOneRun(page, keys = 'SPACE ENTER') {
  const before = await page.evaluate(() => window.figurinhasTest.lab.recordPlots);
  await playScript(page, keys);
  await page.waitForFunction(
      (n) => window.figurinhasTest.lab.recordPlots > n || !document.getElementById('record-full').hidden,
      before);
}

describe('the record kept in the browser', {skip: missing}, () => {
  for (const [what, text] of [
    ['text that is no JSON', '[{"number":1,"albumSize":102'],
    ['JSON of another shape', '{"rows":[]}'],
  ]) {
    test(`a record of ${what} is kept aside, told and offered, never written over`, async () => {
      const page = await openWith({[recordKey]: text});
      assert.equal(await page.isVisible('#record-unreadable'), true);
      assert.match(await page.textContent('#record-unreadable'),
                   /uma parte do caderno não pôde ser lida.*guardado à parte/);
      assert.deepEqual(asideOf(await storage(page)), [text]);

      await playOneRun(page);
      assert.deepEqual(await tableNumbers(page), ['1']);
      const after = await storage(page);
      assert.deepEqual(asideOf(after), [text]);
      assert.equal(JSON.parse(after[recordKey]).length, 1);

      const kept = await download(page, '#record-unreadable button:text("Baixar o texto guardado")');
      assert.equal(kept.content, text);
      // Opened again, the notice is still there and nothing was put aside twice.
      await page.reload();
      await page.waitForFunction(() => window.figurinhasTest?.lab);
      assert.equal(await page.isVisible('#record-unreadable'), true);
      assert.deepEqual(asideOf(await storage(page)), [text]);

      page.once('dialog', (dialog) => dialog.accept());
      await page.click('#record-unreadable button:text("Descartar o texto guardado")');
      assert.equal(await page.isVisible('#record-unreadable'), false);
      assert.deepEqual(asideOf(await storage(page)), []);
      assert.deepEqual(page.errors, []);
      await page.close();
    });
  }

  test('a bad row among good ones is told, and the record as it was kept aside', async () => {
    const text = JSON.stringify([row(1), {...row(2), packsBought: 'many'}, row(3)]);
    const page = await openWith({[recordKey]: text});
    assert.deepEqual(await tableNumbers(page), ['3', '1']);
    assert.match(await page.textContent('#record-unreadable'),
                 /uma execução anotada não pôde ser lida/);
    assert.deepEqual(asideOf(await storage(page)), [text]);
    assert.deepEqual(JSON.parse((await storage(page))[recordKey]), [row(1), row(3)]);
    await playOneRun(page);
    assert.deepEqual(await tableNumbers(page), ['4', '3', '1']);
    await page.close();
  });

  test('a full storage is told on the page and the table keeps to what is stored', async () => {
    const page = await openWith({[recordKey]: JSON.stringify([row(1)])});
    await playOneRun(page);
    assert.deepEqual(await tableNumbers(page), ['2', '1']);
    // Everything else the storage can take is taken.
    await page.evaluate(() => {
      for (let size = 1 << 20, n = 0; size >= 1; size >>= 1) {
        for (;;) {
          try {
            localStorage.setItem(`filler.${n++}`, 'x'.repeat(size));
          } catch {
            break;
          }
        }
      }
    });
    await playOneRun(page, 'ENTER');
    assert.equal(await page.isVisible('#record-full'), true);
    assert.match(await page.textContent('#record-full'),
                 /O caderno está cheio: a execução 3 não foi anotada/);
    assert.deepEqual(await tableNumbers(page), ['2', '1']);
    assert.deepEqual(JSON.parse((await storage(page))[recordKey]).map((r) => r.number), [1, 2]);
    const csv = await download(page, '#record-full button:text("Baixar CSV")');
    assert.equal(csv.content.trim().split('\n').length, 3);

    await page.click('#record-full button:text("Apagar o caderno…")');
    await page.click('#record-confirm button[value="clear"]');
    assert.deepEqual(await tableNumbers(page), []);
    assert.equal(await page.isVisible('#record-full'), false);
    await page.close();
  });

  test('a record near the storage\'s size opens with every row and takes new runs', async (t) => {
    const rows = Array.from({length: 24000}, (_, i) => row(i + 1, 200 + (i % 300)));
    const page = await openWith({});
    await page.evaluate(([key, text]) => localStorage.setItem(key, text), [recordKey, JSON.stringify(rows)]);
    const started = Date.now();
    await page.reload();
    await page.waitForFunction(() => window.figurinhasTest?.page?.ready && window.figurinhasTest.lab &&
                                   document.querySelectorAll('#record-rows tr').length > 0);
    t.diagnostic(`24,000 rows opened in ${Date.now() - started} ms`);
    assert.equal(await page.isVisible('#record-unreadable'), false);
    // The newest rows a page at a time; the CSV has them all.
    assert.deepEqual((await tableNumbers(page)).slice(0, 2), ['24000', '23999']);
    assert.equal((await tableNumbers(page)).length, 200);
    assert.equal(await page.textContent('#record-more span'),
                 'A tabela mostra as 200 execuções mais recentes de 24000; o CSV traz todas.');
    await page.click('#record-more button');
    assert.equal((await tableNumbers(page)).at(-1), '23601');
    await page.click('#page');

    const before = Date.now();
    await playOneRun(page);
    t.diagnostic(`a run added to them in ${Date.now() - before} ms`);
    assert.deepEqual((await tableNumbers(page)).slice(0, 2), ['24001', '24000']);
    assert.equal((await tableNumbers(page)).length, 400);
    const csv = await download(page, '#record-csv');
    assert.equal(csv.content.trim().split('\n').length, 24002);
    const stored = await storage(page);
    const keys = Object.keys(stored).filter((key) => key.startsWith(recordKey + '.') || key === recordKey);
    const all = keys.sort((a, b) => (Number(a.split('.')[2] ?? 1) - Number(b.split('.')[2] ?? 1)))
                    .flatMap((key) => JSON.parse(stored[key]));
    assert.deepEqual(all.map((r) => r.number), Array.from({length: 24001}, (_, i) => i + 1));
    assert.deepEqual(page.errors, []);
    await page.close();
  });
});
