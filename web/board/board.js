// The teacher's board on the projector: the pupils' address and class code, the open round,
// the class pool's relative frequencies over the exact distribution (a chart the page
// draws), its mean as runs come, and the pupils' table, kept live by the server's event
// stream. Every request carries the teacher's
// token, which the board's address brings in its fragment (#token=...): it is kept in this
// tab's sessionStorage only, and taken off the address so the projector never shows it.
'use strict';

// A block of its own: its names stay out of any other script's.
{
  const tokenKey = 'figurinhas.quadro.token';
  const viewKey = 'figurinhas.quadro.vista';
  const {frequencyChart, trailChart, sheetOfBlob, saveBlob, chartKit, values, valueRules,
         formValue} = figurinhas.shared;
  const {PupilNames, pupilsInOrder, rowsBelow, moreText} = figurinhas.board;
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

  // What the browser tests wait on: plotRuns, the runs the chart shows.
  const hooks = {loads: 0, plotRuns: null, live: false, board: null, refused: null};
  figurinhasTest.board = hooks;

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

  // The round's line on the projector names each value by one word.
  const shortWords = {albumSize: 'álbum', packSize: 'pacote', gluedCount: 'colados',
                      packLimit: 'limite', packPrice: 'preço'};
  const isPrice = (key) => key === 'packPrice';
  const roundValues = values.map(({key}) => [key, shortWords[key], isPrice(key) ? price : String]);
  // The form's name of a value: the table's label, the price in reais as the form takes it.
  const fieldLabel = ({key, label}) => {
    const name = isPrice(key) ? `${label.replace(/ em centavos$/, '')} (R$)` : label;
    return name.charAt(0).toUpperCase() + name.slice(1);
  };
  const labelOf = Object.fromEntries(values.map((value) => [value.key, fieldLabel(value)]));
  const boundText = (key, bound) => (isPrice(key) ? price(bound) : number.format(bound));

  // The five values' fields of the round form, in the table's order.
  function roundFields() {
    return values.map((value) => {
      const label = document.createElement('label');
      const input = document.createElement('input');
      input.id = `new-${value.option.slice(2)}`;
      input.dataset.key = value.key;
      input.inputMode = isPrice(value.key) ? 'decimal' : 'numeric';
      input.autocomplete = 'off';
      label.append(`${labelOf[value.key]} `, input);
      return label;
    });
  }

  // The round form's values, read as pt-BR numbers and checked by the table's bounds and
  // rules: {body} to send, or {refusal, input}: the first field at fault and why.
  function readRoundForm(form) {
    const body = {};
    for (const input of form.querySelectorAll('input[data-key]')) {
      const {key} = input.dataset;
      const read = formValue(input.value, isPrice(key) ? 'price' : 'count', labelOf[key]);
      if (read.refusal) {
        return {refusal: read.refusal, input};
      }
      const {smallest, largest} = values.find((value) => value.key === key);
      if (read.value < smallest || read.value > largest) {
        return {refusal: `“${labelOf[key]}” vai de ${boundText(key, smallest)} a ` +
                         `${boundText(key, largest)}.`, input};
      }
      body[key] = read.value;
    }
    for (const {value, atMost} of valueRules) {
      if (body[value] > body[atMost]) {
        return {refusal: `“${labelOf[value]}” não pode passar de “${labelOf[atMost]}”.`,
                input: form.querySelector(`[data-key="${value}"]`)};
      }
    }
    return {body};
  }

  function roundText(round) {
    const parts = roundValues.map(([key, label, shown]) => `${label} ${shown(round[key])}`);
    return `Rodada ${round.id}${round.open ? '' : ' (fechada)'}: ${parts.join(' · ')}`;
  }

  // The view the teacher chose in this tab, if it is one.
  function storedView() {
    try {
      const view = JSON.parse(sessionStorage.getItem(viewKey) ?? '{}');
      return {hideNames: view?.hideNames === true, order: String(view?.order ?? 'name')};
    } catch {
      return {};
    }
  }

  // What the trail's figure says to a screen reader.
  function trailText({runs, pooled}) {
    return runs > 0 && Number.isFinite(pooled?.meanPacks) ?
        `A média da turma ao longo de ${plural(runs, 'execução', 'execuções')}, ` +
            `${oneDecimal.format(pooled.meanPacks)} pacotes na última` +
            (Number.isFinite(pooled.exactMean) ? `; a média exata é ${oneDecimal.format(pooled.exactMean)}.` : '.') :
        'A média da turma aparece com a primeira execução.';
  }

  class Board {
    #shown = null;  // the round the teacher picked to see, or null for the server's
    #refreshing = false;
    #chart = frequencyChart(byId('pool-chart'));
    #trail = trailChart(byId('trail'));
    #names = new PupilNames();
    // What the teacher chose to show, kept for this tab: nicknames hidden, the table's order.
    #view = {hideNames: false, order: 'name', ...storedView()};
    #again = false;
    #removing = null;
    #latest = null;

    constructor() {
      byId('round-fields').replaceChildren(...roundFields());
      byId('round-select').addEventListener('change', (event) => {
        this.#shown = Number(event.target.value);
        this.refresh();
      });
      byId('round-close').addEventListener('click', () => this.#control('close'));
      byId('round-open').addEventListener('click', () => this.#control('open'));
      byId('round-reveal').addEventListener('click', () => this.#control('reveal'));
      // A value the teacher is typing stays as typed while the board updates.
      for (const input of byId('round-form').querySelectorAll('input[data-key]')) {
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
      byId('export-sheet').addEventListener('click', () => this.#download(
          'export.csv', 'csv', {convert: sheetOfBlob, suffix: '-planilha'}));
      byId('export-guesses').addEventListener('click', () => this.#download(
          'guesses.csv', 'csv', {suffix: '-palpites'}));
      byId('export-guesses-sheet').addEventListener('click', () => this.#download(
          'guesses.csv', 'csv', {convert: sheetOfBlob, suffix: '-palpites-planilha'}));
      byId('export-chart-png').addEventListener('click', () => this.#saveChart(chartKit.pngBlob, 'png'));
      byId('export-chart-svg').addEventListener('click', () => this.#saveChart(chartKit.svgBlob, 'svg'));
      this.#wireView();
      this.#wireClasses();
      byId('remove-confirm').querySelector('form').addEventListener('submit', (event) => {
        if (event.submitter?.value === 'remove') {
          this.#remove();
        }
      });
    }

    get #round() {
      return this.#latest?.round;
    }

    // The controls' panel, and the pupils' table as the teacher chose to show it.
    #wireView() {
      const toggle = byId('controls-title');
      toggle.addEventListener('click', () => {
        const open = toggle.getAttribute('aria-expanded') !== 'true';
        toggle.setAttribute('aria-expanded', String(open));
        byId('controls').hidden = !open;
        document.body.classList.toggle('teacher', open);
        this.#showPupils();
      });
      const hide = byId('hide-names');
      const order = byId('pupils-order');
      hide.checked = this.#view.hideNames === true;
      order.value = this.#view.order;
      const changed = () => {
        this.#view = {hideNames: hide.checked, order: order.value};
        sessionStorage.setItem(viewKey, JSON.stringify(this.#view));
        this.#showPupils();
      };
      hide.addEventListener('change', changed);
      order.addEventListener('change', changed);
      const box = byId('pupils-box');
      box.addEventListener('scroll', () => this.#countMore(), {passive: true});
      new ResizeObserver(() => this.#countMore()).observe(box);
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
    }

    #show(board) {
      byId('board').hidden = false;
      byId('board-round').textContent = roundText(board.round);
      byId('board-class').textContent = board.class?.name ?? 'a turma';
      document.title = `Quadro da turma ${board.class?.name ?? ''} · Álbum de Figurinhas`;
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
      this.#showGuesses(board);
      byId('pool-complete').textContent = boardWords.completeLine(board);
      byId('pool-tickets').textContent = boardWords.ticketsLine(board.tickets);
      this.#showCharts(board);
      this.#names.meet(pupils);
      this.#showPupils();
      this.#showRounds(board);
      this.#showClasses(board.classes);
    }

    // How many guessed (once revealed, the chart's legend gives their median).
    #showGuesses({guesses}) {
      byId('pool-guesses-box').hidden = !guesses;
      if (guesses) {
        byId('pool-guesses').textContent = number.format(guesses.count);
        byId('pool-guesses-label').textContent = guesses.count === 1 ? 'palpite' : 'palpites';
      }
    }

    #showCharts(board) {
      const {round, runs, pooled} = board;
      const revealed = board.guesses?.revealed === true;
      this.#chart.show({
        title: `Pacotes comprados na rodada ${round.id}: ` +
            roundValues.map(([key, label, shown]) => `${label} ${shown(round[key])}`).join(', '),
        histogram: pooled?.histogram ?? [],
        exact: pooled?.exact ?? [],
        barsLabel: 'turma',
        guesses: revealed ? {histogram: board.guesses.histogram ?? [], median: board.guesses.median,
                             exactMean: pooled?.exactMean} : null,
      });
      byId('pool-chart').setAttribute('aria-label', `Frequências relativas dos pacotes comprados ` +
          `em ${plural(runs, 'execução', 'execuções')} da rodada ${round.id}, sobre a distribuição exata` +
          (revealed ? `, ao lado dos ${plural(board.guesses.count, 'palpite', 'palpites')} da turma` : ''));
      this.#trail.show({trail: board.meanTrail ?? [], exactMean: pooled?.exactMean,
                        standardError: pooled?.standardError, runs});
      byId('trail-scale').textContent = trailText(board);
      hooks.plotRuns = runs;
    }

    #showMean(board) {
      const line = boardWords.meanLine(board);
      byId('pool-mean').textContent = line.mean;
      byId('pool-interval').textContent = line.interval;
      byId('pool-exact').textContent = line.exact;
    }

    // The teacher's own view, with the controls open, keeps the nicknames.
    #showPupils() {
      const pupils = this.#latest?.pupils ?? [];
      const hidden = this.#view.hideNames && !document.body.classList.contains('teacher');
      const sorted = pupilsInOrder(pupils, this.#view.order, this.#names, hidden);
      byId('pupils-rows').replaceChildren(...sorted.map(
          (pupil) => this.#pupilRow(pupil, this.#names.shown(pupil, hidden))));
      byId('pupils-empty').hidden = pupils.length > 0;
      byId('pupils-box').hidden = pupils.length === 0;
      this.#countMore();
    }

    #countMore() {
      const box = byId('pupils-box');
      byId('pupils-more').textContent = box.hidden ? '' : moreText(rowsBelow(box));
    }

    #pupilRow(pupil, shownName) {
      const row = document.createElement('tr');
      const name = document.createElement('th');
      name.scope = 'row';
      name.textContent = shownName;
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
      byId('round-reveal').hidden = !round.guesses;
      byId('round-reveal').disabled = round.guessesRevealed === true;
      byId('export-guesses').hidden = !round.guesses;
      byId('export-guesses-sheet').hidden = !round.guesses;
      for (const input of byId('round-form').querySelectorAll('input[data-key]')) {
        if (document.activeElement !== input && !input.dataset.typed) {
          const value = round[input.dataset.key];
          input.value = isPrice(input.dataset.key) ? price(value) : number.format(value);
        }
      }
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
      const words = error.message.replace(/[.!?]$/, '');
      refusal.textContent = `Não foi possível: ${words}.`;
      refusal.hidden = false;
    }

    async #control(action) {
      const round = this.#round;
      try {
        await request(`api/rounds/${round.id}/${action}`, {method: 'POST'});
        this.#shown = {open: null, close: round.id, reveal: this.#shown}[action];
        this.#say({open: `A rodada ${round.id} está aberta de novo.`,
                   close: `A rodada ${round.id} está fechada.`,
                   reveal: `Os palpites da rodada ${round.id} estão no gráfico.`}[action]);
        await this.refresh();
      } catch (error) {
        this.#fail(error);
      }
    }

    async #newRound() {
      const read = readRoundForm(byId('round-form'));
      if (read.refusal) {
        const refusal = byId('controls-refusal');
        refusal.textContent = read.refusal;
        refusal.hidden = false;
        read.input.focus();
        return;
      }
      try {
        const body = {...read.body, guesses: byId('new-guesses').checked};
        const round = await (await request('api/rounds', {method: 'POST', body})).json();
        this.#shown = null;
        byId('round-form').querySelectorAll('input[data-key]').forEach((input) => delete input.dataset.typed);
        this.#say(`A rodada ${round.id} está aberta.`);
        await this.refresh();
      } catch (error) {
        this.#fail(error);
      }
    }

    // "Nova turma": asked first, with the name the new class will have.
    #wireClasses() {
      const dialog = byId('class-confirm');
      byId('class-new').addEventListener('click', () => {
        const current = this.#latest?.class?.name ?? '';
        byId('class-confirm-text').textContent =
            `A turma “${current}” termina: os alunos dela deixam de poder enviar, e ela fica ` +
            'guardada com as suas rodadas e o CSV de cada uma. A nova turma começa com outro ' +
            'código, sem alunos, e uma rodada com os valores de sempre.';
        byId('class-name').value = '';
        dialog.showModal();
      });
      dialog.querySelector('form').addEventListener('submit', (event) => {
        if (event.submitter?.value === 'start') {
          this.#newClass(byId('class-name').value.trim());
        }
      });
    }

    async #newClass(name) {
      try {
        const made = await (await request('api/classes', {method: 'POST', body: name ? {name} : {}})).json();
        this.#shown = null;
        this.#say(`A turma “${made.name}” começou: o código e o QR do quadro são os dela.`);
        await this.refresh();
      } catch (error) {
        this.#fail(error);
      }
    }

    // Every class, the current one first, each with its rounds' CSV.
    #showClasses(classes) {
      const items = [...(classes ?? [])].reverse().map((entry) => {
        const item = document.createElement('li');
        const name = document.createElement('span');
        name.className = 'class-name';
        name.textContent = entry.current ? `${entry.name} (atual)` : entry.name;
        const files = document.createElement('span');
        files.className = 'actions';
        for (const round of entry.rounds ?? []) {
          const csv = document.createElement('button');
          csv.type = 'button';
          csv.textContent = `CSV da rodada ${round.id}`;
          csv.setAttribute('aria-label', `CSV da rodada ${round.id} da turma ${entry.name}, ` +
                                         plural(round.runs, 'execução', 'execuções'));
          csv.dataset.round = String(round.id);
          csv.addEventListener('click', () => this.#downloadRound(round.id, 'export.csv', 'csv'));
          files.append(csv);
        }
        item.append(name, files);
        return item;
      });
      byId('class-list').replaceChildren(...items);
    }

    // One of the round's files from the server, as it comes or converted in the page (the
    // spreadsheet's CSV from the machine's).
    async #download(file, extension, options = {}) {
      await this.#downloadRound(this.#round.id, file, extension, options);
    }

    async #downloadRound(id, file, extension, {convert = async (blob) => blob, suffix = ''} = {}) {
      try {
        const blob = await (await request(`api/rounds/${id}/${file}`)).blob();
        saveBlob(await convert(blob), `turma-rodada-${id}${suffix}.${extension}`);
      } catch (error) {
        this.#fail(error);
      }
    }

    async #saveChart(file, extension) {
      try {
        saveBlob(await file(byId('pool-chart')), `turma-rodada-${this.#round.id}-grafico.${extension}`);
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
