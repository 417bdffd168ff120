// The page in a class: when a class server (`figurinhas classroom`) serves it, the pupil
// joins with a nickname and the class code, sees the open round's values, and every run
// made with them goes to the class pool. Opened from a folder or from a plain server, the
// page asks once, hears that it is not a class server, and nothing changes.
//
// Runs wait in an outbox in localStorage, each post with its own postId, so a dropped wifi
// or a reload loses nothing and a resent post never counts twice.
//
// The server deals every run's randomness: a canvas run begins from a generator state it
// gave (through figurinhas.page.dealStatesWith) and a laboratory block with Semente empty
// from a seed it gave, each named by its ticket in the post. A few tickets of each kind are
// kept in hand (localStorage too), so runs made while the server is away still go later. A
// run whose seed the pupil chose (Semente typed, or ?seed= in the address) stays in the
// pupil's record only: the same seed gives the same runs.
//
// It hears of runs from the picture's 'figurinhas:run' event (page/page.js) and works the
// laboratory through figurinhas.lab's interface (lab/lab.js): its own panel and outbox are
// all it writes. It tells the page's other scripts of the round it follows with the
// 'figurinhas:class-round' event ({code, pupil, round}: when it joins, and when the round
// opens, closes or changes); a round that asks for the pupil's guess has it given in the
// panel's #class-guess section (classroom-guess.js), which says 'figurinhas:class-guessed'
// once the server has it, and the page then asks again for the runs' tickets.
'use strict';

