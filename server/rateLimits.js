'use strict';
// How often one address may knock at the doors that invite abuse: guessing passwords, sending
// reset mails, making accounts, pestering players with invitations or probing e-mail addresses.
// The counts leave ample room for a player who mistypes or invites a few friends. Every request
// reaches this server from its own machine (it listens on the loopback interface only), so the
// limits count those too.

const MINUTE = 60 * 1000;
const LIMITED_TEXT = 'Too many attempts. Please wait a few minutes and try again.';

const limit = (requestPath, requestCount, minutes, zone = 'ip') => ({
  requestPath,
  requestMethods: ['POST'],
  requestCount,
  requestTimeWindow: minutes * MINUTE,
  zone,
  includeInternalRequests: true,
  errorResponseMessage: LIMITED_TEXT,
});

const rateLimits = [
  limit('/login', 10, 5),
  limit('/functions/loginByEmail', 10, 5),
  limit('/requestPasswordReset', 3, 60),
  limit('/users', 10, 60),
  limit('/functions/invite', 10, 10, 'session'),
  limit('/functions/addFriendByEmail', 10, 10, 'session'),
];

// The account page checks passwords outside the REST interface: it keeps its own count, as
// strict as the log-in's.
const PAGE_ATTEMPTS = { count: 10, minutes: 5 };

module.exports = { rateLimits, PAGE_ATTEMPTS, LIMITED_TEXT };
