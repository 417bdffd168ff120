// The relative frequencies of the packs bought, as bars, with the exact distribution as a
// line over them: the board's chart of the class's runs and the laboratory's of the record.
// Each bar carries what it shows (data-packs, the first pack count of its bar, data-width
// of them, data-count runs), so a test reads the chart's figures rather than its pixels.
// The board's round with guesses adds the class's guesses as a second series of bars beside
// the runs' (data-guesses of them in each), with their median and the exact mean as
// vertical lines (data-role guess-median and exact-mean, data-value the figure).
//
//   const chart = figurinhas.shared.frequencyChart(svg);
//   chart.show({title, histogram: [[packs, runs]...], exact: [[packs, probability]...],
//               barsLabel: 'turma',
//               guesses: {histogram: [[packs, pupils]...], median, exactMean}});
'use strict';

// A block of its own: its names stay out of the page's.
{
  const {Chart, shape, roundTicks, decimalsOf, numberFormat} = figurinhas.shared.chartKit;
  const whole = new Intl.NumberFormat('pt-BR');
  const runsText = (n) => (n === 0 ? 'nenhuma execução ainda' :
                                     `${whole.format(n)} ${n === 1 ? 'execução' : 'execuções'}`);
  const guessesText = (n) => `${whole.format(n)} ${n === 1 ? 'palpite' : 'palpites'}`;
  const tenths = new Intl.NumberFormat('pt-BR', {maximumFractionDigits: 1});
  const total = (pairs) => pairs.reduce((sum, [, count]) => sum + count, 0);

  // The fewest packs a bar holds so that bars stay at least a few pixels wide: 1, 2, 5, 10...
  function barWidth(lo, hi, pixels) {
    for (let width = 1; ; width *= 10) {
      for (const m of [1, 2, 5]) {
        if (pixels / Math.ceil((hi - lo + 1) / (m * width)) >= 4) {
          return m * width;
        }
      }
    }
  }

  // The pairs' values summed over bars `width` packs wide, aligned on multiples of it.
  function binned(pairs, width) {
    const bins = new Map();
    for (const [packs, value] of pairs) {
      const first = Math.floor(packs / width) * width;
      bins.set(first, (bins.get(first) ?? 0) + value);
    }
    return bins;
  }

  // A legend's sample: a bar's colour, or a line's.
  const barMark = (d, colour) => (x, y, w) => d.add(shape('rect', {
    x, y: y - d.font * 0.4, width: w, height: d.font * 0.8, fill: colour}));
  const lineMark = (d, colour) => (x, y, w) => d.add(shape('line', {
    x1: x, x2: x + w, y1: y, y2: y, stroke: colour, 'stroke-width': 4}));

  // The legend: the runs' bars, the exact distribution, and the guesses' bars; each of the
  // two figures (the dashed lines) is named beside the series it belongs to, so that the
  // guesses take one line of the legend at most.
  function legendEntries(d, {barsLabel, runs, guesses}) {
    const mean = Number.isFinite(guesses?.exactMean) ? `, média ${tenths.format(guesses.exactMean)}` : '';
    const entries = [
      {mark: barMark(d, d.colours.bar), text: `${barsLabel} (${runsText(runs)})`},
      {mark: lineMark(d, d.colours.line), text: `distribuição exata${mean}`},
    ];
    if (guesses) {
      const median = Number.isFinite(guesses.median) ? `, mediana ${tenths.format(guesses.median)}` : '';
      entries.push({mark: barMark(d, d.colours.guess),
                    text: `${guessesText(total(guesses.histogram ?? []))}${median}`});
    }
    return entries;
  }

  // A figure as a vertical dashed line across the plot, at the packs it names.
  function figureLine(d, area, x, colour, role, value) {
    d.add(shape('line', {x1: x.toFixed(2), x2: x.toFixed(2), y1: area.top, y2: area.bottom,
                         stroke: colour, 'stroke-width': Math.max(3, d.font / 6),
                         'stroke-dasharray': `${d.font * 0.5} ${d.font * 0.3}`,
                         'data-role': role, 'data-value': value}));
  }

  function draw(d, {title, histogram = [], exact = [], barsLabel = 'execuções', guesses = null}) {
    const f = d.font;
    const runs = total(histogram);
    const guessed = guesses?.histogram ?? [];
    const pupils = total(guessed);
    let top = d.title(title, 0);
    top = d.legend(legendEntries(d, {barsLabel, runs, guesses}), top);
    const packs = [...histogram, ...exact, ...guessed].map(([p]) => p);
    if (packs.length === 0) {
      return;
    }
    const lo = Math.min(...packs);
    const hi = Math.max(...packs);
    const area = {top: top + f * 1.6, bottom: d.height - f * 3.1, left: 0, right: d.width - f};
    // The widest label of the vertical axis decides where the plot begins.
    const rough = {left: f * 4, right: area.right};
    const width = barWidth(lo, hi, rough.right - rough.left);
    const bars = binned(histogram, width);
    const guessBars = binned(guessed, width);
    const line = binned(exact, width);
    const first = Math.floor(lo / width) * width;
    const last = Math.floor(hi / width) * width + width;
    const highest = Math.max(...[...bars.values()].map((c) => c / runs),
                             ...[...guessBars.values()].map((c) => c / pupils), ...line.values(), 1e-9);
    const yTicks = roundTicks(0, highest * 1.05, Math.max(2, Math.floor((area.bottom - area.top) / (f * 1.6))));
    const yTop = Math.max(highest * 1.05, yTicks.ticks.at(-1));
    const percent = numberFormat(decimalsOf(yTicks.step * 100));
    const yLabel = (value) => `${percent.format(value * 100)} %`;
    area.left = f * 1.2 + Math.max(...yTicks.ticks.map((v) => d.textWidth(yLabel(v))));
    const xAt = (value) => area.left + (area.right - area.left) * (value - first) / (last - first);
    const yAt = (value) => area.bottom - (area.bottom - area.top) * value / yTop;
    const labelRoom = d.textWidth(whole.format(hi)) + f * 1.5;
    const xTicks = roundTicks(first, last, Math.max(2, Math.floor((area.right - area.left) / labelRoom)));
    // A tick names pack counts: with bars wider than one pack it sits at the bar's middle.
    const tickAt = (value) => xAt(width === 1 ? value + 0.5 : value);
    d.axes(area,
           {ticks: xTicks.ticks.filter((v) => Number.isInteger(v) && v >= first && v < last),
            at: tickAt, label: (v) => whole.format(v), title: 'pacotes comprados'},
           {ticks: yTicks.ticks, at: yAt, label: yLabel,
            title: (guesses ? '% das execuções e dos palpites' : '% das execuções') +
                (width === 1 ? '' : `, de ${width} em ${width} pacotes`)});
    const gap = (xAt(width) - xAt(0)) > 6 ? 1 : 0;
    // With guesses each bar's room is shared: the runs' bar on the left, the guesses' on the
    // right.
    const share = guesses ? 0.5 : 1;
    const barsOf = (series, count, side, fill, figure) => {
      for (const [start, n] of [...series].sort(([a], [b]) => a - b)) {
        const y = yAt(n / count);
        const room = (xAt(start + width) - xAt(start)) * share;
        d.add(shape('rect', {
          x: (xAt(start) + side * room + gap / 2).toFixed(2), y: y.toFixed(2),
          width: Math.max(room - gap, 1).toFixed(2),
          height: (area.bottom - y).toFixed(2), fill,
          'data-packs': start, 'data-width': width, [figure]: n,
        }));
      }
    };
    barsOf(bars, runs, 0, d.colours.bar, 'data-count');
    barsOf(guessBars, pupils, 1, d.colours.guess, 'data-guesses');
    // A count of packs p spans [p, p + 1) of the axis: a figure sits where its value falls.
    if (Number.isFinite(guesses?.median)) {
      figureLine(d, area, xAt(guesses.median + 0.5), d.colours.guess, 'guess-median', guesses.median);
    }
    if (guesses && Number.isFinite(guesses.exactMean)) {
      figureLine(d, area, xAt(guesses.exactMean + 0.5), d.colours.line, 'exact-mean', guesses.exactMean);
    }
    const points = [...line].sort(([a], [b]) => a - b)
                       .map(([start, p]) => `${xAt(start + width / 2).toFixed(1)},${yAt(p).toFixed(1)}`);
    d.add(shape('polyline', {points: points.join(' '), fill: 'none', stroke: d.colours.line,
                             'stroke-width': Math.max(3, f / 6), 'stroke-linejoin': 'round',
                             'data-role': 'exact'}));
  }

  figurinhas.shared.frequencyChart = (svg) => new Chart(svg, draw);
}
