// The class's mean as runs come, on the board: the pooled mean after every run (a block of
// runs drawn as the runs it holds, each at the block's mean, so the line bends as the pool
// would have), the exact mean across, and the band of 95 % around the pooled mean, mean ±
// 1.96 standard errors at each count of runs. The board's figures give the standard error
// of the whole pool; the runs' deviation is taken from it (standard error × √runs).
//
//   const chart = figurinhas.shared.trailChart(svg);
//   chart.show({title, trail: [[runs, mean]...], exactMean, standardError, runs});
'use strict';

// A block of its own: its names stay out of the page's.
{
  const {Chart, shape, roundTicks, decimalsOf, numberFormat} = figurinhas.shared.chartKit;
  const whole = new Intl.NumberFormat('pt-BR');
  const oneDecimal = numberFormat(1);
  const z95 = 1.96;

  // The pooled mean after each run, from the means after each post: a post of k runs
  // whose mean is b takes the pool from (r, m) to (r + k, (r m + k b) / (r + k)), one run at
  // a time. At most about `most` points in all.
  function runByRun(trail, most) {
    const last = trail.at(-1)[0];
    const every = Math.max(1, Math.ceil(last / most));
    const points = [];
    let [runsBefore, meanBefore] = [0, 0];
    for (const [runs, mean] of trail) {
      const added = runs - runsBefore;
      if (added <= 0) {
        continue;
      }
      const blockMean = (runs * mean - runsBefore * meanBefore) / added;
      for (let k = 1; k <= added; ++k) {
        const n = runsBefore + k;
        if (k === added || n % every === 0) {
          points.push([n, k === added ? mean : (runsBefore * meanBefore + k * blockMean) / n]);
        }
      }
      [runsBefore, meanBefore] = [runs, mean];
    }
    return points;
  }

  function draw(d, {title, trail = [], exactMean, standardError, runs}) {
    const f = d.font;
    const valid = trail.filter((p) => Array.isArray(p) && p.every(Number.isFinite));
    const hasExact = Number.isFinite(exactMean);
    const last = valid.at(-1)?.[0] ?? 0;
    const deviation = runs > 1 && standardError > 0 ? standardError * Math.sqrt(runs) : null;
    const entries = [
      {mark: (x, y, w) => d.add(shape('line', {x1: x, x2: x + w, y1: y, y2: y,
                                               stroke: d.colours.trail, 'stroke-width': 4})),
       text: 'média da turma'},
    ];
    if (hasExact) {
      entries.push({mark: (x, y, w) => d.add(shape('line', {x1: x, x2: x + w, y1: y, y2: y,
                                                            stroke: d.colours.line, 'stroke-width': 3,
                                                            'stroke-dasharray': '8 6'})),
                    text: `média exata (${oneDecimal.format(exactMean)})`});
    }
    if (deviation !== null) {
      entries.push({mark: (x, y, w) => d.add(shape('rect', {x, y: y - f * 0.4, width: w,
                                                            height: f * 0.8, fill: d.colours.band,
                                                            'fill-opacity': 0.25})),
                    text: 'faixa de 95 %'});
    }
    let top = title ? d.title(title, 0) : 0;
    top = d.legend(entries, top);
    if (valid.length === 0) {
      d.text(d.width / 2, (top + d.height) / 2, 'A média aparece com a primeira execução.',
             {anchor: 'middle', colour: d.colours.axis});
      return;
    }
    const area = {top: top + f * 1.6, bottom: d.height - f * 3.1, left: 0, right: d.width - f};
    const points = runByRun(valid, Math.max(50, area.right));
    const band = deviation === null ? [] : points.filter(([n]) => n > 1).map(([n, mean]) => {
      const half = z95 * deviation / Math.sqrt(n);
      return [n, mean - half, mean + half];
    });
    // The vertical axis holds every point, the exact mean and the band at the last run.
    const means = points.map(([, mean]) => mean);
    const held = [...means, ...(hasExact ? [exactMean] : []), ...(band.length ? band.at(-1).slice(1) : [])];
    let low = Math.min(...held);
    let high = Math.max(...held);
    const margin = Math.max((high - low) * 0.08, Math.abs(high) * 0.01, 0.5);
    low -= margin;
    high += margin;
    const yTicks = roundTicks(low, high, Math.max(2, Math.floor((area.bottom - area.top) / (f * 1.6))));
    const yFormat = numberFormat(decimalsOf(yTicks.step));
    area.left = f * 1.2 + Math.max(...yTicks.ticks.map((v) => d.textWidth(yFormat.format(v))));
    const dot = f / 4;
    const plot = {left: area.left + dot, right: area.right - dot};
    const xTop = Math.max(last, 1);
    const xAt = (n) => plot.left + (plot.right - plot.left) * n / xTop;
    const yAt = (v) => area.bottom - (area.bottom - area.top) * (v - low) / (high - low);
    const labelRoom = d.textWidth(whole.format(xTop)) + f * 1.5;
    const xTicks = roundTicks(0, xTop, Math.max(2, Math.floor((plot.right - plot.left) / labelRoom)));
    d.axes(area,
           {ticks: xTicks.ticks.filter(Number.isInteger), at: xAt, label: (v) => whole.format(v),
            title: 'execuções'},
           {ticks: yTicks.ticks, at: yAt, label: (v) => yFormat.format(v), title: 'pacotes (média)'});
    const clip = `${d.id}-clip`;
    d.add(shape('clipPath', {id: clip})).append(shape('rect', {
      x: area.left, y: area.top, width: area.right - area.left, height: area.bottom - area.top}));
    if (band.length > 1) {
      const outline = [...band.map(([n, lo]) => [n, lo]), ...band.reverse().map(([n, , hi]) => [n, hi])];
      d.add(shape('polygon', {
        points: outline.map(([n, v]) => `${xAt(n).toFixed(1)},${yAt(v).toFixed(1)}`).join(' '),
        fill: d.colours.band, 'fill-opacity': 0.25, 'clip-path': `url(#${clip})`, 'data-role': 'band',
      }));
    }
    if (hasExact) {
      d.add(shape('line', {x1: area.left, x2: area.right, y1: yAt(exactMean), y2: yAt(exactMean),
                           stroke: d.colours.line, 'stroke-width': 3, 'stroke-dasharray': '8 6',
                           class: 'trail-exact'}));
    }
    d.add(shape('polyline', {
      points: points.map(([n, v]) => `${xAt(n).toFixed(1)},${yAt(v).toFixed(1)}`).join(' '),
      fill: 'none', stroke: d.colours.trail, 'stroke-width': 4, 'stroke-linejoin': 'round',
      class: 'trail-pooled', 'data-points': points.length,
    }));
    const [lastRuns, lastMean] = points.at(-1);
    d.add(shape('circle', {cx: xAt(lastRuns), cy: yAt(lastMean), r: dot, fill: d.colours.trail}));
  }

  figurinhas.shared.trailChart = (svg) => new Chart(svg, draw);
}
