'use strict';
// What the server keeps of a player's matches over time (quota.js), counted per player, so
// that what one player keeps does not grow with his number of opponents. A request for a
// random opponent that was cancelled concerns nobody else and goes at once. An ended match,
// finished or an invitation declined or withdrawn, stays while it is among the newest ended
// matches of that kind of each of its players: past a player's newest it goes, whoever played
// it with him, so a stranger's floods push out only rows he takes part in. A finished match
// keeps only its final state, the one the game reads, and no fire hint. A match in play keeps
// its latest committed state and the one before it, which a device that listed the match a
// moment earlier may still ask for. Invitations nobody answered are kept to the newest few a
// player sent, and the newest few of each kind he received. Every removal runs in the queue of
// the match changes.

/* global Parse */

const { MASTER, userPointer } = require('./users');
const { STATUS, PLAYING, OPEN_INVITATION, playerId, setMetadata } = require('./matchRecord');
const quota = require('../quota');

const BATCH = 100;
const FINISHED = [STATUS.finished];
const UNANSWERED = [STATUS.inviteRejected, STATUS.inviteCancelled];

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

// Past a player's newest `limit` ended matches of the kind, the older ones go.
async function keepNewest(match, statuses, limit) {
  for (const slot of [1, 2]) {
    const userId = playerId(match, slot);
    if (userId) {
      const older = await newest(asPlayer(userId, statuses)).skip(limit).limit(BATCH).find(MASTER);
      for (const old of older) {
        await removeMatch(old);
      }
    }
  }
}

// After a match ended: what of it and of its players' earlier ones is kept.
async function matchEnded(match) {
  if (match.get('gameStatus') === STATUS.finished) {
    const latest = match.get('latestState');
    await removeStates(match, latest ? [latest.id] : []);
    await keepNewest(match, FINISHED, quota.MAX_FINISHED);
  } else if (UNANSWERED.includes(match.get('gameStatus'))) {
    await keepNewest(match, UNANSWERED, quota.MAX_UNANSWERED);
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

// Invitations nobody answered yet: marked with the answer `status` for the player in `slot`,
// as he would answer them himself.
async function closeInvitations(matches, slot, status) {
  for (const match of matches) {
    match.set('gameStatus', status);
    setMetadata(match, slot, { hidden: 'true' });
    await match.save(null, MASTER);
    await matchEnded(match);
  }
}

const openInvitations = (slot, user, statuses) =>
  newest(new Parse.Query('Match').equalTo(`player${slot}`, user).containedIn('gameStatus', statuses));

// A player's invitations nobody answered, past the newest few he sent: withdrawn, as their
// sender would withdraw them.
async function withdrawOldInvitations(user) {
  const old = await openInvitations(2, user, OPEN_INVITATION).skip(quota.MAX_OPEN_INVITATIONS).limit(BATCH).find(MASTER);
  await closeInvitations(old, 2, STATUS.inviteCancelled);
}

// Past the newest few a player received of each kind (those his filter holds back counted
// apart, so that strangers push out only their like): declined, as he would decline them.
async function declineOldInvitations(user) {
  for (const status of OPEN_INVITATION) {
    const old = await openInvitations(1, user, [status]).skip(quota.MAX_RECEIVED_INVITATIONS).limit(BATCH).find(MASTER);
    await closeInvitations(old, 1, STATUS.inviteRejected);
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
  removeMatch, matchEnded, turnCommitted, withdrawOldInvitations, declineOldInvitations, mayStartPlaying,
};
