// Repetir muitas vezes: the experiment command run in the worker. The form's fields make the
// command's own argument vector (each field names its option in data-option), so the
// command's parser checks every value and its refusals are shown beside their fields; a
// new option of the command needs only a new field.
'use strict';

// A block of its own: its names stay out of the page's.
{
  const lab = figurinhas.lab;
  const {CancelledError, showPlot, parameterArguments, parametersText} = lab;
  const {commandValue, figureText, commandTextInPtBr} = lab;
  const {saveSheet} = figurinhas.shared;
  const {describeRefusal} = figurinhas.shared;

  const grouped = (value) => Number(value).toLocaleString('pt-BR');
  const orderText = ({lastStickers, price}) => (lastStickers === '1' ?
      `encomenda da última figurinha, a R$ ${figureText(price)}` :
      `encomenda das últimas ${lastStickers} figurinhas, a R$ ${figureText(price)} cada`);
  // A summary's cell in pt-BR: a figure, a range ("22.29 a 23.46") or a bound
  // ("> 99.999999"); a row of percentages says so in its label (its difference is in
  // standard errors).
  const figureOf = (row, text) => {
    const figure = (part) =>
        figureText(part, {percent: row.title.includes('%') && !text.includes('ep')});
    const range = /^(\S+) a (\S+)$/.exec(text);
    if (range) {
      return `${figure(range[1])} a ${figure(range[2])}`;
    }
    return text.startsWith('> ') ? `> ${figure(text.slice(2))}` : figure(text);
  };

  // The form's name of each option: its field's label, without the hint in parentheses (the
  // first field of an option names it).
  function optionNames() {
    const names = {};
    for (const field of document.querySelectorAll('#repeat-form [data-option]')) {
      const label = document.querySelector(`label[for="${field.id}"]`);
      const name = label?.firstChild?.textContent.trim();
      if (name && !(field.dataset.option in names)) {
        names[field.dataset.option] = name;
      }
    }
    return names;
  }

  class Repeat {
    #elements;
    #worker;
    #hooks;
    #fields;
    #running = false;
    #edited = false;
    #urls = [];
    #drawSeed = null;
    #blockListeners = [];

    constructor(elements, worker, hooks) {
      this.#elements = elements;
      this.#worker = worker;
      this.#hooks = hooks;
      this.#fields = [...elements.form.querySelectorAll('[data-option]')];
      elements.form.addEventListener('submit', (event) => {
        event.preventDefault();
        const seedField = this.#fields.find((field) => field.dataset.option === '--seed');
        this.#run(seedField?.value.trim() === '' ? this.#drawSeed?.() : undefined);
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
          field.value = 'price' in field.dataset ? values[i + 1].replace('.', ',') : values[i + 1];
        }
      }
      this.#edited = false;
    }

    // The five values as if the pupil had typed them: a canvas run does not replace them.
    fill(row) {
      this.prefill(row, true);
      this.#edited = true;
    }

    // From now on a block run with Semente empty runs with the seed draw() gives (a text of
    // digits); the field stays empty.
    drawSeedsWith(draw) {
      this.#drawSeed = draw;
    }

    // Runs a block of the form's values with this seed, whatever Semente says, as Executar
    // does (nothing when a block is running).
    runBlock(seed) {
      return this.#run(String(seed));
    }

    // listener(summary) after every block that ran, with the worker's summary of it.
    onBlockEnded(listener) {
      this.#blockListeners.push(listener);
    }

    // The command's arguments from the fields; `seed`, when given, in place of Semente's.
    #arguments(seed) {
      const args = [];
      for (const field of this.#fields) {
        const given = seed !== undefined && field.dataset.option === '--seed';
        const value = given ? seed : commandValue(field);
        if (value === null) {
          continue;
        }
        if (field.type === 'checkbox') {
          args.push(field.dataset.option, ...(value === '' ? [] : [value]));
        } else if (value !== '' || field.dataset.optional === undefined) {
          args.push(field.dataset.option, value);
        }
      }
      return args;
    }

    async #run(seed) {
      if (this.#running) {
        return;
      }
      this.#clearRefusals();
      this.#setRunning(true);
      let answer;
      try {
        answer = await this.#worker.request({kind: 'run', args: this.#arguments(seed), csv: true}, {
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
        const {option, text} = describeRefusal(answer.message, optionNames());
        this.#refuse(this.#fields.find((f) => f.dataset.option === option) ?? null, text);
        return;
      }
      ++this.#hooks.finished;
      this.#hooks.lastRun = {timings: answer.timings, memoryBytes: answer.memoryBytes};
      this.#showResult(answer);
      if (answer.summary) {
        this.#blockListeners.forEach((listener) => listener(answer.summary));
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

    // Every answer comes as a table of the command's figures: a lone collector's summary, a
    // group's, or the table of every choice of --order-last best.
    #showResult(answer) {
      const {result, tableResult, textBox} = this.#elements;
      this.#urls.forEach((url) => URL.revokeObjectURL(url));
      this.#urls = [];
      tableResult.hidden = false;
      textBox.hidden = true;
      result.querySelectorAll('.runs-only').forEach((element) => {
        element.hidden = answer.choices !== undefined;
      });
      if (answer.choices) {
        this.#showTable(answer.choices.table, this.#headingCaption(answer.choices.table));
        const csv = new Blob([answer.choices.csv], {type: 'text/csv'});
        this.#offer(this.#elements.csvLink, csv, 'figurinhas-encomenda.csv');
        this.#elements.sheetLink.onclick = () => saveSheet(csv, 'figurinhas-encomenda-planilha.csv');
        this.#elements.announce('A tabela de cada escolha de encomenda está abaixo.');
      } else {
        this.#showRuns(answer);
      }
      result.hidden = false;
      result.scrollIntoView({block: 'nearest'});
    }

    #showRuns({summary, figures, rgba, csv}) {
      const {plot, csvLink, pngLink, sheetLink} = this.#elements;
      const runs = grouped(summary.runs);
      // A lone collector's caption says the runs in the page's words; a group's is the
      // command's heading.
      const caption =
          summary.group ? this.#headingCaption(summary.table) : this.#runsCaption(summary);
      this.#showTable(summary.table, caption);
      showPlot(plot, rgba);
      plot.setAttribute(
          'aria-label',
          `Frequência relativa dos pacotes comprados em ${runs} execuções, com a distribuição ` +
              `exata por cima: média ${figureText(figures.mean)} ` +
              `(exata ${figureText(figures.expectedMean)}).`);
      const name = `figurinhas-experimento-semente-${summary.seed}`;
      this.#offer(csvLink, csv, `${name}.csv`);
      sheetLink.onclick = () => saveSheet(csv, `${name}-planilha.csv`);
      pngLink.removeAttribute('href');
      plot.toBlob((png) => this.#offer(pngLink, png, `${name}.png`), 'image/png');
      this.#elements.announce(`Experimento terminado: ${runs} execuções. O resumo está abaixo.`);
    }

    #runsCaption(summary) {
      const runs = grouped(summary.runs);
      const order = summary.order ? `; ${orderText(summary.order)}` : '';
      const drawn = summary.seedDrawn ? ' (do relógio: para repetir, escreva-a no campo Semente)' : '';
      return [`Experimento com ${runs} execuções: ` +
              `${parametersText(summary.parameters)}${order}; semente ${summary.seed}${drawn}.`];
    }

    // The lines above the command's table, one a line.
    #headingCaption(table) {
      return table.heading.map((line) => commandTextInPtBr(line.trim())).filter((line) => line !== '');
    }

    // The table: the columns' titles, then the rows, a section's rows in a body of their own
    // under its title; the notes below it, the last one apart.
    #showTable(figures, captionLines) {
      const {caption, head, table, unlimited, note} = this.#elements;
      caption.replaceChildren();
      captionLines.forEach((line, index) => {
        if (index > 0) {
          caption.append(document.createElement('br'));
        }
        caption.append(line);
      });
      const width = figures.columns.length + 1;
      head.replaceChildren(
          this.#line({title: figures.titlesColumn, figures: figures.columns}, 'th', 'col'));
      const groups = [document.createElement('tbody')];
      for (const row of figures.rows) {
        if (row.section) {
          groups.push(document.createElement('tbody'));
          const heading = document.createElement('tr');
          const cell = document.createElement('th');
          cell.scope = 'rowgroup';
          cell.colSpan = width;
          cell.textContent = row.title;
          heading.append(cell);
          groups.at(-1).append(heading);
        } else {
          groups.at(-1).append(this.#line(row, 'td', 'row'));
        }
        if (row.note) {
          // A row's own note ("the cheapest") on a line of its own under it.
          const line = document.createElement('tr');
          const cell = document.createElement('td');
          cell.colSpan = width;
          cell.className = 'row-note';
          cell.style.whiteSpace = 'normal';
          cell.style.textAlign = 'left';
          cell.textContent = `\u2191 ${row.note}`;
          line.append(cell);
          groups.at(-1).append(line);
        }
      }
      table.querySelectorAll('tbody').forEach((body) => body.remove());
      table.append(...groups);
      const notes = figures.notes.map((line) => commandTextInPtBr(line.trim()))
          .filter((line) => line !== '');
      unlimited.textContent = notes.slice(0, -1).join(' ');
      note.textContent = notes.at(-1) ?? '';
    }

    // A download link for the blob, under that file name.
    #offer(link, blob, name) {
      const url = URL.createObjectURL(blob);
      this.#urls.push(url);
      link.href = url;
      link.download = name;
    }

    // A table row: the title as the row's header (the titles' row may have an empty corner),
    // then its figures.
    #line(row, cellTag, scope) {
      const line = document.createElement('tr');
      const label = document.createElement(row.title.trim() ? 'th' : 'td');
      label.textContent = row.title.trim();
      if (label.tagName === 'TH') {
        label.scope = scope;
      }
      if (cellTag === 'th') {
        label.style.whiteSpace = 'normal';
      }
      line.append(label);
      for (const figure of row.figures) {
        const cell = document.createElement(cellTag);
        if (cellTag === 'th') {
          cell.scope = 'col';
          // Long titles (those of every choice of the order) wrap within their column.
          cell.style.whiteSpace = 'normal';
        }
        cell.textContent = cellTag === 'th' ? figure : figureOf(row, figure);
        line.append(cell);
      }
      return line;
    }
  }

  lab.Repeat = Repeat;
  lab.optionNames = optionNames;
}
