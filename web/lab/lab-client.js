// The page's side of the laboratory's worker (lab-worker.js): requests as promises,
// progress as a callback, and giving up as ending the worker, which a fresh one replaces
// at the next request. The worker's script, with the module inside it, comes with the page
// (figurinhas-lab-worker.js holds it as a function, figurinhas.lab.workerProgram) and starts from a Blob, so that it
// runs however the page was opened, from a server or from a folder (file://).
'use strict';

// A block of its own: its names stay out of the page's.
{
  const lab = figurinhas.lab;

  let workerUrl = null;
  function workerScript() {
    workerUrl ??= URL.createObjectURL(
        new Blob([`(${lab.workerProgram})();`], {type: 'text/javascript'}));
    return workerUrl;
  }

  class LabWorker {
    #worker = null;
    #nextId = 1;
    #pending = new Map();

    // Resolves with the worker's answer ('done' or 'refused'); rejects when it fails or is
    // cancelled. onStarted(runs) and onProgress(done, runs) follow the runs as they go.
    request(message, {onStarted, onProgress} = {}) {
      const id = this.#nextId++;
      return new Promise((resolve, reject) => {
        this.#pending.set(id, {resolve, reject, onStarted, onProgress});
        this.#started().postMessage({id, ...message});
      });
    }

    // Ends the worker at once; every request still open is rejected as cancelled.
    cancel() {
      this.#worker?.terminate();
      this.#worker = null;
      this.#failAll(new CancelledError());
    }

    #started() {
      if (!this.#worker) {
        this.#worker = new Worker(workerScript());
        this.#worker.onmessage = ({data}) => this.#answered(data);
        this.#worker.onerror = (event) => {
          event.preventDefault();
          this.#worker?.terminate();
          this.#worker = null;
          this.#failAll(new Error(event.message || 'o laboratório parou'));
        };
      }
      return this.#worker;
    }

    #answered(data) {
      const pending = this.#pending.get(data.id);
      if (!pending) {
        return;
      }
      if (data.kind === 'started') {
        pending.onStarted?.(data.runs);
      } else if (data.kind === 'progress') {
        pending.onProgress?.(data.done, data.runs);
      } else {
        this.#pending.delete(data.id);
        if (data.kind === 'failed') {
          pending.reject(new Error(data.message));
        } else {
          pending.resolve(data);
        }
      }
    }

    #failAll(error) {
      const open = [...this.#pending.values()];
      this.#pending.clear();
      for (const {reject} of open) {
        reject(error);
      }
    }
  }

  class CancelledError extends Error {
    constructor() {
      super('cancelado');
      this.name = 'CancelledError';
    }
  }

  // The plot's RGBA page (640x350) onto a canvas of that size.
  function showPlot(canvas, rgba) {
    const picture = new ImageData(new Uint8ClampedArray(rgba), canvas.width, canvas.height);
    canvas.getContext('2d').putImageData(picture, 0, 0);
  }

  lab.LabWorker = LabWorker;
  lab.CancelledError = CancelledError;
  lab.showPlot = showPlot;
}
