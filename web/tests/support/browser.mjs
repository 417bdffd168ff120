// Debian's chromium driven by playwright-core (which never downloads a browser of its own),
// and the page's key scripts played by pressing real keys.
import {accessSync, constants, mkdtempSync, rmSync} from 'node:fs';
import {tmpdir} from 'node:os';
import path from 'node:path';
import {chromium} from 'playwright-core';

export function findChromium() {
  for (const dir of (process.env.PATH ?? '').split(path.delimiter)) {
    const candidate = path.join(dir, 'chromium');
    try {
      accessSync(candidate, constants.X_OK);
      return candidate;
    } catch {
      // not in this folder
    }
  }
  return null;
}

const quietBrowser = [
  '--disable-gpu',
  '--disable-quic',
  '--no-first-run',
  '--disable-background-networking',
  '--disable-component-update',
  '--disable-sync',
];

// Chromium's options for the tests: quiet, and without the sandbox that root cannot have.
export function browserArguments() {
  return process.getuid?.() === 0 ? [...quietBrowser, '--no-sandbox'] : quietBrowser;
}

// A fresh profile in a temporary folder; close() removes it. `device` adds to the context's
// options (a phone: {hasTouch: true, isMobile: true, viewport}).
export async function launchBrowser(executablePath, device = {}) {
  const profile = mkdtempSync(path.join(tmpdir(), 'figurinhas-chromium-'));
  const args = browserArguments();
  const context = await chromium.launchPersistentContext(profile, {
    executablePath,
    headless: true,
    args,
    viewport: {width: 1024, height: 768},
    ...device,
  });
  return {
    context,
    async close() {
      await context.close();
      rmSync(profile, {recursive: true, force: true});
    },
  };
}

// Key-script names as the browser's keys.
const browserKeys = {
  ENTER: 'Enter',
  ESC: 'Escape',
  SPACE: 'Space',
  TAB: 'Tab',
  BACKSPACE: 'Backspace',
  UP: 'ArrowUp',
  DOWN: 'ArrowDown',
  LEFT: 'ArrowLeft',
  RIGHT: 'ArrowRight',
};

export function browserKey(name) {
  if (name in browserKeys) {
    return browserKeys[name];
  }
  if (/^F([1-9]|1[0-2])$/.test(name)) {
    return name;
  }
  if (/^[0-9]$/.test(name)) {
    return `Digit${name}`;
  }
  if (/^[A-Z]$/.test(name)) {
    return `Key${name}`;
  }
  throw new Error(`no browser key for script token ${name}`);
}

// A new page of the program at `url` with `query`. With `stored` (key to text) its storage
// holds exactly that when the program starts: it is written from a small file of the same
// origin first, so that the program loads once. With `viewport` the page has that size
// before the program loads.
export async function openProgram(context, url, query, {stored, viewport} = {}) {
  const page = await context.newPage();
  const errors = [];
  page.on('pageerror', (error) => errors.push(error.message));
  if (viewport !== undefined) {
    await page.setViewportSize(viewport);
  }
  if (stored !== undefined) {
    await page.goto(new URL('favicon.svg', url).href);
    await page.evaluate((items) => {
      localStorage.clear();
      for (const [key, text] of Object.entries(items)) {
        localStorage.setItem(key, text);
      }
    }, stored);
  }
  await page.goto(`${url}?${new URLSearchParams(query)}`);
  await page.waitForFunction(() => window.figurinhasTest?.page?.ready || window.figurinhasTest?.page?.ended);
  page.errors = errors;
  return page;
}

export async function waitUntilIdle(page) {
  await page.waitForFunction(() => window.figurinhasTest.page.idle || window.figurinhasTest.page.ended);
}

// Waits until the program has taken every key typed and gone n poll points past the last
// one, or is idle.
export async function waitForPollPoints(page, n) {
  await page.waitForFunction((count) => {
    const state = window.figurinhasTest.page;
    return state.idle || state.ended ||
        (state.queued === 0 && state.pollPoints >= state.keyTakenAt + count);
  }, n);
}

// A bare token is pressed when the program is idle, as the headless program delivers it;
// "KEY@N" once the program has gone N poll points past the last key it took.
export async function pressKeys(page, script) {
  for (const token of script.split(/\s+/).filter(Boolean)) {
    const [name, after] = token.split('@');
    if (after === undefined) {
      await waitUntilIdle(page);
    } else {
      await waitForPollPoints(page, Number(after));
    }
    await page.keyboard.press(browserKey(name));
  }
}

// Presses the script's keys and waits until the program has dealt with all of them.
export async function playScript(page, script) {
  await pressKeys(page, script);
  await waitUntilIdle(page);
}

// The canvas as { width, height, rgba }, read back through getImageData.
export async function canvasPicture(page) {
  const {width, height, base64} = await page.evaluate(() => {
    const canvas = document.getElementById('page');
    const image = canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height);
    let binary = '';
    for (let at = 0; at < image.data.length; at += 0x8000) {
      binary += String.fromCharCode(...image.data.subarray(at, at + 0x8000));
    }
    return {width: image.width, height: image.height, base64: btoa(binary)};
  });
  return {width, height, rgba: new Uint8Array(Buffer.from(base64, 'base64'))};
}

// The requests that leave the page's own files: those outside `base` (its address, or
// 'file://'), less the Blobs the page made itself (the laboratory starts its worker from one).
export function outsideThePage(urls, base) {
  const ownBlobs = `blob:${new URL(base).origin}/`;
  return urls.filter((url) => !url.startsWith(base) && !url.startsWith(ownBlobs));
}
