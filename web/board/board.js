// The teacher's board on the projector: the pupils' address and class code, the open round,
// the class pool's histogram over the exact distribution, its mean as runs come, and the
// pupils' table, kept live by the server's event stream. Every request carries the teacher's
// token, which the board's address brings in its fragment (#token=...): it is kept in this
// tab's sessionStorage only, and taken off the address so the projector never shows it.
'use strict';

// A block of its own: its names stay out of any other script's.
{
  const tokenKey = 'figurinhas.quadro.token';
  const byId = (id) => document.getElementById(id);
  const svgNs = 'http://www.w3.org/2000/svg';
  const reconnectMs = [500, 1000, 2000, 5000];

  const number = new Intl.NumberFormat('pt-BR');
  const decimals = (digits) => new Intl.NumberFormat(
      'pt-BR', {minimumFractionDigits: digits, maximumFractionDigits: digits});
  const oneDecimal = decimals(1);
  const twoDecimals = decimals(2);
  const price = (hundredths) => twoDecimals.format(hundredths / 100);
  const plural = (n, one, many) => `${number.format(n)} ${n === 1 ? one : many}`;

  // What the browser tests wait on.
  const hooks = {loads: 0, plotRuns: null, live: false, board: null, refused: null};
  // The board's page has no other script: this is its only global.
  globalThis.figurinhasTest = {board: hooks};

  function takeToken() {
    const fromAddress = /(?:^|[#&])token=([0-9A-Za-z_-]+)/.exec(location.hash)?.[1];
    if (fromAddress) {
      sessionStorage.setItem(tokenKey, fromAddress);
      history.replaceState(null, '', location.pathname + location.search);
    }
    return sessionStorage.getItem(tokenKey);
  }

  const token = takeToken();
  // A new address typed into the same tab changes only the fragment: the board starts over
  // with the token it brings.
  addEventListener('hashchange', () => {
    if (/token=/.test(location.hash)) {
      takeToken();
      location.reload();
    }
  });
  const authorization = {Authorization: `Bearer ${token}`};

  function refuse(text) {
    hooks.refused = text;
    byId('board').hidden = true;
    const refusal = byId('board-refusal');
    refusal.textContent = text;
    refusal.hidden = false;
  }

  const wrongToken = 'Este endereço não abre o quadro: o código do professor não confere. ' +
      'Abra o endereço do quadro que o servidor da turma mostrou ao começar.';

  class Refused extends Error {}

  // The server's answer; a 403 ends the board, other refusals come back as Refused.
  async function request(path, {method = 'GET', body} = {}) {
    const response = await fetch(path, {
      method,
      cache: 'no-store',
      headers: body === undefined ? authorization :
                                    {...authorization, 'Content-Type': 'application/json'},
      body: body === undefined ? undefined : JSON.stringify(body),
    });
    if (response.status === 403) {
      refuse(wrongToken);
      throw new Refused(wrongToken);
    }
    if (!response.ok) {
      const answer = await response.json().catch(() => null);
      throw new Refused(typeof answer?.error === 'string' ? answer.error :
                                                             `o servidor respondeu ${response.status}`);
    }
    return response;
  }

  // The pupils' address as a QR code: one square per dark module, a quiet zone of four.
  function drawQr(svg, qr) {
    const size = qr?.size;
    if (!Number.isSafeInteger(size) || size <= 0 || typeof qr.modules !== 'string' ||
        qr.modules.length !== size * size || /[^01]/.test(qr.modules)) {
      svg.replaceChildren();
      return;
    }
    const quiet = 4;
    const whole = size + 2 * quiet;
    svg.setAttribute('viewBox', `0 0 ${whole} ${whole}`);
    const background = document.createElementNS(svgNs, 'rect');
    background.setAttribute('width', whole);
    background.setAttribute('height', whole);
    background.setAttribute('fill', '#fff');
    let squares = '';
    for (let at = 0; at < qr.modules.length; ++at) {
      if (qr.modules[at] === '1') {
        squares += `M${(at % size) + quiet} ${Math.floor(at / size) + quiet}h1v1h-1z`;
      }
    }
    const path = document.createElementNS(svgNs, 'path');
    path.setAttribute('d', squares);
    path.setAttribute('fill', '#000');
    path.setAttribute('shape-rendering', 'crispEdges');
    svg.replaceChildren(background, path);
  }

  const roundValues = [
    ['albumSize', 'álbum', String],
    ['packSize', 'pacote', String],
    ['gluedCount', 'colados', String],
    ['packLimit', 'limite', String],
    ['packPrice', 'preço', price],
  ];

  function roundText(round) {
    const parts = roundValues.map(([key, label, shown]) => `${label} ${shown(round[key])}`);
    return `Rodada ${round.id}${round.open ? '' : ' (fechada)'}: ${parts.join(' · ')}`;
  }

  // The pooled mean as runs came: a line, with the exact mean across as a dashed line.
  function drawTrail(svg, trail, exactMean) {
    const points = Array.isArray(trail) ?
        trail.filter((p) => Array.isArray(p) && p.every(Number.isFinite)) :
        [];
    if (points.length === 0) {
      svg.replaceChildren();
      return;
    }
    const width = 1000;
    const height = 260;
    const pad = {left: 10, right: 10, top: 14, bottom: 14};
    const means = points.map(([, mean]) => mean);
    const exact = Number.isFinite(exactMean) ? [exactMean] : [];
    let low = Math.min(...means, ...exact);
    let high = Math.max(...means, ...exact);
    const margin = Math.max((high - low) * 0.08, Math.abs(high) * 0.01, 0.5);
    low -= margin;
    high += margin;
    const lastRuns = points.at(-1)[0];
    const firstRuns = Math.min(points[0][0], lastRuns - 1);
    const x = (runs) => pad.left +
        (width - pad.left - pad.right) * (runs - firstRuns) / Math.max(lastRuns - firstRuns, 1);
    const y = (mean) => pad.top + (height - pad.top - pad.bottom) * (high - mean) / (high - low);
    const shapes = [];
    if (exact.length) {
      const line = document.createElementNS(svgNs, 'line');
      Object.entries({x1: pad.left, x2: width - pad.right, y1: y(exactMean), y2: y(exactMean),
                      class: 'trail-exact'})
          .forEach(([name, value]) => line.setAttribute(name, value));
      shapes.push(line);
    }
    const line = document.createElementNS(svgNs, 'polyline');
    const drawn = points.length === 1 ? [points[0], [lastRuns + 1, points[0][1]]] : points;
    line.setAttribute('points', drawn.map(([runs, mean]) => `${x(runs).toFixed(1)},${y(mean).toFixed(1)}`)
                                    .join(' '));
    line.setAttribute('class', 'trail-pooled');
    shapes.push(line);
    svg.replaceChildren(...shapes);
    byId('trail-scale').textContent = `de ${oneDecimal.format(low + margin)} a ` +
        `${oneDecimal.format(high - margin)} pacotes, ao longo de ` +
        plural(lastRuns, 'execução', 'execuções');
  }

  class Board {
    #shown = null;  // the round the teacher picked to see, or null for the server's
    #plotUrl = null;
    #plotOf = '';
    #refreshing = false;
    #again = false;
    #removing = null;
    #latest = null;

    constructor() {
      byId('round-select').addEventListener('change', (event) => {
        this.#shown = Number(event.target.value);
        this.refresh();
      });
      byId('round-close').addEventListener('click', () => this.#control('close'));
      byId('round-open').addEventListener('click', () => this.#control('open'));
      // A value the teacher is typing stays as typed while the board updates.
      for (const input of byId('round-form').querySelectorAll('input')) {
        input.addEventListener('input', () => {
          input.dataset.typed = 'true';
        });
      }
      byId('round-form').addEventListener('submit', (event) => {
        event.preventDefault();
        this.#newRound();
      });
      byId('export-csv').addEventListener('click', () => this.#download('export.csv', 'csv'));
      byId('export-png').addEventListener('click', () => this.#download('plot.png', 'png'));
      const details = byId('controls-details');
      details.addEventListener('toggle', () => {
        document.body.classList.toggle('teacher', details.open);
      });
      byId('remove-confirm').querySelector('form').addEventListener('submit', (event) => {
        if (event.submitter?.value === 'remove') {
          this.#remove();
        }
      });
    }

    get #round() {
      return this.#latest?.round;
    }

    // One load at a time; an update that comes meanwhile loads once more after it.
    async refresh() {
      if (this.#refreshing) {
        this.#again = true;
        return;
      }
      this.#refreshing = true;
      try {
        do {
          this.#again = false;
          await this.#load();
        } while (this.#again);
      } catch (error) {
        if (!(error instanceof Refused)) {
          setLive(false);
        }
      } finally {
        this.#refreshing = false;
      }
    }

    async #load() {
      const query = this.#shown === null ? '' : `?round=${this.#shown}`;
      const board = await (await request(`api/board${query}`)).json();
      this.#latest = board;
      hooks.board = board;
      this.#show(board);
      ++hooks.loads;
      await this.#showPlot(board);
    }

    #show(board) {
      byId('board').hidden = false;
      byId('board-round').textContent = roundText(board.round);
      byId('join-code').textContent = board.code;
      drawQr(byId('join-qr'), board.qr);
      byId('join-addresses').replaceChildren(...(board.addresses ?? []).map((address) => {
        const item = document.createElement('li');
        item.textContent = address;
        return item;
      }));
      const pupils = board.pupils ?? [];
      byId('pool-runs').textContent = number.format(board.runs);
      byId('pool-runs-label').textContent = board.runs === 1 ? 'execução' : 'execuções';
      byId('pool-pupils').textContent = number.format(pupils.length);
      byId('pool-pupils-label').textContent = pupils.length === 1 ? 'aluno' : 'alunos';
      this.#showMean(board);
      byId('pool-complete').textContent = boardWords.completeLine(board);
      byId('pool-tickets').textContent = boardWords.ticketsLine(board.tickets);
      drawTrail(byId('trail'), board.meanTrail, board.pooled?.exactMean);
      byId('trail-figure').hidden = !(board.runs > 0);
      this.#showPupils(pupils);
      this.#showRounds(board);
    }

    #showMean(board) {
      const line = boardWords.meanLine(board);
      byId('pool-mean').textContent = line.mean;
      byId('pool-interval').textContent = line.interval;
      byId('pool-exact').textContent = line.exact;
    }

    #showPupils(pupils) {
      const sorted = [...pupils].sort((a, b) => String(a.nickname).localeCompare(
          String(b.nickname), 'pt-BR', {sensitivity: 'base'}));
      byId('pupils-rows').replaceChildren(...sorted.map((pupil) => this.#pupilRow(pupil)));
      byId('pupils-empty').hidden = pupils.length > 0;
      byId('pupils-box').hidden = pupils.length === 0;
    }

    #pupilRow(pupil) {
      const row = document.createElement('tr');
      const name = document.createElement('th');
      name.scope = 'row';
      name.textContent = pupil.nickname;
      const runs = document.createElement('td');
      runs.textContent = number.format(pupil.runs);
      const mean = document.createElement('td');
      mean.textContent = Number.isFinite(pupil.meanPacks) ? oneDecimal.format(pupil.meanPacks) : '–';
      const startedSent = document.createElement('td');
      startedSent.textContent = boardWords.startedSent(pupil.tickets);
      const action = document.createElement('td');
      action.className = 'teacher-only';
      const remove = document.createElement('button');
      remove.type = 'button';
      remove.className = 'danger';
      remove.textContent = 'Remover';
      remove.setAttribute('aria-label', `Remover as execuções de ${pupil.nickname}`);
      remove.addEventListener('click', () => this.#askToRemove(pupil));
      action.append(remove);
      row.append(name, runs, mean, startedSent, action);
      return row;
    }

    #showRounds({rounds, round}) {
      const select = byId('round-select');
      const options = [...(rounds ?? [])].sort((a, b) => b.id - a.id).map((r) => {
        const option = document.createElement('option');
        option.value = String(r.id);
        option.textContent = roundText(r);
        option.selected = r.id === round.id;
        return option;
      });
      select.replaceChildren(...options);
      byId('round-close').disabled = !round.open;
      byId('round-open').disabled = round.open;
      for (const input of byId('round-form').querySelectorAll('input')) {
        if (document.activeElement !== input && !input.dataset.typed) {
          const value = round[input.dataset.key];
          input.value = input.dataset.key === 'packPrice' ? (value / 100).toFixed(2) : value;
        }
      }
    }

    // The plot of the round shown, fetched again only when its runs changed.
    async #showPlot({round, runs}) {
      const img = byId('pool-plot');
      const empty = byId('pool-plot-empty');
      const key = `${round.id}:${runs}`;
      if (key === this.#plotOf) {
        return;
      }
      if (!(runs > 0)) {
        this.#plotOf = key;
        hooks.plotRuns = 0;
        img.hidden = true;
        empty.hidden = false;
        return;
      }
      const blob = await (await request(`api/rounds/${round.id}/plot.png`)).blob();
      if (this.#plotUrl) {
        URL.revokeObjectURL(this.#plotUrl);
      }
      this.#plotUrl = URL.createObjectURL(blob);
      this.#plotOf = key;
      img.src = this.#plotUrl;
      img.alt = `Frequências relativas dos pacotes comprados em ${
          plural(runs, 'execução', 'execuções')} da rodada ${round.id}, sobre a distribuição exata`;
      img.hidden = false;
      empty.hidden = true;
      await img.decode().catch(() => {});
      hooks.plotRuns = runs;
    }

    #say(text) {
      byId('controls-news').textContent = text;
      byId('controls-refusal').hidden = true;
    }

    #fail(error) {
      if (error instanceof Refused && hooks.refused) {
        return;
      }
      const refusal = byId('controls-refusal');
      refusal.textContent = `Não foi possível: ${error.message}.`;
      refusal.hidden = false;
    }

    async #control(action) {
      const round = this.#round;
      try {
        await request(`api/rounds/${round.id}/${action}`, {method: 'POST'});
        this.#shown = action === 'open' ? null : round.id;
        this.#say(action === 'open' ? `A rodada ${round.id} está aberta de novo.` :
                                      `A rodada ${round.id} está fechada.`);
        await this.refresh();
      } catch (error) {
        this.#fail(error);
      }
    }

    async #newRound() {
      const body = {};
      for (const input of byId('round-form').querySelectorAll('input')) {
        const text = input.value.trim().replace(',', '.');
        const value = input.dataset.key === 'packPrice' ? Math.round(Number(text) * 100) :
                                                          Number(text);
        if (text === '' || !Number.isSafeInteger(value) || value < 0) {
          this.#fail(new Error(`o valor de “${input.parentElement.firstChild.textContent.trim()}” ` +
                               'não é um número'));
          input.focus();
          return;
        }
        body[input.dataset.key] = value;
      }
      try {
        const round = await (await request('api/rounds', {method: 'POST', body})).json();
        this.#shown = null;
        byId('round-form').querySelectorAll('input').forEach((input) => delete input.dataset.typed);
        this.#say(`A rodada ${round.id} está aberta.`);
        await this.refresh();
      } catch (error) {
        this.#fail(error);
      }
    }

    async #download(file, extension) {
      const round = this.#round;
      try {
        const blob = await (await request(`api/rounds/${round.id}/${file}`)).blob();
        const link = document.createElement('a');
        link.href = URL.createObjectURL(blob);
        link.download = `turma-rodada-${round.id}.${extension}`;
        document.body.append(link);
        link.click();
        link.remove();
        setTimeout(() => URL.revokeObjectURL(link.href), 60_000);
      } catch (error) {
        this.#fail(error);
      }
    }

    #askToRemove(pupil) {
      this.#removing = {pupil, round: this.#round.id};
      byId('remove-confirm-text').textContent =
          `Remover ${plural(pupil.runs, 'execução', 'execuções')} de “${pupil.nickname}” ` +
          `da rodada ${this.#round.id}? Isso não pode ser desfeito.`;
      byId('remove-confirm').showModal();
    }

    async #remove() {
      const {pupil, round} = this.#removing;
      try {
        await request(`api/rounds/${round}/pupils/${encodeURIComponent(pupil.pupil)}`,
                      {method: 'DELETE'});
        this.#say(`As execuções de “${pupil.nickname}” saíram da rodada ${round}.`);
        await this.refresh();
      } catch (error) {
        this.#fail(error);
      }
    }
  }

  function setLive(live) {
    hooks.live = live;
    const state = byId('board-live');
    state.textContent = live ? 'ao vivo' : 'reconectando ao servidor…';
    state.classList.toggle('offline', !live);
  }

  // The server's events, read as a stream so that the request can carry the token: each
  // update makes the board load again. A dropped stream is opened again after a pause.
  async function listen(board) {
    for (let attempt = 0; !hooks.refused; ++attempt) {
      try {
        const response = await request('api/events');
        setLive(true);
        attempt = 0;
        board.refresh();
        const reader = response.body.pipeThrough(new TextDecoderStream()).getReader();
        let pending = '';
        for (;;) {
          const {value, done} = await reader.read();
          if (done) {
            break;
          }
          pending += value.replace(/\r\n?/g, '\n');
          const events = pending.split('\n\n');
          pending = events.pop();
          if (events.some((event) => /^event: ?update$/m.test(event))) {
            board.refresh();
          }
        }
      } catch {
        // the stream dropped or never opened: tried again below
      }
      if (hooks.refused) {
        return;
      }
      setLive(false);
      await new Promise((resolve) => setTimeout(
          resolve, reconnectMs[Math.min(attempt, reconnectMs.length - 1)]));
    }
  }

  if (token) {
    const board = new Board();
    setLive(false);
    listen(board);
  } else {
    refuse('Abra o quadro pelo endereço que o servidor da turma mostrou ao começar: ' +
           'ele termina com #token= e o código do professor.');
  }
}
