// The pupil's guess, in a round whose teacher asks for one: how many packs it takes to fill
// the album, a whole number from the fewest any run can buy to the round's limit, given
// once before the round's runs count. The class panel (classroom-client.js) says which round
// the page follows ('figurinhas:class-round', {code, pupil, round}) and when the server
// asked for the guess before dealing the runs' tickets ('figurinhas:class-guess-wanted');
// this script fills the panel's #class-guess section, and once the server has the guess it
// says 'figurinhas:class-guessed', so that the panel asks for the tickets again. The guess
// given is remembered in localStorage, to show it after a reload.
'use strict';

// A block of its own: its names stay out of the page's.
{
  const storeKey = 'figurinhas.turma.palpite';
  const grouped = (n) => Number(n).toLocaleString('pt-BR');
  const plural = (n, one, many) => `${grouped(n)} ${n === 1 ? one : many}`;
  const firstWords = 'Dê seu palpite antes de começar';

  // What the browser tests wait on.
  const hooks = {shown: false, given: null, refused: ''};
  figurinhasTest.guess = hooks;

  function element(tag, attributes = {}, ...children) {
    const made = document.createElement(tag);
    for (const [name, value] of Object.entries(attributes)) {
      made.setAttribute(name, value);
    }
    made.append(...children);
    return made;
  }

  // The guess this page gave, {code, pupil, round, packs}, or null.
  function remembered() {
    try {
      return JSON.parse(localStorage.getItem(storeKey));
    } catch {
      return null;
    }
  }

  function remember(given) {
    try {
      localStorage.setItem(storeKey, JSON.stringify(given));
    } catch {
      // a full or refused storage: the server keeps the guess all the same
    }
  }

  // The round's range as the server gave it: [fewest, most], whole and in order.
  function rangeOf(round) {
    const [fewest, most] = Array.isArray(round?.guessRange) ? round.guessRange : [];
    return Number.isSafeInteger(fewest) && Number.isSafeInteger(most) && fewest <= most ?
        {fewest, most} : null;
  }

  async function send(body) {
    try {
      const response = await fetch('api/guesses', {
        method: 'POST', cache: 'no-store', headers: {'Content-Type': 'application/json'},
        body: JSON.stringify(body),
      });
      return {status: response.status, body: await response.json().catch(() => null)};
    } catch {
      return {status: 0, body: null};
    }
  }

  class GuessForm {
    #followed = {code: null, pupil: null, round: null};
    #wanted = '';  // the server's words when it asked for the guess
    #sending = false;

    constructor() {
      document.addEventListener('figurinhas:class-round', (event) => {
        const {code, pupil, round} = event.detail ?? {};
        if (round?.id !== this.#followed.round?.id) {
          this.#wanted = '';
        }
        this.#followed = {code, pupil, round};
        this.#show();
      });
      document.addEventListener('figurinhas:class-guess-wanted', (event) => {
        if (event.detail?.round !== this.#followed.round?.id) {
          return;
        }
        this.#wanted = String(event.detail.reason || firstWords);
        // The server has no guess of this pupil: one remembered here was another class's.
        remember(null);
        this.#show();
      });
    }

    // This pupil's guess in the round followed, as remembered, or null.
    #given() {
      const {code, pupil, round} = this.#followed;
      const kept = remembered();
      return kept && kept.code === code && kept.pupil === pupil && kept.round === round?.id &&
          Number.isSafeInteger(kept.packs) ? kept.packs : null;
    }

    #show(refusal = '', typed = '') {
      const section = document.getElementById('class-guess');
      if (!section) {
        return;
      }
      const {pupil, round} = this.#followed;
      const range = rangeOf(round);
      const asks = Boolean(pupil && round?.guesses === true && range);
      section.hidden = !asks;
      hooks.shown = asks;
      hooks.given = asks ? this.#given() : null;
      hooks.refused = refusal;
      if (!asks) {
        section.replaceChildren();
        return;
      }
      const title = element('h3', {id: 'class-guess-title'}, 'Seu palpite');
      section.setAttribute('aria-labelledby', 'class-guess-title');
      if (hooks.given !== null) {
        section.replaceChildren(title, element(
            'p', {id: 'class-guess-given', role: 'status'},
            `Seu palpite: ${plural(hooks.given, 'pacote', 'pacotes')}. ` +
                (round.guessesRevealed ? 'Os palpites da turma estão no quadro.' :
                                         'Agora as execuções: veja se a turma chega perto dele.')));
      } else if (round.guessesRevealed || !round.open) {
        section.replaceChildren(title, element(
            'p', {id: 'class-guess-given'},
            round.guessesRevealed ? 'Os palpites desta rodada já foram revelados no quadro.' :
                                    'A rodada está fechada: os palpites esperam que ela abra.'));
      } else {
        section.replaceChildren(title, this.#form(range, refusal, typed));
      }
    }

    #form({fewest, most}, refusal, typed) {
      const input = element('input', {
        id: 'class-guess-packs', inputmode: 'numeric', autocomplete: 'off', required: '',
        'aria-describedby': 'class-guess-ask class-guess-refusal',
      });
      const refused = element('p', {id: 'class-guess-refusal', class: 'refusal', role: 'alert'},
                              refusal);
      refused.hidden = refusal === '';
      input.value = typed;
      input.setAttribute('aria-invalid', String(refusal !== ''));
      const form = element(
          'form', {id: 'class-guess-form', novalidate: ''},
          element('p', {id: 'class-guess-ask'},
                  `${this.#wanted || firstWords}: quantos pacotes será preciso comprar para ` +
                      `completar o álbum? Um número inteiro de ${grouped(fewest)} a ${grouped(most)}.`),
          element('div', {class: 'field'},
                  element('label', {for: 'class-guess-packs'}, 'Pacotes'), input),
          refused,
          element('div', {class: 'actions'},
                  element('button', {type: 'submit', id: 'class-guess-send'}, 'Enviar palpite')));
      form.addEventListener('submit', (event) => {
        event.preventDefault();
        this.#submit(input.value, {fewest, most});
      });
      return form;
    }

    async #submit(typed, {fewest, most}) {
      const text = typed.trim();
      const packs = /^\d{1,9}$/.test(text) ? Number(text) : NaN;
      if (!(packs >= fewest && packs <= most)) {
        this.#refuse(`O palpite é um número inteiro de pacotes, de ${grouped(fewest)} a ${grouped(most)}.`,
                     typed);
        return;
      }
      if (this.#sending) {
        return;
      }
      this.#sending = true;
      const {code, pupil, round} = this.#followed;
      try {
        const answer = await send({code, pupil, round: round.id, packs});
        const kept = answer.status === 200 ? packs :
            answer.body?.reason === 'guessGiven' && Number.isSafeInteger(answer.body.packs) ?
                                             answer.body.packs : null;
        if (kept !== null) {
          remember({code, pupil, round: round.id, packs: kept});
          this.#show();
          // The guess in, the picture's runs come next.
          figurinhas.page.focus();
          document.dispatchEvent(new CustomEvent('figurinhas:class-guessed',
                                                 {detail: {round: round.id, packs: kept}}));
        } else if (answer.status === 0) {
          this.#refuse('O servidor da turma não responde agora: tente de novo daqui a pouco.', typed);
        } else {
          const words = typeof answer.body?.error === 'string' ? answer.body.error :
                                                                  'o servidor não aceitou o palpite';
          this.#refuse(`${words.charAt(0).toUpperCase()}${words.slice(1)}.`, typed);
        }
      } finally {
        this.#sending = false;
      }
    }

    #refuse(text, typed) {
      this.#show(text, typed);
      document.getElementById('class-guess-packs')?.focus();
    }
  }

  // A page opened from a folder has no class.
  if (location.protocol === 'http:' || location.protocol === 'https:') {
    new GuessForm();
  }
}
