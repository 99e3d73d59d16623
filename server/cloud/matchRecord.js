'use strict';
// A match as the server keeps it, and as the game reads it.
//
// Players: in an invitation the invited player is player 1 and the inviting player player 2;
// in a match against a random opponent the player whose request completed the pair is
// player 1. "turn" is the number of the shot to play next: player 1 plays the odd shots (and
// answers an invitation, at turn 0), player 2 the even ones. A match runs 20 shots; the
// commit of the 20th finishes it.

/* global Parse */

const { notFound } = require('./checks');
const { MASTER } = require('./users');

const STATUS = {
  waitingOnRandom: 'waiting_on_random',
  waitingOnInvite: 'waiting_on_invite',
  inviteRejected: 'invite_rejected',
  inviteCancelled: 'invite_cancelled',
  // Closed by the server, not by either player: the invited player held too many waiting.
  inviteDropped: 'invite_dropped',
  inviteFiltered: 'invite_filtered',
  initializing: 'initializing',
  inProgress: 'in_progress',
  finished: 'finished',
};
const OPEN_INVITATION = [STATUS.waitingOnInvite, STATUS.inviteFiltered];
const PLAYING = [STATUS.initializing, STATUS.inProgress];
const LAST_SHOT = 20;

// What the game reads of a match, in the form of an object read through the REST interface.
const ANSWER_KEYS = [
  'objectId', 'createdAt', 'updatedAt', 'game', 'game_version', 'gameStatus', 'turn', 'random',
  'player1', 'player2', 'player1Metadata', 'player2Metadata', 'player1Score', 'player2Score',
  'latestState', 'partialGameState', 'winner', 'lastCommittedAt',
];

const POINTER_KEYS = ['player1', 'player2', 'winner', 'latestState'];

// Linked objects go out as pointers only: a player's record fetched on the way (with his
// e-mail address) must never reach the other player.
function matchAnswer(match) {
  const all = match.toJSON();
  const answer = {};
  for (const key of ANSWER_KEYS) {
    if (all[key] !== undefined) {
      answer[key] = all[key];
    }
  }
  for (const key of POINTER_KEYS) {
    const linked = match.get(key);
    if (linked) {
      answer[key] = { __type: 'Pointer', className: linked.className, objectId: linked.id };
    }
  }
  return answer;
}

const playerId = (match, slot) => {
  const player = match.get(`player${slot}`);
  return player ? player.id : '';
};

function slotOf(match, userId) {
  if (playerId(match, 1) === userId) {
    return 1;
  }
  return playerId(match, 2) === userId ? 2 : 0;
}

const otherSlot = slot => 3 - slot;

function slotToMove(match) {
  const turn = match.get('turn');
  return turn > 0 && turn % 2 === 0 ? 2 : 1;
}

// The match by id, for one of its players; to anyone else it does not exist.
async function matchForPlayer(user, matchId) {
  let match;
  try {
    match = await new Parse.Query('Match').get(matchId, MASTER);
  } catch (error) {
    if (error.code === Parse.Error.OBJECT_NOT_FOUND) {
      throw notFound('Match not found.');
    }
    throw error;
  }
  const slot = slotOf(match, user.id);
  if (!slot) {
    throw notFound('Match not found.');
  }
  return { match, slot };
}

function playersAcl(...userIds) {
  const acl = new Parse.ACL();
  for (const id of userIds) {
    acl.setReadAccess(id, true);
  }
  return acl;
}

function setMetadata(match, slot, changes) {
  const current = match.get(`player${slot}Metadata`) || {};
  match.set(`player${slot}Metadata`, Object.assign({}, current, changes));
}

module.exports = {
  STATUS, OPEN_INVITATION, PLAYING, LAST_SHOT,
  matchAnswer, playerId, slotOf, otherSlot, slotToMove, matchForPlayer, playersAcl, setMetadata,
};
