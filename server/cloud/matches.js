'use strict';
// Match-making: random opponents, invitations and their answers, forfeits and hiding.
// Each function answers with the match as the game reads it, or with an error text the game
// shows to the player.

/* global Parse */

const check = require('./checks');
const { defineForUser } = require('./define');
const { serialized } = require('./serial');
const { notifyPlayer } = require('./notify');
const users = require('./users');
const { compareVersions } = require('../serviceStatus');
const { removeLooseStates } = require('./matchStates');
const {
  removeMatch, matchEnded, mustHaveRoomToInvite, makeRoomForInvitation, mayStartPlaying,
} = require('./matchCleanup');
const {
  STATUS, OPEN_INVITATION, PLAYING, matchAnswer, playerId, otherSlot, matchForPlayer, playersAcl,
  setMetadata,
} = require('./matchRecord');

const { MASTER, userPointer } = users;

const ownMetadata = (user, metadata) => Object.assign({}, metadata, { username: user.get('username') });

const PLAYING_TOO_MANY = 'You are playing too many matches. Finish or forfeit one first.';

function newMatch(fields) {
  const match = new Parse.Object('Match');
  match.set(Object.assign({ player1Score: 0, player2Score: 0, turn: 0 }, fields));
  return match;
}

// A request for a random opponent pairs with the oldest waiting request of the same game and
// version, or waits itself. A player has one waiting request per game: asking again answers
// it (with the new metadata).
defineForUser('requestMatch', (user, params) => {
  const game = check.game(params);
  const version = check.gameVersion(params);
  const metadata = check.metadata(params);
  return serialized(async () => {
    if (!(await mayStartPlaying(user.id))) {
      throw check.forbidden(PLAYING_TOO_MANY);
    }
    const waiting = () => new Parse.Query('Match')
      .equalTo('game', game)
      .equalTo('gameStatus', STATUS.waitingOnRandom);

    const own = await waiting().equalTo('player1', user).first(MASTER);
    if (own) {
      own.set('player1Metadata', ownMetadata(user, metadata));
      await own.save(null, MASTER);
      return matchAnswer(own);
    }

    const others = await waiting()
      .equalTo('game_version', version)
      .notEqualTo('player1', user)
      .ascending('createdAt')
      .limit(50)
      .find(MASTER);
    for (const match of others) {
      const waiterId = playerId(match, 1);
      if (await users.eitherIgnores(user.id, waiterId) || !(await mayStartPlaying(waiterId))) {
        continue;
      }
      // The player who is here now moves first.
      match.set({
        player2: userPointer(waiterId),
        player2Metadata: match.get('player1Metadata'),
        player1: user,
        player1Metadata: ownMetadata(user, metadata),
        gameStatus: STATUS.initializing,
        turn: 1,
      });
      match.setACL(playersAcl(user.id, waiterId));
      await match.save(null, MASTER);
      notifyPlayer(match, 2, 'Your random match has started.');
      return matchAnswer(match);
    }

    const match = newMatch({
      game, game_version: version, gameStatus: STATUS.waitingOnRandom, random: true,
      player1: user, player1Metadata: ownMetadata(user, metadata), player2Metadata: {},
    });
    match.setACL(playersAcl(user.id));
    await match.save(null, MASTER);
    return matchAnswer(match);
  });
});

defineForUser('cancelRequests', (user, params) => {
  const game = check.game(params);
  return serialized(async () => {
    const waiting = await new Parse.Query('Match')
      .equalTo('game', game)
      .equalTo('gameStatus', STATUS.waitingOnRandom)
      .equalTo('player1', user)
      .find(MASTER);
    // Nobody else ever saw them.
    for (const match of waiting) {
      await removeMatch(match);
    }
    return { game, cancelled: waiting.length };
  });
});

