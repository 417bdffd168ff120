// The board's figures in words (board/board-words.js), as a teacher reads them: the mean
// with its 95 % interval and the exact mean at the same decimals, the share of complete
// albums beside its exact probability, what became of the dealt runs.
import assert from 'node:assert/strict';
import {readFileSync} from 'node:fs';
import path from 'node:path';
import {test} from 'node:test';
import vm from 'node:vm';

import {root} from './support/suite.mjs';

const source = readFileSync(path.join(root, 'web/board/board-words.js'), 'utf8');
const words = vm.runInNewContext(`${source}\nboardWords`, {Intl});

test('the mean comes with its 95 % interval and the exact mean at the same decimals', () => {
  const cases = [
    {what: 'no run yet', runs: 0, pooled: {exactMean: 104.52},
     line: {mean: '–', interval: '', exact: 'exata: 104,5'}},
    {what: 'one run', runs: 1, pooled: {meanPacks: 90, standardError: 0, exactMean: 104.52},
     line: {mean: '90,0', interval: '(uma execução só ainda não dá um intervalo)', exact: 'exata: 104,5'}},
    {what: 'a class\'s thousands of runs', runs: 20_000,
     pooled: {meanPacks: 104.56, standardError: 0.1786, exactMean: 104.5163},
     line: {mean: '104,56', interval: '(entre 104,21 e 104,91 com 95 % de confiança)',
            exact: 'exata: 104,52'}},
    {what: 'a few runs', runs: 40, pooled: {meanPacks: 101.2, standardError: 4, exactMean: 104.52},
     line: {mean: '101,2', interval: '(entre 93,4 e 109,0 com 95 % de confiança)', exact: 'exata: 104,5'}},
    {what: 'very many runs', runs: 4_000_000,
     pooled: {meanPacks: 104.5161, standardError: 0.0125, exactMean: 104.51634},
     line: {mean: '104,516', interval: '(entre 104,492 e 104,541 com 95 % de confiança)',
            exact: 'exata: 104,516'}},
  ];
  for (const c of cases) {
    assert.deepEqual({...words.meanLine(c)}, c.line, c.what);
  }
});

test('complete albums are given beside their exact probability only when one may fail', () => {
  assert.equal(words.completeLine({runs: 10, pooled: {surelyCompletes: true, completeRuns: 10,
                                                      completeProbability: 1}}), '');
  assert.equal(words.completeLine({runs: 1000, pooled: {surelyCompletes: false, completeRuns: 873,
                                                        completeProbability: 0.8812}}),
               'Álbuns completos: 87,3 % das execuções (probabilidade exata: 88,1 %).');
  assert.equal(words.completeLine({runs: 0, pooled: {surelyCompletes: false}}), '');
});

test('dealt runs that never came back are counted, and those the server pooled said so', () => {
  assert.equal(words.ticketsLine(undefined), '');
  assert.equal(words.ticketsLine({dealt: 0, returned: 0, abandoned: 0, abandonedPooled: 0}), '');
  assert.equal(words.ticketsLine({dealt: 10, returned: 10, abandoned: 0, abandonedPooled: 0}),
               '0 sorteios dados pelo servidor não voltaram.');
  assert.equal(
      words.ticketsLine({dealt: 1200, returned: 3, abandoned: 1197, abandonedPooled: 1190}),
      '1.197 sorteios dados pelo servidor não voltaram; o próprio servidor jogou 1.190 execuções ' +
          'deles e as juntou às da turma, para que deixar de enviar as longas não mude a média.');
  assert.equal(words.startedSent({dealt: 8, returned: 3, abandoned: 2}), '5 / 3');
  assert.equal(words.startedSent(undefined), '–');
});

test('a pupil is "agora" while their page follows the class, and "saiu" once it closed', () => {
  const nb = '\u00a0';
  const cases = [
    {pupil: {here: true, left: false, seenAgo: 0}, text: 'agora'},
    {pupil: {here: false, left: false, seenAgo: 42}, text: `há${nb}42${nb}s`},
    {pupil: {here: false, left: false, seenAgo: 3599}, text: `há${nb}59${nb}min`},
    {pupil: {here: false, left: true, seenAgo: 60}, text: `saiu\nhá${nb}1${nb}min`},
    {pupil: {here: false, left: true, seenAgo: 7300}, text: `saiu\nhá${nb}2${nb}h`},
    {pupil: {here: false, left: false, seenAgo: -1}, text: '–'},
    {pupil: {runs: 3}, text: '–'},
  ];
  for (const {pupil, text} of cases) {
    assert.equal(words.seenText(pupil), text, JSON.stringify(pupil));
  }
});
