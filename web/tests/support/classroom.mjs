// The real class server (`figurinhas classroom`) for the browser tests: on 127.0.0.1 only,
// a free port, its own SQLite file in a temporary folder, the site under test as its web
// folder. It can be stopped and started again on the same port and file, as a teacher's
// computer that lost the network; whatever happens it goes when the tests go.
import assert from 'node:assert/strict';
import {spawn, spawnSync} from 'node:child_process';
import {mkdtempSync, rmSync} from 'node:fs';
import {createServer} from 'node:net';
import {tmpdir} from 'node:os';
import path from 'node:path';


const startWithinMs = 20_000;

// Whether this build of the program has the class server.
export function hasClassroom(binary) {
  const result = spawnSync(binary, ['classroom', '--help'], {encoding: 'utf8', timeout: 10_000});
  return result.status === 0;
}

function freePort() {
  return new Promise((resolve, reject) => {
    const probe = createServer();
    probe.once('error', reject);
    probe.listen(0, '127.0.0.1', () => {
      const {port} = probe.address();
      probe.close(() => resolve(port));
    });
  });
}

async function answersClass(url) {
  try {
    const response = await fetch(new URL('api/class', url));
    return response.status === 200 && (await response.json()).classroom === 1;
  } catch {
    return false;
  }
}

// Runs the server until it answers GET /api/class; resolves with the process and the
// board's token that it printed, or `known` when it printed none: a data file's later starts
// keep the token its first start made, and do not print it.
function run(binary, args, known = null) {
  return new Promise((resolve, reject) => {
    const server = spawn(binary, args, {
      stdio: ['ignore', 'pipe', 'pipe'],
      env: {...process.env, LC_ALL: 'C.UTF-8', LANGUAGE: 'pt_BR'},
    });
    let said = '';
    let settled = false;
    const give = (error, value) => {
      if (!settled) {
        settled = true;
        clearTimeout(timer);
        error ? reject(error) : resolve(value);
      }
    };
    const timer = setTimeout(() => {
      server.kill('SIGKILL');
      give(new Error(`the class server did not start: ${said}`));
    }, startWithinMs);
    const note = (data) => {
      said += data;
    };
    server.stdout.on('data', note);
    server.stderr.on('data', note);
    server.on('exit', (code, signal) => give(
        new Error(`the class server stopped (${code ?? signal}) before it served: ${said}`)));
    const url = `http://127.0.0.1:${args[args.indexOf('--port') + 1]}/`;
    (async () => {
      while (!settled) {
        const token = /#token=([0-9a-fA-F]{32,})/.exec(said)?.[1] ??
            (known && /Ctrl\+C/.test(said) ? known : null);
        if (token && await answersClass(url)) {
          give(null, {server, token, said});
          return;
        }
        await new Promise((wait) => setTimeout(wait, 100));
      }
    })();
  });
}

function stopped(server, signal) {
  return new Promise((resolve) => {
    if (server.exitCode !== null || server.signalCode !== null) {
      resolve();
      return;
    }
    server.once('exit', () => resolve());
    server.kill(signal);
  });
}

// {url, boardUrl, token, stop(), restart()} for a server on a fresh data file.
export async function startClassServer(binary, site) {
  const folder = mkdtempSync(path.join(tmpdir(), 'figurinhas-classroom-'));
  const port = await freePort();
  const args = [
    'classroom', '--listen', '127.0.0.1', '--port', String(port), '--data',
    path.join(folder, 'classroom.sqlite'), '--web', site,
  ];
  let current = await run(binary, args);
  const url = `http://127.0.0.1:${port}/`;
  const kill = () => current?.server.kill('SIGKILL');
  process.on('exit', kill);
  return {
    url,
    // As the data file's first start printed it.
    get token() {
      return current.token;
    },
    get boardUrl() {
      return `${url}board.html#token=${current.token}`;
    },
    // Ctrl+C, as the teacher stops it.
    async stop() {
      await stopped(current.server, 'SIGINT');
    },
    async restart() {
      current = await run(binary, args, current.token);
    },
    async close() {
      await stopped(current.server, 'SIGINT');
      process.off('exit', kill);
      rmSync(folder, {recursive: true, force: true});
    },
  };
}

