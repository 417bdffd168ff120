// Baixar para planilha: the command's CSV (or the class server's, the command's columns
// and the pupil's) as the spreadsheets of Brazilian schools open it, with Portuguese column
// titles, ';' between columns, decimal commas, money in reais, times in the local time of
// the browser and a UTF-8 byte order mark. The laboratory's record and blocks and the
// board's rounds all go through it. Columns the table below does not know keep their name
// and values.
'use strict';

// A block of its own: its names stay out of the page's.
{
  const shared = figurinhas.shared;

  // A figure as the command's --csv-format planilha writes it: rounded to ten decimals from
  // its binary value, as C's "%.10f" does (Intl rounds the shortest decimal spelling
  // instead, which can end a digit apart), trailing zeros dropped past `fewest` decimals, a
  // decimal comma and no grouping.
  function decimalComma(value, fewest) {
    const [whole, fraction] = value.toFixed(10).split('.');
    const kept = fraction.replace(/0+$/, '').padEnd(fewest, '0');
    return kept === '' ? whole : `${whole},${kept}`;
  }
  const yesNo = (value) => (value === '1' ? 'sim' : 'não');
  const number = (value) => decimalComma(Number(value), 0);
  // Money in the command's CSV is in hundredths.
  const money = (value) => decimalComma(Number(value) / 100, 2);
  const percent = (value) => decimalComma(Number(value) * 100, 0);
  const swaps = {share: 'juntam tudo', trade: 'trocam uma por uma'};
  // Who ran a class's run: its pupil, or the server, for a draw the pupil let go.
  const runners = {pupil: 'aluno', server: 'servidor'};
  // An ISO 8601 time ("2027-01-04T09:23:26Z", or with its offset) as the browser's local
  // time, which a spreadsheet in pt-BR reads as a date and time: "04/01/2027 06:23:26".
  const localTime = new Intl.DateTimeFormat('pt-BR', {
    year: 'numeric', month: '2-digit', day: '2-digit', hour: '2-digit', minute: '2-digit',
    second: '2-digit', hourCycle: 'h23',
  });
  const timeText = (value) => {
    const time = new Date(value);
    return Number.isNaN(time.getTime()) ? value : localTime.format(time).replace(',', '');
  };

  const columns = {
    albumSize: ['Figurinhas no álbum', number],
    packSize: ['Figurinhas no pacote', number],
    gluedCount: ['Figurinhas já coladas', number],
    packLimit: ['Limite de pacotes', number],
    packPrice: ['Preço do pacote (R$)', money],
    friends: ['Amigos no grupo', number],
    swap: ['Os amigos', (value) => swaps[value] ?? value],
    packsBought: ['Pacotes comprados', number],
    totalCost: ['Custo (R$)', money],
    newCount: ['Figurinhas inéditas', number],
    repeatedCount: ['Figurinhas repetidas', number],
    missingCount: ['Figurinhas faltantes', number],
    albumComplete: ['Álbum completo', yesNo],
    orderLast: ['Últimas encomendadas', number],
    orderPrice: ['Preço por figurinha encomendada (R$)', money],
    orderedCount: ['Figurinhas encomendadas', number],
    orderCost: ['Custo da encomenda (R$)', money],
    mostPacks: ['Pacotes de quem mais comprou', number],
    swappedCount: ['Figurinhas trocadas', number],
    completeAlbums: ['Álbuns completos', number],
    expectedPacks: ['Pacotes esperados', number],
    expectedOrdered: ['Encomendadas esperadas', number],
    expectedCost: ['Custo esperado (R$)', money],
    completeProbability: ['Chance de completar (%)', percent],
    cheapest: ['A mais barata', yesNo],
    pupil: ['Identificação do aluno', String],
    nickname: ['Apelido', String],
    guess: ['Palpite (pacotes)', number],
    time: ['Hora (local)', timeText],
    ran_by: ['Jogada por', (value) => runners[value] ?? value],
  };

  const cell = (text) => (/[;"\n]/.test(text) ? `"${text.replaceAll('"', '""')}"` : text);

  // A line of a machine CSV, split at its commas; a quoted cell (a nickname) may hold
  // commas and doubled quotes.
  function cellsOf(line) {
    if (!line.includes('"')) {
      return line.split(',');
    }
    const cells = [];
    const pattern = /("(?:[^"]|"")*"|[^,]*)(,|$)/g;
    for (const [, value, comma] of line.matchAll(pattern)) {
      cells.push(value.startsWith('"') ? value.slice(1, -1).replaceAll('""', '"') : value);
      if (comma === '') {
        break;
      }
    }
    return cells;
  }

  // The header's line, then each row's, given the command's column keys.
  const titleLine = (keys) => keys.map((key) => cell(columns[key]?.[0] ?? key)).join(';');
  const rowLine = (keys, row) =>
      cellsOf(row).map((value, i) => cell((columns[keys[i]]?.[1] ?? String)(value))).join(';');

  // The command's CSV text as the spreadsheet's, byte order mark first.
  function sheetText(csv) {
    const [header, ...rows] = csv.split('\n').filter((line) => line !== '');
    const keys = header.split(',');
    const lines = [titleLine(keys), ...rows.map((row) => rowLine(keys, row))];
    return `\ufeff${lines.join('\r\n')}\r\n`;
  }

  // A million runs' CSV is tens of megabytes: it is read a slice at a time, each slice's
  // lines turned into the spreadsheet's between two turns of the page's event loop.
  const sliceBytes = 1 << 20;
  async function sheetOfBlob(csv) {
    const parts = ['\ufeff'];
    const decoder = new TextDecoder();
    let keys = null;
    let rest = '';
    for (let at = 0; at < csv.size; at += sliceBytes) {
      const bytes = new Uint8Array(await csv.slice(at, at + sliceBytes).arrayBuffer());
      const lines = (rest + decoder.decode(bytes, {stream: at + sliceBytes < csv.size})).split('\n');
      rest = lines.pop();
      const shown = [];
      for (const line of lines.filter((l) => l !== '')) {
        if (keys === null) {
          keys = line.split(',');
          shown.push(titleLine(keys));
        } else {
          shown.push(rowLine(keys, line));
        }
      }
      parts.push(shown.map((line) => `${line}\r\n`).join(''));
    }
    if (rest !== '' && keys !== null) {
      parts.push(`${rowLine(keys, rest)}\r\n`);
    }
    return new Blob(parts, {type: 'text/csv;charset=utf-8'});
  }

  // Saves a blob under a name, as a click on a download link does.
  function saveBlob(blob, name) {
    const link = document.createElement('a');
    link.href = URL.createObjectURL(blob);
    link.download = name;
    document.body.append(link);
    link.click();
    link.remove();
    setTimeout(() => URL.revokeObjectURL(link.href), 60_000);
  }

  // Saves the spreadsheet's CSV of the command's CSV (a Blob) under that name.
  async function saveSheet(csv, name) {
    saveBlob(await sheetOfBlob(csv), name);
  }

  shared.sheetText = sheetText;
  shared.sheetOfBlob = sheetOfBlob;
  shared.saveSheet = saveSheet;
  shared.saveBlob = saveBlob;
}
