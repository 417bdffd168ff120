// What the class panel's scripts share: where they keep their state in localStorage, the
// round's five values (the shared table's, figurinhas.shared.values), the words numbers are
// said in, and the server's answers as {status, body, wait}.
'use strict';

// A block of its own: its names stay out of the page's.
{
  const keys = {
    identity: 'figurinhas.turma',
    outbox: 'figurinhas.turma.envios',
    seeds: 'figurinhas.turma.sementes',
    tickets: 'figurinhas.turma.bilhetes',
  };

  // The short name a value goes by when a run's values are compared with the round's.
  const shortNames = {
    albumSize: 'álbum', packSize: 'pacote', gluedCount: 'colados', packLimit: 'limite',
    packPrice: 'preço',
  };
  const capitalised = (text) => text[0].toUpperCase() + text.slice(1);
  // The panel shows the price as the picture's form does (1.00), so in reais, not cents.
  const values = figurinhas.shared.values.map(({key, label, largest}) => ({
    key,
    largest,
    label: capitalised(key === 'packPrice' ? label.replace(/ em centavos$/, ' (R$)') : label),
    short: shortNames[key],
  }));

  // The price as it is typed, in hundredths: 100 is 1.00.
  const typedPrice = (hundredths) => (hundredths / 100).toFixed(2);
  const shownValue = (key, value) => (key === 'packPrice' ? typedPrice(value) : String(value));
  const grouped = (n) => Number(n).toLocaleString('pt-BR');
  const plural = (n, one, many) => `${grouped(n)} ${n === 1 ? one : many}`;
  const clock = (when) => when.toLocaleTimeString('pt-BR', {hour: '2-digit', minute: '2-digit', second: '2-digit'});
  // "daqui a 45 s (às 10:42:15)": a wait and the time it ends.
  const waitText = (seconds) => `daqui a ${grouped(seconds)} s (às ${clock(new Date(Date.now() + 1000 * seconds))})`;

  function randomId() {
    const bytes = crypto.getRandomValues(new Uint8Array(24));
    return btoa(String.fromCharCode(...bytes))
        .replace(/\+/g, '-')
        .replace(/\//g, '_')
        .replace(/=+$/, '');
  }

  function load(key, fallback) {
    try {
      return JSON.parse(localStorage.getItem(key)) ?? fallback;
    } catch {
      return fallback;
    }
  }

  function save(key, value) {
    try {
      localStorage.setItem(key, JSON.stringify(value));
      return true;
    } catch {
      return false;
    }
  }

  function element(tag, attributes = {}, ...children) {
    const made = document.createElement(tag);
    for (const [name, value] of Object.entries(attributes)) {
      made.setAttribute(name, value);
    }
    made.append(...children);
    return made;
  }

  // A round as /api/class and the pupils' stream give it, or null for none open.
  const wellFormedRound = (round) => round !== null && typeof round === 'object' &&
      Number.isSafeInteger(round.id) && typeof round.open === 'boolean' &&
      values.every(({key}) => Number.isSafeInteger(round[key]));

  // The seconds the server asked to wait (Retry-After, or retryAfter in the body); 0: none.
  function waitOf(response, body) {
    const asked = Number(body?.retryAfter ?? response.headers.get('Retry-After'));
    return Number.isFinite(asked) && asked > 0 ? Math.ceil(asked) : 0;
  }

  // The server's answer as {status, body, wait}; status 0 when it could not be reached.
  async function call(path, body, options = {}) {
    try {
      const response = await fetch(path, {
        method: body === undefined ? 'GET' : 'POST',
        cache: 'no-store',
        headers: body === undefined ? {} : {'Content-Type': 'application/json'},
        body: body === undefined ? undefined : JSON.stringify(body),
        ...options,
      });
      const answer = await response.json().catch(() => null);
      return {status: response.status, body: answer, wait: waitOf(response, answer)};
    } catch {
      return {status: 0, body: null, wait: 0};
    }
  }

  // The reason the server gave, or ours when it gave none.
  const reason = (answer, fallback) =>
      (typeof answer.body?.error === 'string' && answer.body.error) || fallback;

  // The class code the QR code and the printed address carry (?turma=CODE), so that a
  // phone pupil types only a nickname.
  const codeInAddress = () => {
    const given = new URLSearchParams(location.search).get('turma')?.trim().toUpperCase();
    return given && /^[A-Z0-9]{1,12}$/.test(given) ? given : null;
  };

  figurinhas.classroom.kit = {
    keys, values, shownValue, grouped, plural, waitText, randomId, load, save, element,
    wellFormedRound, call, reason, codeInAddress,
  };
}
