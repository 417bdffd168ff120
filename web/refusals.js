// The experiment command's refusals as the laboratory's form shows them: beside the field
// whose option the refusal names, in words for the form. The command words its refusals in
// the page's Portuguese, from the catalogue built into the web edition (po/pt_BR.po): the
// patterns below follow that catalogue's texts.
'use strict';

// A block of its own: its names stay out of the page's.
{
  const lab = (globalThis.figurinhasLab ??= {});

  // Each refusal the command gives, with its Portuguese; m holds the pattern's groups.
  const refusalTexts = [
    {
      pattern: /^(--[a-z][a-z-]*) precisa de um número inteiro, não '(.*)'$/s,
      text: (m) => m[2] === '' ? 'Escreva um número inteiro.' :
                                 `Precisa ser um número inteiro, não “${m[2]}”.`,
    },
    {
      pattern: /^--price precisa de um valor como 1\.00, não '(.*)'$/s,
      text: (m) => `Precisa ser um valor como 1.00 (com ponto), não “${m[1]}”.`,
    },
    {
      pattern: /^(--[a-z][a-z-]*) deve ir de (\S+) a (\S+), não (.*)$/s,
      text: (m) => `Precisa estar entre ${m[2]} e ${m[3]}, não ${m[4]}.`,
    },
    {
      pattern: /^(--[a-z][a-z-]*) (\d+) é mais que as (\d+) figurinhas do álbum$/,
      text: (m) => `${m[2]} é mais do que os ${m[3]} cromos do álbum.`,
    },
    {
      pattern: /^--order-last precisa de um número inteiro ou 'best', não '(.*)'$/s,
      text: (m) => `Precisa ser um número inteiro ou best, não “${m[1]}”.`,
    },
    {
      pattern: /^--order-last é para quem coleciona sozinho, não com --friends (\d+)$/,
      text: (m) => `A encomenda é de quem coleciona sozinho, não de um grupo de ${m[1]} amigos.`,
    },
    {
      pattern: /^--swap deve ser share ou trade, não '(.*)'$/s,
      text: (m) => `Precisa ser share (juntam tudo) ou trade (trocam), não “${m[1]}”.`,
    },
    {
      pattern: /^--order-price precisa de --order-last$/,
      text: () => 'Vale só com a encomenda: preencha também “Encomendar as últimas”.',
    },
    {
      pattern: /^a opção (--[a-z][a-z-]*) precisa de um valor$/,
      text: () => 'Precisa de um valor.',
    },
    {
      pattern: /^opção desconhecida: '(.*)'$/s,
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
    const named = /^(?:a opção )?(--[a-z][a-z-]*)/.exec(message);
    return {option: named ? named[1] : null, text: portuguese(message)};
  }

  lab.describeRefusal = describeRefusal;
}
