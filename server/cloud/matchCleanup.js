'use strict';
// What the server keeps of a player's matches over time (quota.js), counted per player, so
// that what one player keeps does not grow with his number of opponents, and shared between
// the players he keeps them with (givingWay.js): past a bound, the other player holding most
// gives way, so a stranger's flood, from one account or many, takes away rows of his own pairs
// and of pairs holding as many as his, never a row of a pair holding fewer. The server never
// answers for a player: an invitation it closes is closed as dropped by the server, never as
// declined or withdrawn. A request for a random opponent that was cancelled concerns nobody
// else and goes at once. Ended matches, finished ones and invitations declined, withdrawn or
// dropped, are kept to a few of each kind per player, on either side of them: past the bound
// the oldest of the pair that gives way goes. A finished match keeps only its final state, the
// one the game reads, and no fire hint. A match in play keeps its latest committed state and
// the one before it, which a device that listed the match a moment earlier may still ask for.
// Invitations nobody answered are held to a few a player sent (a further one is refused) and a
// few of each kind he received (a further one is refused to a sender who would hold most of
// them, else the newest of the sender holding most is dropped). Every removal runs in the queue
// of the match changes.

/* global Parse */

const check = require('./checks');
const { MASTER, userPointer, friendIdsAmong } = require('./users');
const {
  STATUS, PLAYING, OPEN_INVITATION, playerId, slotOf, otherSlot, setMetadata,
} = require('./matchRecord');
const { givingWay } = require('./givingWay');
const { notifyPlayer } = require('./notify');
const quota = require('../quota');

const BATCH = 100;
const FINISHED = [STATUS.finished];
const UNANSWERED = [STATUS.inviteRejected, STATUS.inviteCancelled, STATUS.inviteDropped];

const asPlayer = (userId, statuses) => Parse.Query.or(
  new Parse.Query('Match').equalTo('player1', userPointer(userId)).containedIn('gameStatus', statuses),
  new Parse.Query('Match').equalTo('player2', userPointer(userId)).containedIn('gameStatus', statuses));

const newest = query => query.descending('updatedAt').addDescending('objectId');

async function removeStates(match, keepIds = []) {
  for (;;) {
    const states = await new Parse.Query('MatchState').equalTo('match', match)
      .notContainedIn('objectId', keepIds).limit(BATCH).find(MASTER);
    if (!states.length) {
      return;
    }
    await Parse.Object.destroyAll(states, MASTER);
  }
}

async function removeMatch(match) {
  await removeStates(match);
  await match.destroy(MASTER);
}

const partnerOf = userId => match => playerId(match, otherSlot(slotOf(match, userId)));

// Past a player's `limit` ended matches of the kind, the oldest of the pair that gives way goes.
async function keepWithinBound(match, statuses, limit) {
  for (const slot of [1, 2]) {
    const userId = playerId(match, slot);
    if (!userId) {
      continue;
    }
    const rows = await newest(asPlayer(userId, statuses)).limit(limit + BATCH).find(MASTER);
    if (rows.length <= limit) {
      continue;
    }
    const partner = partnerOf(userId);
    const friends = await friendIdsAmong(userId, [...new Set(rows.map(partner))]);
    while (rows.length > limit) {
      const way = givingWay(rows, partner, friends);
      const oldest = rows.map(partner).lastIndexOf(way);
      await removeMatch(rows.splice(oldest, 1)[0]);
    }
  }
}

// After a match ended: what of it and of its players' earlier ones is kept.
async function matchEnded(match) {
  if (match.get('gameStatus') === STATUS.finished) {
    const latest = match.get('latestState');
    await removeStates(match, latest ? [latest.id] : []);
    await keepWithinBound(match, FINISHED, quota.MAX_FINISHED);
  } else if (UNANSWERED.includes(match.get('gameStatus'))) {
    await keepWithinBound(match, UNANSWERED, quota.MAX_UNANSWERED);
  }
}

// After a commit: the committed states before the two newest go.
async function turnCommitted(match, previousId) {
  const latest = match.get('latestState');
  const keep = [latest && latest.id, previousId].filter(Boolean);
  await new Parse.Query('MatchState').equalTo('match', match).equalTo('committed', true)
    .notContainedIn('objectId', keep).limit(BATCH).find(MASTER)
    .then(states => Parse.Object.destroyAll(states, MASTER));
}

const openInvitations = (slot, user, statuses) =>
  newest(new Parse.Query('Match').equalTo(`player${slot}`, user).containedIn('gameStatus', statuses));

// A player has at most a few invitations out that nobody answered: a further one is refused,
// and none of his is withdrawn for him.
async function mustHaveRoomToInvite(user) {
  if (await openInvitations(2, user, OPEN_INVITATION).count(MASTER) >= quota.MAX_OPEN_INVITATIONS) {
    throw check.forbidden(`You have ${quota.MAX_OPEN_INVITATIONS} invitations waiting for an answer. ` +
      'Cancel one before you send another.');
  }
}

// An invitation that gives way is closed as dropped by the server: its sender reads that and
// why, the invited player, who never answered it, no longer lists it, and it is kept as the
// ended invitations are.
async function dropInvitation(match, invited) {
  match.set('gameStatus', STATUS.inviteDropped);
  setMetadata(match, 1, { hidden: 'true' });
  await match.save(null, MASTER);
  await matchEnded(match);
  notifyPlayer(match, 2, `${invited.get('username')} has too many invitations waiting: yours was dropped.`);
}

// Room among the invitations of one kind (`status`) the invited player holds, for one more
// from `sender`: refused when the sender already holds as many as the one who gives way, else
// the newest invitation of the sender who gives way is dropped, so a sender holding fewer always
// gets a place. Nobody is told that the invited player answered it.
async function makeRoomForInvitation(invited, sender, status) {
  const rows = await openInvitations(1, invited, [status]).limit(quota.MAX_RECEIVED_INVITATIONS + BATCH).find(MASTER);
  if (rows.length < quota.MAX_RECEIVED_INVITATIONS) {
    return;
  }
  const senderOf = row => playerId(row, 2);
  const friends = await friendIdsAmong(invited.id, [...new Set(rows.map(senderOf))]);
  const held = id => rows.filter(row => senderOf(row) === id).length;
  while (rows.length >= quota.MAX_RECEIVED_INVITATIONS) {
    const way = givingWay(rows, senderOf, friends);
    if (held(sender.id) >= held(way)) {
      throw check.forbidden('That player has too many invitations waiting for an answer. Try again later.');
    }
    await dropInvitation(rows.splice(rows.findIndex(row => senderOf(row) === way), 1)[0], invited);
  }
}

async function playingCount(userId) {
  return asPlayer(userId, PLAYING).count(MASTER);
}

// Whether both players may start one more match.
async function mayStartPlaying(...userIds) {
  for (const userId of userIds) {
    if (userId && (await playingCount(userId)) >= quota.MAX_PLAYING) {
      return false;
    }
  }
  return true;
}

module.exports = {
  removeMatch, matchEnded, turnCommitted, mustHaveRoomToInvite, makeRoomForInvitation, mayStartPlaying,
};
