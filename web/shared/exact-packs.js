// The exact distribution of the packs a run buys, for the laboratory's chart: the Markov
// chain on the number of missing stickers that the command's theory uses (a pack of packSize
// distinct stickers out of albumSize brings j new ones with hypergeometric probability; a
// run buys at least one pack and stops when complete or at its limit). The class server
// hands the board the same distribution; the browser tests hold the two equal.
'use strict';

// A block of its own: its names stay out of the page's.
{
  // Below this a probability adds nothing to any figure at double precision.
  const negligible = 1e-300;
  // The chart leaves out the tail the class server leaves out.
  const shownFrom = 1e-7;

  // The new-sticker probabilities of a pack with `m` missing, built outward from the mode by
  // ratios of consecutive binomials and normalised: {low, probabilities}.
  function packRow(n, s, m) {
    const jMin = Math.max(0, s - (n - m));
    const jMax = Math.min(s, m);
    const mode = Math.min(Math.max(Math.floor((s + 1) * (m + 1) / (n + 2)), jMin), jMax);
    const weights = new Float64Array(jMax - jMin + 1);
    weights[mode - jMin] = 1;
    let high = mode;
    for (let j = mode; j < jMax && weights[j - jMin] > negligible; ++j, ++high) {
      weights[j + 1 - jMin] = weights[j - jMin] * ((m - j) * (s - j)) / ((j + 1) * (n - m - s + j + 1));
    }
    let low = mode;
    for (let j = mode; j > jMin && weights[j - jMin] > negligible; --j, --low) {
      weights[j - 1 - jMin] = weights[j - jMin] * (j * (n - m - s + j)) / ((m - j + 1) * (s - j + 1));
    }
    while (high > low && weights[high - jMin] === 0) {
      --high;
    }
    while (low < high && weights[low - jMin] === 0) {
      ++low;
    }
    const kept = weights.slice(low - jMin, high - jMin + 1);
    const total = kept.reduce((sum, w) => sum + w, 0);
    return {low, probabilities: kept.map((w) => w / total)};
  }

  // Entry t: the probability that a run buys exactly t packs (entry 0 is 0).
  function packsDistribution({albumSize, packSize, gluedCount, packLimit}) {
    const startMissing = albumSize - gluedCount;
    const lastPack = Math.max(packLimit, 1);
    const rows = Array.from({length: startMissing + 1}, (_, m) => packRow(albumSize, packSize, m));
    let now = new Float64Array(startMissing + 1);
    let next = new Float64Array(startMissing + 1);
    now[startMissing] = 1;
    let highest = startMissing;
    const packs = new Float64Array(lastPack + 1);
    // Opens a pack in every run still buying; what completes the album goes to packs[t].
    const openPack = (t) => {
      next.fill(0, 0, highest + 1);
      for (let m = 0; m <= highest; ++m) {
        const mass = now[m];
        if (mass === 0) {
          continue;
        }
        const {low, probabilities} = rows[m];
        let target = m - low;
        for (const p of probabilities) {
          if (target <= 0) {
            packs[t] += mass * p;
          } else {
            next[target] += mass * p;
          }
          --target;
        }
      }
      [now, next] = [next, now];
      while (highest >= 0 && now[highest] < negligible) {
        now[highest] = 0;
        --highest;
      }
      for (let m = 0; m < highest; ++m) {
        now[m] = now[m] < negligible ? 0 : now[m];
      }
    };
    for (let t = 1; t < lastPack && highest >= 0; ++t) {
      openPack(t);
    }
    for (let m = 0; m <= highest; ++m) {
      packs[lastPack] += now[m];
    }
    return packs;
  }

  // The distribution as the class server gives it: [packs, probability] pairs from 1 up,
  // the negligible tail left out; with its mean and standard deviation.
  const cache = new Map();
  function exactPacks(values) {
    const key = ['albumSize', 'packSize', 'gluedCount', 'packLimit'].map((k) => values[k]).join(',');
    if (!cache.has(key)) {
      const packs = packsDistribution(values);
      let mean = 0;
      let square = 0;
      packs.forEach((p, t) => {
        mean += t * p;
        square += t * t * p;
      });
      const pairs = [];
      packs.forEach((p, t) => {
        if (t > 0 && p >= shownFrom) {
          pairs.push([t, p]);
        }
      });
      cache.clear();
      cache.set(key, {pairs, mean, deviation: Math.sqrt(Math.max(square - mean * mean, 0))});
    }
    return cache.get(key);
  }

  figurinhas.shared.exactPacks = exactPacks;
}
