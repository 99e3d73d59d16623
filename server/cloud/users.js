'use strict';
// Looking users up by name or e-mail address, and the relations between two users (friends,
// ignored). Lookups ignore case, as the server keeps names and addresses unique regardless of
// case.

/* global Parse */

const MASTER = { useMasterKey: true };

const escapeRegex = text => text.replace(/[.*+?^${}()|[\]\\]/g, '\\$&');

const userPointer = id => Parse.User.createWithoutData(id);

function findUserBy(field, value) {
  return new Parse.Query(Parse.User)
    .matches(field, `^${escapeRegex(value)}$`, 'i')
    .first(MASTER);
}

async function getUser(id) {
  try {
    return await new Parse.Query(Parse.User).get(id, MASTER);
  } catch (error) {
    if (error.code === Parse.Error.OBJECT_NOT_FOUND) {
      return null;
    }
    throw error;
  }
}

async function related(className, field, userId, otherId) {
  const row = await new Parse.Query(className)
    .equalTo('theUser', userPointer(userId))
    .equalTo(field, userPointer(otherId))
    .first(MASTER);
  return Boolean(row);
}

const isFriend = (userId, friendId) => related('Friends', 'theFriend', userId, friendId);
const isIgnoring = (userId, ignoredId) => related('Ignore', 'theIgnored', userId, ignoredId);

// Which of these players the user has made his friends: a Set of their ids.
async function friendIdsAmong(userId, ids) {
  const rows = await new Parse.Query('Friends')
    .equalTo('theUser', userPointer(userId))
    .containedIn('theFriend', ids.filter(Boolean).map(userPointer))
    .limit(1000)
    .find(MASTER);
  return new Set(rows.map(row => row.get('theFriend').id));
}

async function eitherIgnores(a, b) {
  return (await isIgnoring(a, b)) || (await isIgnoring(b, a));
}

// The friends-only filter: on while its end date lies ahead.
function filtersStrangers(user) {
  const until = user.get('whitelistFriendsUntil');
  const end = typeof until === 'string' ? Date.parse(until) : NaN;
  return Number.isFinite(end) && end > Date.now();
}

module.exports = {
  MASTER, userPointer, findUserBy, getUser, isFriend, isIgnoring, friendIdsAmong, eitherIgnores, filtersStrangers,
};
