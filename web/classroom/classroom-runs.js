// Whether a run the pupil made goes to the class, and why not when it does not: the class
// pools only runs of the open round's values whose randomness the server dealt (a canvas
// run's generator state, a block's seed, each named by its ticket). A run that does not go
// stays in the pupil's record, and the panel says why.
'use strict';

// A block of its own: its names stay out of the page's.
{
  const {keys, values, shownValue, grouped, plural, load, save} = figurinhas.classroom.kit;
  const maxBlockRuns = 100_000;
  const reportKeys = [
    'albumSize', 'packSize', 'gluedCount', 'packLimit', 'packPrice', 'packsBought', 'totalCost',
    'newCount', 'repeatedCount', 'missingCount', 'albumComplete',
  ];

  // Why a run with these values is not the round's, or '' when it is.
  function differs(round, parameters) {
    if (!round?.open) {
      return 'nenhuma rodada está aberta agora';
    }
    const other = values.filter(({key}) => parameters[key] !== round[key]);
    if (other.length === 0) {
      return '';
    }
    const listed = other.map(({key, short}) => `${short} ${shownValue(key, parameters[key])} ` +
                                                 `em vez de ${shownValue(key, round[key])}`);
    return `os valores não são os da rodada (${listed.join(', ')})`;
  }

  const guessFirst =
      'a rodada pede o seu palpite antes das execuções: dê seu palpite antes de começar';

  class RunChecks {
    #tickets;
    #seeds = load(keys.seeds, {});

    #guessWanted;

    // guessWanted(): whether the server deals this round's tickets only after the guess.
    constructor(tickets, guessWanted) {
      this.#tickets = tickets;
      this.#guessWanted = guessWanted;
    }

    // A run that ended on the picture: {what, post} to send, or {what, why} not to.
    canvas(round, {report, replayState}) {
      const what = {text: `A execução de ${plural(report.packsBought, 'pacote', 'pacotes')}`, feminine: true};
      const why = differs(round, report);
      const ticket = this.#tickets.ticketFor('canvas', replayState);
      if (why) {
        return {what, why};
      }
      if (!/^[0-9a-f]{64}$/.test(replayState ?? '')) {
        return {what, why: 'esta versão da página não dá o estado do sorteio que o servidor ' +
                               'precisa para conferi-la'};
      }
      if (!ticket && this.#guessWanted()) {
        return {what, why: guessFirst};
      }
      if (!ticket) {
        return {what, why: new URLSearchParams(location.search).has('seed') ?
                               'a semente foi escolhida no endereço (?seed=), e a mesma semente ' +
                                   'dá as mesmas execuções: a turma junta só execuções sorteadas ' +
                                   'pelo servidor' :
                               'o servidor não tinha dado um sorteio para ela quando ela começou'};
      }
      const sentReport = Object.fromEntries(reportKeys.map((key) => [key, report[key]]));
      return {what, post: {kind: 'canvas', round: round.id, ticket, replayState, report: sentReport}};
    }

    // A finished "Repetir muitas vezes" block, as the laboratory's worker summed it up.
    block(round, summary) {
      const runs = Number(summary.runs);
      const what = {text: `O experimento de ${plural(runs, 'execução', 'execuções')}`, feminine: false};
      const parameters = Object.fromEntries(values.map(({key}) => [
        key, key === 'packPrice' ? Math.round(Number(summary.parameters[key]) * 100) :
                                   Number(summary.parameters[key]),
      ]));
      const seedKey = `${round?.id}:${summary.seed}`;
      const ticket = this.#tickets.ticketFor('block', String(summary.seed));
      const why = differs(round, parameters) ||
          (summary.group || summary.order ?
               'a turma junta só as execuções de um colecionador sozinho, sem encomenda' : '') ||
          (runs > maxBlockRuns ?
               `a turma recebe no máximo ${grouped(maxBlockRuns)} execuções de uma vez` : '') ||
          (this.#seeds[seedKey] ? `a semente ${summary.seed} já foi enviada nesta rodada, e ` +
                                      'as mesmas execuções não contam duas vezes' : '') ||
          (ticket ? '' :
                    this.#guessWanted() ? guessFirst :
                    summary.seedDrawn ?
                    'o servidor não tinha dado uma semente para ele quando ele começou' :
                    `a semente ${summary.seed} foi escolhida no campo Semente, e a mesma ` +
                        'semente dá as mesmas execuções: a turma junta só execuções de sementes ' +
                        'sorteadas pelo servidor');
      if (why) {
        return {what, why};
      }
      this.#seeds[seedKey] = true;
      save(keys.seeds, this.#seeds);
      return {what, post: {
        kind: 'block', round: round.id, ticket, seed: summary.seed, runs,
        packsTotal: Number(summary.packsTotal), completeCount: Number(summary.completeCount),
      }};
    }
  }

  // "A execução … não foi enviada … Ela fica", "O experimento … não foi enviado … Ele fica".
  const notSentText = ({text, feminine}, why) =>
      `${text} não foi ${feminine ? 'enviada' : 'enviado'} à turma: ${why}. ` +
      `${feminine ? 'Ela' : 'Ele'} fica só no seu caderno.`;

  Object.assign(figurinhas.classroom, {RunChecks, notSentText});
}
