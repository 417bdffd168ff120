// Skipping a browser test file when a piece it needs is missing, without ever reading as
// a pass: noted for ./dev test's last line, and a failure under CI=true.
import {appendFileSync} from 'node:fs';
import {before} from 'node:test';

// What a file passes as `skip` when `reason` says what it needs is missing (false when all
// is there). Under CI=true nothing is skipped: the file's tests fail with the reason.
// Elsewhere they are skipped, and ./dev test lists the reason in its last line.
export function skipWhen(reason) {
  if (!reason) {
    return false;
  }
  if (process.env.CI === 'true') {
    before(() => {
      throw new Error(`under CI=true no test skips: ${reason}`);
    });
    return false;
  }
  if (process.env.FIG_SKIPS) {
    appendFileSync(process.env.FIG_SKIPS, `browser tests: ${reason}\n`);
  }
  return reason;
}
