// Frequências relativas: the packs bought over the record's runs with the latest run's
// parameters, as bars over the exact distribution, drawn by the page's chart (the board's
// too); the figures beside it are the command's, from the worker.
'use strict';

// A block of its own: its names stay out of the page's.
{
  const lab = figurinhas.lab;
  const {CancelledError, money, parameterKeys, figureText} = lab;
  const {frequencyChart, exactPacks, values} = figurinhas.shared;

  // The command's options for a run's five parameters; the price, held in hundredths, as the
  // command spells money.
  function parameterArguments(row) {
    return values.flatMap(({key, option}) =>
      [option, key === 'packPrice' ? money(row[key]) : String(row[key])]);
  }

  // The five values (as the command spells them) in words; money in reais.
  function parametersText(p) {
    const [album, pack, glued, limit, price] =
        values.map(({key}) => figureText(String(p[key])));
    return `álbum de ${album} figurinhas, pacotes de ${pack}, ${glued} já coladas, limite de ` +
        `${limit} pacotes, preço R$ ${price}`;
  }

  class Frequencies {
    #elements;
    #worker;
    #latest = 0;  // the request whose answer is still wanted
    #chart;

    constructor(elements, worker) {
      this.#elements = elements;
      this.#worker = worker;
      this.#chart = frequencyChart(elements.canvas);
    }

    // Draws the record's plot for its latest run's parameters; the newest request wins.
    // Resolves true once this request's plot is shown.
    async show(rows) {
      const {about, figure, empty} = this.#elements;
      const latest = rows.at(-1);
      if (!latest) {
        empty.hidden = false;
        figure.hidden = true;
        about.textContent = '';
        return true;
      }
      const same = rows.filter((row) => parameterKeys.every((key) => row[key] === latest[key]));
      const request = ++this.#latest;
      let answer;
      try {
        answer = await this.#worker.request(
            {kind: 'record', args: parameterArguments(latest), packs: same.map((r) => r.packsBought)});
      } catch (error) {
        if (!(error instanceof CancelledError) && request === this.#latest) {
          about.textContent = `O gráfico não pôde ser desenhado: ${error.message}`;
        }
        return false;
      }
      if (request !== this.#latest || answer.kind !== 'done') {
        return false;
      }
      this.#draw(latest, answer, same.map((r) => r.packsBought));
      return true;
    }

    #draw(latest, {figures}, packs) {
      const {about, figure, empty, canvas, cells} = this.#elements;
      const runs = Number(figures.runs);
      const parameters = {...latest, packPrice: money(latest.packPrice)};
      about.textContent = `${runs === 1 ? '1 execução' : `${runs} execuções`} do caderno com ` +
          `${parametersText(parameters)}.`;
      // Shown before it is drawn: the chart draws at its size on the page.
      empty.hidden = true;
      figure.hidden = false;
      const counts = new Map();
      packs.forEach((p) => counts.set(p, (counts.get(p) ?? 0) + 1));
      this.#chart.show({
        title: `Pacotes comprados: ${parametersText(parameters)}`,
        histogram: [...counts].sort(([a], [b]) => a - b),
        exact: exactPacks(latest).pairs,
        barsLabel: 'caderno',
      });
      canvas.setAttribute(
          'aria-label',
          `Frequência relativa dos pacotes comprados em ${runs} execuções, com a distribuição ` +
              `exata por cima: média ${figureText(figures.mean)} ` +
              `(exata ${figureText(figures.expectedMean)}).`);
      cells.mean.textContent = figureText(figures.mean);
      cells.expectedMean.textContent = figureText(figures.expectedMean);
      cells.deviation.textContent = figureText(figures.deviation);
      cells.expectedDeviation.textContent = figureText(figures.expectedDeviation);
    }
  }

  lab.Frequencies = Frequencies;
  lab.parameterArguments = parameterArguments;
  lab.parametersText = parametersText;
}
