// The native headless program playing the same key script: the reference every canvas is
// held against.
import {execFileSync} from 'node:child_process';
import {mkdtempSync, readFileSync, rmSync} from 'node:fs';
import {tmpdir} from 'node:os';
import path from 'node:path';

import {decodePng} from './png.mjs';

export const seed = 1;

// Returns { picture, reportLines } for the script played by the binary at `binary`.
export function playNative(binary, keys) {
  const dir = mkdtempSync(path.join(tmpdir(), 'figurinhas-native-'));
  try {
    const screenshot = path.join(dir, 'page.png');
    const output = execFileSync(
        binary,
        [
          '--headless', '--keys', keys, '--screenshot', screenshot, '--seed', String(seed),
          '--report'
        ],
        {encoding: 'utf8', timeout: 60_000},
    );
    return {
      picture: decodePng(readFileSync(screenshot)),
      reportLines: output.split('\n').filter((line) => line.length > 0),
    };
  } finally {
    rmSync(dir, {recursive: true, force: true});
  }
}
