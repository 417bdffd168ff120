// The laboratory driven as a pupil drives it: a page with an empty record, and its form
// filled and run. `shared` holds the started `browser` and `server` (see suite.mjs).
import {openProgram} from './browser.mjs';
import {seed} from './native.mjs';

// A page with an empty record and the laboratory ready.
export async function openLab(shared, query = {}) {
  const page = await openProgram(shared.browser.context, shared.server.url,
                                 {seed, speed: 'max', ...query}, {stored: {}});
  await page.waitForFunction(() => window.figurinhasTest?.page?.ready && window.figurinhasTest.lab);
  return page;
}

export const labHooks = (page) => page.evaluate(() => ({...window.figurinhasTest.lab}));

// Fills the form's fields (by option) and runs; resolves once the worker answered.
export async function runLab(page, values, {wait = true} = {}) {
  for (const [option, value] of Object.entries(values)) {
    await page.fill(`[data-option="${option}"]`, value);
  }
  const before = await labHooks(page);
  await page.click('#repeat-run');
  if (wait) {
    await page.waitForFunction(
        ({finished, refused}) =>
            window.figurinhasTest.lab.finished > finished || window.figurinhasTest.lab.refused > refused,
        before, {timeout: 120_000});
  }
  return labHooks(page);
}
