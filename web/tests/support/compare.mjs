// Pixel-for-pixel comparison of two pictures; on a difference both are written out and the
// first differing pixels are named.
import assert from 'node:assert/strict';
import {mkdirSync, writeFileSync} from 'node:fs';
import path from 'node:path';

import {encodePng} from './png.mjs';

const firstShown = 5;

const hex = (rgba) =>
    Array.from(rgba.subarray(0, 3), (v) => v.toString(16).padStart(2, '0')).join('');

function differences(actual, expected) {
  const found = [];
  let count = 0;
  for (let pixel = 0; pixel < expected.width * expected.height; ++pixel) {
    const at = pixel * 4;
    const a = actual.rgba.subarray(at, at + 4);
    const e = expected.rgba.subarray(at, at + 4);
    if (a[0] !== e[0] || a[1] !== e[1] || a[2] !== e[2] || a[3] !== e[3]) {
      ++count;
      if (found.length < firstShown) {
        const where = `(${pixel % expected.width}, ${Math.floor(pixel / expected.width)})`;
        found.push(`${where} ${hex(a)} instead of ${hex(e)}`);
      }
    }
  }
  return {count, found};
}

export function assertSamePicture(actual, expected, name, outputDir) {
  assert.deepEqual(
      [actual.width, actual.height], [expected.width, expected.height], `${name}: size`);
  const {count, found} = differences(actual, expected);
  if (count === 0) {
    return;
  }
  mkdirSync(outputDir, {recursive: true});
  const base = path.join(outputDir, name.replace(/[^A-Za-z0-9]+/g, '-'));
  writeFileSync(`${base}-canvas.png`, encodePng(actual));
  writeFileSync(`${base}-native.png`, encodePng(expected));
  const first = found.join('; ');
  assert.fail(
      `${name}: ${count} pixels differ from the native screenshot, first ${first} ` +
      `(pictures in ${base}-*.png)`);
}
