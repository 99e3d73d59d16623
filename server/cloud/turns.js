'use strict';
// Turns: the player to move uploads the match model of his shot as a MatchState object, then
// commits it with commitTurn. A fire hint (the shot about to be played) is kept with the match
// as partialGameState until the turn is committed, so the shot is the same after a restart.

/* global Parse */

const check = require('./checks');
const { defineForUser } = require('./define');
const { serialized } = require('./serial');
const { notifyPlayer } = require('./notify');
const { MASTER, userPointer } = require('./users');
const { keepNewestLooseStates, removeLooseStates } = require('./matchStates');
const { turnCommitted, matchEnded } = require('./matchCleanup');
const {
  STATUS, PLAYING, LAST_SHOT, matchAnswer, playerId, otherSlot, slotToMove, matchForPlayer,
  playersAcl,
} = require('./matchRecord');

function mustMove(match, slot) {
  if (!PLAYING.includes(match.get('gameStatus'))) {
    throw check.invalid('This match is not being played.');
  }
  if (slotToMove(match) !== slot) {
    throw check.forbidden('It is not your turn.');
  }
}

const latestStateId = match => (match.get('latestState') ? match.get('latestState').id : '');

// A state is stored only for a match in which its author is to move, and only the two
// players may read it, whatever access the upload asked for.
Parse.Cloud.beforeSave('MatchState', async request => {
  if (request.master) {
    return;
  }
  const state = request.object;
  if (!state.isNew()) {
    throw check.forbidden('A match state cannot be changed.');
  }
  const user = request.user;
  const author = state.get('createdBy');
  if (!author || author.id !== user.id) {
    throw check.forbidden('createdBy must be the signed-in user.');
  }
  check.stateText({ state: state.get('state') }, 'state');
  const pointer = state.get('match');
  if (!pointer || pointer.className !== 'Match' || !check.ID_PATTERN.test(pointer.id || '')) {
    throw check.invalid('Invalid match.');
  }
  const { match, slot } = await matchForPlayer(user, pointer.id);
  mustMove(match, slot);
  state.setACL(playersAcl(playerId(match, 1), playerId(match, 2)));
  // Whatever the upload said of these, only the server writes them.
  state.set({ turn: match.get('turn'), committed: false });
});

Parse.Cloud.afterSave('MatchState', request => {
  if (request.master) {
    return undefined;
  }
  return serialized(() => keepNewestLooseStates(request.object.get('match')));
});

defineForUser('commitTurn', (user, params) => {
  const matchId = check.objectId(params, 'matchId');
  const previousId = check.optionalObjectId(params, 'prevMatchStateId');
  const stateId = check.objectId(params, 'matchStateId');
  const score1 = check.score(params, 'score0');
  const score2 = check.score(params, 'score1');
  return serialized(async () => {
    const { match, slot } = await matchForPlayer(user, matchId);
    // The game tries a commit again when its answer was lost: the turn is already in.
    if (latestStateId(match) === stateId) {
      return matchAnswer(match);
    }
    mustMove(match, slot);
    if (previousId !== latestStateId(match)) {
      throw check.invalid('This turn was played on an older state of the match.');
    }
    let state;
    try {
      state = await new Parse.Query('MatchState').get(stateId, MASTER);
    } catch (error) {
      if (error.code === Parse.Error.OBJECT_NOT_FOUND) {
        throw check.notFound('Match state not found.');
      }
      throw error;
    }
    if (state.get('match').id !== matchId || state.get('createdBy').id !== user.id) {
      throw check.forbidden('That state belongs to another turn.');
    }

    // Marked before the match names it: a state a commit took is never taken for a loose one.
    state.set('committed', true);
    await state.save(null, MASTER);
    const turn = match.get('turn') + 1;
    match.set({
      latestState: state, turn, player1Score: score1, player2Score: score2,
      lastCommittedAt: new Date(), gameStatus: STATUS.inProgress,
    });
    match.unset('partialGameState');
    if (turn > LAST_SHOT) {
      match.set('gameStatus', STATUS.finished);
      if (score1 === score2) {
        match.unset('winner');
      } else {
        match.set('winner', userPointer(playerId(match, score1 > score2 ? 1 : 2)));
      }
    }
    await match.save(null, MASTER);
    await removeLooseStates(match, turn - 1);
    await turnCommitted(match, previousId);
    await matchEnded(match);
    notifyPlayer(match, otherSlot(slot), turn > LAST_SHOT ? 'Your match is over.' : "It's your turn!");
    return matchAnswer(match);
  });
});

defineForUser('commitPartialGameState', (user, params) => {
  const matchId = check.objectId(params, 'matchId');
  const stateId = check.optionalObjectId(params, 'matchStateId');
  const partialState = check.stateText(params, 'partialState');
  return serialized(async () => {
    const { match, slot } = await matchForPlayer(user, matchId);
    mustMove(match, slot);
    if (stateId !== latestStateId(match)) {
      throw check.invalid('This turn was played on an older state of the match.');
    }
    match.set('partialGameState', partialState);
    await match.save(null, MASTER);
    return matchAnswer(match);
  });
});
