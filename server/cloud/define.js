'use strict';
// Cloud functions as the game calls them: a body of named members, an answer {"result": ...},
// or {"code": N, "error": "text"} that the game shows to the player. An unexpected fault is
// logged here and answered with a plain text, so no internal detail reaches a client.

/* global Parse */

const { failure, notAuthenticated } = require('./checks');

function guarded(name, handler) {
  return async request => {
    try {
      return await handler(request, request.params || {});
    } catch (error) {
      if (error && typeof error.code === 'number' && typeof error.message === 'string') {
        throw error;
      }
      console.error(`${name} failed: ${error && error.stack ? error.stack : error}`);
      throw failure(Parse.Error.SCRIPT_FAILED, 'The game service could not complete the request.');
    }
  };
}

// A function that acts for the signed-in user. Without a session the answer tells the game
// to log in again; a session token that the server does not know is refused earlier, with
// code 209.
function defineForUser(name, handler) {
  Parse.Cloud.define(name, guarded(name, (request, params) => {
    if (!request.user) {
      throw notAuthenticated();
    }
    return handler(request.user, params, request);
  }));
}

function defineOpen(name, handler) {
  Parse.Cloud.define(name, guarded(name, (request, params) => handler(params, request)));
}

module.exports = { defineForUser, defineOpen };
