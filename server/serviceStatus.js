'use strict';
// What the status service answers and what the match functions hold the game to: the lowest
// game version served, whether the service is open, and whether match models carry terrain
// data. The defaults serve the current game; an operator (or a test) changes them at run time
// by writing status.json in the run folder, e.g. {"open": "0", "errorMessage": "Back soon."}.

const fs = require('fs');

const GAME_IDS = ['kelvador_hd'];
const DEFAULTS = { ver: '2.7.3', open: '1', incTData: '1' };
const KEYS = ['ver', 'open', 'errorMessage', 'incTData'];
const MAX_TEXT = 200;

let statusFile = null;

function configure(file) {
  statusFile = file;
}

// Read on every call: the file is tiny and an operator's change must show at once.
function currentStatus() {
  const status = Object.assign({}, DEFAULTS);
  if (!statusFile) {
    return status;
  }
  let text;
  try {
    text = fs.readFileSync(statusFile, 'utf8');
  } catch (error) {
    if (error.code !== 'ENOENT') {
      console.error(`status file unreadable: ${error.message}`);
    }
    return status;
  }
  try {
    const read = JSON.parse(text);
    for (const key of KEYS) {
      if (typeof read[key] === 'string' && read[key].length <= MAX_TEXT) {
        status[key] = read[key];
      }
    }
  } catch (error) {
    console.error(`status file is not JSON: ${error.message}`);
  }
  return status;
}

// Closed while "open" reads as the number 0, as the game reads it ("0", "00", "+0"). A text the
// game cannot read leaves the service open: the game itself then refuses to go on.
function isClosed() {
  return /^\+?0+$/.test(currentStatus().open);
}

// What a closed service tells the player: the operator's text, else the game's own.
const CLOSED_TEXT = 'The game server is temporarily undergoing maintainance, please try again later.';

function closedText() {
  return currentStatus().errorMessage || CLOSED_TEXT;
}

// Version texts compare piece by piece as the game compares them: split at ".", a piece that
// is not a whole decimal number counts 0, the shorter list is padded with zeros.
function versionNumbers(text) {
  return String(text).split('.').map(piece => (/^[+-]?\d+$/.test(piece) ? parseInt(piece, 10) : 0));
}

function compareVersions(a, b) {
  const x = versionNumbers(a);
  const y = versionNumbers(b);
  for (let i = 0; i < Math.max(x.length, y.length); i++) {
    const d = (x[i] || 0) - (y[i] || 0);
    if (d !== 0) {
      return d < 0 ? -1 : 1;
    }
  }
  return 0;
}

module.exports = { GAME_IDS, configure, currentStatus, isClosed, CLOSED_TEXT, closedText, compareVersions };
