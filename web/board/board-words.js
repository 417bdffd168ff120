// The board's figures in words, for a class that reads "±" as a margin of error: the pooled
// mean with its 95 % interval and the exact mean at the same decimals, the share of complete
// albums beside its exact probability, and what became of the runs the server dealt.
'use strict';

// Read by board.js; nothing in it changes.
const boardWords = (() => {
  // The normal distribution's 97.5 % point: mean ± z·(standard error) holds 95 %.
  const z95 = 1.959963984540054;
  const number = new Intl.NumberFormat('pt-BR');
  const fixed = (value, digits) => new Intl.NumberFormat(
      'pt-BR', {minimumFractionDigits: digits, maximumFractionDigits: digits}).format(value);
  const percent = (share) => `${fixed(100 * share, 1)} %`;
  const plural = (n, one, many) => `${number.format(n)} ${n === 1 ? one : many}`;

  // Decimals enough for the interval's half-width to show two digits that mean something.
  function digitsFor(halfWidth) {
    if (!(halfWidth > 0)) {
      return 1;
    }
    return Math.min(3, Math.max(1, 1 - Math.floor(Math.log10(halfWidth))));
  }

  // {mean, interval, exact}: "104,56", "(entre 104,21 e 104,91 com 95 % de confiança)",
  // "exata: 104,52".
  function meanLine({runs, pooled}) {
    const hasExact = Number.isFinite(pooled?.exactMean);
    if (!(runs > 0) || !Number.isFinite(pooled?.meanPacks)) {
      return {mean: '–', interval: '', exact: hasExact ? `exata: ${fixed(pooled.exactMean, 1)}` : ''};
    }
    const half = runs > 1 && Number.isFinite(pooled.standardError) ? z95 * pooled.standardError : 0;
    const digits = digitsFor(half);
    const m = pooled.meanPacks;
    return {
      mean: fixed(m, digits),
      interval: half > 0 ?
          `(entre ${fixed(m - half, digits)} e ${fixed(m + half, digits)} com 95 % de confiança)` :
          '(uma execução só ainda não dá um intervalo)',
      exact: hasExact ? `exata: ${fixed(pooled.exactMean, digits)}` : '',
    };
  }

  // For a round whose album may stay incomplete within its pack limit; '' otherwise.
  function completeLine({runs, pooled}) {
    if (!(runs > 0) || pooled?.surelyCompletes !== false ||
        !Number.isFinite(pooled.completeProbability)) {
      return '';
    }
    return `Álbuns completos: ${percent(pooled.completeRuns / runs)} das execuções ` +
        `(probabilidade exata: ${percent(pooled.completeProbability)}).`;
  }

  // What became of the runs the server dealt; '' before it dealt any.
  function ticketsLine(tickets) {
    if (!(tickets?.dealt > 0)) {
      return '';
    }
    const lost = tickets.abandoned;
    const back = `${plural(lost, 'sorteio dado pelo servidor não voltou',
                           'sorteios dados pelo servidor não voltaram')}`;
    const pooled = tickets.abandonedPooled > 0 ?
        `; o próprio servidor jogou ${plural(tickets.abandonedPooled, 'execução', 'execuções')} ` +
            'deles e as juntou às da turma, para que deixar de enviar as longas não mude a média' :
        '';
    return `${back}${pooled}.`.replace(/^./, (c) => c.toUpperCase());
  }

  // A pupil's "started / sent": the server's draws they began (returned or abandoned) and
  // those that came back with their run.
  function startedSent(tickets) {
    if (!tickets) {
      return '–';
    }
    return `${number.format(tickets.returned + tickets.abandoned)} / ` +
        `${number.format(tickets.returned)}`;
  }

  // When the pupil's page was last heard from: "agora" while it follows the class, "saiu" and
  // on a line of its own "há 3 min" once it closed, "há 40 s" between; "–" when not since
  // the server started. The time never breaks within itself.
  function seenText({here, left, seenAgo}) {
    if (here) {
      return 'agora';
    }
    if (!Number.isFinite(seenAgo) || seenAgo < 0) {
      return '–';
    }
    const [count, unit] = seenAgo < 60 ? [seenAgo, 's'] :
        seenAgo < 3600 ? [Math.floor(seenAgo / 60), 'min'] : [Math.floor(seenAgo / 3600), 'h'];
    const ago = `há\u00a0${number.format(count)}\u00a0${unit}`;
    return left ? `saiu\n${ago}` : ago;
  }

  return Object.freeze({meanLine, completeLine, ticketsLine, startedSent, seenText});
})();
