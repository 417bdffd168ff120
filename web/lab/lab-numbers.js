// Numbers as a Brazilian classroom writes them. The laboratory's fields take "1.000.000" as
// well as "1000000" for a count and "1,50" as well as "1.50" for a price, and hand the
// command its own spelling (the board's form reads them alike: shared/numbers.js); the figures the command gives come back in pt-BR, with the
// decimals that mean something and never an exponent.
'use strict';

// A block of its own: its names stay out of the page's.
{
  const lab = figurinhas.lab;

  const whole = new Intl.NumberFormat('pt-BR', {maximumFractionDigits: 0});
  const decimals = (digits) => new Intl.NumberFormat(
      'pt-BR', {minimumFractionDigits: digits, maximumFractionDigits: digits});
  const twoDecimals = decimals(2);

  // The command's spelling of a count or price as a classroom writes it (shared/numbers.js).
  const {commandText} = figurinhas.shared;

  // What a field of the form gives the command: its value, or for a checkbox with a
  // data-value, that value while it is ticked (null: the field gives nothing).
  function commandValue(field) {
    if (field.type === 'checkbox') {
      return field.checked ? (field.dataset.value ?? '') : null;
    }
    const kind = 'count' in field.dataset ? 'count' : 'price' in field.dataset ? 'price' : null;
    return commandText(field.value.trim(), kind);
  }

  // A figure of the command ("104.520797306", "1.24e-09", "+0.73 ep", "54") in pt-BR:
  // whole numbers grouped, others to two decimals; a percentage with as many decimals as
  // it takes to tell it from 0 % and 100 %. Text that is no figure stays as it is.
  function figureText(text, {percent = false} = {}) {
    const match = /^([+-]?)(\d+(?:\.\d+)?(?:e[+-]?\d+)?)(.*)$/i.exec(text.trim());
    if (!match) {
      return text;
    }
    const [, sign, digits, rest] = match;
    const value = Number(digits);
    let shown;
    if (percent) {
      let places = 1;
      while (places < 12 && value !== 0 && value !== 100 &&
             [0, 100].includes(Number(value.toFixed(places)))) {
        ++places;
      }
      shown = decimals(places).format(value);
    } else {
      shown = /^\d+$/.test(digits) ? whole.format(value) : twoDecimals.format(value);
    }
    return `${sign}${shown}${rest}`;
  }

  // A text the command wrote for a fixed-width font (a group's summary, the table of every
  // order) in pt-BR without moving its columns: decimal commas, a figure with an exponent
  // to two decimals at the same width, the form's Semente for the command's --seed.
  function commandTextInPtBr(text) {
    return text
        .replace(/\b\d+(?:\.\d+)?e[+-]?\d+\b/gi,
                 (figure) => twoDecimals.format(Number(figure)).padStart(figure.length))
        .replace(/(\d)\.(\d)/g, '$1,$2')
        .replaceAll('--seed', 'a Semente');
  }

  // Money held in hundredths, as reais without the sign ("1,00").
  const priceText = (hundredths) => twoDecimals.format(hundredths / 100);
  const wholeText = (value) => whole.format(value);

  lab.commandText = commandText;
  lab.commandValue = commandValue;
  lab.figureText = figureText;
  lab.commandTextInPtBr = commandTextInPtBr;
  lab.priceText = priceText;
  lab.wholeText = wholeText;
}
