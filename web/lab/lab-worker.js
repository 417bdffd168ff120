// The laboratory's worker: the experiment command's own C++ (the figurinhas-lab module, the
// calls of src/app/LabWorkerEntry.h) away from the page's thread. The build puts this file
// after the module, both inside one function, into figurinhas-lab-worker.js; the page
// starts that function's text as the worker. It takes one request at a time:
//   {id, kind: 'run', args, csv}       runs the experiment a stretch at a time (or, for
//                                      --order-last best, gives the table of every choice)
//   {id, kind: 'record', args, packs}  plots packs bought by runs played on the canvas
// and answers with {id, kind: 'refused', message}, {id, kind: 'started', runs},
// {id, kind: 'progress', done, runs}, {id, kind: 'done', ...} or {id, kind: 'failed', message}.
// A run is given up by ending the worker: nothing of it is kept anywhere.

const plotWidth = 640;
const plotHeight = 350;
// Each stretch of runs takes about this long, so that progress comes a few times a second.
const stretchMs = 40;
// And holds at most this many runs, so that a stretch's CSV rows stay well inside the
// worker's first memory however fast the machine is: its memory does not depend on speed.
const mostRunsAStretch = 20000;
const progressEveryMs = 100;

const labReady = createLabModule();

// Calls use(run) with the LabRun made from the command's argument vector, then ends it.
function withRun(lab, args, use) {
  const encoder = new TextEncoder();
  const strings = args.map((text) => {
    const bytes = encoder.encode(String(text));
    const at = lab._malloc(bytes.length + 1);
    lab.HEAPU8.set(bytes, at);
    lab.HEAPU8[at + bytes.length] = 0;
    return at;
  });
  const argv = lab._malloc(4 * Math.max(strings.length, 1));
  lab.HEAPU32.set(strings, argv >> 2);
  const run = lab._figLabStart(strings.length, argv);
  strings.forEach((at) => lab._free(at));
  lab._free(argv);
  try {
    return use(run);
  } finally {
    lab._figLabEnd(run);
  }
}

const text = (lab, pointer) => lab.UTF8ToString(pointer);

function plotPixels(lab, run) {
  const at = lab._figLabPlot(run);
  return lab.HEAPU8.slice(at, at + plotWidth * plotHeight * 4).buffer;
}

function runExperiment(lab, {id, args, csv}) {
  return withRun(lab, args, (run) => {
    const refusal = text(lab, lab._figLabRefusal(run));
    if (refusal) {
      return {kind: 'refused', message: refusal};
    }
    const runs = lab._figLabRuns(run);
    if (runs === 0) {
      return {kind: 'done', choices: JSON.parse(text(lab, lab._figLabOrderTable(run)))};
    }
    postMessage({id, kind: 'started', runs});
    const parts = [];
    const started = performance.now();
    let done = 0;
    let stretch = 100;
    let progressAt = started;
    while (done < runs) {
      const before = performance.now();
      done = lab._figLabPlay(run, stretch, csv ? 1 : 0);
      const after = performance.now();
      if (csv) {
        const at = lab._figLabCsv(run);
        // The Blob takes a copy: the rows leave the worker's memory stretch by stretch.
        parts.push(new Blob([lab.HEAPU8.subarray(at, at + lab._figLabCsvSize(run))]));
      }
      const took = Math.max(after - before, 0.1);
      stretch = Math.max(1, Math.min(stretch * 4, mostRunsAStretch, Math.round(stretch * stretchMs / took)));
      if (after - progressAt >= progressEveryMs) {
        progressAt = after;
        postMessage({id, kind: 'progress', done, runs});
      }
    }
    const runsMs = performance.now() - started;
    const theoryStarted = performance.now();
    lab._figLabTheory(run);
    const theoryMs = performance.now() - theoryStarted;
    return {
      kind: 'done',
      summary: JSON.parse(text(lab, lab._figLabSummary(run))),
      figures: JSON.parse(text(lab, lab._figLabFigures(run))),
      rgba: plotPixels(lab, run),
      csv: csv ? new Blob(parts, {type: 'text/csv'}) : null,
      timings: {runsMs, theoryMs},
      memoryBytes: lab.HEAPU8.length,
    };
  });
}

function plotRecord(lab, {args, packs}) {
  return withRun(lab, args, (run) => {
    const refusal = text(lab, lab._figLabRefusal(run));
    if (refusal) {
      return {kind: 'refused', message: refusal};
    }
    const values = Int32Array.from(packs);
    const at = lab._malloc(4 * Math.max(values.length, 1));
    lab.HEAP32.set(values, at >> 2);
    lab._figLabGather(run, at, values.length);
    lab._free(at);
    lab._figLabTheory(run);
    return {
      kind: 'done',
      figures: JSON.parse(text(lab, lab._figLabFigures(run))),
      rgba: plotPixels(lab, run),
    };
  });
}

const requests = {run: runExperiment, record: plotRecord};

self.onmessage = async ({data}) => {
  try {
    const lab = await labReady;
    const answer = requests[data.kind](lab, data);
    postMessage({id: data.id, ...answer}, answer.rgba ? [answer.rgba] : []);
  } catch (error) {
    postMessage({id: data.id, kind: 'failed', message: String(error?.message ?? error)});
  }
};
