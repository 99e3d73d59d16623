'use strict';
// The match states a match holds that no turn committed. The game uploads one state a turn,
// and another only after a lost answer or a restart: the states no commit took are kept to
// the newest few of the match, and a committed turn removes those it left behind. A state a
// commit took is never removed here: the other player and the replays read it.
//
// The state a device still means to commit is always its player's newest upload: a device
// that heard no answer to its commit commits the state it uploaded again, and one started
// afresh uploads anew (and the state of its earlier try is then no one's). Keeping the newest
// uploads keeps it. Every removal runs in the queue of the match changes, so a state is
// never removed while a commit takes it.

/* global Parse */

const { MASTER } = require('./users');
const { MAX_LOOSE_STATES } = require('../storeBounds');

// Far more than the bound leaves at any time: one pass takes them all.
const BATCH = 100;

// Only states the server marked as not committed: a state stored before it marked them may
// be a committed one.
const looseStates = match => new Parse.Query('MatchState')
  .equalTo('match', match)
  .equalTo('committed', false)
  .limit(BATCH);

async function keepNewestLooseStates(match) {
  const old = await looseStates(match).descending('createdAt').addDescending('objectId')
    .skip(MAX_LOOSE_STATES).find(MASTER);
  await Parse.Object.destroyAll(old, MASTER);
}

// The states uploaded for the turns up to upToTurn (all of them when none is given): a commit
// of a later turn cannot take them.
async function removeLooseStates(match, upToTurn) {
  const query = looseStates(match);
  if (upToTurn !== undefined) {
    query.lessThanOrEqualTo('turn', upToTurn);
  }
  await Parse.Object.destroyAll(await query.find(MASTER), MASTER);
}

module.exports = { keepNewestLooseStates, removeLooseStates };
