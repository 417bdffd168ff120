// The experiment command's refusals as the laboratory's form shows them: beside the field
// whose option the refusal names, in Portuguese. The command words its refusals in English
// for now; once they come translated from the program's own catalogue, only `portuguese`
// below changes (to the catalogue's text), and the field is still found by its option.
'use strict';

// A block of its own: its names stay out of the page's.
{
  const lab = (globalThis.figurinhasLab ??= {});

  // Each refusal the command gives, with its Portuguese; m holds the pattern's groups.
  const refusalTexts = [
    {
      pattern: /^(--[a-z][a-z-]*) needs a whole number, not '(.*)'$/s,
      text: (m) => m[2] === '' ? 'Escreva um número inteiro.' :
                                 `Precisa ser um número inteiro, não “${m[2]}”.`,
    },
    {
      pattern: /^--price needs an amount such as 1\.00, not '(.*)'$/s,
      text: (m) => `Precisa ser um valor como 1.00 (com ponto), não “${m[1]}”.`,
    },
    {
      pattern: /^(--[a-z][a-z-]*) must be from (\S+) to (\S+), not (.*)$/s,
      text: (m) => `Precisa estar entre ${m[2]} e ${m[3]}, não ${m[4]}.`,
    },
    {
      pattern: /^(--[a-z][a-z-]*) (\d+) is more than the album's (\d+) stickers$/,
      text: (m) => `${m[2]} é mais do que os ${m[3]} cromos do álbum.`,
    },
    {
      pattern: /^--order-last needs a whole number or 'best', not '(.*)'$/s,
      text: (m) => `Precisa ser um número inteiro ou best, não “${m[1]}”.`,
    },
    {
      pattern: /^--order-last is for a lone collector, not with --friends (\d+)$/,
      text: (m) => `A encomenda é de quem coleciona sozinho, não de um grupo de ${m[1]} amigos.`,
    },
    {
      pattern: /^--swap must be share or trade, not '(.*)'$/s,
      text: (m) => `Precisa ser share (juntam tudo) ou trade (trocam), não “${m[1]}”.`,
    },
    {
      pattern: /^--order-price needs --order-last$/,
      text: () => 'Vale só com a encomenda: preencha também “Encomendar as últimas”.',
    },
    {
      pattern: /^option (--[a-z][a-z-]*) needs a value$/,
      text: () => 'Precisa de um valor.',
    },
    {
      pattern: /^unknown option '(.*)'$/s,
      text: (m) => `O laboratório não conhece a opção “${m[1]}”.`,
    },
  ];

  function portuguese(message) {
    for (const {pattern, text} of refusalTexts) {
      const match = pattern.exec(message);
      if (match) {
        return text(match);
      }
    }
    // A refusal not known here yet is still shown, as the command words it.
    return message;
  }

  // {option, text}: the option the refusal names (null when it names none) and the words to
  // show beside that option's field.
  function describeRefusal(message) {
    const named = /^(?:option )?(--[a-z][a-z-]*)/.exec(message);
    return {option: named ? named[1] : null, text: portuguese(message)};
  }

  lab.describeRefusal = describeRefusal;
}
