// Feeds texts to xterm.js headless as a caller's web terminal gets them and
// prints the cells it shows. Reads from stdin a JSON list of
// {"name", "earlier", "text"} (the text already decoded from code page 437;
// earlier: what the terminal showed before it) and writes a JSON list of
// {"name", "rows", "unhandled"}: rows from the top of the screen the text
// was written to, each a list of [character, foreground, background, blink]
// in PC colour numbers; unhandled: every control and sequence xterm.js has
// no handler for, and every C0 control but CR and LF, which no bulletin
// writes.
'use strict';
const { Terminal } = require('@xterm/headless');

const COLUMNS = 80, ROWS = 25;
const PC_OF_ANSI = [0, 4, 2, 6, 1, 5, 3, 7];

function show(term, data) {
  return new Promise(done => term.write(data, done));
}

function colour(cell, foreground) {
  const isDefault = foreground ? cell.isFgDefault() : cell.isBgDefault();
  if (isDefault) return foreground ? 7 : 0;
  const palette = foreground ? cell.isFgPalette() : cell.isBgPalette();
  const value = foreground ? cell.getFgColor() : cell.getBgColor();
  if (!palette || value > 15) return `rgb:${value}`;
  return PC_OF_ANSI[value & 7] + (value >= 8 ? 8 : 0);
}

async function cellsOf(item) {
  const term = new Terminal({ cols: COLUMNS, rows: ROWS, scrollback: 100000, allowProposedApi: true });
  const unhandled = [];
  const parser = term._core._inputHandler._parser;
  const hex = code => '0x' + code.toString(16).padStart(2, '0');
  parser.setExecuteHandlerFallback(code => unhandled.push(`control ${hex(code)}`));
  parser.setCsiHandlerFallback((ident, params) =>
    unhandled.push(`CSI ${parser.identToString(ident)} ${JSON.stringify(params.toArray())}`));
  parser.setEscHandlerFallback(ident => unhandled.push(`ESC ${parser.identToString(ident)}`));
  parser.setOscHandlerFallback(ident => unhandled.push(`OSC ${ident}`));
  parser.setDcsHandlerFallback(ident => unhandled.push(`DCS ${parser.identToString(ident)}`));
  // The controls xterm.js acts on (BEL, BS, HT, VT, FF, SO, SI, ...) are
  // reported too; CR and LF end the bulletin's lines.
  for (let code = 0; code < 32; ++code) {
    const own = parser._executeHandlers[code];
    if (!own || code === 10 || code === 13) continue;
    parser.setExecuteHandler(String.fromCharCode(code), () => {
      unhandled.push(`control ${hex(code)}`);
      return own();
    });
  }
  await show(term, item.earlier);
  unhandled.length = 0;  // the earlier output is not the bulletin's
  const buffer = term.buffer.active;
  const top = buffer.baseY;  // the screen's top row as the text starts
  await show(term, item.text);
  const rows = [];
  for (let y = top; y < buffer.length; ++y) {
    const line = buffer.getLine(y), row = [];
    for (let x = 0; x < COLUMNS; ++x) {
      const cell = line.getCell(x);
      let fg = colour(cell, true);
      if (cell.isBold() && typeof fg === 'number' && fg < 8) fg += 8;
      row.push([cell.getChars() || ' ', fg, colour(cell, false), cell.isBlink() !== 0]);
    }
    rows.push(row);
  }
  term.dispose();
  return { name: item.name, rows, unhandled };
}

async function main() {
  const chunks = [];
  for await (const chunk of process.stdin) chunks.push(chunk);
  const items = JSON.parse(Buffer.concat(chunks).toString('utf8'));
  const results = [];
  for (const item of items) results.push(await cellsOf(item));
  process.stdout.write(JSON.stringify(results));
}

main().catch(error => {
  console.error(error);
  process.exit(2);
});
