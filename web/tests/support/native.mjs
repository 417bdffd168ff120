// The native headless program playing the same key script: the reference every canvas is
// held against.
import {execFileSync, spawnSync} from 'node:child_process';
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

// `figurinhas experiment ARGS --csv F --plot F` natively: { status, stdout, stderr, csv, plot }
// (csv as a Buffer and plot as a picture, when the command wrote them). In Portuguese, as the
// laboratory speaks it: LANGUAGE counts under the C.UTF-8 locale that every Debian has, so
// no Portuguese locale need be installed.
export function runNativeExperiment(binary, args, {csv = false, plot = false} = {}) {
  const dir = mkdtempSync(path.join(tmpdir(), 'figurinhas-experiment-'));
  try {
    const csvPath = path.join(dir, 'runs.csv');
    const plotPath = path.join(dir, 'plot.png');
    const extra = [...(csv ? ['--csv', csvPath] : []), ...(plot ? ['--plot', plotPath] : [])];
    const result = spawnSync(binary, ['experiment', ...args, ...extra], {
      encoding: 'utf8',
      timeout: 120_000,
      maxBuffer: 1 << 24,
      env: {...process.env, LC_ALL: 'C.UTF-8', LANGUAGE: 'pt_BR'},
    });
    return {
      status: result.status,
      stdout: result.stdout,
      stderr: result.stderr,
      csv: csv && result.status === 0 ? readFileSync(csvPath) : null,
      plot: plot && result.status === 0 ? decodePng(readFileSync(plotPath)) : null,
    };
  } finally {
    rmSync(dir, {recursive: true, force: true});
  }
}

// The summary's rows as the command prints them, each as its non-empty cells: from the row
// of column titles to the blank line after the figures.
export function summaryRows(stdout) {
  const lines = stdout.split('\n');
  const first = lines.findIndex((line) => /^\s+experimento\s+teoria exata\s+diferença$/.test(line));
  const rows = [];
  for (const line of lines.slice(first)) {
    if (line === '') {
      break;
    }
    rows.push(line.trim().split(/\s{2,}/));
  }
  return rows;
}
