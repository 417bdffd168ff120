// The picture in words, for screen readers: which screen is shown; on the form its five
// values, the chosen field and the message line; a finished run's results (from the run
// report the page receives). It reads the pictures the program sends, a few known pixels
// and the field boxes' digits (mirror-digits.js), and changes nothing on them; the polite
// live region says each new text once the program waits for a key.
'use strict';

// A block of its own: its names stay out of the page's.
{
  const pageHooks = figurinhas.page;
  const {digitCells} = pageHooks;
  const region = document.getElementById('mirror');
  const width = 640;

  // The palette's colours, by index, as 0xRRGGBB.
  const palette = [
    0x000000, 0x0000aa, 0x00aa00, 0x00aaaa, 0xaa0000, 0xaa00aa, 0xaa5500, 0xaaaaaa,
    0x555555, 0x5555ff, 0x55ff55, 0x55ffff, 0xff5555, 0xff55ff, 0xffff55, 0xffffff,
  ];
  const colourAt = (rgba, x, y) => {
    const at = (y * width + x) * 4;
    return palette.indexOf((rgba[at] << 16) | (rgba[at + 1] << 8) | rgba[at + 2]);
  };
  const white = 15;

  // The frame's right edge is grey on the form and white on the title and closing screens;
  // the corner badge's inside is grey only on the title.
  function screenOf(rgba) {
    const frame = colourAt(rgba, 639, 175);
    if (frame === 7) {
      return 'form';
    }
    if (frame === white) {
      return colourAt(rgba, 5, 5) === 7 ? 'title' : 'closing';
    }
    return 'none';
  }

  const number = new Intl.NumberFormat('pt-BR');
  const reais = new Intl.NumberFormat('pt-BR', {style: 'currency', currency: 'BRL'});

  const fields = [
    'figurinhas no álbum', 'figurinhas no pacote', 'figurinhas coladas no álbum',
    'limite de pacotes', 'preço do pacote',
  ];
  const boxX = (field) => 129 * field + 27;

  // The white pixels of a field box, row by row, as bits from x = left edge - digitCells.left.
  function boxRows(rgba, edge, span) {
    return Array.from({length: digitCells.digits[0].length}, (_, dy) => {
      const bits = [];
      for (let n = 0; n < span; ++n) {
        bits.push(colourAt(rgba, edge - digitCells.left + n, digitCells.top + dy) === white);
      }
      return bits;
    });
  }

  // The white pixels that cells (each {edge, rows}) give, over the same span.
  function composed(cells, edge, span) {
    const rows = digitCells.digits[0].map(() => new Array(span).fill(false));
    for (const cell of cells) {
      cell.rows.forEach((bits, dy) => {
        for (let n = 0; n < 32; ++n) {
          const at = cell.edge - edge + n;
          if ((bits >>> n) & 1 && at >= 0 && at < span) {
            rows[dy][at] = true;
          }
        }
      });
    }
    return rows;
  }

  const litCount = digitCells.digits.map(
      (cell) => cell.reduce((sum, bits) => sum + bits.toString(2).replace(/0/g, '').length, 0));
  const sameRows = (a, b) => a.every((row, dy) => row.every((bit, n) => bit === b[dy][n]));
  const covers = (shown, edge, cell, cellEdge) =>
      cell.every((bits, dy) => {
        for (let n = 0; n < 32; ++n) {
          if ((bits >>> n) & 1 && !shown[dy][cellEdge - edge + n]) {
            return false;
          }
        }
        return true;
      });

  // The digits whose cells start at `edges`, when they, and nothing else, make the box.
  function readDigits(shown, edge, span, edges, extra = []) {
    const digits = [];
    for (const cellEdge of edges) {
      // The digit with the most pixels among those the box shows all of (a 1 is inside a 4).
      let best = -1;
      digitCells.digits.forEach((cell, d) => {
        if ((best < 0 || litCount[d] > litCount[best]) && covers(shown, edge, cell, cellEdge)) {
          best = d;
        }
      });
      if (best < 0) {
        return null;
      }
      digits.push(best);
    }
    const cells = [...edges.map((e, i) => ({edge: e, rows: digitCells.digits[digits[i]]})), ...extra];
    return sameRows(composed(cells, edge, span), shown) ? digits : null;
  }

  // A field's value as its box shows it: a number, '' for an empty box, null if unread.
  // The last digit of fields 1 to 4 stays in place whatever the count (one blank first).
  const firstCell = [70, 55, 37, 21];
  function fieldValue(rgba, field) {
    const edge = boxX(field);
    const span = 80;
    const shown = boxRows(rgba, edge, span);
    if (shown.every((row) => row.every((bit) => !bit))) {
      return '';
    }
    if (field === 4) {
      const point = {edge: 572, rows: digitCells.point};
      const digits = readDigits(shown, edge, span, [556, 584, 600], [point]);
      return digits && reais.format((digits[0] * 100 + digits[1] * 10 + digits[2]) / 100);
    }
    for (const [count, start] of firstCell.entries()) {
      const edges = Array.from({length: count + 1}, (_, j) => 129 * field + start + 16 * (j + 1));
      const digits = readDigits(shown, edge, span, edges);
      if (digits) {
        return number.format(Number(digits.join('')));
      }
    }
    return null;
  }

  // The highlighted field (0..4), or -1 while a run has taken the highlight away.
  const chosenField = (rgba) => fields.findIndex((_, k) => colourAt(rgba, boxX(k) - 1, 325) === 14);

  // The message line: one of the three refusals (by where its red text starts and stands),
  // the notice of a run, or the instructions.
  function messageOf(rgba) {
    let left = width;
    let colour = 0;
    for (let y = 271; y <= 279; ++y) {
      for (let x = 6; x <= 615; ++x) {
        const c = colourAt(rgba, x, y);
        if (c !== 0 && x < left) {
          left = x;
          colour = c;
        }
      }
    }
    if (colour === 12) {
      return left >= 140 ? 'refusal1' : left < 75 ? 'refusal2' : 'refusal3';
    }
    return colour === 14 ? 'busy' : 'instructions';
  }

  const messages = {
    refusal1: 'Recusado: existem valores fora dos limites permitidos para esta rotina.',
    refusal2: 'Recusado: o total de figurinhas no pacote deve ser menor ou igual ao total de ' +
        'figurinhas no álbum.',
    refusal3: 'Recusado: o total de figurinhas coladas no álbum não pode superar o total de ' +
        'figurinhas do álbum.',
    busy: 'Simulação em andamento. Para interromper, aperte F1 (Recomeçar).',
    instructions: 'Escolha o campo com as setas e aperte Espaço para digitar; para simular, ' +
        'aperte Enter. Esc sai.',
  };

  function formText(rgba) {
    const chosen = chosenField(rgba);
    const values = fields.map((name, k) => {
      const value = fieldValue(rgba, k);
      return `${name}: ${value === '' ? 'em branco' : value ?? 'não lido'}`;
    });
    const choice = chosen < 0 ? '' : ` Campo escolhido: ${fields[chosen]}.`;
    return `Formulário. ${values.join('; ')}.${choice} ${messages[messageOf(rgba)]}`;
  }

  const screenTexts = {
    title: () => 'Tela de abertura do Álbum de Figurinhas. Aperte uma tecla ou toque na ' +
        'imagem para começar; Esc encerra o programa.',
    closing: () => 'Tela final. Enter volta ao formulário; Esc encerra o programa.',
    form: formText,
    none: () => '',
  };

  let lastRun = '';
  let said = '';
  function say(text) {
    if (text && text !== said) {
      said = text;
      // Plain spaces where the number formats put no-break ones ("R$ 1,00").
      region.textContent = text.replaceAll('\u00a0', ' ');
    }
  }

  // What the picture shows now, with the last run's results while the form still shows them.
  function describe() {
    const rgba = pageHooks.picture();
    const screen = screenOf(rgba);
    if (screen !== 'form') {
      lastRun = '';  // the next form, after the closing screen, starts without results
    }
    const text = screenTexts[screen](rgba);
    return lastRun ? `${text} ${lastRun}` : text;
  }

  pageHooks.screen = () => screenOf(pageHooks.picture());
  pageHooks.describe = describe;

  pageHooks.on('idle', () => say(describe()));
  pageHooks.on('ended', (message) => {
    lastRun = '';
    say(`${message} Aperte Enter ou toque na imagem para começar de novo.`);
  });
  // A run's report comes before the program waits again; the results join the form's text.
  document.addEventListener('figurinhas:run', (event) => {
    const r = event.detail.report;
    const complete = r.albumComplete === 1 ? 'álbum completo' : 'álbum incompleto';
    const count = (n, one, many) => `${number.format(n)} ${n === 1 ? one : many}`;
    lastRun = `Resultado da simulação: ${count(r.packsBought, 'pacote comprado', 'pacotes comprados')}, ` +
        `custo ${reais.format(r.totalCost / 100)}; ` +
        `${count(r.newCount, 'figurinha inédita', 'figurinhas inéditas')}, ` +
        `${count(r.repeatedCount, 'repetida', 'repetidas')}, ` +
        `${count(r.missingCount, 'faltando', 'faltando')}; ${complete}.`;
  });
  // F1 brings a new form, without results.
  pageHooks.on('taken', (key) => {
    if (key === pageHooks.f1) {
      lastRun = '';
    }
  });
}
