// The page in a class: when a class server (`figurinhas classroom`) serves it, the pupil
// joins with a nickname and the class code, follows the round the class is on, and every
// run made with its values goes to the class pool. Opened from a folder or from a plain
// server, the page asks once, hears that it is not a class server, and nothing changes.
//
// The concerns are scripts of their own, under figurinhas.classroom: the shared kit
// (classroom-kit.js), the join form (classroom-join.js), the panel (classroom-panel.js),
// the tickets in hand (classroom-tickets.js), the checks of a run (classroom-runs.js), the
// outbox (classroom-outbox.js), following the class (classroom-follow.js) and typing the
// round's values into the picture (classroom-values.js). This one ties them together.
//
// The server deals every run's randomness: a canvas run begins from a generator state it
// gave (through figurinhas.page.dealStatesWith) and a laboratory block with Semente empty
// from a seed it gave, each named by its ticket in the post.
//
// Whenever the page joins, or the round it follows opens, closes or changes, it tells the
// page's other scripts: document's 'figurinhas:class-round', detail {code, pupil, round}
// (round as /api/class gives it, or null).
'use strict';

// A block of its own: its names stay out of the page's.
{
  const classroom = figurinhas.classroom;
  const {keys, load, save, call, reason, plural, waitText, wellFormedRound} = classroom.kit;
  // A hand is asked to grow back when it holds fewer than this; the server deals a few.
  const fewTickets = 2;
  const refreshMs = 15_000;

  const sameRound = (a, b) => a?.id === b?.id && a?.open === b?.open;

  class Classroom {
    #panel;
    #round = null;
    #sawOpen = false;
    #identity;
    #online = true;
    #sent = 0;
    #hooks;
    #tickets = new classroom.TicketHand(keys.tickets, load, save);
    #guessWanted = false;  // the server deals nothing of this round before the pupil's guess
    #told = '';  // the round as the other scripts last heard of it
    #checks = new classroom.RunChecks(this.#tickets, () => this.#guessWanted);
    #outbox;
    #follower;
    #removals = null;
    #dealing = new Set();
    #started = false;

    constructor(round, hooks, limits) {
      this.#hooks = hooks;
      this.#identity = load(keys.identity, null);
      // A pupil id of the page's own making (an older page's) is not one the server knows.
      if (this.#identity && !this.#identity.fromServer) {
        this.#identity.joined = false;
      }
      this.#outbox = new classroom.Outbox({
        online: (online) => this.#setOnline(online),
        sent: (accepted) => this.#sentRuns(accepted),
        held: (seconds) => this.#panel.say(
            `Envios demais neste minuto: o próximo vai ${waitText(seconds)}. Nada se perde.`),
        refusedIdentity: (answer, post) => this.#refusedIdentity(answer, post.code),
        refused: (answer) => {
          ++this.#hooks.refused;
          this.#panel.say(`O servidor não aceitou uma execução: ${
              reason(answer, 'ela não confere')}. Ela fica só no seu caderno.`);
        },
      });
      this.#follower = new classroom.Follower({
        state: (body) => this.#heard(body),
        refused: (answer) => this.#refusedIdentity(answer, this.#identity?.code),
        online: (online) => this.#setOnline(online),
      });
      this.#panel = new classroom.ClassPanel(limits, {
        join: (typed) => this.#join(typed),
        cancelRename: () => this.#panel.joined(this.#identity),
        rename: () => this.#panel.askToJoin({...this.#identity, renaming: true}),
        otherPupil: () => this.#otherPupil(),
        useValues: () => this.#useValues(),
      });
      this.#panel.attach();
      this.#setRound(round);
      if (this.#identity?.joined) {
        this.#begin();
      } else {
        this.#panel.askToJoin(this.#identity ?? {});
      }
      this.#showConnection();
      this.#watch();
      this.#started = true;
    }

    // A page not joined yet looks at the round now and then; a joined one follows it.
    #watch() {
      const refresh = () => {
        if (document.visibilityState === 'visible' && !this.#identity?.joined) {
          this.#refreshRound();
        }
      };
      setInterval(refresh, refreshMs);
      document.addEventListener('visibilitychange', refresh);
      addEventListener('online', () => this.#outbox.flush());
      document.addEventListener('figurinhas:class-guessed', () => {
        this.#guessWanted = false;
        this.#dealBoth();
      });
    }

    async #refreshRound() {
      const answer = await call('api/class');
      if (answer.status === 200 && answer.body?.classroom === 1) {
        this.#setRound(wellFormedRound(answer.body.round) ? answer.body.round : null);
        this.#setOnline(true);
      } else if (answer.status === 0) {
        this.#setOnline(false);
      }
    }

    #update() {
      Object.assign(this.#hooks, {
        joined: Boolean(this.#identity?.joined),
        pupil: this.#identity?.pupil ?? null,
        round: this.#round,
        online: this.#online,
        pending: this.#outbox.length,
        sent: this.#sent,
        tickets: {canvas: this.#tickets.count('canvas'), block: this.#tickets.count('block')},
      });
    }

    // The other scripts hear of the round whenever it, or who follows it, changes: its
    // guesses revealed too, which leave its id and whether it is open as they were.
    #tell() {
      const joined = this.#identity?.joined;
      const detail = {
        code: joined ? this.#identity.code : null,
        pupil: joined ? this.#identity.pupil : null,
        round: this.#round,
      };
      const told = JSON.stringify(detail);
      if (told !== this.#told) {
        this.#told = told;
        document.dispatchEvent(new CustomEvent('figurinhas:class-round', {detail}));
      }
    }

    // The pupil is in the class on this page: the panel says who, the page follows the
    // class, and the posts waiting go.
    #begin() {
      this.#panel.joined(this.#identity);
      this.#tickets.forRound(this.#round?.id ?? null, this.#identity.pupil);
      this.#follower.start(this.#identity);
      this.#outbox.resume(this.#identity);
      this.#dealBoth();
      this.#update();
      this.#tell();
    }

    // The round the class is on (null: none open), from the stream, the poll or /api/class.
    #setRound(round) {
      const changed = !sameRound(this.#round, round);
      const closed = this.#sawOpen && !round?.open;
      this.#sawOpen = this.#sawOpen || round?.open === true;
      const opened = round?.open && this.#round?.id !== round.id;
      this.#round = round;
      if (this.#identity?.joined) {
        this.#tickets.forRound(round?.id ?? null, this.#identity.pupil);
      }
      this.#panel.showRound(round, closed);
      if (changed && this.#started && this.#identity?.joined) {
        // What was said of the latest run belongs to the round before.
        this.#panel.say(opened ? `O professor abriu a rodada ${round.id}: os valores estão acima.` :
                                 'O professor fechou a rodada.');
      }
      if (opened) {
        // The laboratory takes the round's values as if the pupil had typed them (so the
        // latest canvas run does not replace them).
        figurinhas.lab.fillValues(round);
      }
      this.#update();
      if (changed) {
        this.#guessWanted = false;
        this.#dealBoth();
      }
      this.#tell();
    }

    // What the stream or the poll said of the class.
    #heard(body) {
      if (typeof body.code === 'string' && body.code !== this.#identity?.code) {
        this.#refusedIdentity({status: 410, body: null}, this.#identity?.code);
        return;
      }
      this.#setRound(wellFormedRound(body.round) ? body.round : null);
      if (Array.isArray(body.removedFrom)) {
        this.#runsTakenOut(body.removedFrom);
      } else if (this.#removals !== null && body.removals !== this.#removals) {
        this.#askIfTakenOut();
      }
      this.#removals = body.removals;
    }

    async #askIfTakenOut() {
      const {code, pupil} = this.#identity;
      const answer = await call('api/pupil', {code, pupil});
      if (answer.status === 200 && Array.isArray(answer.body?.removedFrom)) {
        this.#runsTakenOut(answer.body.removedFrom);
      }
    }

    // The rounds the teacher took this pupil's runs out of; the page says so of new ones.
    #runsTakenOut(rounds) {
      const known = new Set(this.#identity.removedFrom ?? []);
      const fresh = rounds.filter((round) => !known.has(round));
      if (fresh.length === 0) {
        return;
      }
      this.#identity.removedFrom = rounds;
      save(keys.identity, this.#identity);
      this.#panel.say(`O professor tirou do quadro as suas execuções da rodada ${fresh.join(', ')}. ` +
                      'Elas continuam no seu caderno, e as próximas vão para a turma.');
    }

    // The class code or the pupil no longer holds (a class that ended: a 410, or a stream
    // that speaks of another code): the page says so and asks to join again. Posts of that
    // class can go nowhere; their runs stay in the record.
    #refusedIdentity(answer, code) {
      const dropped = this.#outbox.dropClass(code);
      const lost = dropped === 0 ? '' :
          ` ${plural(dropped, 'envio dessa turma não foi', 'envios dessa turma não foram')} para ` +
              'o quadro; as execuções ficam no seu caderno.';
      if (!this.#identity?.joined || code !== this.#identity.code) {
        if (this.#identity?.joined) {
          this.#outbox.resume(this.#identity);
        }
        if (dropped > 0) {
          this.#panel.say(`A turma ${code} terminou.${lost}`);
        }
        return;
      }
      this.#follower.stop();
      this.#identity.joined = false;
      save(keys.identity, this.#identity);
      const why = answer.status === 403 ?
          `O código ${code} não é mais o desta turma: o professor pode ter começado outra.` :
          `A turma ${code} terminou: o professor começou outra.`;
      this.#panel.askToJoin({nickname: this.#identity.nickname,
                             refusal: `${why} Digite o código que está no quadro agora.${lost}`});
      this.#setRound(null);
      this.#showConnection();
      this.#tell();
    }

    // "Sou outro aluno": this pupil leaves this page (their runs stay in the class under
    // their nickname, and their posts still waiting go as theirs), and the next one joins.
    #otherPupil() {
      const {nickname, code} = this.#identity;
      this.#follower.stop({leaving: true});
      this.#identity = null;
      save(keys.identity, null);
      this.#tickets.forRound(this.#round?.id ?? null, null);
      this.#sent = 0;
      // The class is the same: the next pupil types only a nickname.
      this.#panel.askToJoin({code});
      this.#panel.say(`${nickname} saiu desta página; as execuções com esse apelido continuam na ` +
                      'turma. Agora outro aluno pode entrar.');
      this.#showConnection();
      this.#tell();
    }

    async #useValues() {
      const why = await classroom.typeRoundValues(this.#round);
      // The keyboard goes back to the picture, whose Enter runs them.
      figurinhas.page.canvas.focus({preventScroll: true});
      this.#panel.say(why ? `Os valores da rodada não foram digitados: ${why}.` :
                            'Os valores da rodada estão no formulário da imagem: aperte Enter ' +
                                'para executar.');
      ++this.#hooks.valuesTyped;
    }

    // The hand of a kind grows back when it runs low, while the server can be reached.
    async #deal(kind) {
      const round = this.#round;
      if (!this.#identity?.joined || !round?.open || this.#dealing.has(kind) ||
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
        } else if (answer.status === 403 || answer.status === 410) {
          this.#refusedIdentity(answer, code);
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

    #setOnline(online) {
      this.#online = online;
      this.#showConnection();
    }

    #sentRuns(accepted) {
      this.#sent += accepted;
      this.#showConnection();
      if (accepted > 0) {
        this.#dealBoth();
      }
    }

    async #join({nickname, code}) {
      const form = this.#panel.join;
      const renaming = form.renaming && this.#identity?.joined;
      // The id the server gave this page's pupil before, kept; without one it makes one.
      const asked = this.#identity?.fromServer ? {pupil: this.#identity.pupil} : {};
      const answer = await call('api/join', {code: renaming ? this.#identity.code : code, nickname, ...asked});
      if (answer.status === 0) {
        this.#setOnline(false);
        form.refuse('O servidor da turma não responde agora: tente de novo daqui a pouco.');
        return;
      }
      this.#setOnline(true);
      const pupil = answer.body?.pupil;
      if (answer.status !== 200 || typeof pupil !== 'string') {
        this.#joinRefused(answer);
        return;
      }
      const samePupil = pupil === this.#identity?.pupil;
      this.#identity = {
        pupil, nickname: answer.body.nickname ?? nickname, code: renaming ? this.#identity.code : code,
        joined: true, fromServer: true, removedFrom: samePupil ? this.#identity.removedFrom ?? [] : [],
      };
      save(keys.identity, this.#identity);
      this.#begin();
      figurinhas.page.focus();
    }

    #joinRefused(answer) {
      const form = this.#panel.join;
      const words = {
        200: 'O servidor não deu a sua identificação: tente de novo.',
        403: 'Esse não é o código desta turma. Confira no quadro as letras e os algarismos e ' +
            'digite de novo.',
        410: 'Essa turma já terminou: digite o código que está no quadro agora.',
      };
      if (answer.status === 429 && answer.wait > 0) {
        form.refuse(`Códigos errados demais deste endereço: espere até poder tentar de novo, ${
            waitText(answer.wait)}, e confira o código no quadro.`);
      } else if (words[answer.status]) {
        form.refuse(words[answer.status]);
      } else {
        form.refuse(reason(answer, 'O servidor não aceitou este apelido.'), form.nickname);
      }
    }

    #notSent(what, why) {
      ++this.#hooks.notSent;
      this.#panel.say(classroom.notSentText(what, why));
    }

    #enqueue({what, post}) {
      if (!this.#outbox.add(post, this.#identity ?? {})) {
        this.#notSent(what, 'há envios demais esperando o servidor');
        return;
      }
      this.#panel.say(this.#online && this.#identity?.joined ?
                          `${what.text} vai para a turma.` :
                          `${what.text} espera aqui e vai para a turma quando for possível.`);
      this.#showConnection();
    }

    #take({what, why, post}) {
      if (why) {
        this.#notSent(what, why);
      } else {
        this.#enqueue({what, post});
      }
    }

    // A run that ended on the picture: its report and the generator's state it began from.
    canvasRun(detail) {
      this.#take(this.#checks.canvas(this.#round, detail));
    }

    // A finished "Repetir muitas vezes" block: its summary, as the laboratory's worker gave it.
    block(summary) {
      this.#take(this.#checks.block(this.#round, summary));
    }
  }

  async function start() {
    // Runs that finish before the server has answered wait for its answer.
    const early = [];
    let take = (kind, detail) => early.push([kind, detail]);
    document.addEventListener('figurinhas:run', (event) => take('run', event.detail));
    figurinhas.lab.onBlockEnded((summary) => take('block', summary));
    const answer = await call('api/class');
    const round = answer.body?.round;
    if (answer.status !== 200 || answer.body?.classroom !== 1 ||
        (round !== null && !wellFormedRound(round))) {
      take = () => {};
      return;
    }
    const hooks = {notSent: 0, refused: 0, valuesTyped: 0};
    figurinhasTest.classroom = hooks;
    const limits = {
      nicknameLength: Number.isSafeInteger(answer.body.nicknameLength) ? answer.body.nicknameLength : 24,
      codeLength: Number.isSafeInteger(answer.body.codeLength) ? answer.body.codeLength : 6,
    };
    const page = new Classroom(round, hooks, limits);
    // Canvas runs and blocks with Semente empty take the randomness the server dealt.
    figurinhas.page.dealStatesWith(() => page.dealState());
    figurinhas.lab.drawSeedsWith(() => page.dealSeed());
    take = (kind, detail) => (kind === 'run' ? page.canvasRun(detail) : page.block(detail));
    early.forEach(([kind, detail]) => take(kind, detail));
  }

  // A page opened from a folder asks nothing.
  if (location.protocol === 'http:' || location.protocol === 'https:') {
    start();
  }
}
