// The tickets a pupil's page holds: the runs' randomness the class server dealt, a few of
// each kind (a canvas run's generator state, a laboratory block's seed), kept in
// localStorage so that runs made while the server is away still go to the class later. A
// ticket taken for a run is remembered until its run ends, so that the run's post names it.
'use strict';

{
  const kinds = ['canvas', 'block'];
  // What the server gave each kind of ticket as the run's randomness.
  const sourceOf = {canvas: 'replayState', block: 'seed'};
  const takenKept = 64;

  const wellFormed = (kind, ticket) => typeof ticket?.ticket === 'string' &&
      typeof ticket[sourceOf[kind]] === 'string';

  class TicketHand {
    #key;
    #save;
    #state;

    // load(key, fallback) and save(key, value) are the panel's own localStorage helpers.
    constructor(key, load, save) {
      this.#key = key;
      this.#save = save;
      const stored = load(key, null);
      this.#state = {round: null, pupil: null, canvas: [], block: [], taken: [], ...stored};
      for (const kind of kinds) {
        this.#state[kind] = (this.#state[kind] ?? []).filter((t) => wellFormed(kind, t));
      }
      this.#state.taken = (this.#state.taken ?? []).filter((t) => kinds.includes(t?.kind));
    }

    // The tickets of another round, or of another pupil (at the same computer), are no use:
    // the server refuses them.
    forRound(round, pupil) {
      if (this.#state.round !== round || this.#state.pupil !== pupil) {
        this.#state = {round, pupil, canvas: [], block: [], taken: []};
        this.#store();
      }
    }

    count(kind) {
      return this.#state[kind].length;
    }

    // The oldest ticket of the kind in hand, now taken; null when none is left. The server
    // wants them back in the order it dealt them.
    take(kind) {
      const ticket = this.#state[kind].shift();
      if (!ticket) {
        return null;
      }
      this.#state.taken.push({kind, ticket: ticket.ticket, source: ticket[sourceOf[kind]]});
      this.#state.taken.splice(0, Math.max(0, this.#state.taken.length - takenKept));
      this.#store();
      return ticket[sourceOf[kind]];
    }

    // The ticket taken for a run of this kind and randomness, or null when none was.
    ticketFor(kind, source) {
      return this.#state.taken.find((t) => t.kind === kind && t.source === source)?.ticket ?? null;
    }

    // The server's answer: every ticket of the kind it holds for the pupil unused, some of
    // them taken here already (their runs are on the way).
    add(kind, round, tickets) {
      if (round !== this.#state.round || !Array.isArray(tickets)) {
        return;
      }
      const known = new Set([...this.#state[kind], ...this.#state.taken].map((t) => t.ticket));
      this.#state[kind].push(...tickets.filter((t) => wellFormed(kind, t) && !known.has(t.ticket)));
      this.#store();
    }

    #store() {
      this.#save(this.#key, this.#state);
    }
  }

  figurinhas.classroom.TicketHand = TicketHand;
}
