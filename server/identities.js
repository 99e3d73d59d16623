'use strict';
// What the limits may count on: who a request is once the server has checked it. A session
// token or a name in a request is only what a client wrote; the user of a session the server
// knows, and whether an account of a name or address exists, are the server's own answers.

/* global Parse */

const Auth = require('parse-server/lib/Auth');
const Config = require('parse-server/lib/Config');

// The server's own tokens are "r:" and 32 hex digits: anything much longer names no session,
// and is not worth a look in the database.
const MAX_TOKEN = 64;
const MAX_ACCOUNT = 320;

function identities(appId) {
  return {
    // The id of the user whose session this is, or '' for a token the server does not know or
    // that has expired. The server's own request handling finds the session in the same cache.
    async sessionUser(token) {
      if (typeof token !== 'string' || token === '' || token.length > MAX_TOKEN) {
        return '';
      }
      try {
        const auth = await Auth.getAuthForSessionToken({ config: Config.get(appId), sessionToken: token });
        return auth.user ? auth.user.id : '';
      } catch (error) {
        if (error && error.code === Parse.Error.INVALID_SESSION_TOKEN) {
          return '';
        }
        throw error;
      }
    },

    // Whether an account has this user name or e-mail address, whatever its case: one indexed
    // look-up, as the server's own check of a new name makes.
    async accountExists(field, value) {
      // No account has a name or address this long, or with a NUL, which the database cannot
      // even compare.
      if (typeof value !== 'string' || value === '' || value.length > MAX_ACCOUNT || value.includes('\u0000')) {
        return false;
      }
      const found = await Config.get(appId).database.find('_User', { [field]: value },
        { limit: 1, caseInsensitive: true, keys: ['objectId'] });
      return found.length > 0;
    },
  };
}

module.exports = { identities };
