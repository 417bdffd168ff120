// Baixar para planilha: the command's CSV as the spreadsheets of Brazilian schools open it,
// with Portuguese column titles, ';' between columns, decimal commas, money in reais and a
// UTF-8 byte order mark. Columns the table below does not know keep their name and values.
'use strict';

// A block of its own: its names stay out of the page's.
{
  const lab = figurinhas.lab;

  const plain = new Intl.NumberFormat('pt-BR', {useGrouping: false, maximumFractionDigits: 10});
  const reais = new Intl.NumberFormat(
      'pt-BR', {useGrouping: false, minimumFractionDigits: 2, maximumFractionDigits: 10});
  const yesNo = (value) => (value === '1' ? 'sim' : 'não');
  const number = (value) => plain.format(Number(value));
  // Money in the command's CSV is in hundredths.
  const money = (value) => reais.format(Number(value) / 100);
  const percent = (value) => plain.format(Number(value) * 100);
  const swaps = {share: 'juntam tudo', trade: 'trocam uma por uma'};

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
  };

  const cell = (text) => (/[;"\n]/.test(text) ? `"${text.replaceAll('"', '""')}"` : text);

  // The header's line, then each row's, given the command's column keys.
  const titleLine = (keys) => keys.map((key) => cell(columns[key]?.[0] ?? key)).join(';');
  const rowLine = (keys, row) =>
      row.split(',').map((value, i) => cell((columns[keys[i]]?.[1] ?? String)(value))).join(';');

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

  lab.sheetText = sheetText;
  lab.saveSheet = saveSheet;
  lab.saveBlob = saveBlob;
}