// A block of its own: its names stay out of the page's.
{
  const keys = {
    identity: 'figurinhas.turma',
    outbox: 'figurinhas.turma.envios',
    seeds: 'figurinhas.turma.sementes',
    tickets: 'figurinhas.turma.bilhetes',
  };
  // A hand is asked to grow back when it holds fewer than this; the server deals a few.
  const fewTickets = 2;
  const reportKeys = [
    'albumSize', 'packSize', 'gluedCount', 'packLimit', 'packPrice', 'packsBought', 'totalCost',
    'newCount', 'repeatedCount', 'missingCount', 'albumComplete',
  ];
  // The round's five values and the words the page shows.
  const values = [
    {key: 'albumSize', label: 'Figurinhas no álbum', short: 'álbum'},
    {key: 'packSize', label: 'Figurinhas no pacote', short: 'pacote'},
    {key: 'gluedCount', label: 'Figurinhas já coladas', short: 'colados'},
    {key: 'packLimit', label: 'Limite de pacotes', short: 'limite'},
    {key: 'packPrice', label: 'Preço do pacote', short: 'preço'},
  ];
  const maxBlockRuns = 100_000;
  const guessFirst = 'a rodada pede o seu palpite antes das execuções: dê seu palpite antes de começar';
  const maxOutbox = 2000;
  const refreshMs = 15_000;
  const retryMs = [1000, 2000, 5000, 10_000, 20_000];

  // The price as it is typed, in hundredths: 100 is 1.00.
  const typedPrice = (hundredths) => (hundredths / 100).toFixed(2);
  const shownValue = (key, value) => (key === 'packPrice' ? typedPrice(value) : String(value));
  const grouped = (n) => Number(n).toLocaleString('pt-BR');
  const plural = (n, one, many) => `${grouped(n)} ${n === 1 ? one : many}`;

  function randomId() {
    const bytes = crypto.getRandomValues(new Uint8Array(24));
    return btoa(String.fromCharCode(...bytes))
        .replace(/\+/g, '-')
        .replace(/\//g, '_')
        .replace(/=+$/, '');
  }

  // The nickname rules the server applies, so the pupil hears them before asking: trimmed,
  // single spaces, composed (NFC), 1 to `longest` characters, none invisible.
  function nicknameRefusal(typed, longest) {
    if (/[\p{Cc}\p{Cf}\p{Zl}\p{Zp}\p{Co}\p{Cn}]/u.test(typed)) {
      return 'O apelido não pode ter caracteres invisíveis ou de controle.';
    }
    const shown = typed.trim().replace(/\s+/gu, ' ').normalize('NFC');
    if (shown === '') {
      return 'O apelido não pode ficar em branco.';
    }
    return [...shown].length > longest ? `O apelido pode ter no máximo ${longest} caracteres.` : '';
  }

  function load(key, fallback) {
    try {
      return JSON.parse(localStorage.getItem(key)) ?? fallback;
    } catch {
      return fallback;
    }
  }

  function save(key, value) {
    try {
      localStorage.setItem(key, JSON.stringify(value));
      return true;
    } catch {
      return false;
    }
  }

  function element(tag, attributes = {}, ...children) {
    const made = document.createElement(tag);
    for (const [name, value] of Object.entries(attributes)) {
      made.setAttribute(name, value);
    }
    made.append(...children);
    return made;
  }

  const wellFormedRound = (round) => round !== null && typeof round === 'object' &&
      Number.isSafeInteger(round.id) && typeof round.open === 'boolean' &&
      values.every(({key}) => Number.isSafeInteger(round[key]));

  // The server's answer as {status, body}; status 0 when it could not be reached.
  async function call(path, body) {
    try {
      const response = await fetch(path, {
        method: body === undefined ? 'GET' : 'POST',
        cache: 'no-store',
        headers: body === undefined ? {} : {'Content-Type': 'application/json'},
        body: body === undefined ? undefined : JSON.stringify(body),
      });
      const answer = await response.json().catch(() => null);
      return {status: response.status, body: answer};
    } catch {
      return {status: 0, body: null};
    }
  }

  // The reason the server gave, or ours when it gave none.
  const reason = (answer, fallback) =>
      (typeof answer.body?.error === 'string' && answer.body.error) || fallback;

  // The panel at the top of the laboratory: who the pupil is, the round's values, the
  // connection, and what happened to the latest run.
  // The class code the QR code and the printed address carry (?turma=CODE), so that a
  // phone pupil types only a nickname.
  const codeInAddress = () => {
    const given = new URLSearchParams(location.search).get('turma')?.trim().toUpperCase();
    return given && /^[A-Z0-9]{1,12}$/.test(given) ? given : null;
  };

  class ClassPanel {
    constructor(onJoin, onChangeName, limits) {
      // Room for accents typed as separate marks; the rules count composed characters.
      this.nickname = element('input', {
        id: 'classroom-nickname', maxlength: String(4 * limits.nicknameLength),
        autocomplete: 'nickname', 'aria-describedby': 'classroom-join-refusal', required: '',
      });
      this.code = element('input', {
        id: 'classroom-code', maxlength: String(limits.codeLength), autocomplete: 'off',
        autocapitalize: 'characters',
        spellcheck: 'false', 'aria-describedby': 'classroom-join-refusal', required: '',
      });
      this.refusal = element('p', {id: 'classroom-join-refusal', class: 'refusal', role: 'alert'});
      this.refusal.hidden = true;
      this.form = element(
          'form', {id: 'classroom-join', novalidate: ''},
          element('p', {}, 'Esta página é de uma turma. Escolha um apelido (não precisa ser o ' +
                               'seu nome) e digite o código que o professor mostra no quadro.'),
          element('div', {class: 'fields'},
                  element('div', {class: 'field'},
                          element('label', {for: 'classroom-nickname'}, 'Apelido'), this.nickname),
                  element('div', {class: 'field'},
                          element('label', {for: 'classroom-code'}, 'Código da turma'), this.code)),
          this.refusal,
          element('div', {class: 'actions'},
                  element('button', {type: 'submit', id: 'classroom-join-button'}, 'Entrar na turma')));
      this.form.addEventListener('submit', (event) => {
        event.preventDefault();
        onJoin(this.nickname.value, this.code.value);
      });

      this.who = element('span', {id: 'classroom-who-text'});
      const change = element('button', {type: 'button', id: 'classroom-change'}, 'Trocar apelido');
      change.addEventListener('click', onChangeName);
      this.whoLine = element('p', {id: 'classroom-who'}, this.who, ' ', change);
      this.roundTitle = element('h3', {id: 'classroom-round-title'});
      this.roundValues = element('dl', {id: 'classroom-values', class: 'classroom-values'});
      this.roundClosed = element('p', {id: 'classroom-closed', class: 'classroom-warning'},
                                 'A rodada está fechada: espere o professor abrir outra. ' +
                                     'Suas execuções ficam no seu caderno.');
      this.guess = element('section', {id: 'class-guess'});
      this.guess.hidden = true;
      this.connection = element('p', {id: 'classroom-connection', role: 'status'});
      this.note = element('p', {id: 'classroom-note', role: 'status'});
      this.section = element(
          'section', {id: 'classroom', 'aria-labelledby': 'classroom-title'},
          element('h2', {id: 'classroom-title'}, 'Turma'), this.form, this.whoLine,
          element('div', {id: 'classroom-round', 'aria-labelledby': 'classroom-round-title'},
                  this.roundTitle, this.roundValues, this.roundClosed, this.guess),
          this.connection, this.note);
      this.note.hidden = true;
    }

    attach() {
      const css = element('link', {rel: 'stylesheet', href: 'classroom-client.css'});
      document.head.append(css);
      figurinhas.lab.addPanel(this.section);
    }

    askToJoin(identity, refusal = '') {
      this.form.hidden = false;
      this.whoLine.hidden = true;
      this.nickname.value = identity?.nickname ?? '';
      this.code.value = codeInAddress() ?? identity?.code ?? '';
      this.refuse(refusal);
      (this.nickname.value ? this.code : this.nickname).focus();
    }

    refuse(text) {
      this.refusal.textContent = text;
      this.refusal.hidden = text === '';
      this.code.setAttribute('aria-invalid', String(text !== ''));
    }

    joined({nickname, code}) {
      this.form.hidden = true;
      this.whoLine.hidden = false;
      this.who.textContent = `Você é ${nickname} na turma ${code}.`;
    }

    showRound(round) {
      this.roundTitle.textContent = round.open ?
          `Rodada ${round.id}: digite estes valores na imagem` :
          `Rodada ${round.id}`;
      this.roundValues.replaceChildren(...values.map(({key, label}) => element(
          'div', {}, element('dt', {}, label), element('dd', {}, shownValue(key, round[key])))));
      this.roundClosed.hidden = round.open;
    }

    showConnection(online, pending, sent) {
      const total = plural(sent, 'execução enviada', 'execuções enviadas');
      const waiting = plural(pending, 'envio espera', 'envios esperam');
      const later = pending === 1 ? 'será enviado' : 'serão enviados';
      this.connection.classList.toggle('classroom-warning', !online);
      if (online) {
        this.connection.textContent =
            `Conectado à turma: ${total} desta página${pending > 0 ? `; ${waiting}` : ''}.`;
      } else {
        this.connection.textContent = 'Sem conexão com o servidor da turma. ' +
            (pending > 0 ? `${waiting} aqui e ${later} quando ele voltar; nada se perde.` :
                           'As próximas execuções esperam aqui até ele voltar.');
      }
    }

    say(text) {
      this.note.textContent = this.note.textContent === text ? `${text}\u00a0` : text;
      this.note.hidden = false;
    }
  }

  class Classroom {
    #panel;
    #round = null;
    #identity;
    #outbox;
    #seeds;
    #online = true;
    #sending = false;
    #retry = 0;
    #retryTimer = null;
    #sent = 0;
    #hooks;
    #limits;
    #tickets = new figurinhas.classroom.TicketHand(keys.tickets, load, save);
    #dealing = new Set();
    #told = '';  // the round as the other scripts last heard of it
    #guessWanted = false;  // the server deals nothing of this round before the pupil's guess

    constructor(round, hooks, limits) {
      this.#hooks = hooks;
      this.#limits = limits;
      this.#identity = load(keys.identity, null);
      // A pupil id of the page's own making (an older page's) is not one the server knows.
      if (this.#identity && !this.#identity.fromServer) {
        this.#identity.joined = false;
      }
      this.#outbox = load(keys.outbox, []).filter((post) => typeof post?.postId === 'string');
      this.#seeds = load(keys.seeds, {});
      this.#panel = new ClassPanel((nickname, code) => this.#join(nickname, code),
                                   () => this.#panel.askToJoin(this.#identity), limits);
      this.#panel.attach();
      this.#setRound(round);
      if (this.#identity?.joined) {
        this.#panel.joined(this.#identity);
      } else {
        this.#panel.askToJoin(this.#identity);
      }
      this.#showConnection();
      this.#update();
      this.#flush();
      this.#watch();
    }

    #watch() {
      const refresh = () => {
        if (document.visibilityState === 'visible') {
          this.#refreshRound();
        }
      };
      setInterval(refresh, refreshMs);
      document.addEventListener('visibilitychange', refresh);
      addEventListener('online', () => this.#flush());
      document.addEventListener('figurinhas:class-guessed', () => {
        this.#guessWanted = false;
        this.#dealBoth();
      });
    }

    // The other scripts hear of the round whenever it, or who follows it, changes.
    #tell() {
      const joined = this.#identity?.joined === true;
      const detail = {code: joined ? this.#identity.code : null,
                      pupil: joined ? this.#identity.pupil : null, round: this.#round};
      const told = JSON.stringify(detail);
      if (told !== this.#told) {
        this.#told = told;
        document.dispatchEvent(new CustomEvent('figurinhas:class-round', {detail}));
      }
    }

    #update() {
      Object.assign(this.#hooks, {
        joined: Boolean(this.#identity?.joined),
        round: this.#round,
        online: this.#online,
        pending: this.#outbox.length,
        sent: this.#sent,
        tickets: {canvas: this.#tickets.count('canvas'), block: this.#tickets.count('block')},
      });
    }

    // The hand of a kind grows back when it runs low, while the server can be reached.
    async #deal(kind) {
      const round = this.#round;
      if (!this.#identity?.joined || !round.open || this.#dealing.has(kind) ||
          this.#tickets.count(kind) >= fewTickets) {
        return;
      }
      this.#dealing.add(kind);
      try {
        const {pupil, code} = this.#identity;
        const answer = await call('api/tickets', {code, pupil, round: round.id, kind});
        if (answer.status === 200) {
          this.#tickets.add(kind, round.id, answer.body?.tickets);
        } else if (answer.status === 0) {
          this.#setOnline(false);
        } else if (answer.body?.reason === 'guessFirst' && !this.#guessWanted) {
          this.#guessWanted = true;
          document.dispatchEvent(new CustomEvent('figurinhas:class-guess-wanted', {
            detail: {round: round.id, reason: reason(answer, 'Dê seu palpite antes de começar')},
          }));
        }
      } finally {
        this.#dealing.delete(kind);
        this.#update();
      }
    }

    #dealBoth() {
      this.#deal('canvas');
      this.#deal('block');
    }

    // The generator state a canvas run begins from: a dealt one, or '' (the run keeps the
    // program's own, and is not sent).
    dealState() {
      const state = this.#tickets.take('canvas') ?? '';
      this.#deal('canvas');
      this.#update();
      return state;
    }

    // The seed a block with Semente empty runs with; undefined leaves the laboratory's own.
    dealSeed() {
      const seed = this.#tickets.take('block') ?? undefined;
      this.#deal('block');
      this.#update();
      return seed;
    }

    #showConnection() {
      this.#panel.showConnection(this.#online, this.#outbox.length, this.#sent);
      this.#update();
    }

    #setRound(round) {
      const changed = this.#round?.id !== round.id;
      this.#round = round;
      if (changed) {
        this.#guessWanted = false;
      }
      this.#tickets.forRound(round.id);
      this.#dealBoth();
      this.#panel.showRound(round);
      if (changed && round.open) {
        // The laboratory takes the round's values as if the pupil had typed them (so the
        // latest canvas run does not replace them).
        figurinhas.lab.fillValues(round);
      }
      this.#update();
      this.#tell();
    }

    async #refreshRound() {
      const answer = await call('api/class');
      if (answer.status === 200 && wellFormedRound(answer.body?.round)) {
        this.#setRound(answer.body.round);
        this.#setOnline(true);
        if (this.#outbox.length > 0) {
          this.#flush();
        }
      } else if (answer.status === 0) {
        this.#setOnline(false);
      }
    }

    #setOnline(online) {
      this.#online = online;
      this.#showConnection();
    }

    async #join(nicknameTyped, codeTyped) {
      const nickname = nicknameTyped.trim();
      const code = codeTyped.trim().toUpperCase();
      const refusal = nicknameRefusal(nickname, this.#limits.nicknameLength);
      if (refusal) {
        this.#panel.refuse(refusal);
        this.#panel.nickname.focus();
        return;
      }
      const {codeLength} = this.#limits;
      if (!new RegExp(`^[A-Z0-9]{${codeLength}}$`).test(code)) {
        this.#panel.refuse(`O código da turma tem ${codeLength} letras e algarismos: veja-o no quadro.`);
        this.#panel.code.focus();
        return;
      }
      // The id the server gave before, kept; without one the server makes one.
      const asked = this.#identity?.fromServer ? {pupil: this.#identity.pupil} : {};
      const answer = await call('api/join', {code, nickname, ...asked});
      if (answer.status === 0) {
        this.#setOnline(false);
        this.#panel.refuse('O servidor da turma não responde agora: tente de novo daqui a pouco.');
        return;
      }
      this.#setOnline(true);
      if (answer.status !== 200) {
        this.#panel.refuse(reason(answer, answer.status === 403 ?
                                              'Código da turma errado: confira-o no quadro.' :
                                              'O servidor não aceitou este apelido.'));
        return;
      }
      const pupil = answer.body?.pupil;
      if (typeof pupil !== 'string') {
        this.#panel.refuse('O servidor não deu a sua identificação: tente de novo.');
        return;
      }
      this.#identity = {pupil, nickname: answer.body.nickname ?? nickname, code, joined: true,
                        fromServer: true};
      save(keys.identity, this.#identity);
      this.#panel.joined(this.#identity);
      this.#update();
      this.#tell();
      figurinhas.page.focus();
      this.#dealBoth();
      this.#flush();
    }

    // Why a run with these values is not the round's, or '' when it is.
    #differs(parameters) {
      const round = this.#round;
      if (!round.open) {
        return `a rodada ${round.id} está fechada`;
      }
      const other = values.filter(({key}) => parameters[key] !== round[key]);
      if (other.length === 0) {
        return '';
      }
      const listed = other.map(({key, short}) => `${short} ${shownValue(key, parameters[key])} ` +
                                                   `em vez de ${shownValue(key, round[key])}`);
      return `os valores não são os da rodada (${listed.join(', ')})`;
    }

    #notSent(what, why) {
      ++this.#hooks.notSent;
      this.#panel.say(`${what} não foi enviada à turma: ${why}. Ela fica só no seu caderno.`);
    }

    // A run that ended on the picture: its report and the generator's state it began from.
    canvasRun({report, replayState}) {
      const what = `A execução de ${plural(report.packsBought, 'pacote', 'pacotes')}`;
      const why = this.#differs(report);
      const ticket = this.#tickets.ticketFor('canvas', replayState);
      if (why) {
        this.#notSent(what, why);
      } else if (!/^[0-9a-f]{64}$/.test(replayState ?? '')) {
        this.#notSent(what, 'esta versão da página não dá o estado do sorteio que o servidor ' +
                                'precisa para conferi-la');
      } else if (!ticket && this.#guessWanted) {
        this.#notSent(what, guessFirst);
      } else if (!ticket) {
        this.#notSent(what, new URLSearchParams(location.search).has('seed') ?
                                'a semente foi escolhida no endereço (?seed=), e a mesma semente ' +
                                    'dá as mesmas execuções: a turma junta só execuções sorteadas ' +
                                    'pelo servidor' :
                                'o servidor não tinha dado um sorteio para ela quando ela começou');
      } else {
        const sentReport = Object.fromEntries(reportKeys.map((key) => [key, report[key]]));
        this.#enqueue(what, {kind: 'canvas', ticket, replayState, report: sentReport});
      }
    }

    // A finished "Repetir muitas vezes" block: its summary, as the laboratory's worker gave it.
    block(summary) {
      const runs = Number(summary.runs);
      const what = `O experimento de ${plural(runs, 'execução', 'execuções')}`;
      const parameters = Object.fromEntries(values.map(({key}) => [
        key, key === 'packPrice' ? Math.round(Number(summary.parameters[key]) * 100) :
                                   Number(summary.parameters[key]),
      ]));
      const seedKey = `${this.#round.id}:${summary.seed}`;
      const ticket = this.#tickets.ticketFor('block', String(summary.seed));
      const why = this.#differs(parameters) ||
          (summary.group || summary.order ?
               'a turma junta só as execuções de um colecionador sozinho, sem encomenda' :
               '') ||
          (runs > maxBlockRuns ? `a turma recebe no máximo ${grouped(maxBlockRuns)} ` +
                                     'execuções de uma vez' :
                                 '') ||
          (this.#seeds[seedKey] ? `a semente ${summary.seed} já foi enviada nesta rodada, e ` +
                                      'as mesmas execuções não contam duas vezes' :
                                  '') ||
          (ticket ? '' :
                    this.#guessWanted ? guessFirst :
                    summary.seedDrawn ?
                    'o servidor não tinha dado uma semente para ele quando ele começou' :
                    `a semente ${summary.seed} foi escolhida no campo Semente, e a mesma ` +
                        'semente dá as mesmas execuções: a turma junta só execuções de sementes ' +
                        'sorteadas pelo servidor');
      if (why) {
        this.#notSent(what, why);
        return;
      }
      this.#seeds[seedKey] = true;
      save(keys.seeds, this.#seeds);
      this.#enqueue(what, {
        kind: 'block',
        ticket,
        seed: summary.seed,
        runs,
        packsTotal: Number(summary.packsTotal),
        completeCount: Number(summary.completeCount),
      });
    }

    #enqueue(what, post) {
      if (this.#outbox.length >= maxOutbox) {
        this.#notSent(what, 'há envios demais esperando o servidor');
        return;
      }
      this.#outbox.push({postId: randomId(), round: this.#round.id, ...post});
      save(keys.outbox, this.#outbox);
      this.#panel.say(this.#online && this.#identity?.joined ?
                          `${what} vai para a turma.` :
                          `${what} espera aqui e vai para a turma quando for possível.`);
      this.#showConnection();
      this.#flush();
    }

    #retryLater() {
      clearTimeout(this.#retryTimer);
      const wait = retryMs[Math.min(this.#retry, retryMs.length - 1)];
      ++this.#retry;
      this.#retryTimer = setTimeout(() => this.#flush(), wait);
    }

    // Sends the outbox's posts one by one, oldest first; stops at the first that cannot go
    // now and tries again later.
    async #flush() {
      if (this.#sending || !this.#identity?.joined) {
        return;
      }
      this.#sending = true;
      try {
        while (this.#outbox.length > 0) {
          if (!(await this.#send(this.#outbox[0]))) {
            this.#retryLater();
            return;
          }
          this.#outbox.shift();
          save(keys.outbox, this.#outbox);
          this.#showConnection();
        }
        this.#retry = 0;
      } finally {
        this.#sending = false;
      }
    }

    // True when the post is done with (accepted, or refused for good); false to keep it.
    async #send(post) {
      const {pupil, nickname, code} = this.#identity;
      const answer = await call('api/runs', {code, pupil, nickname, ...post});
      const {status} = answer;
      if (status === 0 || status >= 500) {
        this.#setOnline(false);
        return false;
      }
      this.#setOnline(true);
      this.#dealBoth();
      if (status === 200) {
        this.#sent += Number(answer.body?.accepted) || 0;
        this.#showConnection();
        return true;
      }
      if (status === 429) {
        return false;
      }
      if (status === 403) {
        this.#identity.joined = false;
        save(keys.identity, this.#identity);
        this.#update();
        this.#tell();
        this.#panel.askToJoin(this.#identity, reason(answer, 'O código da turma não confere: ' +
                                                                 'digite o código do quadro.'));
        return false;
      }
      ++this.#hooks.refused;
      this.#panel.say(`O servidor não aceitou uma execução: ${
          reason(answer, 'ela não confere')}. Ela fica só no seu caderno.`);
      if (status === 409) {
        this.#refreshRound();
      }
      return true;
    }
  }

  async function start() {
    // Runs that finish before the server has answered wait for its answer.
    const early = [];
    let take = (kind, detail) => early.push([kind, detail]);
    document.addEventListener('figurinhas:run', (event) => take('run', event.detail));
    figurinhas.lab.onBlockEnded((summary) => take('block', summary));
    const answer = await call('api/class');
    if (answer.status !== 200 || answer.body?.classroom !== 1 ||
        !wellFormedRound(answer.body.round)) {
      take = () => {};
      return;
    }
    const hooks = {notSent: 0, refused: 0};
    figurinhasTest.classroom = hooks;
    const limits = {
      nicknameLength: Number.isSafeInteger(answer.body.nicknameLength) ? answer.body.nicknameLength : 24,
      codeLength: Number.isSafeInteger(answer.body.codeLength) ? answer.body.codeLength : 6,
    };
    const classroom = new Classroom(answer.body.round, hooks, limits);
    // Canvas runs and blocks with Semente empty take the randomness the server dealt.
    figurinhas.page.dealStatesWith(() => classroom.dealState());
    figurinhas.lab.drawSeedsWith(() => classroom.dealSeed());
    take = (kind, detail) => (kind === 'run' ? classroom.canvasRun(detail) :
                                               classroom.block(detail));
    early.forEach(([kind, detail]) => take(kind, detail));
  }

  // A page opened from a folder asks nothing.
  if (location.protocol === 'http:' || location.protocol === 'https:') {
    start();
  }
}
