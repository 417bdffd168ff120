// Baixar para planilha: the command's CSV as the spreadsheets of Brazilian schools open it,
// with Portuguese column titles, ';' between columns, decimal commas, money in reais and a
// UTF-8 byte order mark. Columns the table below does not know keep their name and values.
'use strict';

// A block of its own: its names stay out of the page's.
{
  const lab = (globalThis.figurinhasLab ??= {});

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

  // The command's CSV text as the spreadsheet's, byte order mark first.
  function sheetText(csv) {
    const [header, ...rows] = csv.split('\n').filter((line) => line !== '');
    const keys = header.split(',');
    const lines = [keys.map((key) => cell(columns[key]?.[0] ?? key)).join(';')];
    for (const row of rows) {
      lines.push(row.split(',')
                     .map((value, i) => cell((columns[keys[i]]?.[1] ?? String)(value)))
                     .join(';'));
    }
    return `\ufeff${lines.join('\r\n')}\r\n`;
  }

  function sheetBlob(csv) {
    return new Blob([sheetText(csv)], {type: 'text/csv;charset=utf-8'});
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

  lab.sheetText = sheetText;
  lab.sheetBlob = sheetBlob;
  lab.saveBlob = saveBlob;
}
