// How a joined pupil's page follows the class: the server's stream for pupils
// (api/pupil-events, read as a stream so that the request carries the pupil's code and id),
// or, when the server has no stream to spare or the browser cannot read one, a light poll
// of api/pupil. Either way the page hears of a closed round, a new round, runs the teacher
// took out, and a class that ended, within two seconds. As the page goes, it says so, so
// that the board lists the pupil as gone.
'use strict';

// A block of its own: its names stay out of the page's.
{
  const {call} = figurinhas.classroom.kit;
  const pollMs = 1500;
  const reconnectMs = [500, 1000, 2000, 5000, 10_000];

  // The events of a stream's text so far: [{event, data}], and what is left unfinished.
  function eventsIn(text) {
    const blocks = text.split('\n\n');
    const rest = blocks.pop();
    const events = blocks.map((block) => {
      const event = /^event: ?(.*)$/m.exec(block)?.[1] ?? 'message';
      const data = block.split('\n').filter((line) => line.startsWith('data:'))
          .map((line) => line.replace(/^data: ?/, '')).join('\n');
      return {event, data};
    });
    return {events, rest};
  }

  const parsed = (data) => {
    try {
      return JSON.parse(data);
    } catch {
      return null;
    }
  };

  class Follower {
    #who;
    #hear;
    #abort = null;
    #timer = null;
    #failures = 0;
    #stopped = true;

    // hear: {state(body), refused(answer), online(bool)}; state's body is {code, round,
    // removals[, removedFrom]} as the stream's event or the poll's answer gives it.
    constructor(hear) {
      this.#hear = hear;
      addEventListener('pagehide', () => this.#goodbye());
      addEventListener('pageshow', (event) => event.persisted && this.#who && this.start(this.#who));
    }

    start(who) {
      this.stop();
      this.#who = who;
      this.#stopped = false;
      this.#failures = 0;
      if (typeof ReadableStream === 'function' && 'body' in Response.prototype) {
        this.#stream();
      } else {
        this.#poll();
      }
    }

    // This pupil no longer follows from this page (another pupil, a class that ended).
    stop({leaving = false} = {}) {
      if (leaving && this.#who) {
        this.#goodbye();
      }
      this.#stopped = true;
      this.#abort?.abort();
      this.#abort = null;
      clearTimeout(this.#timer);
    }

    // The stream until it ends; then again after a wait, or the poll when it cannot be had.
    async #stream() {
      const {code, pupil} = this.#who;
      const abort = new AbortController();
      this.#abort = abort;
      let response = null;
      try {
        response = await fetch('api/pupil-events', {
          cache: 'no-store', signal: abort.signal,
          headers: {Authorization: `Pupil ${code} ${pupil}`},
        });
      } catch {
        response = null;
      }
      if (this.#stopped || abort.signal.aborted) {
        return;
      }
      if (response?.status === 429) {
        this.#poll();
        return;
      }
      if (response && response.status !== 200) {
        this.#hear.refused({status: response.status, body: await response.json().catch(() => null)});
        return;
      }
      if (response) {
        await this.#read(response, abort);
      }
      if (!this.#stopped && !abort.signal.aborted) {
        this.#hear.online(false);
        const wait = reconnectMs[Math.min(this.#failures++, reconnectMs.length - 1)];
        this.#timer = setTimeout(() => this.#stream(), wait);
      }
    }

    async #read(response, abort) {
      const reader = response.body.getReader();
      const decoder = new TextDecoder();
      let pending = '';
      try {
        while (!abort.signal.aborted) {
          const {value, done} = await reader.read();
          if (done) {
            return;
          }
          const {events, rest} = eventsIn(pending + decoder.decode(value, {stream: true}));
          pending = rest;
          events.forEach((event) => this.#take(event));
        }
      } catch {
        // The connection dropped: the caller asks again.
      }
    }

    #take({event, data}) {
      this.#failures = 0;
      this.#hear.online(true);
      if (event === 'class') {
        const body = parsed(data);
        if (body) {
          this.#hear.state(body);
        }
      } else if (event === 'ended') {
        // The stream no longer holds for this code: the poll hears why (the class ended).
        this.#pollOnce();
      }
    }

    async #pollOnce() {
      const answer = await call('api/pupil', {code: this.#who.code, pupil: this.#who.pupil});
      if (this.#stopped) {
        return answer;
      }
      if (answer.status === 200 && answer.body) {
        this.#hear.online(true);
        this.#hear.state(answer.body);
      } else if (answer.status === 0 || answer.status >= 500) {
        this.#hear.online(false);
      } else if (answer.status !== 429) {
        this.#hear.refused(answer);
      }
      return answer;
    }

    async #poll() {
      const answer = await this.#pollOnce();
      if (!this.#stopped && (answer.status === 200 || answer.status === 0 || answer.status >= 429)) {
        this.#timer = setTimeout(() => this.#poll(), Math.max(pollMs, 1000 * answer.wait));
      }
    }

    // The page's last word as it goes: the board then says the pupil left, even when its
    // stream could not be had.
    #goodbye() {
      if (!this.#who || this.#stopped) {
        return;
      }
      const {code, pupil} = this.#who;
      fetch('api/leave', {
        method: 'POST', keepalive: true, headers: {'Content-Type': 'application/json'},
        body: JSON.stringify({code, pupil}),
      }).catch(() => {});
    }
  }

  figurinhas.classroom.Follower = Follower;
}
