// The five values of a run, with every name they go by and their bounds, and the rules
// between them: the browser's copy of the program's own table (src/simulation/ValueRules.h),
// which a test (tests/simulation/ValueTable_test.cpp) holds equal to it, row for row.
// `key` is the value's name in the page, the laboratory and the class server's JSON,
// `option` the experiment command's, `column` the class server's file's. Every value is a
// whole number, the price in hundredths. A rule says that `value` may not exceed `atMost`;
// `rule` is its number among the form's refusals (1 being every value within its bounds).
'use strict';

// A block of its own: its names stay out of the page's.
{
  const frozen = (rows) => Object.freeze(rows.map((row) => Object.freeze(row)));

  figurinhas.shared.values = frozen([
    {key: 'albumSize', option: '--album', column: 'album_size', label: 'figurinhas no álbum',
     smallest: 0, largest: 1000},
    {key: 'packSize', option: '--pack', column: 'pack_size', label: 'figurinhas no pacote',
     smallest: 0, largest: 100},
    {key: 'gluedCount', option: '--glued', column: 'glued_count',
     label: 'figurinhas já coladas', smallest: 0, largest: 1000},
    {key: 'packLimit', option: '--limit', column: 'pack_limit', label: 'limite de pacotes',
     smallest: 0, largest: 9999},
    {key: 'packPrice', option: '--price', column: 'pack_price',
     label: 'preço do pacote em centavos', smallest: 0, largest: 999},
  ]);

  figurinhas.shared.valueRules = frozen([
    {rule: 2, value: 'packSize', atMost: 'albumSize'},
    {rule: 3, value: 'gluedCount', atMost: 'albumSize'},
  ]);
}
