// Caderno de execuções: every run that finishes on the canvas, as the program reported it,
// kept in localStorage, shown as a table (on a narrow screen without the five values typed,
// and on a phone without the sticker counts, until asked for), downloaded as the experiment
// command's CSV or for a spreadsheet.
'use strict';

// A block of its own: its names stay out of the page's.
{
  const lab = (globalThis.figurinhasLab ??= {});

  const storageKey = 'figurinhas.caderno';

  // The run report's keys in its order: the columns of `figurinhas experiment --csv`.
  const reportKeys = [
    'albumSize', 'packSize', 'gluedCount', 'packLimit', 'packPrice', 'packsBought', 'totalCost',
    'newCount', 'repeatedCount', 'missingCount', 'albumComplete',
  ];
  const parameterKeys = reportKeys.slice(0, 5);
  // The columns a phone's table leaves out, with the five values, until asked for.
  const countKeys = ['newCount', 'repeatedCount', 'missingCount'];

  // The command's spelling of money held in hundredths.
  const money = (hundredths) => (hundredths / 100).toFixed(2);

  // How each column of the table shows a row's value.
  const shown = {
    packPrice: lab.priceText,
    totalCost: lab.priceText,
    albumComplete: (value) => (value === 1 ? 'sim' : 'não'),
  };

  function wellFormed(row) {
    return row !== null && typeof row === 'object' && Number.isSafeInteger(row.number) &&
        reportKeys.every((key) => Number.isSafeInteger(row[key]));
  }

  class Record {
    #rows = [];
    #listeners = [];
    #elements;

    constructor(elements) {
      this.#elements = elements;
      this.#rows = this.#load();
      elements.clear.addEventListener('click', () => this.#askToClear());
      // The answer is taken as it is given; the dialog closes after it.
      elements.confirm.querySelector('form').addEventListener('submit', (event) => {
        if (event.submitter?.value === 'clear') {
          this.#clear();
        }
      });
      // Focus goes back to the button, or to the empty record's note once it is cleared.
      elements.confirm.addEventListener('close', () => {
        (elements.clear.disabled ? elements.empty : elements.clear).focus();
      });
      elements.download.addEventListener('click', () => this.#download());
      elements.sheet.addEventListener('click', () => {
        lab.saveBlob(lab.sheetBlob(this.#csv()), 'figurinhas-caderno-planilha.csv');
      });
      elements.columns.addEventListener('click', () => {
        const all = elements.columns.getAttribute('aria-pressed') !== 'true';
        elements.columns.setAttribute('aria-pressed', String(all));
        elements.table.classList.toggle('all-columns', all);
      });
      this.#show();
    }

    get rows() {
      return this.#rows;
    }

    onChange(listener) {
      this.#listeners.push(listener);
    }

    // One report line (JSON) of a run that finished on the canvas.
    add(reportLine) {
      const report = JSON.parse(reportLine);
      const number = (this.#rows.at(-1)?.number ?? 0) + 1;
      const row = {number};
      for (const key of reportKeys) {
        row[key] = report[key];
      }
      this.#rows.push(row);
      const kept = this.#save();
      this.#show();
      const complete = row.albumComplete === 1 ? 'álbum completo' : 'álbum incompleto';
      this.#elements.announce(
          `Execução ${number} anotada: ${lab.wholeText(row.packsBought)} pacotes, ${complete}.` +
          (kept ? '' : ' O caderno está cheio: esta execução não fica guardada.'));
      this.#changed();
    }

    #load() {
      try {
        const rows = JSON.parse(localStorage.getItem(storageKey) ?? '[]');
        return Array.isArray(rows) ? rows.filter(wellFormed) : [];
      } catch {
        return [];
      }
    }

    // False when the browser's storage is full or refused.
    #save() {
      try {
        localStorage.setItem(storageKey, JSON.stringify(this.#rows));
        return true;
      } catch {
        return false;
      }
    }

    #askToClear() {
      if (this.#rows.length === 0) {
        return;
      }
      const count = this.#rows.length;
      this.#elements.confirmText.textContent = count === 1 ?
          'Apagar a execução anotada no caderno? Isso não pode ser desfeito.' :
          `Apagar as ${count} execuções anotadas no caderno? Isso não pode ser desfeito.`;
      this.#elements.confirm.showModal();
    }

    #clear() {
      this.#rows = [];
      localStorage.removeItem(storageKey);
      this.#show();
      this.#elements.announce('O caderno foi apagado.');
      this.#changed();
    }

    // The record as `figurinhas experiment --csv` writes runs.
    #csv() {
      const lines = [reportKeys.join(',')];
      for (const row of this.#rows) {
        lines.push(reportKeys.map((key) => row[key]).join(','));
      }
      return lines.join('\n') + '\n';
    }

    #download() {
      lab.saveBlob(new Blob([this.#csv()], {type: 'text/csv'}), 'figurinhas-caderno.csv');
    }

    // Newest first, so that the run just played is in view.
    #show() {
      const {body, empty, tableBox, clear, download, sheet} = this.#elements;
      const rows = [...this.#rows].reverse().map((row) => {
        const line = document.createElement('tr');
        const number = document.createElement('th');
        number.scope = 'row';
        number.textContent = row.number;
        line.append(number);
        for (const key of reportKeys) {
          const cell = document.createElement('td');
          cell.classList.toggle('typed', parameterKeys.includes(key));
          cell.classList.toggle('counts', countKeys.includes(key));
          cell.textContent = (shown[key] ?? lab.wholeText)(row[key]);
          line.append(cell);
        }
        return line;
      });
      body.replaceChildren(...rows);
      const none = this.#rows.length === 0;
      empty.hidden = !none;
      tableBox.hidden = none;
      clear.disabled = none;
      download.disabled = none;
      sheet.disabled = none;
      this.#elements.columns.hidden = none;
    }

    #changed() {
      for (const listener of this.#listeners) {
        listener(this.#rows);
      }
    }
  }

  lab.Record = Record;
  lab.reportKeys = reportKeys;
  lab.parameterKeys = parameterKeys;
  lab.money = money;
}
