'use strict';
// The classes the game reads and writes, created with the master key when the server starts.
// Clients cannot create classes or fields. Class-level permissions give each class only the
// operations the game makes on it; object ACLs then limit reads to the players concerned.
// Every change of a match goes through the cloud functions, which use the master key.

const NONE = {};
const SIGNED_IN = { requiresAuthentication: true };
const ANYONE = { '*': true };

function permissions(allowed) {
  const clp = {
    find: NONE, count: NONE, get: NONE, create: NONE, update: NONE, delete: NONE,
    addField: NONE, protectedFields: {},
  };
  return Object.assign(clp, allowed);
}

const pointer = targetClass => ({ type: 'Pointer', targetClass });

// A row that links the signed-in user to another user (a friend, an ignored player): created
// by the game for its own user (checked by a trigger), read and removed only through the cloud
// functions.
const userRelation = (className, field) => ({
  className,
  fields: { theUser: pointer('_User'), [field]: pointer('_User') },
  indexes: { theUser_1: { theUser: 1 } },
  classLevelPermissions: permissions({ create: SIGNED_IN }),
});

const schemaDefinitions = [
  {
    // Sign-up is open; a user changes only his own record (the default user ACL), and nobody
    // lists or reads other users: names reach the game through match metadata and friends.
    className: '_User',
    fields: {
      whitelistFriendsUntil: { type: 'String' },
    },
    classLevelPermissions: permissions({ create: ANYONE, update: SIGNED_IN, get: SIGNED_IN }),
  },
  {
    // Players read their own matches (ACL: the two players); the cloud functions change them.
    className: 'Match',
    fields: {
      game: { type: 'String' },
      game_version: { type: 'String' },
      gameStatus: { type: 'String' },
      turn: { type: 'Number' },
      random: { type: 'Boolean' },
      player1: pointer('_User'),
      player2: pointer('_User'),
      player1Metadata: { type: 'Object' },
      player2Metadata: { type: 'Object' },
      player1Score: { type: 'Number' },
      player2Score: { type: 'Number' },
      latestState: pointer('MatchState'),
      partialGameState: { type: 'String' },
      winner: pointer('_User'),
      lastCommittedAt: { type: 'Date' },
      // The inviting game's own id of an invitation: asked again, the server answers with the
      // match it made the first time instead of a second one.
      requestId: { type: 'String' },
    },
    indexes: {
      player1_1: { player1: 1 },
      player2_1: { player2: 1 },
      gameStatus_1: { gameStatus: 1 },
      player2_requestId_1: { player2: 1, requestId: 1 },
    },
    classLevelPermissions: permissions({ find: SIGNED_IN, get: SIGNED_IN }),
  },
  {
    // A player uploads the state of his turn, then commits it with commitTurn; the trigger
    // checks the match and makes the state readable by the two players only. The server
    // writes the turn a state was uploaded for and whether a commit took it, so that the
    // states no turn took can be removed (cloud/matchStates.js).
    className: 'MatchState',
    fields: {
      match: pointer('Match'),
      createdBy: pointer('_User'),
      state: { type: 'String' },
      turn: { type: 'Number' },
      committed: { type: 'Boolean' },
    },
    indexes: { match_committed_1: { match: 1, committed: 1 } },
    classLevelPermissions: permissions({ get: SIGNED_IN, create: SIGNED_IN }),
  },
  userRelation('Friends', 'theFriend'),
  userRelation('Ignore', 'theIgnored'),
  // The server's own classes that a client could otherwise reach through the REST interface.
  // The game has neither push installations, roles nor purchases: closed, nobody can add
  // columns to them or plant rows in them. Sessions are left out here: the server makes them
  // through its own master path whatever their permissions say, so only the gate in front of
  // the REST interface (requestGuard.js) keeps players away from them.
  ...['_Installation', '_Role', '_Product'].map(className => ({
    className,
    classLevelPermissions: permissions({}),
  })),
];

module.exports = { schemaDefinitions };
