// How fast the laboratory goes in Debian's chromium, printed, never judged: 100,000 runs in
// the worker while the canvas plays the largest album at the classic pace (the canvas's
// poll points a second, and the page's long tasks meanwhile), the exact theory of the
// largest album, and a million runs. Run by web/build/bench.sh (./dev bench).
import path from 'node:path';
import {fileURLToPath} from 'node:url';

import {findChromium, launchBrowser, playScript} from '../../tests/support/browser.mjs';
import {openLab, runLab} from '../../tests/support/lab.mjs';
import {startServer} from '../../tests/support/server.mjs';

const root = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../../..');
const site = process.env.FIG_WEB_SITE ?? path.join(root, 'build-web/site');
const chromium = findChromium();
if (!chromium) {
  console.error('web bench: chromium is not on PATH');
  process.exit(1);
}

const shared = {
  server: await startServer(path.join(root, 'web/build/serve.sh'), site),
  browser: await launchBrowser(chromium),
};
const now = (page) =>
    page.evaluate(() => ({at: performance.now(), points: window.figurinhasTest.page.pollPoints}));

try {
  const page = await openLab(shared, {speed: 'classic'});
  await page.evaluate(() => {
    window.longTasks = [];
    new PerformanceObserver((list) => {
      for (const entry of list.getEntries()) {
        window.longTasks.push({start: entry.startTime, duration: entry.duration});
      }
    }).observe({type: 'longtask'});
  });
  await playScript(page, 'SPACE SPACE 1 0 0 0');
  await page.keyboard.press('Enter');
  await page.waitForFunction(() => !window.figurinhasTest.page.idle && window.figurinhasTest.page.pollPoints > 0);
  const start = await now(page);
  const runs = await runLab(page, {'--runs': '100000', '--seed': '7'});
  const end = await now(page);
  const longTasks = await page.evaluate(
      ({from, to}) => window.longTasks.filter((t) => t.start + t.duration > from && t.start < to),
      {from: start.at, to: end.at});
  const pace = (end.points - start.points) / ((end.at - start.at) / 1000);
  console.log(
      `lab: 100000 runs of the defaults: ${runs.lastRun.timings.runsMs.toFixed(0)} ms in ` +
      `the worker`);
  console.log(
      `lab: meanwhile the canvas went ${pace.toFixed(0)} poll points/s (classic: 20000)` +
      `; ${longTasks.length} long tasks` +
      (longTasks.length ? ` (longest ${Math.max(...longTasks.map((t) => t.duration))} ms)` : ''));

  const largest =
      await runLab(page, {'--album': '1000', '--pack': '1', '--limit': '9999', '--runs': '10'});
  console.log(
      `lab: exact theory of album 1000, pack 1, limit 9999: ` +
      `${largest.lastRun.timings.theoryMs.toFixed(1)} ms`);
  await page.close();

  const quiet = await openLab(shared);
  const million =
      await runLab(quiet, {'--album': '10', '--pack': '5', '--seed': '3', '--runs': '1000000'});
  console.log(
      `lab: a million runs of album 10, pack 5: ${million.lastRun.timings.runsMs.toFixed(0)} ms`);
  await quiet.close();
} finally {
  await shared.browser.close();
  shared.server.stop();
}
