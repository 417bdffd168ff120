// The posts on their way to the class, in localStorage: each with its own postId, so that a
// dropped wifi or a reload loses nothing and a post sent again never counts twice, and each
// with the pupil who made it, so that another pupil at the same computer never sends it as
// theirs. Sent one by one, oldest first; a post that cannot go now waits and goes later
// (a post held back by the server's pace waits as long as the server says).
'use strict';

// A block of its own: its names stay out of the page's.
{
  const {keys, load, save, randomId, call} = figurinhas.classroom.kit;
  const maxOutbox = 2000;
  const retryMs = [1000, 2000, 5000, 10_000, 20_000];

  class Outbox {
    #posts;
    #hear;
    #sending = false;
    #retry = 0;
    #timer = null;
    #paused = true;

    // hear: {online(bool), sent(accepted), held(seconds), refusedIdentity(answer, post),
    // refused(answer, post)}; refusedIdentity: the code or the pupil no longer holds.
    constructor(hear) {
      this.#hear = hear;
      this.#posts = load(keys.outbox, []).filter((post) => typeof post?.postId === 'string');
    }

    get length() {
      return this.#posts.length;
    }

    // False when it is full: the post is not kept.
    add(post, who) {
      if (this.#posts.length >= maxOutbox) {
        return false;
      }
      const {pupil, nickname, code} = who;
      this.#posts.push({postId: randomId(), ...post, pupil, nickname, code});
      save(keys.outbox, this.#posts);
      this.flush();
      return true;
    }

    // Posts of a class that ended can go nowhere: they leave the outbox (their runs stay in
    // the pupil's record); how many went.
    dropClass(code) {
      const before = this.#posts.length;
      this.#posts = this.#posts.filter((post) => post.code !== code);
      save(keys.outbox, this.#posts);
      return before - this.#posts.length;
    }

    // Sending waits while the page has no pupil who may send (`who` gives the posts of an
    // older page, made before posts named their pupil, a pupil).
    pause() {
      this.#paused = true;
      clearTimeout(this.#timer);
    }

    resume(who) {
      this.#posts.forEach((post) => post.pupil === undefined && Object.assign(post, who));
      this.#paused = false;
      this.flush();
    }

    #later(ms) {
      clearTimeout(this.#timer);
      const wait = ms ?? retryMs[Math.min(this.#retry++, retryMs.length - 1)];
      this.#timer = setTimeout(() => this.flush(), wait);
    }

    async flush() {
      if (this.#sending || this.#paused) {
        return;
      }
      this.#sending = true;
      try {
        while (this.#posts.length > 0 && !this.#paused) {
          const wait = await this.#send(this.#posts[0]);
          if (wait !== null) {
            this.#later(wait);
            return;
          }
          this.#posts.shift();
          save(keys.outbox, this.#posts);
          this.#hear.sent(0);
        }
        this.#retry = 0;
      } finally {
        this.#sending = false;
      }
    }

    // null when the post is done with (accepted, or refused for good); otherwise how long to
    // wait before it goes again (undefined: the usual wait).
    async #send(post) {
      const answer = await call('api/runs', post);
      const {status} = answer;
      if (status === 0 || status >= 500) {
        this.#hear.online(false);
        return undefined;
      }
      this.#hear.online(true);
      if (status === 200) {
        this.#hear.sent(Number(answer.body?.accepted) || 0);
        return null;
      }
      if (status === 429) {
        const seconds = answer.wait || 10;
        this.#hear.held(seconds);
        return 1000 * seconds;
      }
      if (status === 403 || status === 410) {
        this.pause();
        this.#hear.refusedIdentity(answer, post);
        return undefined;
      }
      this.#hear.refused(answer, post);
      return null;
    }
  }

  figurinhas.classroom.Outbox = Outbox;
}
