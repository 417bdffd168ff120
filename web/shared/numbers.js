// Numbers as a Brazilian classroom writes them, for every form that takes them: a count
// with thousands points ("1.000") as well as without, a price with a decimal comma ("1,50")
// as well as a point. The laboratory hands the command the command's own spelling
// (commandText); the board reads the value itself (formValue), refusing in words what no
// count or price can be.
'use strict';

// A block of its own: its names stay out of the page's.
{
  const shared = figurinhas.shared;
  const groupedCount = /^\d{1,3}(\.\d{3})+$/;

  // A count written with thousands points, or a price with a decimal comma, as the command
  // reads it; anything else goes as typed, for the command to accept or refuse.
  function commandText(text, kind) {
    if (kind === 'count' && groupedCount.test(text)) {
      return text.replaceAll('.', '');
    }
    if (kind === 'price' && /^\d*,\d+$/.test(text)) {
      return text.replace(',', '.');
    }
    return text;
  }

  // {value} for a field's text (a count, or a price in hundredths), or {refusal}: why it is
  // none, in words that name the field by `label`.
  function formValue(text, kind, label) {
    const typed = text.trim();
    if (typed === '') {
      return {refusal: `Preencha “${label}”.`};
    }
    if (kind === 'price') {
      const match = /^(\d+)(?:[.,](\d+))?$/.exec(typed);
      if (!match) {
        return {refusal: `“${label}” deve ser um valor em reais, como 1,50.`};
      }
      const cents = match[2] ?? '';
      if (cents.length > 2) {
        return {refusal: `“${label}” tem no máximo dois decimais (os centavos): ` +
                         `${typed} não é um preço.`};
      }
      return {value: Number(match[1]) * 100 + Number(cents.padEnd(2, '0'))};
    }
    const digits = commandText(typed, 'count');
    if (!/^\d+$/.test(digits)) {
      return {refusal: `“${label}” deve ser um número inteiro, como 1.000 ou 1000.`};
    }
    return {value: Number(digits)};
  }

  shared.commandText = commandText;
  shared.formValue = formValue;
}
