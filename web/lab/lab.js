// The laboratory beside the program: the record of the runs played on the canvas, their
// relative frequencies, and the experiment repeated many times in a worker. The picture
// (page.js) hands over each finished run's report as a 'figurinhas:run' event.
//
// What it offers the page's other concerns (the class panel), so that none of them touches
// its fields or its events:
//   figurinhas.lab.fillValues(values)     the five values ({albumSize, packSize, gluedCount,
//                                         packLimit, packPrice in hundredths}) into
//                                         Repetir muitas vezes, as if typed there
//   figurinhas.lab.drawSeedsWith(draw)    a block run with Semente empty takes the seed
//                                         draw() gives
//   figurinhas.lab.runBlock(seed)         runs a block of the form's values with that seed
//   figurinhas.lab.onBlockEnded(listener) listener(summary) after every block that ran
//   figurinhas.lab.addPanel(section)      another concern's panel at the top of the
//                                         laboratory
'use strict';

// A block of its own: its names stay out of the page's.
{
  const lab = figurinhas.lab;
  const {LabWorker, Frequencies, Record, Repeat} = lab;

  const byId = (id) => document.getElementById(id);

  // What the browser tests wait on, beside figurinhasTest.page.
  const hooks = {
    recordPlots: 0,
    started: 0,
    finished: 0,
    refused: 0,
    cancelled: 0,
    lastRun: null,
  };

  const news = byId('lab-news');
  // Said once by screen readers; a repeated sentence is said again.
  function announce(text) {
    news.textContent = news.textContent === text ? `${text}\u00a0` : text;
  }

  const record = new Record({
    body: byId('record-rows'),
    empty: byId('record-empty'),
    tableBox: byId('record-box'),
    clear: byId('record-clear'),
    download: byId('record-csv'),
    sheet: byId('record-sheet'),
    columns: byId('record-columns'),
    table: byId('record-table'),
    confirm: byId('record-confirm'),
    confirmText: byId('record-confirm-text'),
    announce,
  });

  const frequencies = new Frequencies(
      {
        about: byId('frequencies-about'),
        figure: byId('frequencies-figure'),
        empty: byId('frequencies-empty'),
        canvas: byId('frequencies-plot'),
        cells: {
          mean: byId('frequencies-mean'),
          expectedMean: byId('frequencies-expected-mean'),
          deviation: byId('frequencies-deviation'),
          expectedDeviation: byId('frequencies-expected-deviation'),
        },
      },
      new LabWorker());

  const repeat = new Repeat(
      {
        form: byId('repeat-form'),
        run: byId('repeat-run'),
        cancel: byId('repeat-cancel'),
        formRefusal: byId('repeat-refusal'),
        progressBox: byId('repeat-progress-box'),
        progress: byId('repeat-progress'),
        progressText: byId('repeat-progress-text'),
        result: byId('repeat-result'),
        tableResult: byId('repeat-table-result'),
        textBox: byId('repeat-text-box'),
        text: byId('repeat-text'),
        caption: byId('repeat-caption'),
        head: byId('repeat-head'),
        table: byId('repeat-summary'),
        unlimited: byId('repeat-unlimited'),
        note: byId('repeat-note'),
        plot: byId('repeat-plot'),
        csvLink: byId('repeat-csv'),
        sheetLink: byId('repeat-sheet'),
        pngLink: byId('repeat-png'),
        announce,
      },
      new LabWorker(), hooks);

  const latestButton = byId('repeat-latest');
  // After every change of the record, and once at the start.
  async function recordChanged(rows) {
    latestButton.disabled = rows.length === 0;
    if (await frequencies.show(rows)) {
      ++hooks.recordPlots;
    }
  }

  record.onChange((rows) => {
    repeat.prefill(rows.at(-1));
    recordChanged(rows);
  });
  document.addEventListener('figurinhas:run', (event) => record.add(event.detail.report));
  latestButton.addEventListener('click', () => repeat.prefill(record.rows.at(-1), true));

  // Each plot can fill the screen, for a class to see it projected.
  for (const button of document.querySelectorAll('[data-full-screen]')) {
    button.addEventListener('click', () => {
      byId(button.dataset.fullScreen).requestFullscreen?.().catch(() => {});
    });
  }

  repeat.prefill(record.rows.at(-1));
  recordChanged(record.rows);

  const panel = byId('lab');
  Object.assign(lab, {
    fillValues: (values) => repeat.fill(values),
    drawSeedsWith: (draw) => repeat.drawSeedsWith(draw),
    runBlock: (seed) => repeat.runBlock(seed),
    onBlockEnded: (listener) => repeat.onBlockEnded(listener),
    addPanel: (section) => panel.insertBefore(section, byId('lab-title').nextElementSibling),
  });
  figurinhasTest.lab = hooks;
}
