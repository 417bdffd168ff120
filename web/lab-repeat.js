// Repetir muitas vezes: the experiment command run in the worker. The form's fields make the
// command's own argument vector (each field names its option in data-option), so the
// command's parser checks every value and its refusals are shown beside their fields; a
// new option of the command needs only a new field.
'use strict';

// A block of its own: its names stay out of the page's.
{
  const lab = (globalThis.figurinhasLab ??= {});
  const {CancelledError, showPlot, parameterArguments, parametersText, describeRefusal} = lab;

  const grouped = (value) => Number(value).toLocaleString('pt-BR');
  const orderText = ({lastStickers, price}) => (lastStickers === '1' ?
      `encomenda da última figurinha, a ${price}` :
      `encomenda das últimas ${lastStickers} figurinhas, a ${price} cada`);

  class Repeat {
    #elements;
    #worker;
    #hooks;
    #fields;
    #running = false;
    #edited = false;
    #urls = [];

    constructor(elements, worker, hooks) {
      this.#elements = elements;
      this.#worker = worker;
      this.#hooks = hooks;
      this.#fields = [...elements.form.querySelectorAll('[data-option]')];
      elements.form.addEventListener('submit', (event) => {
        event.preventDefault();
        this.#run();
      });
      elements.cancel.addEventListener('click', () => this.#worker.cancel());
      for (const field of this.#fields) {
        field.addEventListener('input', () => {
          this.#edited = this.#edited || field.dataset.parameter !== undefined;
        });
      }
    }

    // The five parameters of a run, unless the pupil has typed some of their own meanwhile
    // (`force` overrides).
    prefill(row, force = false) {
      if (!row || (this.#edited && !force)) {
        return;
      }
      const values = parameterArguments(row);
      for (let i = 0; i < values.length; i += 2) {
        const field = this.#fields.find((f) => f.dataset.option === values[i]);
        if (field) {
          field.value = values[i + 1];
        }
      }
      this.#edited = false;
    }

    #arguments() {
      const args = [];
      for (const field of this.#fields) {
        if (field.type === 'checkbox') {
          if (field.checked) {
            args.push(field.dataset.option);
          }
          continue;
        }
        const value = field.value.trim();
        if (value !== '' || field.dataset.optional === undefined) {
          args.push(field.dataset.option, value);
        }
      }
      return args;
    }

    async #run() {
      if (this.#running) {
        return;
      }
      this.#clearRefusals();
      this.#setRunning(true);
      let answer;
      try {
        answer = await this.#worker.request({kind: 'run', args: this.#arguments(), csv: true}, {
          onStarted: (runs) => this.#started(runs),
          onProgress: (done, runs) => this.#progress(done, runs),
        });
      } catch (error) {
        this.#setRunning(false);
        if (error instanceof CancelledError) {
          ++this.#hooks.cancelled;
          this.#elements.announce('Experimento cancelado; nada foi guardado dele.');
        } else {
          this.#refuse(null, `O experimento parou: ${error.message}`);
        }
        return;
      }
      this.#setRunning(false);
      if (answer.kind === 'refused') {
        ++this.#hooks.refused;
        const {option, text} = describeRefusal(answer.message);
        this.#refuse(this.#fields.find((f) => f.dataset.option === option) ?? null, text);
        return;
      }
      ++this.#hooks.finished;
      this.#hooks.lastRun = {timings: answer.timings, memoryBytes: answer.memoryBytes};
      this.#showResult(answer);
      if (answer.summary) {
        // For the class (classroom-client.js), when the page has one.
        document.dispatchEvent(new CustomEvent('figurinhas:block', {detail: answer.summary}));
      }
    }

    #setRunning(running) {
      const {run, cancel, progressBox, result} = this.#elements;
      this.#running = running;
      run.setAttribute('aria-disabled', String(running));
      cancel.disabled = !running;
      result.setAttribute('aria-busy', String(running));
      if (running) {
        cancel.focus();
      } else {
        progressBox.hidden = true;
        if (document.activeElement === cancel || document.activeElement === document.body) {
          run.focus();
        }
      }
    }

    #started(runs) {
      ++this.#hooks.started;
      this.#elements.progressBox.hidden = false;
      this.#progress(0, runs);
      this.#elements.announce(`Experimento com ${grouped(runs)} execuções começou.`);
    }

    #progress(done, runs) {
      const {progress, progressText} = this.#elements;
      progress.max = runs;
      progress.value = done;
      progressText.textContent = `${grouped(done)} de ${grouped(runs)} execuções`;
    }

    #clearRefusals() {
      for (const field of this.#fields) {
        field.removeAttribute('aria-invalid');
        const refusal = document.getElementById(`${field.id}-refusal`);
        refusal.textContent = '';
        refusal.hidden = true;
      }
      this.#elements.formRefusal.textContent = '';
      this.#elements.formRefusal.hidden = true;
    }

    // The refusal beside its field (or under the form when it names none); nothing ran.
    #refuse(field, text) {
      const place = field ? document.getElementById(`${field.id}-refusal`) :
                            this.#elements.formRefusal;
      place.textContent = text;
      place.hidden = false;
      if (field) {
        field.setAttribute('aria-invalid', 'true');
        field.focus();
      }
    }

    // A lone collector's runs come as the summary's table; a group's summary, and the table
    // of every choice of --order-last best, as the command's text.
    #showResult(answer) {
      const {result, tableResult, textBox, text} = this.#elements;
      this.#urls.forEach((url) => URL.revokeObjectURL(url));
      this.#urls = [];
      const asText = answer.choices?.text ?? answer.summary?.text;
      tableResult.hidden = asText !== undefined;
      textBox.hidden = asText === undefined;
      text.textContent = asText ?? '';
      result.querySelectorAll('.runs-only').forEach((element) => {
        element.hidden = answer.choices !== undefined;
      });
      if (answer.choices) {
        this.#offer(this.#elements.csvLink, new Blob([answer.choices.csv], {type: 'text/csv'}),
                    'figurinhas-encomenda.csv');
        this.#elements.announce('A tabela de cada escolha de encomenda está abaixo.');
      } else {
        this.#showRuns(answer);
      }
      result.hidden = false;
      result.scrollIntoView({block: 'nearest'});
    }

    #showRuns({summary, figures, rgba, csv}) {
      const {plot, csvLink, pngLink} = this.#elements;
      const runs = grouped(summary.runs);
      if (summary.rows) {
        this.#showTable(summary);
      }
      showPlot(plot, rgba);
      plot.setAttribute(
          'aria-label',
          `Frequência relativa dos pacotes comprados em ${runs} execuções, com a distribuição ` +
              `exata por cima: média ${figures.mean} (exata ${figures.expectedMean}).`);
      const name = `figurinhas-experimento-semente-${summary.seed}`;
      this.#offer(csvLink, csv, `${name}.csv`);
      pngLink.removeAttribute('href');
      plot.toBlob((png) => this.#offer(pngLink, png, `${name}.png`), 'image/png');
      this.#elements.announce(`Experimento terminado: ${runs} execuções. O resumo está abaixo.`);
    }

    #showTable(summary) {
      const {caption, head, table, unlimited, note} = this.#elements;
      const runs = grouped(summary.runs);
      const order = summary.order ? `; ${orderText(summary.order)}` : '';
      const drawn = summary.seedDrawn ? ' (do relógio: para repetir, escreva-a no campo Semente)' : '';
      caption.textContent = `Experimento com ${runs} execuções: ` +
          `${parametersText(summary.parameters)}${order}; semente ${summary.seed}${drawn}.`;
      head.replaceChildren(this.#line(summary.columns, 'th', 'col'));
      const groups = [document.createElement('tbody')];
      for (const row of summary.rows) {
        if (row.section) {
          groups.push(document.createElement('tbody'));
          const heading = document.createElement('tr');
          const cell = document.createElement('th');
          cell.scope = 'rowgroup';
          cell.colSpan = 4;
          cell.textContent = row.label;
          heading.append(cell);
          groups.at(-1).append(heading);
        } else {
          groups.at(-1).append(this.#line(row, 'td', 'row'));
        }
      }
      table.querySelectorAll('tbody').forEach((body) => body.remove());
      table.append(...groups);
      unlimited.textContent = `${summary.unlimitedLabel}: ${summary.unlimited}`;
      note.textContent = summary.note;
    }

    // A download link for the blob, under that file name.
    #offer(link, blob, name) {
      const url = URL.createObjectURL(blob);
      this.#urls.push(url);
      link.href = url;
      link.download = name;
    }

    // A table row of the summary: the label as the row's header (the titles' row has an empty
    // corner), then the three figures.
    #line(row, cellTag, scope) {
      const line = document.createElement('tr');
      const label = document.createElement(row.label.trim() ? 'th' : 'td');
      label.textContent = row.label.trim();
      if (label.tagName === 'TH') {
        label.scope = scope;
      }
      line.append(label);
      for (const figure of [row.experiment, row.theory, row.difference]) {
        const cell = document.createElement(cellTag);
        if (cellTag === 'th') {
          cell.scope = 'col';
        }
        cell.textContent = figure;
        line.append(cell);
      }
      return line;
    }
  }

  lab.Repeat = Repeat;
}
