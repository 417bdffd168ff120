// The relative frequencies of the packs bought, as bars, with the exact distribution as a
// line over them: the board's chart of the class's runs and the laboratory's of the record.
// Each bar carries what it shows (data-packs, the first pack count of its bar, data-width
// of them, data-count runs), so a test reads the chart's figures rather than its pixels.
//
//   const chart = figurinhas.shared.frequencyChart(svg);
//   chart.show({title, histogram: [[packs, runs]...], exact: [[packs, probability]...],
//               barsLabel: 'turma'});
'use strict';

// A block of its own: its names stay out of the page's.
{
  const {Chart, shape, roundTicks, decimalsOf, numberFormat} = figurinhas.shared.chartKit;
  const whole = new Intl.NumberFormat('pt-BR');
  const runsText = (n) => (n === 0 ? 'nenhuma execução ainda' :
                                     `${whole.format(n)} ${n === 1 ? 'execução' : 'execuções'}`);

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

  function draw(d, {title, histogram = [], exact = [], barsLabel = 'execuções'}) {
    const f = d.font;
    const runs = histogram.reduce((sum, [, count]) => sum + count, 0);
    let top = d.title(title, 0);
    top = d.legend([
      {mark: (x, y, w) => d.add(shape('rect', {x, y: y - f * 0.4, width: w, height: f * 0.8,
                                               fill: d.colours.bar})),
       text: `${barsLabel} (${runsText(runs)})`},
      {mark: (x, y, w) => d.add(shape('line', {x1: x, x2: x + w, y1: y, y2: y,
                                               stroke: d.colours.line, 'stroke-width': 4})),
       text: 'distribuição exata'},
    ], top);
    const packs = [...histogram, ...exact].map(([p]) => p);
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
    const line = binned(exact, width);
    const first = Math.floor(lo / width) * width;
    const last = Math.floor(hi / width) * width + width;
    const highest = Math.max(...[...bars.values()].map((c) => c / runs), ...line.values(), 1e-9);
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
            title: width === 1 ? '% das execuções' : `% das execuções, de ${width} em ${width} pacotes`});
    const gap = (xAt(width) - xAt(0)) > 6 ? 1 : 0;
    for (const [start, count] of [...bars].sort(([a], [b]) => a - b)) {
      const y = yAt(count / runs);
      d.add(shape('rect', {
        x: (xAt(start) + gap / 2).toFixed(2), y: y.toFixed(2),
        width: Math.max(xAt(start + width) - xAt(start) - gap, 1).toFixed(2),
        height: (area.bottom - y).toFixed(2), fill: d.colours.bar,
        'data-packs': start, 'data-width': width, 'data-count': count,
      }));
    }
    const points = [...line].sort(([a], [b]) => a - b)
                       .map(([start, p]) => `${xAt(start + width / 2).toFixed(1)},${yAt(p).toFixed(1)}`);
    d.add(shape('polyline', {points: points.join(' '), fill: 'none', stroke: d.colours.line,
                             'stroke-width': Math.max(3, f / 6), 'stroke-linejoin': 'round',
                             'data-role': 'exact'}));
  }

  figurinhas.shared.frequencyChart = (svg) => new Chart(svg, draw);
}
