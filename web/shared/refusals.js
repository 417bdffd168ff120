// The experiment command's refusals in the words of a form, beside the field whose option
// the refusal names (the laboratory gives its fields' names: figurinhas.lab.optionNames).
// The words are the command's own, from the program's catalogue (po/pt_BR.po, built into
// the web edition), so one translation serves the command and the page; the page only puts
// its fields' names where the command names its options and words, and writes the figures
// in pt-BR.
'use strict';

// A block of its own: its names stay out of the page's.
{
  const shared = figurinhas.shared;

  // The command's words for a choice, as the form offers them.
  const choiceNames = {best: 'a melhor', share: 'juntam tudo', trade: 'trocam uma por uma'};

  // Outside the quoted text the pupil typed: the names for the command's words, figures in
  // pt-BR (thousands points, decimal commas).
  function formWords(text, names) {
    return text
        .replace(/--[a-z][a-z-]*|\b(?:best|share|trade)\b/g, (word) => (word in names ?
                                                                        `“${names[word]}”` :
                                                                        word))
        .replace(/\b\d+\.\d{2}\b/g, (price) => price.replace('.', ','))
        .replace(/\b\d{4,}\b/g, (count) => Number(count).toLocaleString('pt-BR'));
  }

  // {option, text}: the option the refusal names first (null when it names none) and the
  // refusal in the form's words (`optionNames`: the form's name of each option); the pupil's
  // own text, quoted by the command, stays as typed.
  function describeRefusal(message, optionNames = {}) {
    const names = {...choiceNames, ...optionNames};
    const named = /--[a-z][a-z-]*/.exec(message);
    const quoted = (word) => choiceNames[word] ?? word;
    const parts = message.split(/('[^']*')/);
    const text = parts
                     .map((part, i) => (i % 2 === 1 ? `“${quoted(part.slice(1, -1))}”` :
                                                      formWords(part, names)))
                     .join('');
    const sentence = text.charAt(0).toUpperCase() + text.slice(1);
    return {option: named ? named[0] : null, text: /[.!?]$/.test(sentence) ? sentence : `${sentence}.`};
  }

  shared.describeRefusal = describeRefusal;
}
