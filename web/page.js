// The page around the reader: it draws the video memory the program hands
// over, queues keys and mouse events for the program's wait, sounds the
// speaker and puts the issue files in the program's file system. Each start
// is a new instance of the program, so "Start again" begins afresh.
var QuirevalePage = (function () {
  'use strict';

  const Columns = 80, Rows = 25, PageBytes = Columns * Rows * 2;
  // The VGA's text cell, 9x16 dots; the screen keeps its 720x400 shape.
  const DotsWide = 9, DotsHigh = 16;
  // The VGA blinks the cursor every 8 frames and blinking text every 16: at
  // 60 frames a second, 133 and 267 ms on, as long off.
  const CursorBlinkMs = 133;
  const SpeakerVolume = 0.06;
  const IssueFileName = /^qvl-\d\d\.(txt|asc)$/i;
  const EventKey = 1, EventMouse = 2;
  const MousePress = 0, MouseRelease = 1, MouseMotion = 2, WheelUp = 3, WheelDown = 4;
  const WheelNotch = 100; // pixels of scrolling a notch stands for

  // ---------------------------------------------------------------------------
  // Box drawing: each character of B3h-DAh by its arms up, right, down and
  // left, 0 none, 1 single, 2 double; drawn as lines, so that they join
  // whatever the font.
  // ---------------------------------------------------------------------------
  const BoxArms = {
    0xB3: [1, 0, 1, 0], 0xB4: [1, 0, 1, 1], 0xB5: [1, 0, 1, 2], 0xB6: [2, 0, 2, 1],
    0xB7: [0, 0, 2, 1], 0xB8: [0, 0, 1, 2], 0xB9: [2, 0, 2, 2], 0xBA: [2, 0, 2, 0],
    0xBB: [0, 0, 2, 2], 0xBC: [2, 0, 0, 2], 0xBD: [2, 0, 0, 1], 0xBE: [1, 0, 0, 2],
    0xBF: [0, 0, 1, 1], 0xC0: [1, 1, 0, 0], 0xC1: [1, 1, 0, 1], 0xC2: [0, 1, 1, 1],
    0xC3: [1, 1, 1, 0], 0xC4: [0, 1, 0, 1], 0xC5: [1, 1, 1, 1], 0xC6: [1, 2, 1, 0],
    0xC7: [2, 1, 2, 0], 0xC8: [2, 2, 0, 0], 0xC9: [0, 2, 2, 0], 0xCA: [2, 2, 0, 2],
    0xCB: [0, 2, 2, 2], 0xCC: [2, 2, 2, 0], 0xCD: [0, 2, 0, 2], 0xCE: [2, 2, 2, 2],
    0xCF: [1, 2, 0, 2], 0xD0: [2, 1, 0, 1], 0xD1: [0, 2, 1, 2], 0xD2: [0, 1, 2, 1],
    0xD3: [2, 1, 0, 0], 0xD4: [1, 2, 0, 0], 0xD5: [0, 2, 1, 0], 0xD6: [0, 1, 2, 0],
    0xD7: [2, 1, 2, 1], 0xD8: [1, 2, 1, 2], 0xD9: [1, 0, 0, 1], 0xDA: [0, 1, 1, 0],
  };
  const Up = 0, Right = 1, Down = 2, Left = 3;
  // The shades' share of the foreground, and the blocks as fractions of the cell.
  const Shades = {0xB0: 0.25, 0xB1: 0.5, 0xB2: 0.75};
  const Blocks = {0xDB: [0, 0, 1, 1], 0xDC: [0, 0.5, 1, 0.5], 0xDD: [0, 0, 0.5, 1], 0xDE: [0.5, 0, 0.5, 1],
                  0xDF: [0, 0, 1, 0.5]};

  let canvas = null, context = null, cellWidth = DotsWide, cellHeight = DotsHigh;
  let glyphs = [], colours = [], styles = [];
  let fill = ''; // the context's fill style as last set: setting it again costs a parse
  let cells = null, video = null, blinkOn = true, cursorOn = true, blinkTicks = 0, blinkTimer = 0, blinkHeld = false;
  // What the canvas shows: the cells, the blink's phase and the cursor as
  // last drawn, so that only what changed is drawn again; null: everything.
  let drawn = null, drawnBlinkOn = true, drawnCursor = null, fontSize = 0, blinkPeriod = 0;
  // The blinking cells' backgrounds over the canvas (see quirevale.css), and what they were made for.
  let blinks = null, blinksFor = '';
  let events = [], waiter = null, waitTimer = 0, waiting = '', taken = 0, queued = 0;
  let reporting = false, lastCell = null, wheelTravel = 0, held = new Set();
  let audio = null, oscillator = null, gain = null, sounding = null, tones = [];
  let running = false, endedWith = null, files = null, reader = null;
  let sample = null; // the sample magazine's files, unpacked: a promise of them
  // The sample's files go into the program's folder once the title screen
  // shows (it reads none before a key); until then its events wait.
  let filesPlaced = true, placeFiles = null;
  let compiled = null; // the program's WebAssembly, compiled: a promise of the module
  let titleMs = null; // from the page's loading to the program's first wait for a key
  let shown = {kind: 'none'}, lastMenu = null, place = null, target = null, pickFirst = 1, pickRows = null;
  let touch = null, mirrorRows = [], spokenLast = '', pendingKeys = [];

  // ---------------------------------------------------------------------------
  // Drawing
  // ---------------------------------------------------------------------------

  function css(colour) { return 'rgb(' + colour[0] + ',' + colour[1] + ',' + colour[2] + ')'; }

  function setFill(style) {
    if (style !== fill) { context.fillStyle = style; fill = style; }
  }

  function fitScreen() {
    const box = document.getElementById('screen').getBoundingClientRect();
    const scale = screenScale(box);
    const ratio = window.devicePixelRatio || 1;
    const width = Math.max(3, Math.floor(DotsWide * scale * ratio));
    const height = Math.max(6, Math.floor(DotsHigh * scale * ratio));
    const cssWidth = (Columns * width / ratio) + 'px', cssHeight = (Rows * height / ratio) + 'px';
    // A canvas given its size again is cleared all the same: only a new size draws anew.
    if (width !== cellWidth || height !== cellHeight || canvas.width !== Columns * width ||
        canvas.style.width !== cssWidth || canvas.style.height !== cssHeight) {
      cellWidth = width;
      cellHeight = height;
      canvas.width = Columns * cellWidth;
      canvas.height = Rows * cellHeight;
      canvas.style.width = cssWidth;
      canvas.style.height = cssHeight;
      drawn = null;
      fontSize = 0; // a canvas that changed size has lost its font, and its fill
      fill = '';
    }
    blinks.style.left = canvas.offsetLeft + 'px';
    blinks.style.top = canvas.offsetTop + 'px';
    blinks.style.width = canvas.style.width;
    blinks.style.height = canvas.style.height;
    blinksFor = '';
    draw();
  }

  // The off phase of the blinking cells: their backgrounds, laid over them.
  function placeBlinks() {
    const ratio = window.devicePixelRatio || 1;
    let key = cellWidth + 'x' + cellHeight;
    for (let at = 1; at < PageBytes; at += 2)
      if (cells[at] & 0x80) key += ',' + at + ':' + (cells[at] & 0x70);
    if (key === blinksFor) return;
    blinksFor = key;
    while (blinks.firstChild) blinks.removeChild(blinks.firstChild);
    for (let at = 0; at < PageBytes; at += 2) {
      const attribute = cells[at + 1];
      if (!(attribute & 0x80)) continue;
      const cell = at / 2, box = document.createElement('div');
      box.style.left = ((cell % Columns) * cellWidth / ratio) + 'px';
      box.style.top = (Math.floor(cell / Columns) * cellHeight / ratio) + 'px';
      box.style.width = (cellWidth / ratio) + 'px';
      box.style.height = (cellHeight / ratio) + 'px';
      box.style.background = css(colours[(attribute >> 4) & 0x07]);
      blinks.appendChild(box);
    }
  }

  // One arm's lines, as rectangles from the cell's centre out to its edge.
  function drawArms(x, y, arms) {
    const w = cellWidth, h = cellHeight;
    const t = Math.max(1, Math.round(h / 16));
    const g = Math.max(t + 1, Math.round(w / 5)); // half the gap of a double line
    const cx = x + Math.floor(w / 2), cy = y + Math.floor(h / 2);
    const line = (direction, offset, stop) => {
      // Stop is how far short of the centre the line ends (negative: past it).
      const start = Math.floor(t / 2);
      switch (direction) {
      case Up: context.fillRect(cx + offset - start, y, t, cy - y - stop + start + (t & 1)); break;
      case Down: context.fillRect(cx + offset - start, cy + stop - start, t, y + h - (cy + stop - start)); break;
      case Left: context.fillRect(x, cy + offset - start, cx - x - stop + start + (t & 1), t); break;
      case Right: context.fillRect(cx + stop - start, cy + offset - start, x + w - (cx + stop - start), t); break;
      }
    };
    const sides = [[Left, Right], [Up, Down], [Left, Right], [Up, Down]];
    for (let d = 0; d < 4; ++d) {
      if (arms[d] === 0) continue;
      const opposite = (d + 2) % 4;
      const across = sides[d];
      const farthestAcross = Math.max(arms[across[0]], arms[across[1]]) === 2 ? g : 0;
      if (arms[d] === 1) {
        line(d, 0, -farthestAcross);
        continue;
      }
      for (const side of across) {
        const offset = side === Left || side === Up ? -g : g;
        const other = side === across[0] ? across[1] : across[0];
        let stop;
        if (arms[side] !== 0) stop = arms[side] === 2 ? g : 0;
        else if (arms[opposite] === 2) stop = 0;
        else if (arms[other] !== 0) stop = arms[other] === 2 ? -g : 0;
        else stop = 0;
        line(d, offset, stop);
      }
    }
  }

  function drawGlyph(code, x, y, colour) {
    const arms = BoxArms[code];
    if (arms) { setFill(colour); drawArms(x, y, arms); return; }
    const block = Blocks[code];
    if (block) {
      setFill(colour);
      context.fillRect(x + Math.round(block[0] * cellWidth), y + Math.round(block[1] * cellHeight),
                       Math.round(block[2] * cellWidth), Math.round(block[3] * cellHeight));
      return;
    }
    const shade = Shades[code];
    if (shade) {
      // The PC's dot patterns: one dot in four, every other dot, three in four.
      setFill(colour);
      const dot = Math.max(1, Math.round(cellWidth / DotsWide));
      for (let dy = 0, j = 0; dy < cellHeight; dy += dot, ++j)
        for (let dx = 0, i = 0; dx < cellWidth; dx += dot, ++i) {
          const sparse = i % 2 === 0 && j % 2 === 0;
          const on = shade === 0.25 ? sparse : shade === 0.5 ? (i + j) % 2 === 0 : !sparse;
          if (on) context.fillRect(x + dx, y + dy, dot, dot);
        }
      return;
    }
    const glyph = glyphs[code];
    if (glyph === undefined || glyph === 0x20) return;
    let text = String.fromCodePoint(glyph);
    // Symbols that fonts like to show as coloured pictures.
    if (glyph >= 0x2600 && glyph < 0x2700) text += '\uFE0E';
    setFill(colour);
    context.fillText(text, x + cellWidth / 2, y + cellHeight / 2 + cellHeight * 0.05, cellWidth);
  }

  // The cursor as it is to be drawn, as a key that differs whenever its
  // drawing does; null when none shows.
  function cursorKey() {
    if (!video || video.hidden || !cursorOn) return null;
    const attribute = cells[(video.row * Columns + video.column) * 2 + 1];
    return [video.row, video.column, video.mode, video.startLine, video.endLine, attribute & 0x0F].join(',');
  }

  function drawCursor() {
    // The start and end lines count in the adapter's own cell: 8 lines in
    // colour text (the VGA scales them), 14 in monochrome.
    const lines = video.mode === 7 ? 14 : 8;
    const start = Math.min(video.startLine & 0x1F, lines - 1), end = Math.min(video.endLine & 0x1F, lines - 1);
    const top = Math.floor(start * cellHeight / lines), bottom = Math.ceil((end + 1) * cellHeight / lines);
    const attribute = cells[(video.row * Columns + video.column) * 2 + 1];
    setFill(styles[attribute & 0x0F]);
    context.fillRect(video.column * cellWidth, video.row * cellHeight + top, cellWidth, Math.max(1, bottom - top));
  }

  // Bit 7 blinks the foreground: the canvas shows it, and the blink's off
  // phase lays the background over it; only a held blink (for a test) is
  // drawn into the canvas in its phase. The background has three bits.
  function drawCell(at) {
    const attribute = cells[at + 1];
    const cell = at / 2, x = (cell % Columns) * cellWidth, y = Math.floor(cell / Columns) * cellHeight;
    setFill(styles[(attribute >> 4) & 0x07]);
    context.fillRect(x, y, cellWidth, cellHeight);
    drawForeground(at);
  }

  function drawForeground(at) {
    const attribute = cells[at + 1];
    if ((attribute & 0x80) && !blinkOn) return;
    const cell = at / 2;
    drawGlyph(cells[at], (cell % Columns) * cellWidth, Math.floor(cell / Columns) * cellHeight,
              styles[attribute & 0x0F]);
  }

  // The whole page, row by row as cell by cell would: the row's backgrounds
  // as runs of one colour, then its glyphs.
  function drawPage() {
    const background = (row, column) => (cells[(row * Columns + column) * 2 + 1] >> 4) & 0x07;
    for (let row = 0; row < Rows; ++row) {
      let start = 0;
      for (let column = 1; column <= Columns; ++column) {
        if (column < Columns && background(row, column) === background(row, start)) continue;
        setFill(styles[background(row, start)]);
        context.fillRect(start * cellWidth, row * cellHeight, (column - start) * cellWidth, cellHeight);
        start = column;
      }
      for (let at = row * Columns * 2; at < (row + 1) * Columns * 2; at += 2) drawForeground(at);
    }
  }

  // Only the cells that changed since the last drawing, the blinking ones
  // when a held blink's phase changed, and the cursor's cell when it moved
  // or blinked: a page that only blinks its text draws nothing.
  function draw() {
    if (!context || !cells) return;
    const size = Math.round(cellHeight * 0.82);
    if (size !== fontSize) {
      context.font = size + 'px "DejaVu Sans Mono", "Liberation Mono", monospace';
      context.textAlign = 'center';
      context.textBaseline = 'middle';
      fontSize = size;
    }
    const everything = drawn === null;
    if (everything) drawn = new Uint8Array(PageBytes);
    const phaseChanged = drawnBlinkOn !== blinkOn;
    const cursor = cursorKey();
    const cursorMoved = cursor !== drawnCursor;
    const cursorAt = video ? (video.row * Columns + video.column) * 2 : -1;
    let blinking = false, cursorCellDrawn = everything;
    if (everything) drawPage();
    for (let at = 0; at < PageBytes; at += 2) {
      const attribute = cells[at + 1];
      if (attribute & 0x80) blinking = true;
      if (!everything && (cells[at] !== drawn[at] || attribute !== drawn[at + 1] || ((attribute & 0x80) && phaseChanged))) {
        drawCell(at);
        if (at === cursorAt) cursorCellDrawn = true;
      }
    }
    // The old cursor's cell, drawn again without it.
    if (cursorMoved && drawnCursor !== null) {
      const old = drawnCursor.split(',');
      const at = (Number(old[0]) * Columns + Number(old[1])) * 2;
      drawCell(at);
      if (at === cursorAt) cursorCellDrawn = true;
    }
    if (cursor !== null && (cursorMoved || cursorCellDrawn || everything)) drawCursor();
    drawn.set(cells);
    drawnBlinkOn = blinkOn;
    drawnCursor = cursor;
    if (blinking || blinks.firstChild) placeBlinks();
    if (blinkHeld) return;
    // The cursor blinks by the timer, every 133 ms, while it shows.
    const cursorShown = video && !video.hidden;
    if (cursorShown && !blinkTimer) {
      blinkTimer = setInterval(() => {
        blinkTicks = (blinkTicks + 1) % 2;
        cursorOn = blinkTicks === 0;
        draw();
      }, CursorBlinkMs);
    }
    if (!cursorShown && blinkTimer) { clearInterval(blinkTimer); blinkTimer = 0; cursorOn = true; blinkTicks = 0; }
  }

  // ---------------------------------------------------------------------------
  // Input: queued for the program's wait
  // ---------------------------------------------------------------------------

  function wake() {
    if (waitTimer) { clearTimeout(waitTimer); waitTimer = 0; }
    const resolve = waiter;
    waiter = null;
    waiting = '';
    if (resolve) resolve();
  }

  function queue(event) {
    if (!running) return;
    events.push(event);
    ++queued;
    if (waiter && filesPlaced) wake();
  }

  function modifiers(event) { return (event.shiftKey ? 1 : 0) | (event.ctrlKey ? 2 : 0) | (event.altKey ? 4 : 0); }

  // The keys the browser keeps for itself: its shortcuts, and the function
  // keys the reader has no use for.
  function browserKeeps(event) {
    if (event.metaKey) return true;
    if (event.ctrlKey && !event.altKey && event.code !== 'KeyC') return true;
    return event.code === 'F5' || event.code === 'F11' || event.code === 'F12';
  }

  function onKey(event) {
    const target = event.target;
    if (target && target.closest && target.closest('button, label, input')) return;
    if (!running) return;
    startAudio();
    if (browserKeeps(event)) return;
    if (['Shift', 'Control', 'Alt', 'Meta', 'AltGraph', 'CapsLock', 'NumLock'].includes(event.key)) return;
    if (tabLeaves(event)) return;
    event.preventDefault();
    const points = Array.from(event.key);
    const typed = points.length === 1 ? points[0].codePointAt(0) : 0;
    queue({kind: EventKey, code: event.code, key: typed ? '' : event.key, typed: typed, modifiers: modifiers(event)});
  }

  function cellAt(event) {
    const box = canvas.getBoundingClientRect();
    const column = Math.floor((event.clientX - box.left) / box.width * Columns) + 1;
    const row = Math.floor((event.clientY - box.top) / box.height * Rows) + 1;
    return [Math.min(Columns, Math.max(1, column)), Math.min(Rows, Math.max(1, row))];
  }

  function mouse(action, button, cell) {
    queue({kind: EventMouse, action: action, button: button, column: cell[0], row: cell[1]});
  }

  function onMouseMove(event) {
    const cell = cellAt(event);
    if (lastCell && cell[0] === lastCell[0] && cell[1] === lastCell[1]) return;
    lastCell = cell;
    if (reporting) mouse(MouseMotion, 3, cell);
  }

  function onMouseDown(event) {
    startAudio();
    document.getElementById('screen').focus({preventScroll: true});
    if (!reporting) return;
    event.preventDefault();
    const button = Math.min(event.button, 2);
    held.add(button);
    lastCell = cellAt(event);
    mouse(MousePress, button, lastCell);
  }

  // Heard on the whole window: a button let go off the screen is still let go.
  function onMouseUp(event) {
    const button = Math.min(event.button, 2);
    if (!held.delete(button) || !reporting) return;
    event.preventDefault();
    lastCell = cellAt(event);
    mouse(MouseRelease, button, lastCell);
  }

  function onWheel(event) {
    if (!reporting) return;
    event.preventDefault();
    const scale = event.deltaMode === 1 ? WheelNotch / 3 : event.deltaMode === 2 ? WheelNotch * 8 : 1;
    wheelTravel += event.deltaY * scale;
    while (Math.abs(wheelTravel) >= WheelNotch) {
      const up = wheelTravel < 0;
      wheelTravel += up ? WheelNotch : -WheelNotch;
      mouse(up ? WheelUp : WheelDown, 3, [0, 0]);
    }
  }

  // ---------------------------------------------------------------------------
  // The speaker, once the user has pressed something (browsers allow no
  // sound before that). Every tone that sounds is kept in a log.
  // ---------------------------------------------------------------------------

  function startAudio() {
    if (audio || !window.AudioContext) { if (audio && audio.state === 'suspended') audio.resume(); return; }
    audio = new AudioContext();
    gain = audio.createGain();
    gain.gain.value = 0;
    gain.connect(audio.destination);
    oscillator = audio.createOscillator();
    oscillator.type = 'square';
    oscillator.connect(gain);
    oscillator.start();
  }

  function endTone(now) {
    if (!sounding) return;
    sounding.durationMs = now - sounding.startMs;
    tones.push(sounding);
    sounding = null;
  }

  function tone(hertz) {
    if (!audio) return;
    const now = performance.now();
    endTone(now);
    const at = audio.currentTime;
    if (hertz === 0) { gain.gain.setValueAtTime(0, at); return; }
    oscillator.frequency.setValueAtTime(hertz, at);
    gain.gain.setValueAtTime(SpeakerVolume, at);
    sounding = {hertz: hertz, startMs: now, durationMs: 0};
  }

  // ---------------------------------------------------------------------------
  // Reading the screen: which of the reader's screens shows and where its bar
  // stands, for touch, the address and the text mirror. Only the cells are
  // read; what a gesture or an address does reaches the program as keys.
  // ---------------------------------------------------------------------------

  // Entries of each issue's menu, A to N.
  const ArticleCounts = [20, 18, 16, 21, 24, 27, 25, 30, 29, 24, 22, 16, 16, 25];
  const PickFirstRow = 5, PickLastRow = 21, MenuFirstRow = 7, MenuLastRow = 19;

  function cellCode(column, row) { return cells[((row - 1) * Columns + column - 1) * 2]; }
  function cellAttribute(column, row) { return cells[((row - 1) * Columns + column - 1) * 2 + 1]; }

  // A row as text: the glyphs, with the lines, blocks and shades as spaces.
  function rowText(row) {
    let text = '';
    for (let column = 1; column <= Columns; ++column) {
      const code = cellCode(column, row);
      const blank = code === 0 || code === 0xFF || (code >= 0xB0 && code <= 0xDF) || glyphs[code] === undefined;
      text += blank ? ' ' : String.fromCodePoint(glyphs[code]);
    }
    return text.replace(/ +$/, '');
  }

  // The row of a list whose attribute at Column is unlike every other's.
  function oddRow(column, first, last) {
    const seen = new Map();
    for (let row = first; row <= last; ++row) {
      const attribute = cellAttribute(column, row);
      seen.set(attribute, seen.has(attribute) ? 0 : row);
    }
    for (const row of seen.values()) if (row) return row;
    return 0;
  }

  function readScreen() {
    if (!cells || !glyphs.length) return {kind: 'none'};
    const bottom = rowText(25);
    if (bottom.includes('Press any key when ready')) return {kind: 'title'};
    if (cellCode(2, 25) === 24 && bottom.includes('Esc-Return to menu')) return {kind: 'viewer'};
    if (rowText(1).includes('Magazine Selection') && bottom.includes('Return to DOS')) {
      const notice = rowText(17).match(/Quirevale #\d+ not in default directory/);
      return notice ? {kind: 'notice', text: notice[0]} : {kind: 'selection'};
    }
    const status = rowText(4).match(/Article Selection: (\d+) of (\d+)/), header = rowText(2).match(/#(\d+)/);
    if (status && header) {
      let bar = 0;
      for (let row = MenuFirstRow; row <= MenuLastRow; ++row) if (cellAttribute(16, row) === 0x03) bar = row;
      return {kind: 'menu', issue: +header[1], selection: +status[1], count: +status[2], bar: bar,
              first: MenuFirstRow, last: MenuLastRow, left: 16, right: 64, footer: 24};
    }
    if (bottom.includes('Magazine Selection Menu') && cellCode(1, 2) === 0xB0) {
      const header14 = rowText(1).match(/#(\d+)/), shade = cellAttribute(1, PickFirstRow);
      let left = 0, right = 0;
      for (let column = 1; column <= Columns; ++column)
        if (cellAttribute(column, PickFirstRow) !== shade) { if (!left) left = column; right = column; }
      return {kind: 'pick', issue: header14 ? +header14[1] : 14, count: ArticleCounts[13],
              bar: oddRow(Math.floor((left + right) / 2), PickFirstRow, PickLastRow),
              first: PickFirstRow, last: PickLastRow, left: left, right: right, footer: 25};
    }
    if (rowText(12).includes('Looking For Article')) return {kind: 'loading', text: 'Looking For Article'};
    return {kind: 'other'};
  }

  // The pick list's entries as shown, for how far a redraw scrolled them.
  function pickEntries(screen) {
    const rows = [];
    for (let row = PickFirstRow; row <= PickLastRow; ++row) rows.push(rowText(row).slice(screen.left + 1, screen.right - 2));
    return rows;
  }

  // How many entries the list moved on, as the shift that matches most rows.
  function pickShift(before, now) {
    let best = 0, bestCount = -1;
    for (let shift = -now.length + 1; shift < now.length; ++shift) {
      let same = 0;
      for (let i = 0; i < now.length; ++i)
        if (i + shift >= 0 && i + shift < before.length && now[i] === before[i + shift]) ++same;
      if (same > bestCount || (same === bestCount && Math.abs(shift) < Math.abs(best))) { best = shift; bestCount = same; }
    }
    return best;
  }

  // After every presented page: what shows, then the mirror and the address.
  function screenShown() {
    const before = shown;
    shown = readScreen();
    if (shown.kind === 'pick') {
      // The list starts on its first entry whenever it is drawn afresh.
      const rows = pickEntries(shown);
      pickFirst = before.kind === 'pick' && pickRows ? Math.max(1, pickFirst + pickShift(pickRows, rows)) : 1;
      pickRows = rows;
      shown.selection = pickFirst + shown.bar - PickFirstRow;
    }
    if (shown.kind === 'menu' || shown.kind === 'pick') lastMenu = {issue: shown.issue, selection: shown.selection};
    if (shown.kind === 'viewer' && lastMenu) { shown.issue = lastMenu.issue; shown.article = lastMenu.selection; }
    updateMirror(before);
    followAddress();
  }

  // A key as the keyboard would have sent it: a character or a key's name.
  function press(name) {
    if (name.length === 1)
      queue({kind: EventKey, code: name === ' ' ? 'Space' : 'Key' + name.toUpperCase(), key: '',
             typed: name.codePointAt(0), modifiers: 0});
    else
      queue({kind: EventKey, code: name, key: name, typed: 0, modifiers: 0});
  }

  // Several keys go one at a time, each once the program waits again, so
  // that the PC's small keyboard buffer never runs over.
  function pressInTurn(names) {
    pendingKeys = pendingKeys.concat(names);
    feedKeys();
  }

  function feedKeys() {
    if (!running || waiting !== 'input' || events.length) return;
    if (pendingKeys.length) press(pendingKeys.shift());
    else steer();
  }

  const issueLetter = (issue) => String.fromCharCode(0x60 + issue);

  // ---------------------------------------------------------------------------
  // Touch: taps and swipes as the keys a PC user would press
  // ---------------------------------------------------------------------------

  const SwipeMin = 12; // CSS pixels a finger may wander in a tap

  function onTouchStart(event) {
    startAudio();
    if (event.touches.length !== 1) { touch = null; return; }
    touch = {x: event.touches[0].clientX, y: event.touches[0].clientY};
  }

  function onTouchEnd(event) {
    const start = touch;
    touch = null;
    if (!start || event.touches.length !== 0) return;
    // No mouse events are made up from the touch: the pick list would see a jump.
    if (event.cancelable) event.preventDefault();
    if (!running) return;
    const end = event.changedTouches[0];
    const dx = end.clientX - start.x, dy = end.clientY - start.y;
    if (Math.abs(dx) < SwipeMin && Math.abs(dy) < SwipeMin) tapAt(cellAt(end));
    else if (Math.abs(dy) > Math.abs(dx)) swipe(dy);
  }

  function selectionIssueAt(column, row) {
    if (row < 7 || row > 19 || row % 2 === 0 || column < 10 || column > 70) return 0;
    return (row - 5) / 2 + (column >= 44 ? 7 : 0);
  }

  function tapAt(cell) {
    // The keys of the last tap first, so that this one counts from where they lead.
    if (pendingKeys.length) return;
    const column = cell[0], row = cell[1], screen = shown;
    switch (screen.kind) {
    case 'title': press(' '); break;
    case 'selection': {
      const issue = selectionIssueAt(column, row);
      if (issue) press(issueLetter(issue));
      else if (row === 25 && column >= 30 && column <= 50) press('Escape');
      break;
    }
    case 'menu': case 'pick':
      if (row >= screen.first && row <= screen.last && column >= screen.left && column <= screen.right && screen.bar) {
        const steps = Math.abs(row - screen.bar);
        pressInTurn(steps === 0 ? ['Enter'] : Array(steps).fill(row > screen.bar ? 'ArrowDown' : 'ArrowUp'));
      } else if (row === screen.footer && column >= 25 && column <= 56) {
        press('Escape');
      }
      break;
    case 'viewer':
      if (row === 25 && column >= 51 && column <= 68) press('Escape');
      else press(row <= Rows / 2 ? 'PageUp' : 'PageDown');
      break;
    }
  }

  // In the viewer: a finger drawn up reads on, a short way a line, far a page.
  function swipe(dy) {
    if (shown.kind !== 'viewer') return;
    const far = Math.abs(dy) >= canvas.getBoundingClientRect().height / 4;
    press(dy < 0 ? (far ? 'PageDown' : 'ArrowDown') : (far ? 'PageUp' : 'ArrowUp'));
  }

  // The row of keys on touch screens: the same keys as the keyboard's.
  function onScreenKey(event) {
    const name = event.currentTarget.dataset.key;
    if (!name || !running) return;
    startAudio();
    press(name === 'Space' ? ' ' : name);
  }

  // ---------------------------------------------------------------------------
  // Addresses: #issue=2&article=7 opens that article by the keys a user
  // would press; the address follows the reader, and Back goes back.
  // ---------------------------------------------------------------------------

  // {} for the selection menu, {issue} for a menu, {issue, article}.
  function parseAddress(hash) {
    const fields = new URLSearchParams(hash.replace(/^#/, ''));
    const number = (name) => (/^\d{1,3}$/.test(fields.get(name) || '') ? Number(fields.get(name)) : NaN);
    if (!fields.has('issue')) return {};
    const issue = number('issue');
    if (!(issue >= 1 && issue <= ArticleCounts.length)) return {};
    if (!fields.has('article')) return {issue: issue};
    const article = number('article');
    if (!(article >= 1 && article <= ArticleCounts[issue - 1])) return {};
    return {issue: issue, article: article};
  }

  function addressOf(at) { return at.issue ? '#issue=' + at.issue + (at.article ? '&article=' + at.article : '') : ''; }

  function placeOf(screen) {
    switch (screen.kind) {
    case 'selection': return {};
    case 'menu': case 'pick': return {issue: screen.issue};
    case 'viewer': return screen.issue ? {issue: screen.issue, article: screen.article} : null;
    default: return null;
    }
  }

  // A new history entry for each place the user goes; while the page itself
  // steers towards an address, the entry it stands on is rewritten.
  function followAddress() {
    const now = placeOf(shown);
    if (now === null || (place !== null && addressOf(now) === addressOf(place))) return;
    const url = location.href.split('#')[0] + addressOf(now);
    try {
      if (place === null || target) history.replaceState(null, '', url);
      else history.pushState(null, '', url);
    } catch (error) {
      // Some browsers keep a page opened from a file from changing its address.
    }
    place = now;
  }

  function goTo(address) {
    target = Object.assign(parseAddress(address), {tried: false, steps: 0});
    pendingKeys = [];
    feedKeys();
  }

  // One key towards the target, each time the program waits for one.
  function steer() {
    const want = target;
    if (!want) return;
    const screen = shown;
    let key = null;
    if (++want.steps <= 300) {
      switch (screen.kind) {
      case 'title':
        key = want.issue ? issueLetter(want.issue) : ' ';
        want.tried = Boolean(want.issue);
        break;
      case 'selection':
        // Back here after the issue's letter: its file is missing, and the notice said so.
        if (want.issue && !want.tried) { key = issueLetter(want.issue); want.tried = true; }
        break;
      case 'menu': case 'pick':
        if (screen.issue !== want.issue) key = 'Escape';
        else if (want.article)
          key = screen.selection < want.article ? 'ArrowDown' : screen.selection > want.article ? 'ArrowUp' : 'Enter';
        break;
      case 'viewer':
        if (screen.issue !== want.issue || screen.article !== want.article) key = 'Escape';
        break;
      }
    }
    if (key === null) { target = null; return; }
    press(key);
  }

  function onAddressChange() {
    if (!running) return;
    const wanted = parseAddress(location.hash);
    if (place !== null && addressOf(wanted) === addressOf(place)) return;
    goTo(location.hash);
  }

  // ---------------------------------------------------------------------------
  // The text mirror for screen readers: the 80x25 screen row by row, and a
  // live region that says what a key changed.
  // ---------------------------------------------------------------------------

  function updateMirror(before) {
    const mirror = document.getElementById('mirror');
    if (!mirror) return;
    if (!mirrorRows.length)
      for (let row = 0; row < Rows; ++row) mirrorRows.push(mirror.appendChild(document.createElement('div')));
    const texts = [];
    for (let row = 1; row <= Rows; ++row) {
      texts.push(rowText(row));
      if (mirrorRows[row - 1].textContent !== texts[row - 1]) mirrorRows[row - 1].textContent = texts[row - 1];
    }
    speak(spokenChange(before, texts));
  }

  function spokenChange(before, texts) {
    const screen = shown, fresh = before.kind !== screen.kind;
    switch (screen.kind) {
    case 'title': return texts[24].trim();
    case 'selection': return fresh ? texts[0].trim() : '';
    case 'notice': case 'loading': return screen.text;
    case 'menu': case 'pick': {
      const entry = screen.bar ? texts[screen.bar - 1].replace(/^[ \u25BA\u25C4]+|[ \u25BA\u25C4]+$/g, '') : '';
      return (fresh ? texts[screen.kind === 'menu' ? 1 : 0].trim() + ': ' : '') + entry + ', ' + screen.selection +
             ' of ' + screen.count;
    }
    case 'viewer': return texts[0].trim() || texts[1].trim();
    default: return '';
    }
  }

  function speak(text) {
    if (!text || text === spokenLast) return;
    spokenLast = text;
    document.getElementById('spoken').textContent = text;
  }

  // ---------------------------------------------------------------------------
  // The page around the screen: its size on phones, Tab and full screen
  // ---------------------------------------------------------------------------

  // Below this many CSS pixels a column, a portrait screen pans sideways
  // at MinColumnPx instead.
  const ReadableColumnPx = 7, MinColumnPx = 8;

  function screenScale(box) {
    const fit = Math.min(box.width / (Columns * DotsWide), box.height / (Rows * DotsHigh));
    const panning = window.matchMedia('(orientation: portrait)').matches && fit * DotsWide < ReadableColumnPx;
    document.body.classList.toggle('panning', panning);
    if (!panning) return Math.max(0.25, fit);
    return Math.max(MinColumnPx / DotsWide, Math.min(box.height / (Rows * DotsHigh), 1.5));
  }

  // A plain Tab leaves the reader for the page's buttons, as on any page;
  // Shift-Tab stays the PC's key.
  function tabLeaves(event) { return event.code === 'Tab' && !event.shiftKey && !event.ctrlKey && !event.altKey; }

  // The page's main part goes full screen, so that its keys and this
  // button stay at hand.
  function toggleFullScreen() {
    const part = document.querySelector('main');
    if (document.fullscreenElement) document.exitFullscreen();
    else if (part.requestFullscreen) part.requestFullscreen().catch(() => {});
    document.getElementById('screen').focus({preventScroll: true});
  }

  function fullScreenChanged() {
    const on = Boolean(document.fullscreenElement);
    const button = document.getElementById('full-screen');
    button.textContent = on ? 'Leave full screen' : 'Full screen';
    button.setAttribute('aria-pressed', on ? 'true' : 'false');
  }

  function bootScreenParts() {
    canvas.addEventListener('touchstart', onTouchStart, {passive: true});
    canvas.addEventListener('touchend', onTouchEnd, {passive: false});
    canvas.addEventListener('touchcancel', () => { touch = null; });
    for (const button of document.querySelectorAll('#keys button')) button.addEventListener('click', onScreenKey);
    const full = document.getElementById('full-screen');
    if (document.fullscreenEnabled) full.addEventListener('click', toggleFullScreen);
    else full.hidden = true;
    document.addEventListener('fullscreenchange', fullScreenChanged);
    window.addEventListener('popstate', onAddressChange);
  }

  // ---------------------------------------------------------------------------
  // Files and starts
  // ---------------------------------------------------------------------------

  function note(text) { document.getElementById('note').textContent = text; }

  function readFile(file) {
    return new Promise((resolve, reject) => {
      const reader = new FileReader();
      reader.onload = () => resolve(new Uint8Array(reader.result));
      reader.onerror = () => reject(reader.error);
      reader.readAsArrayBuffer(file);
    });
  }

  // The issue files among those picked. Of a folder only those at its top,
  // as the terminal reader reads a folder; among names that differ in case
  // only, the reader's own rule (the exact name first) picks.
  async function takeFiles(list, fromFolder) {
    const depth = (file) => (file.webkitRelativePath || file.name).split('/').length;
    const picked = list.filter((file) => IssueFileName.test(file.name) && (!fromFolder || depth(file) <= 2));
    const chosen = new Map();
    for (const file of picked)
      if (!chosen.has(file.name)) chosen.set(file.name, file);
    const read = [];
    try {
      for (const [name, file] of chosen) read.push({name: name, bytes: await readFile(file)});
    } catch (error) {
      note('A file could not be read: ' + error.message);
      return;
    }
    const first = list.length ? (list[0].webkitRelativePath || '').split('/')[0] : '';
    const label = fromFolder && first ? first : 'the chosen files';
    files = {label: label, list: read};
    document.getElementById('source').textContent = 'Issue files from ' + label;
    note(read.length === 0
         ? 'None of the ' + list.length + ' files is an issue file (QVL-01.ASC, QVL-02.TXT to QVL-14.TXT, in any case); the menu opens without them.'
         : read.length + ' issue file' + (read.length === 1 ? '' : 's') + ' read, in the page; nothing is sent anywhere.');
    start();
  }

  function ended(code, message, notes) {
    running = false;
    endedWith = {code: code, message: message, notes: notes};
    wake();
    if (blinkTimer) { clearInterval(blinkTimer); blinkTimer = 0; }
    const stopped = message === '^C\n';
    document.getElementById('ended-title').textContent =
      stopped ? 'The reader was stopped with Ctrl-C.'
              : code === 0 ? 'The reader has ended.' : 'The reader has ended with status ' + code + '.';
    document.getElementById('ended-text').textContent = ((stopped ? '' : message) + notes).trim();
    document.getElementById('ended').hidden = false;
    document.getElementById('again').focus();
  }

  function start() {
    // A reader still running is left where it waits and forgotten.
    if (waitTimer) clearTimeout(waitTimer);
    waiter = null; waitTimer = 0; waiting = ''; events = []; taken = queued = 0; filesPlaced = true; placeFiles = null;
    reporting = false; lastCell = null; held.clear(); endedWith = null; tones = []; sounding = null;
    startAddress();
    if (audio) tone(0);
    document.getElementById('ended').hidden = true;
    running = true;
    const folder = files ? '/own' : '/magazine';
    const own = files;
    reader = {
      arguments: own ? [folder, own.label] : [folder],
      // Every start instantiates the one module, compiled since the page's script ran.
      instantiateWasm: (imports, receive) => {
        compiled.then((module) => WebAssembly.instantiate(module, imports).then((instance) => receive(instance, module)))
          .catch((error) => { if (starting === reader) ended(1, 'The reader could not start: ' + error, ''); });
        return {};
      },
      preRun: [(module) => {
        module.FS.mkdir(folder);
        const place = (list) => { for (const file of list) module.FS.writeFile(folder + '/' + file.name, file.bytes); };
        if (own) { place(own.list); return; }
        filesPlaced = false;
        placeFiles = () => sampleFiles().then((list) => {
          if (starting !== reader) return;
          place(list);
          filesPlaced = true;
          if (waiter && events.length) wake();
        });
      }],
      print: (line) => console.log(line),
      printErr: (line) => console.warn(line),
    };
    const starting = reader;
    QuirevaleModule(reader).catch((error) => {
      if (starting === reader) ended(1, 'The reader could not start: ' + error, '');
    });
    document.getElementById('screen').focus({preventScroll: true});
  }

  // A new start begins on the title screen and goes where the address says.
  function startAddress() {
    shown = {kind: 'none'}; lastMenu = null; place = null; pickRows = null; pendingKeys = []; spokenLast = '';
    target = location.hash.length > 1 ? Object.assign(parseAddress(location.hash), {tried: false, steps: 0}) : null;
  }

  // Bytes the page's script carries in base64, decoded by the browser:
  // decoding them in script took longer than everything else before the
  // title screen. Where the browser has no decoder of its own, a data:
  // address is read.
  function fromBase64(text, type) {
    if (Uint8Array.fromBase64) return Promise.resolve(Uint8Array.fromBase64(text));
    return fetch('data:' + type + ';base64,' + text).then((response) => response.arrayBuffer())
      .then((buffer) => new Uint8Array(buffer));
  }

  // Unpacked once, the first time a start needs it.
  function sampleFiles() {
    if (!sample) {
      sample = unpackSample().catch((error) => {
        note('The sample magazine could not be unpacked: ' + error.message);
        return [];
      });
    }
    return sample;
  }

  // The sample magazine comes gzipped in the page's script; the browser's
  // own decompression unpacks it, handed the bytes straight (a blob's
  // stream is read through the browser's other process, more slowly).
  async function unpackSample() {
    const packed = await fromBase64(QuirevaleSample.gzip, 'application/gzip');
    const unpacking = new DecompressionStream('gzip'), writer = unpacking.writable.getWriter();
    writer.write(packed);
    writer.close();
    const bytes = new Uint8Array(await new Response(unpacking.readable).arrayBuffer());
    const list = [];
    let at = 0;
    for (const [name, size] of QuirevaleSample.files) {
      list.push({name: name, bytes: bytes.subarray(at, at + size)});
      at += size;
    }
    return list;
  }

  function boot() {
    canvas = document.getElementById('canvas');
    context = canvas.getContext('2d', {alpha: false});
    blinks = document.createElement('div');
    blinks.id = 'blinks';
    blinks.setAttribute('aria-hidden', 'true');
    canvas.after(blinks);
    new ResizeObserver(fitScreen).observe(document.getElementById('screen'));
    bootScreenParts();
    window.addEventListener('keydown', onKey);
    // The program's end unwinds from inside a resumed wait, out of a promise
    // nobody awaits: that is its way out, not an error.
    window.addEventListener('unhandledrejection', (event) => {
      if (event.reason && event.reason.name === 'ExitStatus') event.preventDefault();
    });
    canvas.addEventListener('mousemove', onMouseMove);
    canvas.addEventListener('mousedown', onMouseDown);
    window.addEventListener('mouseup', onMouseUp);
    canvas.addEventListener('wheel', onWheel, {passive: false});
    canvas.addEventListener('contextmenu', (event) => { if (reporting) event.preventDefault(); });
    document.getElementById('again').addEventListener('click', start);
    document.getElementById('sample').addEventListener('click', (event) => {
      files = null;
      document.getElementById('source').textContent = 'The sample magazine';
      note('Files you open are read here, in the page; nothing is sent anywhere.');
      event.currentTarget.blur();
      start();
    });
    // Set here, as the markup's standard has no attribute for it.
    document.getElementById('folder').webkitdirectory = true;
    for (const id of ['folder', 'files']) {
      const input = document.getElementById(id);
      input.addEventListener('change', () => {
        // The list empties with the input's value, cleared at once so that
        // the same files may be picked again.
        if (input.files.length) takeFiles(Array.from(input.files), id === 'folder');
        input.value = '';
      });
    }
    fitScreen();
    start();
  }

  // The WebAssembly compiles (off the page's thread) while the page is set up.
  compiled = fromBase64(QuirevaleWasm, 'application/wasm').then((bytes) => WebAssembly.compile(bytes));
  if (document.readyState === 'loading') document.addEventListener('DOMContentLoaded', boot);
  else setTimeout(boot, 0);

  // What the tests read: the cells as last presented, whether the program
  // waits for input with every event taken, and the tones that sounded.
  window.quirevale = {
    cells: () => (cells ? Array.from(cells) : null),
    cursor: () => video,
    // Idle: waiting for input, with every event the page queued taken.
    idle: () => running && waiting === 'input' && events.length === 0 && taken === queued && !target &&
                pendingKeys.length === 0,
    tones: () => tones.slice(),
    ended: () => endedWith,
    titleMs: () => titleMs,
    // The screen as the page reads it: which one, its issue, bar and entry.
    screen: () => shown,
    mirror: () => mirrorRows.map((row) => row.textContent),
    // Holds the blink in one phase, for a test to look at the drawing.
    holdBlink: (on) => {
      blinkHeld = true;
      if (blinkTimer) { clearInterval(blinkTimer); blinkTimer = 0; }
      blinkOn = cursorOn = on;
      blinks.classList.add('held');
      draw();
    },
    // The blinking cells' off phase as laid over the canvas: each box's place and colour, in canvas pixels.
    blinkBoxes: () => Array.from(blinks.children, (box) => {
      const ratio = window.devicePixelRatio || 1;
      return {x: parseFloat(box.style.left) * ratio, y: parseFloat(box.style.top) * ratio,
              width: parseFloat(box.style.width) * ratio, height: parseFloat(box.style.height) * ratio,
              background: box.style.background};
    }),
  };

  // ---------------------------------------------------------------------------
  // The program's side (platform/web/web_host.cpp)
  // ---------------------------------------------------------------------------
  // An instance that was left behind by a new start is never answered again.
  const current = (instance) => instance === reader;

  return {
    start: (instance, glyphTable, palette) => {
      if (!current(instance)) return;
      glyphs = glyphTable;
      colours = [];
      for (let i = 0; i < 16; ++i) colours.push([palette[3 * i], palette[3 * i + 1], palette[3 * i + 2]]);
      styles = colours.map(css);
      drawn = null;
    },
    present: (instance, page, state) => {
      if (current(instance) && page.length === PageBytes) { cells = page; video = state; draw(); screenShown(); }
    },
    mouseReporting: (instance, on) => {
      if (!current(instance)) return;
      reporting = on;
      wheelTravel = 0;
      held.clear();
      canvas.classList.toggle('pointer', on);
    },
    wait: (instance, timeoutMs) => new Promise((resolve) => {
      if (!current(instance)) return;
      if ((events.length && filesPlaced) || !running) { setTimeout(resolve, 0); return; }
      waiter = resolve;
      waiting = timeoutMs < 0 ? 'input' : 'timed';
      if (waiting === 'input' && titleMs === null) titleMs = performance.now();
      if (placeFiles) {
        // After the frame that shows the screen (or a while, where no frame comes).
        const place = () => { const placing = placeFiles; placeFiles = null; if (placing) placing(); };
        requestAnimationFrame(() => setTimeout(place, 0));
        setTimeout(place, 100);
      }
      if (waiting === 'input') setTimeout(feedKeys, 0);
      if (timeoutMs >= 0) waitTimer = setTimeout(wake, timeoutMs);
    }),
    takeEvent: (instance) => {
      if (!current(instance) || !filesPlaced) return undefined;
      const event = events.shift();
      if (event) ++taken;
      return event;
    },
    tone: (instance, hertz) => { if (current(instance)) tone(hertz); },
    ended: (instance, code, message, notes) => { if (current(instance)) ended(code, message, notes); },
  };
})();
