// The pupil's outbox against a real class server (127.0.0.1): a post the server cannot take
// now (429, 500, 503) stays in the outbox and goes again, the same post, until it is taken; a
// post the server refuses for good (422, 409) leaves the outbox, and the page says why. The
// answers the server would give only under load are given by the browser's own routing, in
// front of the real server; the refusals for good are the server's own, to posts altered on
// their way. (A server that is gone and comes back: classroom.test.mjs.)
import assert from 'node:assert/strict';
import {after, before, describe, test} from 'node:test';

import {chromium} from 'playwright-core';

import {browserArguments, findChromium, playScript} from './support/browser.mjs';
import {boardApi, classState, hasClassroom, joinClass, openPupil, outboxOf, sentAll,
        startClassServer} from './support/classroom.mjs';
import {skipWhen} from './support/skip.mjs';
import {missing, nativeBinary, site} from './support/suite.mjs';

const noClassroom = missing ? false :
    skipWhen(hasClassroom(nativeBinary) ? false : 'the program has no class server');

const firstRun = 'SPACE ENTER';
const nextRun = 'ENTER';
const runsPath = '**/api/runs';

// Settles with the page's state once `done` holds in the page, or once the route has seen
// `attempts` posts: whichever comes first, so that a post dropped, or one sent once too
// often, fails at once rather than at the end of a wait.
function firstOf(page, [done, arg], seen, attempts) {
  return Promise.race([
    page.waitForFunction(done, arg, {timeout: 60_000}),
    seen(attempts),
  ]).then(() => classState(page));
}

// Routes the page's posts of runs through `answer(route, post, attempt)`, counting them;
// `seen(n)` resolves once n posts have gone through it.
async function routePosts(page, answer) {
  const posts = [];
  const waiting = [];
  await page.route(runsPath, async (route) => {
    const post = JSON.parse(route.request().postData());
    posts.push(post);
    waiting.filter(([n]) => posts.length >= n).forEach(([, resolve]) => resolve());
    await answer(route, post, posts.length);
  });
  const seen = (n) => new Promise((resolve) => {
    posts.length >= n ? resolve() : waiting.push([n, resolve]);
  });
  return {posts, seen};
}

describe('the pupil\'s outbox', {skip: missing || noClassroom}, () => {
  let browser;
  let server;
  let code;
  let page;
  let played = 0;

  const playRun = async () => {
    await playScript(page, played === 0 ? firstRun : nextRun);
    ++played;
  };

  before(async () => {
    server = await startClassServer(nativeBinary, site);
    code = (await boardApi(server)).code;
    browser = await chromium.launch({executablePath: findChromium(), headless: true, args: browserArguments()});
    page = await openPupil(browser, server.url, {speed: 'max'});
    await joinClass(page, 'Iara', code);
  });

  after(async () => {
    await browser?.close();
    await server?.close();
  });

  for (const status of [429, 500, 503]) {
    test(`a post answered ${status} stays in the outbox and goes again until the server takes it`,
         async () => {
           const before = await boardApi(server);
           const sentBefore = (await classState(page)).sent;
           // What the page holds when it sends the post again.
           let whenResent = null;
           const {posts, seen} = await routePosts(page, async (route, post, attempt) => {
             if (attempt === 1) {
               await route.fulfill({
                 status,
                 contentType: 'application/json',
                 headers: status === 429 ? {'Retry-After': '1'} : {},
                 body: JSON.stringify({error: 'agora não'}),
               });
               return;
             }
             whenResent = {state: await classState(page), outbox: await outboxOf(page)};
             await route.continue();
           });
           try {
             await playRun();
             const state = await firstOf(
                 page, [() => window.figurinhasTest.classroom.pending === 0], seen, 3);
             assert.equal(posts.length, 2, 'the post went once more, and only once more');
             assert.equal(posts[1].postId, posts[0].postId, 'the same post went again');
             assert.deepEqual(posts[1], posts[0]);
             // Until it went, the post waited in the outbox the page keeps across reloads.
             assert.deepEqual(whenResent.outbox.map((post) => post.postId), [posts[0].postId]);
             assert.equal(whenResent.state.pending, 1);
             assert.equal(state.sent, sentBefore + 1);
             assert.deepEqual(await outboxOf(page), []);
             assert.equal((await boardApi(server)).runs, before.runs + 1);
             await page.waitForFunction(() => window.figurinhasTest.classroom.online);
             assert.match(await page.textContent('#classroom-connection'), /^Conectado à turma/);
           } finally {
             await page.unroute(runsPath);
           }
         });
  }

  // Each post is altered on its way so that the server itself refuses it for good.
  const finalRefusals = [
    {status: 422, why: 'its figures are not the replay\'s', alter: (post) => {
      post.report.packsBought += 1;
    }},
    {status: 409, why: 'its ticket is not one the server dealt', alter: (post) => {
      post.ticket = `t${'0'.repeat(32)}`;
    }},
  ];
  for (const {status, why, alter} of finalRefusals) {
    test(`a post refused for good (${status}: ${why}) leaves the outbox and the page says why`,
         async () => {
           const before = await boardApi(server);
           const {sent: sentBefore, refused} = await classState(page);
           const answered = page.waitForResponse((response) => response.url().endsWith('/api/runs'));
           const {posts, seen} = await routePosts(page, async (route, post) => {
             alter(post);
             await route.continue({postData: JSON.stringify(post)});
           });
           try {
             await playRun();
             const response = await answered;
             assert.equal(response.status(), status);
             const {error} = await response.json();
             const state = await firstOf(
                 page, [(n) => window.figurinhasTest.classroom.refused > n &&
                     window.figurinhasTest.classroom.pending === 0, refused], seen, 2);
             assert.equal(posts.length, 1, 'a post refused for good is not sent again');
             assert.equal(state.refused, refused + 1);
             assert.equal(state.sent, sentBefore);
             assert.deepEqual(await outboxOf(page), []);
             assert.equal(await page.textContent('#classroom-note'),
                          `O servidor não aceitou uma execução: ${error}. Ela fica só no seu caderno.`);
             assert.equal((await boardApi(server)).runs, before.runs);
           } finally {
             await page.unroute(runsPath);
           }
           // The outbox is not stuck: the next run goes. (Its ticket passes over the one
           // the refused post held, whose honest run the server pools itself.)
           await playRun();
           await sentAll(page, sentBefore + 1);
           const pupilRuns = (board) => board.pupils.find((pupil) => pupil.nickname === 'Iara').runs;
           assert.equal(pupilRuns(await boardApi(server)), pupilRuns(before) + 1);
         });
  }
});