// The teacher's board of `server` in a context of its own (`options`: its viewport, time
// zone...), live and loaded once; the page's errors are kept in its `errors`.
export async function openBoard(browser, server, options) {
  const context = await browser.newContext(options);
  const board = await context.newPage();
  board.errors = [];
  board.on('pageerror', (error) => board.errors.push(error.message));
  await board.goto(server.boardUrl);
  await board.waitForFunction(() => window.figurinhasTest.board.live && window.figurinhasTest.board.loads > 0);
  return board;
}

// A pupil's page in a browser profile of its own (its own localStorage: its own pupil), at
// `query`; `device`: the context's options (a phone: {viewport, hasTouch, isMobile}).
export async function openPupil(browser, url, query, device = {viewport: {width: 1024, height: 768}}) {
  const context = await browser.newContext(device);
  const page = await context.newPage();
  page.errors = [];
  page.on('pageerror', (error) => page.errors.push(error.message));
  page.requested = [];
  page.posts = [];
  page.on('request', (request) => {
    page.requested.push(request.url());
    if (request.url().endsWith('/api/runs')) {
      page.posts.push(JSON.parse(request.postData()));
    }
  });
  await page.goto(`${url}?${new URLSearchParams(query)}`);
  await page.waitForFunction(() => window.figurinhasTest?.page?.ready && window.figurinhasTest.classroom);
  return page;
}

// Joins the class as a pupil types it: a nickname and the code (in lower case); resolves
// once the server has dealt the page the randomness of its first runs.
export async function joinClass(page, nickname, code) {
  await page.waitForFunction(() => window.figurinhasTest.classroom);
  await page.fill('#classroom-nickname', nickname);
  await page.fill('#classroom-code', code.toLowerCase());
  await page.click('#classroom-join-button');
  await page.waitForFunction(() => window.figurinhasTest.classroom.joined);
  await page.waitForFunction(() => window.figurinhasTest.classroom.tickets.canvas > 0 &&
                                 window.figurinhasTest.classroom.tickets.block > 0);
}

export const classState = (page) => page.evaluate(() => ({...window.figurinhasTest.classroom}));

// The posts waiting in the page's outbox, as it keeps them across reloads.
export const outboxOf = (page) =>
  page.evaluate(() => JSON.parse(localStorage.getItem('figurinhas.turma.envios') ?? '[]'));

// Waits until the page has sent `runs` runs in all and has nothing waiting.
export async function sentAll(page, runs, timeout = 60_000) {
  await page.waitForFunction(
      (n) => window.figurinhasTest.classroom.sent >= n && window.figurinhasTest.classroom.pending === 0,
      runs, {timeout});
}

// GET api/board (with `query`) as the teacher, answered 200.
export async function boardApi(server, query = '') {
  const response = await fetch(`${server.url}api/board${query}`,
                               {headers: {Authorization: `Bearer ${server.token}`}});
  if (response.status !== 200) {
    throw new Error(`api/board answered ${response.status}: ${await response.text()}`);
  }
  return response.json();
}

// The teacher's side of the API, with the board's token.
export async function teacherCall(server, method, route, body) {
  const response = await fetch(`${server.url}${route}`, {
    method,
    headers: {Authorization: `Bearer ${server.token}`,
              ...(body === undefined ? {} : {'Content-Type': 'application/json'})},
    body: body === undefined ? undefined : JSON.stringify(body),
  });
  if (response.status !== 200) {
    throw new Error(`${method} ${route}: ${response.status} ${await response.text()}`);
  }
  return response.json();
}

// The class server's API at `pathname`, as the teacher (or, with token false, as anyone):
// its status, and its JSON (null when it has none).
export async function apiCall(server, pathname, {method = 'GET', body, token = true} = {}) {
  const response = await fetch(`${server.url}${pathname}`, {
    method,
    headers: {...(token ? {Authorization: `Bearer ${server.token}`} : {}),
              ...(body ? {'Content-Type': 'application/json'} : {})},
    body: body ? JSON.stringify(body) : undefined,
  });
  return {status: response.status, body: await response.json().catch(() => null)};
}

// The same, once its answer is 200: its JSON.
export async function apiOk(server, pathname, options) {
  const answer = await apiCall(server, pathname, options);
  assert.equal(answer.status, 200, `${pathname}: ${JSON.stringify(answer.body)}`);
  return answer.body;
}
