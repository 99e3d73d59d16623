'use strict';
// Notices to a player whose match changed: a push to the installations subscribed to the
// player's channel, with the short keys the game reads from a push. A notice is a courtesy:
// the game finds every change when it lists its matches, so a notice that cannot be sent
// (this server has no push service configured) is logged once per reason and never fails
// the request that caused it.

/* global Parse */

const { playerId } = require('./matchRecord');

const reported = new Set();

function pushData(match, slot, alert) {
  const latest = match.get('latestState');
  const winner = match.get('winner');
  const colour = s => String((match.get(`player${s}Metadata`) || {}).color || '');
  return {
    alert,
    m: match.id,
    gs: match.get('gameStatus') || '',
    ls: latest ? latest.id : '',
    wn: winner ? winner.id : '',
    t: String(match.get('turn') || 0),
    pl: String(slot),
    s1: String(match.get('player1Score') || 0),
    s2: String(match.get('player2Score') || 0),
    c1: colour(1),
    c2: colour(2),
  };
}

function notifyPlayer(match, slot, alert) {
  const userId = playerId(match, slot);
  if (!userId) {
    return;
  }
  const notice = { channels: [`user_${userId}`], data: pushData(match, slot, alert) };
  Promise.resolve()
    .then(() => Parse.Push.send(notice, { useMasterKey: true }))
    .catch(error => {
      const reason = error && error.message ? error.message : String(error);
      if (!reported.has(reason)) {
        reported.add(reason);
        console.warn(`Match notices are not sent: ${reason}`);
      }
    });
}

module.exports = { notifyPlayer };