// The invited player becomes player 1 and answers first. While the invited player lets only
// friends invite him, an invitation from anyone else arrives held back ("invite_filtered").
// A game that heard no answer asks again with the same request id and gets the same match.
defineForUser('invite', async (user, params) => {
  const game = check.game(params);
  const name = check.text(params, 'username', { max: 64 });
  const version = check.gameVersion(params);
  const metadata = check.metadata(params);
  const requestId = check.requestId(params);

  const invited = name === '' ? null : await users.findUserBy('username', name);
  if (!invited) {
    throw check.notFound('There is no player with that name.');
  }
  if (invited.id === user.id) {
    throw check.invalid('You cannot invite yourself.');
  }
  if (await users.isIgnoring(invited.id, user.id)) {
    throw check.forbidden('That player does not accept your invitations.');
  }
  const filtered = users.filtersStrangers(invited) && !(await users.isFriend(invited.id, user.id));

  // One at a time, so that a repeated request arriving before the first one is stored still
  // finds it.
  const { match, made } = await serialized(async () => {
    if (requestId) {
      const earlier = await new Parse.Query('Match')
        .equalTo('player2', user)
        .equalTo('requestId', requestId)
        .first(MASTER);
      if (earlier) {
        return { match: earlier, made: false };
      }
    }
    const status = filtered ? STATUS.inviteFiltered : STATUS.waitingOnInvite;
    await mustHaveRoomToInvite(user);
    await makeRoomForInvitation(invited, user, status);
    const fresh = newMatch({
      game, game_version: version, random: false, gameStatus: status,
      player1: invited, player1Metadata: { username: invited.get('username') },
      player2: user, player2Metadata: ownMetadata(user, metadata),
    });
    if (requestId) {
      fresh.set('requestId', requestId);
    }
    fresh.setACL(playersAcl(invited.id, user.id));
    await fresh.save(null, MASTER);
    return { match: fresh, made: true };
  });
  if (made && !filtered) {
    notifyPlayer(match, 1, `${user.get('username')} invites you to a match.`);
  }
  return matchAnswer(match);
});

async function answerInvitation(user, matchId, change) {
  return serialized(async () => {
    const { match, slot } = await matchForPlayer(user, matchId);
    if (!OPEN_INVITATION.includes(match.get('gameStatus'))) {
      throw check.invalid('This invitation is no longer open.');
    }
    await change(match, slot);
    await match.save(null, MASTER);
    await matchEnded(match);
    return match;
  });
}

function onlyInvited(slot) {
  if (slot !== 1) {
    throw check.forbidden('Only the invited player can answer an invitation.');
  }
}

defineForUser('acceptInvite', async (user, params) => {
  const game = check.game(params);
  const matchId = check.objectId(params, 'match');
  const version = check.gameVersion(params);
  const metadata = check.metadata(params);
  const match = await answerInvitation(user, matchId, async (m, slot) => {
    onlyInvited(slot);
    if (m.get('game') !== game) {
      throw check.invalid('This invitation is for another game.');
    }
    // Both players must be able to read what the other writes.
    if (compareVersions(version, m.get('game_version')) < 0) {
      throw check.invalid('Old version.');
    }
    if (!(await mayStartPlaying(playerId(m, 1), playerId(m, 2)))) {
      throw check.forbidden(PLAYING_TOO_MANY);
    }
    m.set({ player1Metadata: ownMetadata(user, metadata), gameStatus: STATUS.initializing, turn: 1 });
  });
  notifyPlayer(match, 2, `${user.get('username')} accepted your invitation.`);
  return matchAnswer(match);
});

defineForUser('rejectInvite', async (user, params) => {
  const matchId = check.objectId(params, 'match');
  check.text(params, 'reason', { max: 256, optional: true });
  const match = await answerInvitation(user, matchId, (m, slot) => {
    onlyInvited(slot);
    m.set('gameStatus', STATUS.inviteRejected);
    setMetadata(m, 1, { hidden: 'true' });
  });
  notifyPlayer(match, 2, `${user.get('username')} declined your invitation.`);
  return matchAnswer(match);
});

defineForUser('cancelInvite', async (user, params) => {
  const matchId = check.objectId(params, 'match');
  const match = await answerInvitation(user, matchId, (m, slot) => {
    if (slot !== 2) {
      throw check.forbidden('Only the inviting player can cancel an invitation.');
    }
    m.set('gameStatus', STATUS.inviteCancelled);
    setMetadata(m, 2, { hidden: 'true' });
  });
  notifyPlayer(match, 1, `${user.get('username')} cancelled the invitation.`);
  return matchAnswer(match);
});

defineForUser('forfeit', (user, params) => {
  const matchId = check.objectId(params, 'matchId');
  return serialized(async () => {
    const { match, slot } = await matchForPlayer(user, matchId);
    if (!PLAYING.includes(match.get('gameStatus'))) {
      throw check.invalid('This match is not being played.');
    }
    match.set({ gameStatus: STATUS.finished, winner: userPointer(playerId(match, otherSlot(slot))) });
    // The shot the match announced will never be played.
    match.unset('partialGameState');
    await match.save(null, MASTER);
    // No turn of an ended match is committed any more.
    await removeLooseStates(match);
    await matchEnded(match);
    notifyPlayer(match, otherSlot(slot), `${user.get('username')} forfeited. You win!`);
    return matchAnswer(match);
  });
});

// Hidden matches stay readable; the game leaves them out of its list.
defineForUser('hideMatch', (user, params) => {
  const matchId = check.objectId(params, 'matchId');
  return serialized(async () => {
    const { match, slot } = await matchForPlayer(user, matchId);
    setMetadata(match, slot, { hidden: 'true' });
    await match.save(null, MASTER);
    return matchAnswer(match);
  });
});
