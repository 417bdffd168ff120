// Caderno de execuções: every run that finishes on the canvas, as the program reported it,
// kept in localStorage, shown as a table (on a narrow screen without the five values typed,
// and on a phone without the sticker counts, until asked for), downloaded as the experiment
// command's CSV or for a spreadsheet.
//
// Nothing stored is ever dropped without a word: the rows are kept in chunks (so that a run
// rewrites one small chunk, not the whole record), a chunk that cannot be read is moved
// aside under a key of its own and offered for download, and a run the full storage cannot
// take is told on the page and left out of the table as it is left out of the storage.
'use strict';

// A block of its own: its names stay out of the page's.
{
  const lab = figurinhas.lab;

  // The first chunk's key is the record's own; the next chunks add ".2", ".3"...
  const storageKey = 'figurinhas.caderno';
  const chunkKey = (index) => (index === 0 ? storageKey : `${storageKey}.${index + 1}`);
  const chunkRows = 500;
  // The table shows the newest rows a page at a time: a table of tens of thousands of rows
  // takes the browser seconds to lay out, and the CSV holds them all.
  const tablePage = 200;
  // Chunks that could not be read, each under a key of its own until the pupil drops them.
  const asidePrefix = 'figurinhas.caderno-ilegivel.';

  // The run report's keys in its order: the columns of `figurinhas experiment --csv`, the
  // five values first.
  const parameterKeys = figurinhas.shared.values.map((value) => value.key);
  const reportKeys = [
    ...parameterKeys, 'packsBought', 'totalCost', 'newCount', 'repeatedCount', 'missingCount',
    'albumComplete',
  ];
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

  // Each stored chunk, in order: its rows, or its text when it is no list of good rows.
  function readChunks() {
    const chunks = [];
    for (let index = 0; ; ++index) {
      const text = localStorage.getItem(chunkKey(index));
      if (text === null) {
        return chunks;
      }
      let rows = null;
      try {
        rows = JSON.parse(text);
      } catch {
        rows = null;
      }
      const readable = Array.isArray(rows);
      const bad = readable ? rows.filter((row) => !wellFormed(row)).length : 0;
      chunks.push({index, text, rows: readable ? rows.filter(wellFormed) : [], readable, bad});
    }
  }

  function asideKeys() {
    const keys = [];
    for (let i = 0; i < localStorage.length; ++i) {
      const key = localStorage.key(i);
      if (key.startsWith(asidePrefix)) {
        keys.push(key);
      }
    }
    return keys.sort((a, b) => Number(a.slice(asidePrefix.length)) - Number(b.slice(asidePrefix.length)));
  }

  // Moves a chunk's text under a new aside key; false (and the chunk left where it was) when
  // the storage cannot take it.
  function putAside(text) {
    const taken = new Set(asideKeys());
    let n = 1;
    while (taken.has(asidePrefix + n)) {
      ++n;
    }
    try {
      localStorage.setItem(asidePrefix + n, text);
      return true;
    } catch {
      return false;
    }
  }

  function downloadFile(name, type, text) {
    figurinhas.shared.saveBlob(new Blob([text], {type}), name);
  }

  // A warning on the page itself (not only for screen readers), with its own buttons.
  function warning(before, id) {
    const box = document.createElement('div');
    box.id = id;
    box.className = 'record-warning';
    box.setAttribute('role', 'alert');
    box.hidden = true;
    const text = document.createElement('p');
    const actions = document.createElement('div');
    actions.className = 'actions';
    box.append(text, actions);
    before.before(box);
    return {
      box,
      show(message, buttons) {
        text.textContent = message;
        actions.replaceChildren(...buttons.map(([label, action]) => {
          const button = document.createElement('button');
          button.type = 'button';
          button.textContent = label;
          button.addEventListener('click', action);
          return button;
        }));
        box.hidden = false;
      },
      hide() {
        box.hidden = true;
      },
    };
  }

  function rowLine(row) {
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
  }

  class Record {
    #rows = [];
    #listeners = [];
    #elements;
    #unreadable;
    #full;
    // Set while a chunk that could not be read nor moved aside still holds its key: nothing
    // is then written over it.
    #frozen = false;
    // What the opening found: rows and whole chunks that could not be read.
    #badRows = 0;
    #badChunks = 0;
    // How many chunk keys the storage holds, and whether they are cut at chunkRows rows.
    #storedChunks = 0;
    #cut = true;
    // How many of the newest rows the table shows, and the line saying so when not all.
    #shownLimit = tablePage;
    #more;

    constructor(elements) {
      this.#elements = elements;
      this.#unreadable = warning(elements.empty, 'record-unreadable');
      this.#full = warning(elements.empty, 'record-full');
      this.#more = this.#moreLine();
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
        downloadFile('figurinhas-caderno-planilha.csv', 'text/csv;charset=utf-8',
                     figurinhas.shared.sheetText(this.#csv()));
      });
      elements.columns.addEventListener('click', () => {
        const all = elements.columns.getAttribute('aria-pressed') !== 'true';
        elements.columns.setAttribute('aria-pressed', String(all));
        elements.table.classList.toggle('all-columns', all);
      });
      this.#show();
      this.#tellUnreadable();
    }

    get rows() {
      return this.#rows;
    }

    onChange(listener) {
      this.#listeners.push(listener);
    }

    // The report of a run that finished on the canvas (the picture's 'figurinhas:run').
    add(report) {
      const number = (this.#rows.at(-1)?.number ?? 0) + 1;
      const row = {number};
      for (const key of reportKeys) {
        row[key] = report[key];
      }
      this.#rows.push(row);
      if (!this.#saveLastChunk()) {
        // What the table shows is what the storage holds.
        this.#rows.pop();
        this.#tellFull(number);
        return;
      }
      this.#full.hide();
      const {body} = this.#elements;
      body.prepend(rowLine(row));
      if (body.rows.length > this.#shownLimit) {
        body.lastElementChild.remove();
      }
      this.#showState();
      const complete = row.albumComplete === 1 ? 'álbum completo' : 'álbum incompleto';
      this.#elements.announce(
          `Execução ${number} anotada: ${lab.wholeText(row.packsBought)} pacotes, ${complete}.`);
      this.#changed();
    }

    // The good rows of every chunk; chunks with anything unreadable are moved aside and the
    // good rows stored again without them.
    #load() {
      const chunks = readChunks();
      const rows = chunks.flatMap((chunk) => chunk.rows);
      this.#storedChunks = chunks.length;
      this.#cut = chunks.every((chunk, i) => (i === chunks.length - 1 ?
                                                  chunk.rows.length <= chunkRows :
                                                  chunk.rows.length === chunkRows));
      const faulty = chunks.filter((chunk) => !chunk.readable || chunk.bad > 0);
      if (faulty.length > 0) {
        this.#badRows = faulty.reduce((sum, chunk) => sum + chunk.bad, 0);
        this.#badChunks = faulty.filter((chunk) => !chunk.readable).length;
        this.#frozen = !faulty.every((chunk) => putAside(chunk.text)) || !this.#saveAll(rows);
      }
      return rows;
    }

    #tellUnreadable() {
      const kept = asideKeys();
      if (kept.length === 0 && !this.#frozen) {
        this.#unreadable.hide();
        return;
      }
      const what = [];
      if (this.#badChunks > 0) {
        what.push(this.#badChunks === 1 ? 'uma parte do caderno não pôde ser lida' :
                                          `${this.#badChunks} partes do caderno não puderam ser lidas`);
      }
      if (this.#badRows > 0) {
        what.push(this.#badRows === 1 ? 'uma execução anotada não pôde ser lida' :
                                        `${this.#badRows} execuções anotadas não puderam ser lidas`);
      }
      const found = what.length > 0 ? `Ao abrir, ${what.join(' e ')}. ` : '';
      if (this.#frozen) {
        this.#unreadable.show(
            `${found}Não há espaço para guardá-lo à parte, então o caderno não recebe novas ` +
                'execuções: baixe o que foi guardado e depois apague o caderno.',
            [['Baixar o caderno como estava', () => this.#downloadStored()]]);
        return;
      }
      this.#unreadable.show(
          `${found}O texto como estava foi guardado à parte e nada dele se perdeu; as ` +
              'execuções que puderam ser lidas estão na tabela.',
          [['Baixar o texto guardado', () => this.#downloadAside()],
           ['Descartar o texto guardado', () => this.#dropAside()]]);
    }

    #downloadAside() {
      downloadFile('figurinhas-caderno-ilegivel.txt', 'text/plain',
                   asideKeys().map((key) => localStorage.getItem(key)).join('\n'));
    }

    #downloadStored() {
      downloadFile('figurinhas-caderno-ilegivel.txt', 'text/plain',
                   readChunks().map((chunk) => chunk.text).join('\n'));
    }

    #dropAside() {
      if (!window.confirm('Descartar o texto guardado à parte? Isso não pode ser desfeito.')) {
        return;
      }
      for (const key of asideKeys()) {
        localStorage.removeItem(key);
      }
      this.#badRows = 0;
      this.#badChunks = 0;
      this.#tellUnreadable();
    }

    #tellFull(number) {
      const text = `O caderno está cheio: a execução ${number} não foi anotada. Baixe o CSV ` +
          'para guardar as execuções anotadas e apague o caderno para continuar anotando.';
      this.#full.show(text, [['Baixar CSV', () => this.#download()],
                             ['Apagar o caderno…', () => this.#askToClear()]]);
      this.#elements.announce(text);
    }

    // False when the browser's storage is full or refused.
    #store(index, rows) {
      if (this.#frozen) {
        return false;
      }
      try {
        localStorage.setItem(chunkKey(index), JSON.stringify(rows));
        return true;
      } catch {
        return false;
      }
    }

    // The chunk the newest row belongs to, unless the stored chunks are not yet cut as this
    // record cuts them (a record kept whole under one key, before chunks): all of them then.
    #saveLastChunk() {
      if (!this.#cut) {
        return this.#saveAll(this.#rows);
      }
      const last = Math.floor((this.#rows.length - 1) / chunkRows);
      if (!this.#store(last, this.#rows.slice(last * chunkRows))) {
        return false;
      }
      this.#storedChunks = Math.max(this.#storedChunks, last + 1);
      return true;
    }

    // Every row in chunks, and the chunks stored beyond them removed.
    #saveAll(rows) {
      const count = Math.ceil(rows.length / chunkRows);
      for (let index = 0; index < count; ++index) {
        if (!this.#store(index, rows.slice(index * chunkRows, (index + 1) * chunkRows))) {
          return false;
        }
      }
      for (let index = count; index < this.#storedChunks; ++index) {
        localStorage.removeItem(chunkKey(index));
      }
      this.#storedChunks = count;
      this.#cut = true;
      return true;
    }

    #askToClear() {
      if (this.#rows.length === 0 && !this.#frozen) {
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
      this.#shownLimit = tablePage;
      for (const chunk of readChunks()) {
        localStorage.removeItem(chunkKey(chunk.index));
      }
      this.#storedChunks = 0;
      this.#cut = true;
      this.#frozen = false;
      this.#full.hide();
      this.#tellUnreadable();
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
      downloadFile('figurinhas-caderno.csv', 'text/csv', this.#csv());
    }

    // Newest first, so that the run just played is in view.
    #show() {
      const fragment = document.createDocumentFragment();
      const oldest = Math.max(0, this.#rows.length - this.#shownLimit);
      for (let i = this.#rows.length - 1; i >= oldest; --i) {
        fragment.append(rowLine(this.#rows[i]));
      }
      this.#elements.body.replaceChildren(fragment);
      this.#showState();
    }

    // "The newest N of M" under the table, with a button for the next page of older rows.
    #moreLine() {
      const line = document.createElement('p');
      line.id = 'record-more';
      line.className = 'quiet';
      line.hidden = true;
      const text = document.createElement('span');
      const button = document.createElement('button');
      button.type = 'button';
      button.textContent = `Mostrar mais ${tablePage}`;
      button.addEventListener('click', () => {
        this.#shownLimit += tablePage;
        this.#show();
      });
      line.append(text, ' ', button);
      this.#elements.tableBox.after(line);
      return {line, text};
    }

    #showState() {
      const {empty, tableBox, clear, download, sheet, columns} = this.#elements;
      const none = this.#rows.length === 0;
      empty.hidden = !none;
      tableBox.hidden = none;
      clear.disabled = none && !this.#frozen;
      download.disabled = none;
      sheet.disabled = none;
      columns.hidden = none;
      const shownRows = this.#elements.body.rows.length;
      this.#more.line.hidden = shownRows >= this.#rows.length;
      this.#more.text.textContent = `A tabela mostra as ${shownRows} execuções mais recentes ` +
          `de ${this.#rows.length}; o CSV traz todas.`;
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
