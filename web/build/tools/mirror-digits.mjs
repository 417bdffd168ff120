// Writes web/page/mirror-digits.js: how each digit, and the price's point, looks in a field
// box of the form, as the headless program draws them (its white pixels, row by row, from
// the digit cell's left edge). The text mirror (mirror.js) reads the five values off the
// picture with them. Run after a change of the large font:
//   node web/build/tools/mirror-digits.mjs build-webnative/figurinhas
import {execFileSync} from 'node:child_process';
import {mkdtempSync, readFileSync, rmSync, writeFileSync} from 'node:fs';
import {tmpdir} from 'node:os';
import path from 'node:path';
import {fileURLToPath} from 'node:url';

import {decodePng} from '../../tests/support/png.mjs';

const [binary] = process.argv.slice(2);
if (!binary) {
  console.error('usage: node web/build/tools/mirror-digits.mjs NATIVE_PROGRAM');
  process.exit(2);
}
const here = path.dirname(fileURLToPath(import.meta.url));

function screenshot(keys) {
  const dir = mkdtempSync(path.join(tmpdir(), 'figurinhas-digits-'));
  try {
    const file = path.join(dir, 'page.png');
    execFileSync(binary, ['--headless', '--keys', keys, '--screenshot', file]);
    return decodePng(readFileSync(file));
  } finally {
    rmSync(dir, {recursive: true, force: true});
  }
}

// The cells reach 8 pixels left of their edge (the shadow's passes) and 24 right of it.
const left = 8;
const top = 303;
const rows = 21;
const white = (picture, x, y) => picture.rgba.subarray((y * 640 + x) * 4, (y * 640 + x) * 4 + 3)
                                          .every((value) => value === 255);

// Rows of bits (bit n: the pixel n - 8 right of the cell's edge) of the white pixels around
// the cell at x = edge, less those `minus` already explains.
function cellRows(picture, edge, minus = null) {
  return Array.from({length: rows}, (_, dy) => {
    let bits = 0;
    for (let n = 0; n < 32; ++n) {
      if (white(picture, edge - left + n, top + dy)) {
        bits |= 1 << n;
      }
    }
    return (bits & ~(minus?.[dy] ?? 0)) >>> 0;
  });
}

// A lone digit in field 4 has its cell at 457 + 16 (one blank before it).
const digits = [];
for (let d = 0; d <= 9; ++d) {
  digits.push(cellRows(screenshot(`SPACE RIGHT RIGHT RIGHT SPACE ${d}`), 473));
}
// The default price 1.00: its point's cell at 572, between the 1 (556) and the 0 (584).
const price = screenshot('SPACE');
const shifted = (cell, by) => cell.map((bits) => (by >= 0 ? bits << by : bits >>> -by) >>> 0);
const known = cellRows(price, 572).map(
    (bits, dy) => bits & ~(shifted(digits[1], -16)[dy] | shifted(digits[0], 12)[dy]));
const point = known.map((bits) => bits >>> 0);

const text = `// Made by web/build/tools/mirror-digits.mjs from the headless program's pictures: the
// white pixels of each digit in a form field's box, and of the price's point, as rows of bits
// from the top of the box (y 303); bit n is the pixel n - 8 right of the character cell's
// edge.
'use strict';

figurinhas.page.digitCells = {
  left: ${left},
  top: ${top},
  digits: [
${digits.map((cell) => `    [${cell.join(', ')}],`).join('\n')}
  ],
  point: [${point.join(', ')}],
};
`;
writeFileSync(path.join(here, '../../page/mirror-digits.js'), text);
